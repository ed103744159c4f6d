/*
 * Provokes the library's errors and checks their type and the text of what(). Table rows pair an
 * action with the exception it must throw, and one parameterised test runs them all. Separate
 * tests cover arguments that must pass and the prefixes that exception classes put before a
 * description, without any library call involved.
 */
#include "loris/Analyzer.h"
#include "loris/Channelizer.h"
#include "loris/Exception.h"
#include "loris/Partial.h"
#include "loris/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace
{
using namespace Loris;

// Matches T and classes derived from it. As a plain function per type, it can be stored in a table
// row.
template<typename T>
bool isA (const Exception& e)
{
    return dynamic_cast<const T*> (&e) != nullptr;
}

// One row: action is run inside the test, and hasType then judges what it threw. The name becomes
// part of the test's name, so it must be unique and contain only letters and digits.
struct ThrowCase
{
    std::string name;
    std::function<void()> action;
    std::function<bool (const Exception&)> hasType;
    std::string text; // what() up to the source location
    std::string file;
};

// Two prefixes in a row, one from the base class and one from the derived class, as the hierarchy
// test below spells out for a sibling class.
const std::string invalidPartial = "Invalid configuration or object -- Invalid Partial -- ";
const double nan = std::nan ("");

class ThrownMessages : public ::testing::TestWithParam<ThrowCase>
{
};

// The expected layout is the text, then " ( ", the file and line, and " ) " at the end. An
// exception outside the Exception hierarchy is not caught here and fails the test through the
// framework.
TEST_P (ThrownMessages, CarryPrefixesDescriptionAndSourceLocation)
{
    const auto& c = GetParam();
    try
    {
        c.action();
        // Reached only when the action returns normally; FAIL then leaves the test.
        FAIL() << "nothing thrown";
    }
    catch (const Exception& e)
    {
        EXPECT_TRUE (c.hasType (e));
        const std::string what = e.what();
        const std::string head = c.text + " ( ";
        // Stops here on a short message, so the size minus 3 further down cannot wrap around.
        ASSERT_GE (what.size(), head.size());
        EXPECT_EQ (what.substr (0, head.size()), head);
        // Searched for rather than compared at a fixed place, since a directory may precede the
        // file name and the line number changes with edits.
        EXPECT_NE (what.find (c.file + " line: "), std::string::npos) << what;
        EXPECT_EQ (what.substr (what.size() - 3), " ) ") << what;
    }
}

// Descriptions are compared letter by letter, so a message reworded in the library, even in its
// spelling, must be changed here too. The file is the source that throws; for the assertion that
// is this test, because the macro records the place where it is used, and its text is the
// condition as written.
INSTANTIATE_TEST_SUITE_P (
    Library, ThrownMessages,
    ::testing::Values (ThrowCase { "ResamplerZero", [] { Resampler (0.0); }, isA<InvalidArgument>,
                                   "Invalid Argument -- Resampler sample interval must be positive.", "Resampler.cpp" },
                       ThrowCase { "ResamplerNegative", [] { Resampler (-1.0); }, isA<InvalidArgument>,
                                   "Invalid Argument -- Resampler sample interval must be positive.", "Resampler.cpp" },
                       ThrowCase { "StartTime", [] { Partial().startTime(); }, isA<InvalidPartial>,
                                   invalidPartial + "Tried to find start time of a Partial with no Breakpoints.", "Partial.cpp" },
                       ThrowCase { "EndTime", [] { Partial().endTime(); }, isA<InvalidPartial>,
                                   invalidPartial + "Tried to find end time of a Partial with no Breakpoints.", "Partial.cpp" },
                       ThrowCase { "First", [] { Partial().first(); }, isA<InvalidPartial>,
                                   invalidPartial + "Tried find first Breakpoint in a Partial with no Breakpoints.", "Partial.cpp" },
                       ThrowCase { "Last", [] { Partial().last(); }, isA<InvalidPartial>,
                                   invalidPartial + "Tried find last Breakpoint in a Partial with no Breakpoints.", "Partial.cpp" },
                       ThrowCase { "InitialPhase", [] { Partial().initialPhase(); }, isA<InvalidPartial>,
                                   invalidPartial + "Tried find intial phase of a Partial with no Breakpoints.", "Partial.cpp" },
                       ThrowCase { "ParametersAt", [] { Partial().parametersAt (0.0); }, isA<InvalidPartial>,
                                   invalidPartial + "Tried to interpolate a Partial with no Breakpoints.", "Partial.cpp" },
                       ThrowCase { "ChannelizerReference", [] { Channelizer (0.0, 0.0); }, isA<InvalidArgument>,
                                   "Invalid Argument -- Channelizer reference frequency must be positive.", "Channelizer.cpp" },
                       ThrowCase { "ChannelizerStretch", [] { Channelizer (100.0, -1.0); }, isA<InvalidArgument>,
                                   "Invalid Argument -- Channelizer stretch factor must be non-negative.", "Channelizer.cpp" },
                       ThrowCase { "AnalyzerResolution", [] { Analyzer (0.0, 10.0); }, isA<InvalidArgument>,
                                   "Invalid Argument -- setFreqResolution: x > 0", "Analyzer.cpp" },
                       ThrowCase { "AnalyzerResolutionNaN", [] { Analyzer (nan, 10.0); }, isA<InvalidArgument>,
                                   "Invalid Argument -- setFreqResolution: x > 0", "Analyzer.cpp" },
                       ThrowCase { "AnalyzerWidth", [] { Analyzer (10.0, -2.0); }, isA<InvalidArgument>,
                                   "Invalid Argument -- setWindowWidth: x > 0", "Analyzer.cpp" },
                       ThrowCase { "Assertion", [] { LORIS_ASSERT (1 + 1 == 3); }, isA<AssertionFailure>, "Assertion failed -- 1 + 1 == 3",
                                   "ExceptionTest.cpp" }),
    [] (const ::testing::TestParamInfo<ThrowCase>& info) { return info.param.name; });

// Every comparison with NaN is false, so a check that rejects values <= 0 lets it through. The
// Analyzer row above differs: it requires x > 0, which NaN does not meet, and so throws.
TEST (ThrownMessages, NaNPassesTheNonPositiveChecks)
{
    EXPECT_NO_THROW (Resampler { nan });
    EXPECT_NO_THROW (Channelizer (nan, 0.0));
    EXPECT_NO_THROW (Channelizer (100.0, nan));
}

TEST (ExceptionHierarchy, PrefixesChainFromBaseToDerived)
{
    // Pointers to the base keep the derived object whole. Each level adds its prefix after that of
    // its base: a FileIOException starts with the prefix of RuntimeError, then its own. The second
    // argument in the IndexOutOfBounds row follows the description directly, before the closing
    // space, so " w" brings its own separator.
    const std::pair<std::shared_ptr<Exception>, std::string> cases[] = {
        { std::make_shared<Exception> ("d"), "d " },
        { std::make_shared<AssertionFailure> ("d"), "Assertion failed -- d " },
        { std::make_shared<IndexOutOfBounds> ("d", " w"), "Index out of bounds -- d w " },
        { std::make_shared<InvalidObject> ("d"), "Invalid configuration or object -- d " },
        { std::make_shared<InvalidIterator> ("d"), "Invalid configuration or object -- Invalid Iterator -- d " },
        { std::make_shared<InvalidArgument> ("d"), "Invalid Argument -- d " },
        { std::make_shared<RuntimeError> ("d"), "Runtime Error -- d " },
        { std::make_shared<FileIOException> ("d"), "Runtime Error -- File i/o error -- d " },
    };
    for (const auto& [exception, text] : cases)
        EXPECT_EQ (exception->what(), text);

    FileIOException io ("d");
    EXPECT_TRUE (dynamic_cast<RuntimeError*> (&io) != nullptr);
    // append changes the exception and returns it. The space before the added text is the one that
    // already ended the message, and none is added after it. Both sides are C strings here, hence
    // the comparison by STREQ.
    EXPECT_STREQ (io.append ("more.").what(), "Runtime Error -- File i/o error -- d more.");
    InvalidPartial partial ("d");
    EXPECT_TRUE (dynamic_cast<InvalidObject*> (&partial) != nullptr);
}
} // namespace
