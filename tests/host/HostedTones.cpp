/*
 * Builds a set of harmonic test tones and later judges whether rendered audio came from one of
 * them played correctly. The constructor makes a WAV file and a state blob for each pitch, then
 * parses the blob back, so that the expected values come from the blob itself. The files stay on
 * disk until the destructor, which keeps the paths in the states valid while the object lives. The
 * check of the sound needs none of this stored data: it measures a span of the output with the
 * spectrum functions and compares it with the key's frequency.
 */
#include "HostedTones.h"
#include "HostedState.h"
#include "NoteSpectrum.h"

#include <cmath>

namespace
{
// Read after the attack, well before a half-second tone ends.
constexpr double spanStart = 0.1, spanEnd = 0.4;
// Far below what a listener hears; a sound built for 44.1 kHz played at 48 kHz is 147 cents off,
// one state's file at the other's pitch 702 cents.
constexpr double toleratedCents = 2.0;
// The tones' fundamental, which a note at full velocity plays at its recorded strength; a tenth is
// left to the analysis's estimate.
constexpr double fundamental = 0.4, toleratedAmplitude = 0.04;
} // namespace

bool HostedTones::Values::operator== (const Values& other) const
{
    // The doubles are compared exactly, with no tolerance, so a state that rounds a pitch on the
    // way counts as different.
    return pitch == other.pitch && resolution == other.resolution && path == other.path && reverse == other.reverse;
}

juce::String HostedTones::Values::describe() const
{
    return "pitch " + juce::String (pitch) + ", resolution " + juce::String (resolution) + ", path " + path.quoted()
        + (reverse ? ", reversed" : "");
}

HostedTones::HostedTones (const std::vector<double>& pitches, double seconds, double rate)
{
    // The three vectors grow together, so one index picks the file, blob and values of the same
    // pitch. The result of valuesOf is dereferenced unchecked, which requires sampleState to
    // return a blob that valuesOf accepts.
    for (const double pitch : pitches)
    {
        files.push_back (hostedstate::writeHarmonicTone (pitch, seconds, rate));
        states.push_back (hostedstate::sampleState (files.back(), pitch, 0.8 * pitch));
        stateValues.push_back (*valuesOf (states.back()));
    }
}

HostedTones::~HostedTones()
{
    for (const auto& file : files)
        file.deleteFile();
}

std::optional<HostedTones::Values> HostedTones::valuesOf (const juce::MemoryBlock& blob)
{
    const auto* bytes = static_cast<const char*> (blob.getData());
    // The size test comes first, so that the four bytes of the number are there to be read. The
    // text lies between an 8-byte head and one final byte: a blob of 109 bytes holds 100 bytes of
    // XML, from offset 8 to 107.
    if (blob.getSize() < 9 || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return std::nullopt;
    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) blob.getSize() - 9));
    if (xml == nullptr || ! xml->hasTagName ("Glossolaria"))
        return std::nullopt;
    // The getters below return a default for an absent attribute, so without this test a missing
    // pitch would pass as 0.
    for (const auto* name : { "SamplePitch", "FrequencyResolution", "LastSamplePath", "Reverse" })
        if (! xml->hasAttribute (name))
            return std::nullopt;
    return Values { xml->getDoubleAttribute ("SamplePitch"), xml->getDoubleAttribute ("FrequencyResolution"),
                    xml->getStringAttribute ("LastSamplePath"), xml->getIntAttribute ("Reverse") != 0 };
}

::testing::AssertionResult HostedTones::soundsAtKey (const juce::AudioBuffer<float>& output, double rate, int key)
{
    const double expected = 440.0 * std::pow (2.0, (key - 69) / 12.0);
    // The measured span must lie within the output, as monoSpan does not check it: at 48 kHz that
    // takes 19200 samples.
    if (output.getNumSamples() < (int) (spanEnd * rate))
        return ::testing::AssertionFailure() << "only " << output.getNumSamples() << " samples";
    const auto played = notespectrum::spectralPeak (notespectrum::monoSpan (output, rate, spanStart, spanEnd), rate, expected);
    const double off = notespectrum::cents (played.frequency, expected);
    // Amplitudes from 0.36 to 0.44 pass. The negated comparison also rejects a NaN amplitude.
    // Silence leaves the peak at 0 Hz, which is minus infinity cents off and fails the first test.
    if (std::abs (off) > toleratedCents || ! (std::abs (played.amplitude - fundamental) <= toleratedAmplitude))
        return ::testing::AssertionFailure() << "key " << key << " at " << rate << " Hz: strongest near " << expected << " Hz is "
                                             << played.frequency << " Hz (" << off << " cents) at amplitude " << played.amplitude;
    return ::testing::AssertionSuccess();
}
