// Writes the fuzzers' starting inputs with our own code: state blobs as the plug-in saves them,
// short harmonic tones in every format and sample layout the instrument reads, and the state in
// the VST3 container.
#include "FuzzedParameters.h"

#include "plugin/ParameterState.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <memory>

namespace
{
void writeStates (const juce::File& folder)
{
    FuzzedParameters parameters;
    // The lambda holds the parameter set by reference, so a call writes the values of that moment:
    // set first, then save.
    const auto save = [&] (const char* name)
    {
        const auto blob = ParameterState::write (parameters, "Glossolaria");
        folder.getChildFile (name).replaceWithData (blob.getData(), blob.getSize());
    };
    // Saved before the first setAll, while the set still holds the values it was built with.
    save ("defaults");

    // Sets the four parameters by position. The path's length comes from strlen, so its closing
    // zero is not stored and a path cannot hold a zero byte.
    const auto setAll = [&] (double pitch, double resolution, const char* path, double reverse)
    {
        parameters.set (size_t (0), pitch, nullptr);
        parameters.set (size_t (1), resolution, nullptr);
        parameters.setData (parameters.get (size_t (2)), path, std::strlen (path), nullptr);
        parameters.set (size_t (3), reverse, nullptr);
    };
    setAll (261.6255653005986, 209.3, "/home/user/Samples/cello C3.wav", 1.0);
    save ("cello");
    // Pitch and resolution sit at the ends of their ranges here. The path mixes characters that
    // markup has to escape, a tab, and two- and three-byte UTF-8 sequences.
    setAll (10000.0, 30.0, "/tmp/\xC3\xA9t\xC3\xA9 & <\"quoted\">\t\xE2\x82\xAC.flac", 0.0);
    save ("escaped-path");
    // No part of these bytes is valid UTF-8: E9 lacks its continuation bytes, FF never occurs, and
    // C0 AF is an overlong form.
    setAll (440.0, 40.0, "/tmp/caf\xE9 \xFF\xC0\xAF.wav", 0.0);
    save ("path-not-utf8");
}

// The cast to int keeps the bit pattern, so words above 0x7fffffff would be written unchanged too.
juce::MemoryBlock bigEndianWords (std::initializer_list<juce::uint32> words)
{
    juce::MemoryOutputStream out;
    for (auto word : words)
        out.writeIntBigEndian ((int) word);
    return out.getMemoryBlock();
}

// The default state in the container the VST3 component saves, and in the other forms that hosts
// hand back: a damaged header length, the bank alone, a VST3 preset file.
void writeContainers (const juce::File& folder)
{
    // A fresh set, so the blob holds defaults whatever writeStates did to its own.
    FuzzedParameters parameters;
    const auto blob = ParameterState::write (parameters, "Glossolaria");
    juce::MemoryOutputStream bank;
    // Before the blob come 7 words, 128 zero bytes and the blob's size: 28 + 128 + 4 = 160 bytes.
    // The second word counts what follows the first two words, hence 152 plus the blob. A blob of
    // 100 bytes gives 252 in a bank of 260.
    bank << bigEndianWords ({ 0x43636e4b, (juce::uint32) blob.getSize() + 152, 0x46424368, 2, 0x51767478, 0x10002, 0 });
    bank.writeRepeatedByte (0, 128);
    bank.writeIntBigEndian ((int) blob.getSize());
    bank << blob;

    const auto save = [&] (const char* name, const juce::MemoryBlock& container)
    { folder.getChildFile (name).replaceWithData (container.getData(), container.getSize()); };
    juce::MemoryOutputStream vstW, oddOffset, preset;
    vstW << bigEndianWords ({ 0x56737457, 8, 1, 0 }) << bank.getMemoryBlock();
    // The second word grows from 8 to 9 and one byte is added, so the bank starts at byte 17
    // instead of 16.
    oddOffset << bigEndianWords ({ 0x56737457, 9, 1, 0 });
    oddOffset.writeByte (0);
    oddOffset << bank.getMemoryBlock();
    save ("vstw", vstW.getMemoryBlock());
    save ("bank-at-an-odd-offset", oddOffset.getMemoryBlock());
    save ("bank", bank.getMemoryBlock());

    // The header takes 4 + 4 + 32 + 8 = 48 bytes, so the component's data starts at 48 and the
    // list right after it. With 276 bytes of data the list is at 324. The list's one entry repeats
    // the offset 48 and the size, and must agree with what was written.
    preset << "VST3";
    preset.writeInt (1);
    preset.writeRepeatedByte ('0', 32);
    preset.writeInt64 (48 + (juce::int64) vstW.getDataSize());
    preset << vstW.getMemoryBlock() << "List";
    preset.writeInt (1);
    preset << "Comp";
    preset.writeInt64 (48);
    preset.writeInt64 ((juce::int64) vstW.getDataSize());
    save ("preset", preset.getMemoryBlock());
}

struct Layout
{
    const char* name;
    int channels;
    int bits;
    double rate;
};

void writeTone (juce::AudioFormat& format, const juce::File& file, const Layout& layout)
{
    // A quarter of a second, rounded down: 2000 frames at 8000 Hz, 2756 at 11025 Hz.
    const int frames = (int) (layout.rate * 0.25);
    juce::AudioBuffer<float> tone (layout.channels, frames);
    for (int channel = 0; channel < layout.channels; ++channel)
        for (int i = 0; i < frames; ++i)
        {
            // Channels differ in pitch: four of them get 220, 440, 660 and 880 Hz. The highest
            // harmonic is then 2640 Hz, below half of the 8000 Hz rate.
            const double w = juce::MathConstants<double>::twoPi * 220.0 * (channel + 1) * i / layout.rate;
            // Half a sine over the whole length, so the tone starts at zero and fades out. The
            // harmonics add up to at most 0.85, which cannot clip.
            const double fade = std::sin (juce::MathConstants<double>::pi * i / frames);
            tone.setSample (channel, i, (float) (fade * (0.5 * std::sin (w) + 0.25 * std::sin (2.0 * w) + 0.1 * std::sin (3.0 * w))));
        }

    // An output stream on an existing file appends to it, so a second run would otherwise leave
    // the old sound in front.
    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), layout.rate, (unsigned) layout.channels, layout.bits, {}, 0));
    if (writer == nullptr)
    {
        std::cerr << "cannot write " << file.getFullPathName() << std::endl;
        std::exit (1);
    }
    // The writer owns the stream once it has been created, so the pointer must let go of it here
    // or the stream would be deleted twice. After a failed creation the pointer still owns it.
    stream.release();
    writer->writeFromAudioSampleBuffer (tone, 0, frames);
}

void writeSamples (const juce::File& folder)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const Layout layouts[] = { { "mono-16", 1, 16, 8000.0 }, { "stereo-24", 2, 24, 11025.0 }, { "quad-24", 4, 24, 8000.0 } };
    for (const auto& layout : layouts)
    {
        writeTone (wav, folder.getChildFile (juce::String (layout.name) + ".wav"), layout);
        writeTone (aiff, folder.getChildFile (juce::String (layout.name) + ".aiff"), layout);
        writeTone (flac, folder.getChildFile (juce::String (layout.name) + ".flac"), layout);
    }
    // For WAV, 32 bits means floating-point samples.
    writeTone (wav, folder.getChildFile ("stereo-float.wav"), { "stereo-float", 2, 32, 8000.0 });
    writeTone (ogg, folder.getChildFile ("mono.ogg"), { "mono", 1, 16, 8000.0 });
    writeTone (ogg, folder.getChildFile ("stereo.ogg"), { "stereo", 2, 16, 11025.0 });
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: seed-corpus STATE_FOLDER SAMPLE_FOLDER CONTAINER_FOLDER" << std::endl;
        return 2;
    }
    // Relative arguments are resolved against the working directory, and absolute ones are taken
    // as they are.
    const juce::File states (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File samples (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const juce::File containers (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    if (! states.createDirectory() || ! samples.createDirectory() || ! containers.createDirectory())
    {
        std::cerr << "cannot make the corpus folders" << std::endl;
        return 1;
    }
    writeStates (states);
    writeSamples (samples);
    writeContainers (containers);
    return 0;
}
