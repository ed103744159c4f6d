/*
 * Pins down the parameters that InstrumentParameters::addTo puts into a set. The tests look up the
 * same parameter by handle, index and name and expect one object, then write through the handles
 * and read back by name. A handle whose index no longer matches the order of adding would
 * therefore fail here.
 */
#include "parameters/ConcurrentParameterSet.h"
#include "parameters/InstrumentParameters.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
struct Declared
{
    const veldrin::Parameter* parameter;
    size_t index;
    const char* name;
    double minValue, maxValue, defaultValue;
};

// Saved states and hosts know the parameters by these names, indices and ranges.
TEST (InstrumentParameters, HoldTheNamesIndicesAndRangesHostsKnow)
{
    veldrin::ConcurrentParameterSet set;
    InstrumentParameters::addTo (set);
    ASSERT_EQ (set.size(), 4u);

    const Declared declared[] = {
        { &set.get (InstrumentParameters::samplePitch), 0, "Sample Pitch", 50.0, 10000.0, 440.0 },
        { &set.get (InstrumentParameters::frequencyResolution), 1, "Frequency Resolution", 30.0, 10000.0, 40.0 },
        { &set.get (InstrumentParameters::lastSamplePath), 2, "Last Sample Path", 0.0, 1.0, 0.0 },
        { &set.get (InstrumentParameters::reverse), 3, "Reverse", 0.0, 1.0, 0.0 },
    };
    for (const auto& expected : declared)
    {
        SCOPED_TRACE (expected.name);
        EXPECT_EQ (expected.parameter, set.get (expected.index));
        EXPECT_EQ (expected.parameter->getName(), expected.name);
        EXPECT_EQ (set.get (std::string (expected.name)), expected.parameter);
        // The text parameter takes part in the identity checks only; the three numbers in its
        // table row are not compared.
        if (expected.index != InstrumentParameters::lastSamplePath.index)
        {
            EXPECT_EQ (expected.parameter->getMinValue(), expected.minValue);
            EXPECT_EQ (expected.parameter->getMaxValue(), expected.maxValue);
            EXPECT_EQ (expected.parameter->getValue(), expected.defaultValue);
        }
    }
    EXPECT_EQ (set.get (InstrumentParameters::lastSamplePath).getDisplayText(), "");
}

TEST (InstrumentParameters, HandlesSetTheirParameters)
{
    veldrin::ConcurrentParameterSet set;
    // With direct dispatch on, the values can be read right after each request, with no call here
    // to process events.
    set.enableDirectDispatch();
    InstrumentParameters::addTo (set);

    set.set (InstrumentParameters::samplePitch, 261.5, nullptr);
    set.set (InstrumentParameters::reverse, 1.0, nullptr);
    set.setData (InstrumentParameters::lastSamplePath, std::string ("/a/b.wav"), nullptr);

    // Reading by name rather than by handle shows that each handle reached the parameter it is
    // meant for.
    EXPECT_EQ (set.get (std::string ("Sample Pitch"))->getValue(), 261.5);
    EXPECT_EQ (set.get (std::string ("Reverse"))->getValue(), 1.0);
    EXPECT_EQ (set.get (std::string ("Last Sample Path"))->getDisplayText(), "/a/b.wav");
}

TEST (InstrumentParameters, RefuseASetThatAlreadyHoldsParameters)
{
    veldrin::ConcurrentParameterSet set;
    InstrumentParameters::addTo (set);
    // The second call has to throw without adding anything, so the size stays at 4.
    EXPECT_THROW (InstrumentParameters::addTo (set), std::logic_error);
    EXPECT_EQ (set.size(), 4u);
}
} // namespace
