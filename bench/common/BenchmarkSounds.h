#pragma once

#include "loris/PartialList.h"

#include <string>
#include <vector>

/** The sounds every benchmark runs on: the synthetic tone and the notes of real instruments. */
namespace BenchmarkSounds
{
/** Names of the sounds: "tone" first, then the rendered notes in list order. */
std::vector<std::string> names();

/** The analysed partials of a sound, built on first use. */
const Loris::PartialList& partials (const std::string& name);

/** The pitch (Hz) the sound was analysed at. */
double pitch (const std::string& name);

/** A benchmark program's main: registers its benchmarks for every sound, then runs those the command line selects. */
int run (int argc, char** argv, void (*registerSound) (const std::string& name));
} // namespace BenchmarkSounds
