/*
 * Turns a command line into a RenderOptions value, or into one line saying what is wrong. parse()
 * walks the arguments from left to right through two tables, one of switches and one of options
 * that take a value, whose entries write straight into a ParseState. Combinations are checked once
 * all arguments are read, and the output and plot names that depend on --demo are filled in last.
 * optionNames() builds the same tables just for their keys, so an option added to optionTables()
 * appears in both.
 */
#include "RenderOptions.h"

#include "parameters/InstrumentParameters.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace
{
using Error = juce::String;

juce::File fileArgument (const juce::String& path)
{
    // getChildFile returns an absolute path as it is and resolves a relative one against the
    // working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// A whole, finite decimal number; strtod alone would accept "12abc" and "inf".
std::optional<double> number (const juce::String& text)
{
    // Trimming lets a list such as "57, 60" through, since each token is read by this function.
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would look like a failure.
    errno = 0;
    const double value = std::strtod (utf8.c_str(), &end);
    // The end pointer must reach the terminator, which refuses "12abc"; ERANGE refuses "1e999",
    // and the last test refuses "inf" and "nan".
    if (*end != '\0' || errno == ERANGE || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// The value of a numeric option within [low, high], or the line that says what is wrong with it.
std::variant<double, Error> ranged (const juce::String& option, const juce::String& text, double low, double high,
                                    const juce::String& unit = {})
{
    const auto value = number (text);
    if (! value)
        return option + ": '" + text + "' is not a number";
    // Both limits are themselves accepted. NaN would pass these comparisons, but number() has
    // already refused it.
    if (*value < low || *value > high)
        return option + " " + text + " is out of range: " + juce::String (low) + " to " + juce::String (high) + unit;
    return *value;
}

// "50 to 10000 Hz": whole numbers as such.
juce::String hertzRange (const veldrin::NumberRange& range)
{
    const auto text = [] (double value) { return value == std::floor (value) ? juce::String ((juce::int64) value) : juce::String (value); };
    return text (range.minimum) + " to " + text (range.maximum) + " Hz";
}

std::variant<juce::Array<int>, Error> noteList (const juce::String& text)
{
    juce::Array<int> notes;
    // An empty token, as in "57,,60", is kept by the split and then refused by number(), so a
    // stray comma is an error and not skipped.
    for (const auto& token : juce::StringArray::fromTokens (text, ",", ""))
    {
        // The whole-number test comes before the cast, so "60.5" is refused and not cut to 60,
        // while "60.0" is accepted. Repeated notes stay in the list in the order given.
        const auto value = number (token);
        if (! value || *value != std::floor (*value) || *value < 0 || *value > 127)
            return "--notes: '" + token.trim() + "' is not a MIDI note number (0 to 127)";
        notes.add (static_cast<int> (*value));
    }
    if (notes.isEmpty())
        return juce::String ("--notes needs at least one note");
    // The sum follows the playing scheme of a second per note and three for the chord: 3597 notes
    // make exactly 3600 s, and 3598 would make 3601 s.
    if (notes.size() > RenderOptions::mostNotes)
        return juce::String (notes.size()) + " notes would render " + juce::String (notes.size() + 3) + " s; at most "
            + juce::String (RenderOptions::mostNotes) + " notes (" + juce::String (RenderOptions::longestRenderSeconds)
            + " s) are rendered";
    return notes;
}

std::optional<Error> checkCombination (const RenderOptions& options, bool notesGiven, bool gainGiven)
{
    // Each source counts as one, so a single sum tells both a missing source (0) and a conflict (2
    // or 3).
    const int sources = (options.demo ? 1 : 0) + (options.sample != juce::File() ? 1 : 0) + (options.state != juce::File() ? 1 : 0);
    if (sources == 0)
        return Error ("nothing to play: give --demo, a SAMPLE or --state FILE (glossolaria-render --help lists the options)");
    if (sources > 1)
        return Error ("--demo, SAMPLE and --state exclude each other");
    // Pitch and resolution are optionals, so a value given on the command line is noticed even
    // when it equals what would have been used anyway.
    if (options.state != juce::File() && (options.pitch || options.resolution || options.reverse))
        return Error ("--state restores pitch, resolution and reverse; leave out --pitch, --resolution and --reverse");
    // options.notes starts out with the default chord and gainDb with 0, so neither shows whether
    // the user gave it; the two flags carry that.
    if (notesGiven && options.midi != juce::File())
        return Error ("--notes and --midi exclude each other");
    if (gainGiven && options.normalize)
        return Error ("--gain and --normalize exclude each other");
    return std::nullopt;
}

using Handler = std::function<std::optional<Error> (const juce::String&)>;

/** What parsing one command line fills in. */
struct ParseState
{
    RenderOptions options;
    bool notesGiven = false, gainGiven = false;
    // Kept apart from options because an empty file here means "not given", and the defaults
    // depend on --demo, which may come later on the line.
    juce::File output, plot;
    // Plain doubles for the number handlers to write to; parse() copies them into the optionals
    // and the integer block size once the value has passed.
    double pitch = 0.0, resolution = 0.0, block = 0.0;
};

/** Every option the tool takes, with what it does to the state: those that take a value, and switches. */
struct OptionTables
{
    // A handler gets the text after the option and returns an error line, or nothing when it has
    // stored the value.
    std::map<juce::String, Handler> valued;
    std::map<juce::String, bool*> flags;
};

// The handlers hold references into state and the flags point into it, so state must outlive the
// returned tables and stay where it is; copying or moving it would leave the tables writing to the
// old object.
OptionTables optionTables (ParseState& state)
{
    auto& options = state.options;
    auto& notesGiven = state.notesGiven;
    auto& gainGiven = state.gainGiven;
    auto& output = state.output;
    auto& plot = state.plot;
    auto& pitch = state.pitch;
    auto& resolution = state.resolution;
    auto& block = state.block;
    OptionTables tables;
    const auto setNumber = [] (double& target, const char* name, double low, double high, const char* unit)
    {
        // The target is written only after the range check, so a refused value leaves it as it
        // was. The name and unit are kept as bare pointers, which suits the string literals passed
        // below.
        return [&target, name, low, high, unit] (const juce::String& text) -> std::optional<Error>
        {
            auto value = ranged (name, text, low, high, unit);
            if (auto* error = std::get_if<Error> (&value))
                return *error;
            target = std::get<double> (value);
            return std::nullopt;
        };
    };
    const auto setFile = [] (juce::File& target)
    {
        return [&target] (const juce::String& text) -> std::optional<Error>
        {
            // Only the path is stored; whether the file exists or can be written is found out when
            // the session opens it.
            target = fileArgument (text);
            return std::nullopt;
        };
    };
    const auto& pitches = InstrumentParameters::samplePitchRange;
    const auto& resolutions = InstrumentParameters::frequencyResolutionRange;

    tables.valued = {
        { "--output", setFile (output) },
        { "--plot", setFile (plot) },
        { "--state", setFile (options.state) },
        { "--save-state", setFile (options.saveState) },
        { "--midi", setFile (options.midi) },
        { "--rate", setNumber (options.rate, "--rate", RenderOptions::lowestRate, RenderOptions::highestRate, " Hz") },
        { "--pitch", setNumber (pitch, "--pitch", pitches.minimum, pitches.maximum, " Hz") },
        { "--resolution", setNumber (resolution, "--resolution", resolutions.minimum, resolutions.maximum, " Hz") },
        { "--block", setNumber (block, "--block", 1.0, RenderOptions::largestBlock, " samples") },
        { "--gain", setNumber (options.gainDb, "--gain", -RenderOptions::largestGainDb, RenderOptions::largestGainDb, " dB") },
        { "--notes",
          [&] (const juce::String& text) -> std::optional<Error>
          {
              auto notes = noteList (text);
              if (auto* error = std::get_if<Error> (&notes))
                  return *error;
              options.notes = std::get<juce::Array<int>> (notes);
              // Set only after the list was accepted, for the check against --midi.
              notesGiven = true;
              return std::nullopt;
          } },
        { "--bits",
          [&] (const juce::String& text) -> std::optional<Error>
          {
              // The text must match a key exactly, so "32" is refused: the float format is spelt
              // "32f".
              const std::map<juce::String, RenderOptions::Bits> formats { { "16", RenderOptions::Bits::int16 }, { "24", RenderOptions::Bits::int24 }, { "32f", RenderOptions::Bits::float32 } };
              const auto found = formats.find (text);
              if (found == formats.end())
                  return "--bits " + text + " is not one of 16, 24, 32f";
              options.bits = found->second;
              return std::nullopt;
          } },
    };
    // Both spellings of help point at the same bool. A switch can only turn its option on, so
    // repeating one does no harm.
    tables.flags = { { "--help", &options.help },
                                                { "-h", &options.help },
                                                { "--demo", &options.demo },
                                                { "--reverse", &options.reverse },
                                                { "--allow-long", &options.allowLong },
                                                { "--normalize", &options.normalize },
                                                { "--quiet", &options.quiet } };
    return tables;
}
} // namespace

std::variant<RenderOptions, juce::String> RenderOptions::parse (const juce::StringArray& args)
{
    ParseState state;
    const auto tables = optionTables (state);
    auto& options = state.options;
    const auto& valued = tables.valued;
    const auto& flags = tables.flags;

    // The index also moves inside the loop, when an option takes the next argument as its value.
    // The first error ends the parse, and a repeated option with a value overwrites the earlier
    // one.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Table lookups come before the test for a leading dash, so what reaches that test is an
        // unknown option. A lone "-" is let through as a file name.
        if (const auto flag = flags.find (arg); flag != flags.end())
            *flag->second = true;
        else if (const auto option = valued.find (arg); option != valued.end())
        {
            // The next argument is taken whatever it looks like, so "--gain -6" works, and
            // "--output --quiet" names a file called "--quiet".
            if (i + 1 >= args.size())
                return arg + " needs a value";
            if (const auto error = option->second (args[++i]))
                return *error;
            // The handlers know only a double to fill, so what is special to one option happens
            // here, after its value was accepted: an optional becomes set, --gain is marked as
            // given, and --block has to be whole ("256.5" is within the range but refused).
            if (arg == "--pitch")
                options.pitch = state.pitch;
            else if (arg == "--resolution")
                options.resolution = state.resolution;
            else if (arg == "--gain")
                state.gainGiven = true;
            else if (arg == "--block" && state.block != std::floor (state.block))
                return "--block " + args[i] + " is not a whole number of samples";
            else if (arg == "--block")
                options.block = static_cast<int> (state.block);
        }
        else if (arg.startsWith ("-") && arg != "-")
            return "unknown option " + arg + " (glossolaria-render --help lists the options)";
        else if (options.sample != juce::File())
            return "a second SAMPLE, " + arg + ": one sample is played at a time";
        else
            options.sample = fileArgument (arg);
    }

    // Help is returned before the combination check, because "--help" alone names nothing to play.
    // A bad argument anywhere on the line has already been reported by then.
    if (options.help)
        return options;
    if (const auto error = checkCombination (options, state.notesGiven, state.gainGiven))
        return *error;

    // Default names are resolved against the working directory, like any relative path from the
    // user.
    options.output
        = state.output != juce::File() ? state.output : fileArgument (options.demo ? "glossolaria-demo.wav" : "glossolaria-render.wav");
    // Only --demo draws a plot unasked, beside the WAV: "--demo --output a/b.wav" plots to
    // a/b.png. In the other modes an empty file stays empty, which means no plot.
    options.plot = state.plot != juce::File() || ! options.demo ? state.plot : options.output.withFileExtension ("png");
    return options;
}

juce::StringArray RenderOptions::optionNames()
{
    // This state is there only to give the tables something to point at; nothing is written to it,
    // and only the names leave the function.
    ParseState state;
    const auto tables = optionTables (state);
    juce::StringArray names;
    for (const auto& [name, handler] : tables.valued)
        names.add (name);
    for (const auto& [name, flag] : tables.flags)
        names.add (name);
    return names;
}

juce::String RenderOptions::helpText()
{
    // The pitch and resolution ranges are inserted from the parameter definitions and follow them.
    // The other limits and defaults are typed into the text, so a change to the constants in
    // RenderOptions has to be made here as well.
    return juce::String (R"(glossolaria-render: plays a sample through the Glossolaria instrument, headless, into a WAV file.

Usage:
  glossolaria-render --demo [OPTIONS]           the built-in demo sample; writes its plot beside the WAV
  glossolaria-render SAMPLE [OPTIONS]           any WAV, AIFF, FLAC or Ogg Vorbis sample
  glossolaria-render --state FILE [OPTIONS]     the sample and settings of a saved instrument state

What to play (the default is notes 57,60,64,69, each for a second, then all of them for three):
  --notes 57,60,64       MIDI note numbers (0 to 127) to play one after another, then together
  --midi FILE.mid        every track of a standard MIDI file (type 0 or 1, tempo changes honoured)

The sample (detected from the sample when not given, as the editor does):
  --pitch HZ             the sample's pitch, )")
        + hertzRange (InstrumentParameters::samplePitchRange) + R"(
  --resolution HZ        the analysis' frequency resolution, )"
        + hertzRange (InstrumentParameters::frequencyResolutionRange) + R"( (default 0.8 x pitch)
  --reverse              analyse the sample played backwards
  --allow-long           load a SAMPLE longer than 20 s (otherwise it is declined; --state loads its own)
  --state FILE           restore a saved state instead of SAMPLE, --pitch, --resolution, --reverse
  --save-state FILE      write the instrument's state, for --state or a plug-in host

Output:
  --output FILE.wav      the render, always a WAV file (default glossolaria-demo.wav with --demo, else
                         glossolaria-render.wav)
  --plot FILE.png        a picture of the analysis: partials over time, frequency on a log scale
  --rate HZ              the render's sample rate, 8000 to 384000 (default 48000)
  --block N              samples per processing block, 1 to 8192 (default 256); MIDI is sample-accurate
  --bits 16|24|32f       the WAV sample format (default 24)
  --gain DB              scale the render by DB decibels, -60 to 60 (default 0)
  --normalize            scale the render so that its peak is at -0.1 dBFS (not with --gain); the render
                         waits at full precision in a hidden file beside the output until its peak is known
  --quiet                no progress and no report; warnings and errors still go to stderr
  --help                 this text

The report ends with the render's peak; a 16- or 24-bit file that clips gets a warning on stderr.
Every output must be a file of its own: one that is the sample, the --midi or --state file, or
another output, however its path is spelt, is refused.

Renders last at most 3600 s. On any error the tool prints one line on stderr, exits with status 1
and leaves no output file behind.
)";
}
