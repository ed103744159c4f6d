// The saved state: exact bytes, what the reader accepts and refuses, what it restores.
#include "plugin/GlossolariaAudioProcessor.h"
#include "plugin/ParameterState.h"
#include "parameters/BlobParameter.h"
#include "parameters/FrequencyParameter.h"
#include "parameters/IntegerParameter.h"
#include "parameters/StringParameter.h"
#include "parameters/VoidParameter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace
{
// The attributes stand in parameter order, which the tests below rely on when they use an index: 0
// is the pitch, 1 the resolution, 2 the path and 3 the reverse switch.
const std::string defaultXml = R"(<Glossolaria SamplePitch="440" FrequencyResolution="40" LastSamplePath="" Reverse="0"/>)";

// Builds a state by hand: magic, length, text and a closing zero byte, with both numbers stored
// lowest byte first. lengthAdjust changes only the length that is stated, not the bytes that
// follow, so a case can claim more or less text than it carries.
juce::MemoryBlock blobOf (const std::string& xml, juce::uint32 magic = 0x21324356, int lengthAdjust = 0)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) xml.size() + lengthAdjust);
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string repeated (const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Drops the eight header bytes and the closing zero. The blob must hold at least nine bytes,
// because the size is unsigned and the subtraction would wrap around.
std::string textOf (const juce::MemoryBlock& blob)
{
    return std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
}

// The four parameters read at one moment. The path comes last here although its index is 2, so
// valuesOf fetches index 3 before it.
struct Values
{
    double pitch, resolution, reverse;
    std::string path;
};

// Windows' C runtime names locales after the language and country, with the code page.
#ifdef _WIN32
constexpr const char* commaLocaleName = "German_Germany.1252";
#else
constexpr const char* commaLocaleName = "de_DE.UTF-8";
#endif

/** Switches the process to a decimal-comma locale, as GTK and Qt hosts do for many users. */
class CommaLocale
{
public:
    // setlocale returns a pointer that a later call may overwrite, so the old name is copied
    // before the switch. If the locale is not installed, the call returns null, the process keeps
    // its locale and active stays false.
    CommaLocale() : previous (std::setlocale (LC_ALL, nullptr)) { active = std::setlocale (LC_ALL, commaLocaleName) != nullptr; }
    // The locale belongs to the whole process, so leaving it switched would reach the tests that
    // run afterwards.
    ~CommaLocale() { std::setlocale (LC_ALL, previous.c_str()); }
    bool active = false;

private:
    const std::string previous;
};

Values valuesOf (GlossolariaAudioProcessor& processor)
{
    auto& set = processor.getParameterSet();
    return { set.get (size_t (0))->getValue(), set.get (size_t (1))->getValue(), set.get (size_t (3))->getValue(),
             set.get (size_t (2))->getDisplayText() };
}
} // namespace

// The size adds up as 8 header bytes, 87 of text and 1 closing zero. The length word counts the
// text alone, and the magic 0x21324356 appears as 56 43 32 21.
TEST (State, DefaultStateIsTheNinetySixByteBlob)
{
    GlossolariaAudioProcessor processor;
    const auto blob = stateOf (processor);
    ASSERT_EQ (blob.getSize(), 96u);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    EXPECT_EQ (std::vector<unsigned char> (bytes, bytes + 4), (std::vector<unsigned char> { 0x56, 0x43, 0x32, 0x21 }));
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), 87u);
    EXPECT_EQ (textOf (blob), defaultXml);
    EXPECT_EQ (bytes[95], 0);

    // Reading a state and saving again must give the same bytes, not just equal values.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (stateOf (processor), blob);
}

// 261.63 has no exact binary form, so the text shows the nearest double to 20 significant digits.
// Since 17 are enough to recover any double, the restored pitch can be compared with EXPECT_EQ
// rather than a tolerance.
TEST (State, NumbersAreWrittenExactlyAndReadBack)
{
    GlossolariaAudioProcessor processor;
    auto& set = processor.getParameterSet();
    set.set (size_t (0), 261.63, nullptr);
    set.set (size_t (3), 1.0, nullptr);
    const auto text = textOf (stateOf (processor));
    EXPECT_NE (text.find (R"(SamplePitch="261.62999999999999545")"), std::string::npos) << text;
    EXPECT_NE (text.find (R"(Reverse="1")"), std::string::npos) << text;

    GlossolariaAudioProcessor restored;
    const auto blob = stateOf (processor);
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (valuesOf (restored).pitch, 261.63);
    EXPECT_EQ (valuesOf (restored).reverse, 1.0);
}

TEST (State, NonAsciiPathSurvivesByteForByte)
{
    // Mixes two-byte and three-byte characters with the quotes, ampersand and angle brackets that
    // would break the attribute if written as they are.
    const std::string path = "/home/m\xC3\xBCller/S\xC3\xA4mples/\xE6\x97\xA5\xE6\x9C\xAC \"a&b\" <c>.wav";
    GlossolariaAudioProcessor processor;
    processor.getParameterSet().setData (size_t (2), path.data(), path.size(), nullptr);
    const auto blob = stateOf (processor);
    const auto text = textOf (blob);
    // C3 BC encodes code point 252, so the text must hold the decimal reference and not the raw
    // bytes.
    EXPECT_EQ (text.find ("\xC3\xBC"), std::string::npos) << "non-ASCII is written as references";
    EXPECT_NE (text.find ("&#252;"), std::string::npos) << text;

    GlossolariaAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (valuesOf (restored).path, path);
}

// Paths up to the longest one Linux opens are kept, longer ones refused, and every state the
// writer makes reads back: the longest holds a path of bytes that take the most room in it.
TEST (State, EveryStateTheWriterMakesReadsBack)
{
    // Counted in bytes: 4096 are kept and 4097 refused.
    const size_t longestPath = 4096;
    const std::string previous = "/samples/previous.wav";
    struct PathCase
    {
        const char* name;
        std::string path;
        bool kept;
    };
    const PathCase cases[] = {
        { "longest path of quotation marks", std::string (longestPath, '"'), true },
        { "longest path of bytes that are not UTF-8", std::string (longestPath, '\xFF'), true },
        { "one byte too long", std::string (longestPath + 1, 'x'), false },
        { "far too long", std::string (100000, '"'), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlossolariaAudioProcessor processor;
        auto& set = processor.getParameterSet();
        set.set (size_t (0), 261.63, nullptr);
        // A known path goes in first, so that a refusal shows: setData must then leave this one in
        // place instead of emptying or shortening it.
        set.setData (size_t (2), previous.data(), previous.size(), nullptr);
        set.setData (size_t (2), c.path.data(), c.path.size(), nullptr);
        // Comparing inside EXPECT_TRUE keeps a failure from printing paths of up to 100000 bytes.
        EXPECT_TRUE (valuesOf (processor).path == (c.kept ? c.path : previous));
        const auto blob = stateOf (processor);

        GlossolariaAudioProcessor restored;
        restored.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (valuesOf (restored).pitch, 261.63);
        EXPECT_TRUE (valuesOf (restored).path == (c.kept ? c.path : previous));
    }
}

// File names on Linux are any bytes but '/' and zero: a project must find its sample again.
TEST (State, PathsThatAreNotUtf8SurviveByteForByte)
{
    // The first literal is split because a hexadecimal escape takes in every hexadecimal digit
    // after it, and "b" is one. The others include a sequence cut short, an overlong slash, the
    // surrogates D800 and DCFF, and a code point just above 10FFFF. The last needs its length of
    // 19 spelled out, as the constructor would otherwise stop at the zero.
    const std::string paths[] = {
        "/samples/a\xFF"
        "b.wav",
        "/samples/caf\xE9.wav",
        "/samples/cut \xE2\x82.wav",
        "/samples/overlong \xC0\xAF.wav",
        "/samples/surrogate \xED\xA0\x80.wav",
        "/samples/escape-like \xED\xB3\xBF.wav",
        "/samples/beyond \xF4\x90\x80\x80.wav",
        std::string ("/samples/zero \0.wav", 19),
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE (juce::String::toHexString (path.data(), (int) path.size()));
        GlossolariaAudioProcessor processor;
        processor.getParameterSet().setData (size_t (2), path.data(), path.size(), nullptr);
        const auto blob = stateOf (processor);

        GlossolariaAudioProcessor restored;
        restored.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (valuesOf (restored).path, path);
        // The second save must match the first, so a path does not drift when a project is opened
        // and saved repeatedly.
        EXPECT_EQ (stateOf (restored), blob);
    }
}

// As the file chooser and the render tool hand it over: the restored path opens the same file.
TEST (State, ARestoredPathThatIsNotUtf8FindsItsFile)
{
    // createTempFile only picks an unused name, which leaves it free to become a folder.
    const auto folder = juce::File::createTempFile ("");
    ASSERT_TRUE (folder.createDirectory());
#ifdef _WIN32
    // Windows refuses control characters in file names, which JUCE reads the bytes below as: a cut
    // sequence and a lone continuation byte, which it reads as printable letters, stand in for them.
    const std::string name = folder.getFullPathName().toStdString() + "/caf\xE9\xA9 \xA9.wav";
#else
    const std::string name = folder.getFullPathName().toStdString() + "/caf\xE9 \xFF.wav";
#endif
    const juce::File sample (juce::String::fromUTF8 (name.data(), (int) name.size()));
    ASSERT_TRUE (sample.replaceWithText ("sample"));

    GlossolariaAudioProcessor processor;
    // Taken from the File and not from name, so that the comparison uses the text JUCE made of
    // those bytes.
    const std::string path = sample.getFullPathName().toStdString();
    processor.getParameterSet().setData (size_t (2), path.data(), path.size(), nullptr);
    const auto blob = stateOf (processor);

    GlossolariaAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    const auto restoredPath = valuesOf (restored).path;
    EXPECT_EQ (restoredPath, path);
    // Equal text is not enough: converted the same way as above, the restored path must lead to
    // the file on disk.
    EXPECT_TRUE (juce::File (juce::String::fromUTF8 (restoredPath.data(), (int) restoredPath.size())).existsAsFile());
    folder.deleteRecursively();
}

// An accepted blob brings the pitch to 261.63, and a refused one leaves it at 440.
struct ReaderCase
{
    const char* name;
    juce::MemoryBlock blob;
    bool accepted;
};

TEST (State, ReaderRefusesForeignOrDamagedBlobs)
{
    const std::string pitchOnly = R"(<Glossolaria SamplePitch="261.63"/>)";
    // pitchOnly is 35 bytes long. An adjustment of -35 states a length of 0, -1000 a negative one,
    // and -10 leaves 25 bytes, which end right after the equals sign. With +500 the stated length
    // exceeds the data, but the complete text is there and is accepted. The nested and second
    // elements follow a complete, valid one, and still the whole state is refused.
    const ReaderCase cases[] = {
        { "wrong magic", blobOf (pitchOnly, 0x21324357), false },
        { "zero length", blobOf (pitchOnly, 0x21324356, -(int) pitchOnly.size()), false },
        { "negative length", blobOf (pitchOnly, 0x21324356, -1000), false },
        { "eight bytes only", juce::MemoryBlock (blobOf (pitchOnly).getData(), 8), false },
        { "unparsable", blobOf ("<<Glossolaria SamplePitch=261.63"), false },
        { "foreign tag", blobOf (R"(<Glossolariaa SamplePitch="261.63"/>)"), false },
        { "tag in capitals", blobOf (R"(<GLOSSOLARIA SamplePitch="261.63"/>)"), true },
        { "length beyond the data", blobOf (pitchOnly, 0x21324356, 500), true },
        { "length word cuts the text", blobOf (pitchOnly, 0x21324356, -10), false },
        { "deeply nested elements after it", blobOf (pitchOnly + repeated ("<a>", 100000)), false },
        { "a second element", blobOf (pitchOnly + pitchOnly), false },
        { "huge attribute value", blobOf (R"(<Glossolaria SamplePitch="261.63" LastSamplePath=")" + repeated ("x", 1 << 20) + "\"/>"),
          false },
        { "text cut inside a character",
          blobOf (R"(<Glossolaria SamplePitch="261.63" LastSamplePath=")"
                  "\xE2"),
          false },
        { "overlong encoding", blobOf ("<Glossolaria SamplePitch=\"261.63\" LastSamplePath=\"\xC0\xAF\"/>"), false },
        { "lone continuation byte", blobOf ("<Glossolaria SamplePitch=\"261.63\" LastSamplePath=\"\x80\"/>"), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a new processor, otherwise the pitch of an accepted blob would still be
        // there for the next refused one.
        GlossolariaAudioProcessor processor;
        processor.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (valuesOf (processor).pitch, c.accepted ? 261.63 : 440.0);
        // No blob names the resolution, so it keeps its default whether the state is accepted or
        // not.
        EXPECT_EQ (valuesOf (processor).resolution, 40.0);
    }
    GlossolariaAudioProcessor processor;
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (valuesOf (processor).pitch, 440.0);
}

// One bad attribute does not refuse the state. The unreadable resolution ends at the range's lower
// bound of 30, the lower-case pitch name matches nothing and changes nothing, and 0.7 turns the
// switch fully on.
TEST (State, AttributesAreReadByExactNameAndParsedLeniently)
{
    GlossolariaAudioProcessor processor;
    const auto blob = blobOf (R"(<Glossolaria FrequencyResolution="abc" samplepitch="100" Reverse="0.7" Unknown="1"/>)");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    const auto values = valuesOf (processor);
    EXPECT_EQ (values.resolution, 30.0);
    EXPECT_EQ (values.pitch, 440.0);
    EXPECT_EQ (values.reverse, 1.0);
    EXPECT_EQ (processor.getParameterSet().get (size_t (0))->getDisplayText(), "440.0 Hz");
}

TEST (State, ParameterNamedVersionIsNeverWritten)
{
    veldrin::ConcurrentParameterSet set;
    set.enableDirectDispatch();
    set.add (new veldrin::FrequencyParameter ("Version", 1.0, 10.0, 2.0));
    set.add (new veldrin::StringParameter ("Name", "x"));
    const auto blob = ParameterState::write (set, "Thing");
    EXPECT_EQ (textOf (blob), R"(<Thing Name="x"/>)");

    // Reading is not symmetrical with writing: a stored Version attribute is still taken over,
    // although write leaves it out.
    const auto stored = blobOf (R"(<Thing Version="5" Name="y"/>)");
    ASSERT_TRUE (ParameterState::read (set, "Thing", stored.getData(), (int) stored.getSize()));
    EXPECT_EQ (set.get (size_t (0))->getValue(), 5.0);
    EXPECT_EQ (set.get (size_t (1))->getDisplayText(), "y");
}

// Kinds the instrument does not use: a whole number, bytes as base64, and a void not at all.
TEST (State, WholeNumbersBytesAndVoidsAreKeptAsTheirKindsSay)
{
    veldrin::ConcurrentParameterSet set;
    set.enableDirectDispatch();
    set.add (new veldrin::IntegerParameter ("Steps", 0.0, 10.0, 7.0));
    set.add (new veldrin::BlobParameter ("Blob"));
    set.add (new veldrin::VoidParameter ("Nothing"));
    // The length is passed because the data begins with a zero byte. The bytes 00 FF 07 are "AP8H"
    // in base64.
    set.setData (size_t (1), "\0\xff\x07", 3, nullptr);
    EXPECT_EQ (textOf (ParameterState::write (set, "Thing")), R"(<Thing Steps="7" Blob="AP8H"/>)");

    // 3.9 must become 3, so the fraction is cut off and not rounded. "AQID" decodes to the bytes
    // 1, 2 and 3.
    const auto stored = blobOf (R"(<Thing Steps="3.9" Blob="AQID"/>)");
    ASSERT_TRUE (ParameterState::read (set, "Thing", stored.getData(), (int) stored.getSize()));
    EXPECT_EQ (set.get (size_t (0))->getValue(), 3.0);
    EXPECT_EQ (set.get (size_t (1))->getBytes(), "\x01\x02\x03");
}

TEST (State, NumbersDoNotDependOnTheHostsLocale)
{
    const CommaLocale locale;
    ASSERT_TRUE (locale.active) << "the " << commaLocaleName << " locale is missing (on Linux tools/install-deps.sh makes it)";
    char probe[8];
    // Confirms that the C library really prints a decimal comma now; without that, the checks
    // below would pass and prove nothing.
    std::snprintf (probe, sizeof (probe), "%.1f", 0.5);
    ASSERT_STREQ (probe, "0,5");

    GlossolariaAudioProcessor processor;
    processor.getParameterSet().set (size_t (0), 261.63, nullptr);
    const auto blob = stateOf (processor);
    EXPECT_NE (textOf (blob).find (R"(SamplePitch="261.62999999999999545")"), std::string::npos) << textOf (blob);

    auto& pitch = *processor.getParameters()[0];
    EXPECT_EQ (pitch.getCurrentValueAsText(), "261.6 Hz");
    // The display text has one decimal and turns 261.63 into 261.6, so the position read back from
    // it can only be close, not equal.
    EXPECT_NEAR (pitch.getValueForText ("261.6 Hz"), pitch.getValue(), 1e-4);

    // Restored while the comma locale is still active, so reading is covered as well as writing.
    GlossolariaAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (valuesOf (restored).pitch, 261.63);
}

// The attributes are placed inside a Glossolaria element, and the numbers are what the parameters
// must hold afterwards. An attribute that is absent or refused leaves the default: 440, 40 or 0.
struct RestoredValueCase
{
    const char* attributes;
    double pitch, resolution, reverse;
};

// Every restored value lands inside its parameter's range, and what is not a finite number is
// refused, so that hosts always read positions between 0 and 1.
TEST (State, RestoredValuesAreClampedAndNonFiniteOnesRefused)
{
    // Size alone does not decide: 1e999 overflows a double to infinity and is refused, while 1e308
    // is still finite and is clamped to 10000. Likewise 1e-308 and -440 rise to the lower bound of
    // 50. A leading space and plus sign are accepted.
    const RestoredValueCase cases[] = {
        { R"(SamplePitch="nan")", 440.0, 40.0, 0.0 },
        { R"(SamplePitch="inf" FrequencyResolution="-inf")", 440.0, 40.0, 0.0 },
        { R"(SamplePitch="1e999" Reverse="nan")", 440.0, 40.0, 0.0 },
        { R"(SamplePitch="1")", 50.0, 40.0, 0.0 },
        { R"(SamplePitch="-440")", 50.0, 40.0, 0.0 },
        { R"(SamplePitch="1e308")", 10000.0, 40.0, 0.0 },
        { R"(SamplePitch="1e-308")", 50.0, 40.0, 0.0 },
        { R"(FrequencyResolution="0" Reverse="7")", 440.0, 30.0, 1.0 },
        { R"(SamplePitch=" +261.63")", 261.63, 40.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        GlossolariaAudioProcessor processor;
        const auto blob = blobOf (std::string ("<Glossolaria ") + c.attributes + "/>");
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        const auto values = valuesOf (processor);
        EXPECT_EQ (values.pitch, c.pitch);
        EXPECT_EQ (values.resolution, c.resolution);
        EXPECT_EQ (values.reverse, c.reverse);
        // getValue gives the host's normalised position, not the pitch in hertz, so the same
        // bounds hold for each parameter.
        for (auto* parameter : processor.getParameters())
        {
            EXPECT_GE (parameter->getValue(), 0.0f);
            EXPECT_LE (parameter->getValue(), 1.0f);
        }
    }
}

TEST (State, ARestoredStateSupersedesAnOlderPendingHostChange)
{
    GlossolariaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    // The host moves the pitch before the state arrives, and no block has been processed in
    // between.
    processor.getParameters()[0]->setValue (0.9f);

    const auto blob = blobOf (R"(<Glossolaria SamplePitch="261.63"/>)");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Processing a block after the restore must not bring back the older position of 0.9; the
    // pitch has to stay at the restored value.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (valuesOf (processor).pitch, 261.63);
}
