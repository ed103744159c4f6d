/*
 * Fixes the behaviour of each parameter kind: how values are stored, scaled, shown as text and
 * refused. Most tests build one parameter, drive it through setValue or setScaledValue and compare
 * the value, the scaled position and the display text. HookCounting adds a tally of change hooks,
 * which separates a refused or repeated value from an applied one. The later tests compare all
 * kinds in one table and cover safe names and observer lists.
 */
#include "TestSupport.h"

#include "parameters/BlobParameter.h"
#include "parameters/BooleanParameter.h"
#include "parameters/FrequencyParameter.h"
#include "parameters/IntegerParameter.h"
#include "parameters/StringParameter.h"
#include "parameters/VoidParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

using namespace veldrin;

namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Wraps any parameter kind and counts its change hooks. A virtual call made while the base is
// being constructed does not reach this override, so changes covers only what happens after
// construction.
template<typename Kind>
class HookCounting : public Kind
{
public:
    using Kind::Kind;
    int changes = 0;

protected:
    void onValueChanged() override { ++changes; }
};

struct BooleanCase
{
    double requested;
    bool on;
};

void PrintTo (const BooleanCase& c, std::ostream* out)
{
    *out << c.requested;
}

class BooleanThreshold : public testing::TestWithParam<BooleanCase>
{
};

// Runs each request through both setters, with a new switch each time, because the threshold
// applies to plain and scaled values alike. Whatever was requested, the stored value is exactly
// 0.0 or 1.0: a request of 7.0 reads back as 1.0.
TEST_P (BooleanThreshold, OnlyValuesAboveHalfSwitchOn)
{
    for (const bool scaled : { false, true })
    {
        BooleanParameter reverse ("Reverse");
        if (scaled)
            reverse.setScaledValue (GetParam().requested);
        else
            reverse.setValue (GetParam().requested);

        const double expected = GetParam().on ? 1.0 : 0.0;
        EXPECT_EQ (reverse.getValue(), expected);
        EXPECT_EQ (reverse.getScaledValue(), expected);
        EXPECT_EQ (reverse.getDisplayText(), GetParam().on ? "Enabled" : "Disabled");
    }
}

// The threshold is strict: 0.5 stays off and 0.5000001 switches on. NaN leaves a new switch off.
INSTANTIATE_TEST_SUITE_P (Values, BooleanThreshold,
                          testing::Values (BooleanCase { 0.5, false }, BooleanCase { 0.5000001, true }, BooleanCase { nan, false },
                                           BooleanCase { 0.7, true }, BooleanCase { 0.0, false }, BooleanCase { -2.0, false },
                                           BooleanCase { 7.0, true }));

TEST (BooleanParameter, SwitchesBackOff)
{
    BooleanParameter reverse ("Reverse");
    reverse.setValue (1.0);
    // The 0.2 is not stored as such; the switch falls back to 0.0.
    reverse.setValue (0.2);
    EXPECT_EQ (reverse.getValue(), 0.0);
    EXPECT_EQ (reverse.getDisplayText(), "Disabled");
}

// The scaled position may lie outside 0 to 1, in which case the value is extrapolated beyond the
// range.
struct ScalingCase
{
    double minValue, maxValue, scaled;
};

void PrintTo (const ScalingCase& c, std::ostream* out)
{
    *out << c.minValue << ".." << c.maxValue << " at " << c.scaled;
}

class FrequencyScaling : public testing::TestWithParam<ScalingCase>
{
};

TEST_P (FrequencyScaling, FollowsTheGeometricInterpolationOfTheRange)
{
    const auto [minValue, maxValue, scaled] = GetParam();
    FrequencyParameter pitch ("Sample Pitch", minValue, maxValue, minValue);
    pitch.setScaledValue (scaled);

    // Equal steps in position multiply the frequency by equal factors. For 50 to 10000 the factor
    // over the whole range is 200, so position 0.25 gives 50 * 200^0.25, about 188. The tolerance
    // is relative to the result because the values span several orders of magnitude.
    const double expected = std::pow (minValue, 1.0 - scaled) * std::pow (maxValue, scaled);
    EXPECT_NEAR (pitch.getValue(), expected, expected * 1e-12);
    EXPECT_NEAR (pitch.getScaledValue(), scaled, 1e-12);
}

// Positions -0.2 and 1.3 on the range 30 to 10000 give about 9.4 and 57,000, so the curve has to
// continue past both ends without clamping.
INSTANTIATE_TEST_SUITE_P (Ranges, FrequencyScaling,
                          testing::Values (ScalingCase { 50, 10000, 0.0 }, ScalingCase { 50, 10000, 0.5 }, ScalingCase { 50, 10000, 1.0 },
                                           ScalingCase { 50, 10000, 0.25 }, ScalingCase { 30, 10000, 0.5 }, ScalingCase { 30, 10000, 0.8 },
                                           ScalingCase { 30, 10000, -0.2 }, ScalingCase { 30, 10000, 1.3 }));

TEST (FrequencyParameter, KnownPointsOfTheDefaultRanges)
{
    FrequencyParameter pitch ("Sample Pitch", 50.0, 10000.0, 440.0);
    // ln(440 / 50) / ln(10000 / 50) is 2.1748 / 5.2983, or about 0.41046.
    EXPECT_NEAR (pitch.getScaledValue(), 0.41046, 5e-6);
    pitch.setScaledValue (0.5);
    EXPECT_NEAR (pitch.getValue(), std::sqrt (50.0 * 10000.0), 1e-9);
    EXPECT_EQ (pitch.getDisplayText(), "707.1 Hz");

    FrequencyParameter resolution ("Frequency Resolution", 30.0, 10000.0, 40.0);
    // The same inverse formula puts 40 at about 0.0495, close to the bottom of the 30 to 10000
    // range.
    EXPECT_NEAR (resolution.getScaledValue(), std::log (40.0 / 30.0) / std::log (10000.0 / 30.0), 1e-12);
}

// A host's full-scale position must give the range's end exactly, not a hair beyond it.
TEST (FrequencyParameter, EndsOfTheScaleAreTheEndsOfTheRange)
{
    for (const auto& [minimum, maximum] : { std::pair (50.0, 10000.0), std::pair (30.0, 10000.0) })
    {
        // The start value of 440 differs from both ends, so each of the two calls below has to
        // move the value. The comparisons are exact, unlike the other scaling tests, which allow
        // for rounding.
        FrequencyParameter frequency ("Frequency", minimum, maximum, 440.0);
        frequency.setScaledValue (1.0);
        EXPECT_EQ (frequency.getValue(), maximum);
        frequency.setScaledValue (0.0);
        EXPECT_EQ (frequency.getValue(), minimum);
    }
}

struct TextCase
{
    double value;
    int precision;
    const char* text;
};

void PrintTo (const TextCase& c, std::ostream* out)
{
    *out << c.value << " with " << c.precision << " decimals";
}

class FrequencyText : public testing::TestWithParam<TextCase>
{
};

// The unit is chosen before the number is rounded. With one decimal, 999.96 is below 1000 and
// shows as "1000.0 Hz", while 1000.0 itself shows as "1.0 kHz".
TEST_P (FrequencyText, SwitchesToKilohertzOnTheUnroundedValue)
{
    // The case's value is passed as the default, which is also the starting value, so
    // getDisplayText and formatValue must agree on it.
    FrequencyParameter pitch ("Sample Pitch", 50.0, 10000.0, GetParam().value);
    pitch.setDisplayPrecision (GetParam().precision);
    EXPECT_EQ (pitch.getDisplayText(), GetParam().text);
    EXPECT_EQ (pitch.formatValue (GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (Values, FrequencyText,
                          testing::Values (TextCase { 440.0, 1, "440.0 Hz" }, TextCase { 50.0, 1, "50.0 Hz" },
                                           TextCase { 707.1068, 1, "707.1 Hz" }, TextCase { 999.96, 1, "1000.0 Hz" },
                                           TextCase { 1000.0, 1, "1.0 kHz" }, TextCase { 1500.0, 1, "1.5 kHz" },
                                           TextCase { 10000.0, 1, "10.0 kHz" }, TextCase { 440.0, 0, "440 Hz" },
                                           TextCase { 1500.0, 3, "1.500 kHz" }, TextCase { 12.25, 2, "12.25 Hz" }));

// Numeric parameters report changes, not calls: 440 matches the starting value and the second 500
// matches the first, which leaves one hook. Text parameters behave differently, see
// EverySetRunsTheHookAndKeepsAllBytes.
TEST (Parameter, SettingTheCurrentValueDoesNotRunTheHook)
{
    HookCounting<FrequencyParameter> pitch ("Sample Pitch", 50.0, 10000.0, 440.0);
    pitch.setValue (440.0);
    EXPECT_EQ (pitch.changes, 0);
    pitch.setValue (500.0);
    pitch.setValue (500.0);
    EXPECT_EQ (pitch.changes, 1);
    EXPECT_EQ (pitch.getValue(), 500.0);
}

// A host would otherwise read a broken position and texts such as "nan Hz".
TEST (Parameter, ValuesThatAreNotFiniteAreRefused)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (const double bad : { nan, infinity, -infinity })
    {
        // A new parameter for each bad value keeps one failure from spoiling the next round.
        HookCounting<FrequencyParameter> pitch ("Sample Pitch", 50.0, 10000.0, 440.0);
        pitch.setValue (bad);
        pitch.setScaledValue (bad);
        EXPECT_EQ (pitch.changes, 0) << bad;
        EXPECT_EQ (pitch.getDisplayText(), "440.0 Hz") << bad;

        BooleanParameter reverse ("Reverse");
        // The switch is turned on first because NaN and minus infinity are not above one half; if
        // they were merely compared with the threshold, the switch would turn off. Staying at 1.0
        // shows that they were refused.
        reverse.setValue (1.0);
        reverse.setValue (bad);
        reverse.setScaledValue (bad);
        EXPECT_EQ (reverse.getValue(), 1.0) << bad;
    }
}

// The range describes the scale but does not limit the value, so 20000 is kept although the
// maximum is 10000. Code that needs a value within the range has to limit it itself.
TEST (Parameter, NothingIsClamped)
{
    FrequencyParameter pitch ("Sample Pitch", 50.0, 10000.0, 440.0);
    pitch.setValue (20000.0);
    EXPECT_EQ (pitch.getValue(), 20000.0);
    EXPECT_EQ (pitch.getMinValue(), 50.0);
    EXPECT_EQ (pitch.getMaxValue(), 10000.0);
    EXPECT_EQ (pitch.getDefaultValue(), 440.0);
}

TEST (Parameter, UnitAndPrecisionDefaults)
{
    FrequencyParameter pitch ("Sample Pitch", 50.0, 10000.0, 440.0);
    // The unit is empty although the display text of a frequency ends in Hz or kHz, so that suffix
    // does not come from getUnit.
    EXPECT_EQ (pitch.getUnit(), "");
    EXPECT_EQ (pitch.getDisplayPrecision(), 1);
    pitch.setUnit ("Hz");
    // Setting the unit to what getUnit returned must leave it intact, even if both refer to the
    // same string.
    pitch.setUnit (pitch.getUnit());
    EXPECT_EQ (pitch.getUnit(), "Hz");
}

// Setting the same text twice counts as two changes, unlike setting the same number twice.
TEST (StringParameter, EverySetRunsTheHookAndKeepsAllBytes)
{
    HookCounting<StringParameter> path ("Last Sample Path", "start");
    EXPECT_EQ (path.getDisplayText(), "start");

    // The explicit length keeps the zero byte and the "b" after it; built from the literal alone,
    // the string would end after "a".
    const std::string text ("a\0b", 3);
    path.setValue (text.data(), text.size());
    path.setValue (text.data(), text.size());
    EXPECT_EQ (path.changes, 2);
    EXPECT_EQ (path.getDisplayText(), text);

    path.setValue (text.data(), 0);
    EXPECT_EQ (path.getDisplayText(), "");
    // A null pointer with a non-zero length has to be tolerated and must not be read.
    path.setValue (nullptr, 4);
    EXPECT_EQ (path.getDisplayText(), "");
}

// Text and blob parameters accept numeric calls but do nothing with them: both numeric getters
// stay at 0.0 and the content is untouched.
TEST (DataParameters, IgnoreNumbers)
{
    StringParameter path ("Last Sample Path", "x");
    BlobParameter blob ("Blob");
    // The casts give both list entries the same type, which a braced list in a range-based for
    // needs.
    for (DataParameter* parameter : { static_cast<DataParameter*> (&path), static_cast<DataParameter*> (&blob) })
    {
        const std::string before = parameter->getDisplayText();
        parameter->setValue (0.7);
        parameter->setScaledValue (0.7);
        EXPECT_EQ (parameter->getValue(), 0.0);
        EXPECT_EQ (parameter->getScaledValue(), 0.0);
        EXPECT_EQ (parameter->getDisplayText(), before);
    }
}

// The longest path Linux opens fits; a longer payload changes nothing and is handed back.
TEST (DataParameters, RefusePayloadsLongerThanMaxBytes)
{
    HookCounting<StringParameter> path ("Last Sample Path", "kept");
    HookCounting<BlobParameter> blob ("Blob");
    blob.setValue ("kept", 4);
    for (auto* parameter : { static_cast<DataParameter*> (&path), static_cast<DataParameter*> (&blob) })
    {
        // The limit is inclusive: 4096 bytes are accepted and 4097 are refused.
        const std::string longest (4096, 'p'), tooLong (4097, 'p');
        const std::string before = parameter->getDisplayText();
        parameter->setValue (tooLong.data(), tooLong.size());
        // exchangeValue takes ownership of the new text. When it refuses, it returns that same
        // text, so the caller owns it again and must free it; here the unique_ptr does so.
        const auto refused = parameter->exchangeValue (std::make_unique<std::string> (tooLong));
        EXPECT_TRUE (refused != nullptr && *refused == tooLong);
        EXPECT_EQ (parameter->getDisplayText(), before);

        parameter->setValue (longest.data(), longest.size());
        EXPECT_NE (parameter->getDisplayText(), before);
    }
    EXPECT_EQ (path.getDisplayText(), std::string (4096, 'p'));
    // Only the 4096-byte text counts, since "kept" came from the constructor. The blob got its
    // "kept" through setValue and therefore has two changes. Neither refused call ran a hook on
    // either parameter.
    EXPECT_EQ (path.changes, 1);
    EXPECT_EQ (blob.getBytes(), std::string (4096, 'p'));
    EXPECT_EQ (blob.changes, 2);
}

TEST (BlobParameter, HoldsBytesAndShowsTheirCount)
{
    BlobParameter blob ("Blob");
    const unsigned char bytes[] = { 0, 255, 7 };
    blob.setValue (bytes, sizeof (bytes));
    // The length has to be given because the data starts with a zero byte. The value 255 must also
    // survive unchanged.
    EXPECT_EQ (blob.getBytes(), std::string ("\0\xff\x07", 3));
    EXPECT_EQ (blob.getDisplayText(), "3 bytes");
}

// Scaling is linear over the range and values are rounded to the nearest whole number: position
// 0.34 of 0 to 10 is 3.4, which is stored as 3. The value -4.6 shows as -5, so it is neither cut
// to -4 nor clamped to the minimum of 0.
TEST (IntegerParameter, RoundsAndScalesLinearly)
{
    IntegerParameter steps ("Steps", 0.0, 10.0, 2.0);
    EXPECT_EQ (steps.getScaledValue(), 0.2);
    steps.setScaledValue (0.34);
    EXPECT_EQ (steps.getValue(), 3.0);
    EXPECT_EQ (steps.getDisplayText(), "3");
    steps.setValue (-4.6);
    EXPECT_EQ (steps.getDisplayText(), "-5");
}

// A void parameter accepts both setters without effect, so code that walks over mixed kinds can
// call them on it too.
TEST (VoidParameter, HasNoValue)
{
    VoidParameter empty ("Nothing");
    empty.setValue (3.0);
    empty.setScaledValue (0.5);
    EXPECT_EQ (empty.getValue(), 0.0);
    EXPECT_EQ (empty.getScaledValue(), 0.0);
    EXPECT_EQ (empty.getDisplayText(), "");
}

struct KindCase
{
    const char* kind;
    // Builds a new parameter for the row, so the table itself needs to hold no parameter objects.
    std::function<std::unique_ptr<Parameter>()> make;
    Parameter::ValueForm form;
    bool isSwitch, isLogarithmic;
    std::string bytes;
    double value, scaled; // a value and its position on the host's scale
    const char* text; // what the value would show
    double position, atPosition; // a position on the host's scale and the value there
};

// What each kind tells hosts and saved states. Hosts place only frequencies and switches by value;
// the other kinds answer with position 0 and their current value and text.
TEST (ParameterKinds, ReportTheirFormScaleAndTexts)
{
    // The blob needs a helper because its bytes are set after construction. The length of 2 is
    // passed explicitly as the first byte is zero.
    const auto makeBlob = []
    {
        auto blob = std::make_unique<BlobParameter> ("Blob");
        blob->setValue ("\0\xff", 2);
        return std::unique_ptr<Parameter> (std::move (blob));
    };
    using Form = Parameter::ValueForm;
    // The frequency row asks about 1500, not the current 440: ln(30) / ln(200) is about 0.642, and
    // position 0.5 gives about 707.1. The integer row asks about 7 and still gets text "2" and
    // value 2.0, because that kind answers with its current value.
    const KindCase cases[] = {
        { "frequency", [] { return std::make_unique<FrequencyParameter> ("Pitch", 50.0, 10000.0, 440.0); }, Form::number, false, true, "",
          1500.0, std::log (30.0) / std::log (200.0), "1.5 kHz", 0.5, std::sqrt (50.0 * 10000.0) },
        { "switch", [] { return std::make_unique<BooleanParameter> ("Reverse"); }, Form::number, true, false, "", 0.7, 1.0, "Enabled", 0.3,
          0.0 },
        { "integer", [] { return std::make_unique<IntegerParameter> ("Steps", 0.0, 10.0, 2.0); }, Form::wholeNumber, false, false, "", 7.0,
          0.0, "2", 0.3, 2.0 },
        { "text", [] { return std::make_unique<StringParameter> ("Path", "abc"); }, Form::text, false, false, "abc", 0.7, 0.0, "abc", 0.3,
          0.0 },
        { "blob", makeBlob, Form::bytes, false, false, std::string ("\0\xff", 2), 0.7, 0.0, "2 bytes", 0.3, 0.0 },
        { "void", [] { return std::make_unique<VoidParameter> ("Nothing"); }, Form::none, false, false, "", 0.7, 0.0, "", 0.3, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        const auto parameter = c.make();
        EXPECT_EQ (parameter->getValueForm(), c.form);
        EXPECT_EQ (parameter->isSwitch(), c.isSwitch);
        EXPECT_EQ (parameter->isLogarithmic(), c.isLogarithmic);
        EXPECT_EQ (parameter->getBytes(), c.bytes);
        // These three queries take the value or position as an argument, so hosts can ask about
        // settings that are not in effect.
        EXPECT_NEAR (parameter->scaledFor (c.value), c.scaled, 1e-12);
        EXPECT_EQ (parameter->formatValue (c.value), c.text);
        EXPECT_NEAR (parameter->valueFor (c.position), c.atPosition, 1e-9);
    }
}

struct SafeNameCase
{
    const char* name;
    const char* safeName;
};

void PrintTo (const SafeNameCase& c, std::ostream* out)
{
    *out << '"' << c.name << '"';
}

class SafeName : public testing::TestWithParam<SafeNameCase>
{
};

// Letters keep their case and everything else is dropped, while getName still returns the name as
// given. The result can be empty, as for " -+!".
TEST_P (SafeName, KeepsOnlyAsciiLettersAndDigits)
{
    BooleanParameter parameter (GetParam().name);
    EXPECT_EQ (parameter.getSafeName(), GetParam().safeName);
    EXPECT_EQ (parameter.getName(), GetParam().name);
}

// The two-byte UTF-8 characters in the fifth name vanish entirely, which leaves "Gre2". Its
// literal is split after \x9f because the following "e" is a hex digit and would otherwise be read
// as part of the escape.
INSTANTIATE_TEST_SUITE_P (Names, SafeName,
                          testing::Values (SafeNameCase { "Sample Pitch", "SamplePitch" },
                                           SafeNameCase { "Frequency Resolution", "FrequencyResolution" },
                                           SafeNameCase { "Sample-Pitch", "SamplePitch" }, SafeNameCase { "a_b.c 9/Z", "abc9Z" },
                                           SafeNameCase { "Gr\xc3\xb6\xc3\x9f"
                                                          "e 2",
                                                          "Gre2" },
                                           SafeNameCase { " -+!", "" }, SafeNameCase { "", "" }));

// The list keeps duplicates in order, and one removal takes out all entries of an observer: a, b,
// a, c becomes b, c. Removing an absent observer changes nothing, and an index past the end gives
// null instead of throwing.
TEST (Parameter, ObserverList)
{
    BooleanParameter reverse ("Reverse");
    test::RecordingObserver a (true), b (false), c (false);

    reverse.addObserver (&a);
    reverse.addObserver (&b);
    reverse.addObserver (&a);
    reverse.addObserver (&c);
    ASSERT_EQ (reverse.getNumObservers(), 4u);
    EXPECT_EQ (reverse.getObserver (4), nullptr);

    reverse.removeObserver (&a);
    ASSERT_EQ (reverse.getNumObservers(), 2u);
    EXPECT_EQ (reverse.getObserver (0), &b);
    EXPECT_EQ (reverse.getObserver (1), &c);
    EXPECT_EQ (reverse.getObserver (2), nullptr);

    reverse.removeObserver (&a);
    EXPECT_EQ (reverse.getNumObservers(), 2u);
}

// The first argument selects the observers of that priority, and the second names one to leave
// out, so that the origin of a change is not told about it. A null sender leaves nobody out.
TEST (Parameter, NotifyTellsMatchingPriorityExceptSender)
{
    BooleanParameter reverse ("Reverse");
    test::RecordingObserver realtime (true), normal (false), sender (false);
    reverse.addObserver (&realtime);
    // A null entry in the list has to be skipped during notification.
    reverse.addObserver (nullptr);
    reverse.addObserver (&normal);
    reverse.addObserver (&sender);

    reverse.notifyObservers (false, &sender);
    EXPECT_EQ (realtime.count(), 0);
    EXPECT_EQ (normal.count(), 1);
    EXPECT_EQ (sender.count(), 0);

    reverse.notifyObservers (true, nullptr);
    EXPECT_EQ (realtime.count(), 1);
    EXPECT_EQ (normal.count(), 1);
}
} // namespace
