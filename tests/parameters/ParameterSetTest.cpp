/*
 * Checks how parameter sets own, find and address their parameters. The typed tests run the same
 * checks on ParameterSet and ConcurrentParameterSet: add, lookup by name or position, and
 * deletion. The RequestForms tests then send values through the concurrent set by name, index or
 * pointer, with direct dispatch on so that the result can be read at once.
 */
#include "parameters/BooleanParameter.h"
#include "parameters/ConcurrentParameterSet.h"
#include "parameters/FrequencyParameter.h"
#include "parameters/StringParameter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

using namespace veldrin;

namespace
{
/** Records its own deletion in a shared tally. */
class TalliedParameter : public BooleanParameter
{
public:
    TalliedParameter (const std::string& name, std::map<std::string, int>& deletions) : BooleanParameter (name), tally (deletions) { }
    // The base class is still alive while this body runs, so getName is valid here.
    ~TalliedParameter() override { ++tally[getName()]; }

private:
    std::map<std::string, int>& tally;
};

template<typename Set>
class ParameterSets : public testing::Test
{
};

using SetKinds = testing::Types<ParameterSet, ConcurrentParameterSet>;
TYPED_TEST_SUITE (ParameterSets, SetKinds);

TYPED_TEST (ParameterSets, RejectsNullAndDuplicateSafeNames)
{
    TypeParam set;
    EXPECT_EQ (set.add (nullptr), nullptr);

    auto* pitch = new FrequencyParameter ("Sample Pitch", 50.0, 10000.0, 440.0);
    EXPECT_EQ (set.add (pitch), pitch);

    // The name differs but reduces to the same safe name, SamplePitch. A refused parameter stays
    // with the caller, so the unique_ptr must keep it; if the set deleted it as well, it would be
    // freed twice.
    auto duplicate = std::make_unique<BooleanParameter> ("Sample-Pitch");
    EXPECT_EQ (set.add (duplicate.get()), nullptr);
    EXPECT_EQ (set.size(), 1u);
    EXPECT_EQ (set.get ("SamplePitch"), pitch);
}

TYPED_TEST (ParameterSets, FindsByNameAndPosition)
{
    TypeParam set;
    auto* pitch = set.add (new FrequencyParameter ("Sample Pitch", 50.0, 10000.0, 440.0));
    auto* reverse = set.add (new BooleanParameter ("Reverse"));

    // Lookup compares safe names, so spaces and punctuation do not matter, but case does. Unknown
    // names give null, whereas a position past the end throws.
    for (const char* name : { "Sample Pitch", "SamplePitch", "Sample-Pitch", "Sam ple:Pitch" })
    {
        EXPECT_EQ (set.get (name), pitch) << name;
        EXPECT_EQ (set[name], pitch) << name;
    }
    for (const char* name : { "sample pitch", "Sample Pitch 2", "", "Pitch" })
        EXPECT_EQ (set.get (name), nullptr) << name;

    EXPECT_EQ (set.get (0), pitch);
    EXPECT_EQ (set[1], reverse);
    EXPECT_THROW (set.get (2), std::out_of_range);
    EXPECT_THROW (set[2], std::out_of_range);
}

TYPED_TEST (ParameterSets, DeletesEveryParameterExactlyOnce)
{
    // The tally is declared outside the inner scope because the parameters write to it as the set
    // is destroyed.
    std::map<std::string, int> deletions;
    {
        TypeParam set;
        for (const char* name : { "One", "Two", "Three" })
            set.add (new TalliedParameter (name, deletions));
        // clear deletes the first three and leaves the set usable; "Four" is deleted by the set's
        // destructor. A count of 2 would mean a double deletion.
        set.clear();
        EXPECT_EQ (set.size(), 0u);
        EXPECT_EQ (set.get ("One"), nullptr);
        set.add (new TalliedParameter ("Four", deletions));
    }
    const std::map<std::string, int> expected { { "One", 1 }, { "Two", 1 }, { "Three", 1 }, { "Four", 1 } };
    EXPECT_EQ (deletions, expected);
}

class RequestForms : public testing::Test
{
protected:
    RequestForms()
    {
        set.add (pitch);
        set.add (path);
        set.enableDirectDispatch();
    }

    ConcurrentParameterSet set;
    // Owned by the set once the constructor has added it, as is path. These plain pointers are for
    // inspection and must not be deleted here.
    FrequencyParameter* pitch = new FrequencyParameter ("Sample Pitch", 50.0, 10000.0, 440.0);
    StringParameter* path = new StringParameter ("Last Sample Path", "");
};

TEST_F (RequestForms, AllFormsReachTheParameter)
{
    set.set ("Sample Pitch", 500.0, nullptr);
    EXPECT_EQ (pitch->getValue(), 500.0);
    // A bare 0 is also a null pointer constant, so the size_t makes clear that the index form is
    // meant.
    set.set (size_t { 0 }, 600.0, nullptr);
    EXPECT_EQ (pitch->getValue(), 600.0);
    set.setScaled ("SamplePitch", 1.0, nullptr);
    EXPECT_NEAR (pitch->getValue(), 10000.0, 1e-9);
    set.setScaled (size_t { 0 }, 0.0, nullptr);
    EXPECT_NEAR (pitch->getValue(), 50.0, 1e-12);
    set.setData ("Last Sample Path", "a.wav", 5, nullptr);
    EXPECT_EQ (path->getDisplayText(), "a.wav");
    set.setData (size_t { 1 }, "b.wav", 5, nullptr);
    EXPECT_EQ (path->getDisplayText(), "b.wav");
}

TEST_F (RequestForms, UnknownNamesAndWrongKindsChangeNothing)
{
    set.set ("Sample Pitch 2", 500.0, nullptr);
    set.setScaled ("samplepitch", 0.5, nullptr);
    set.setData ("Nothing", "x", 1, nullptr);
    // A frequency takes no data, so the request is dropped whether it is addressed by pointer or
    // by name.
    set.setData (pitch, "x", 1, nullptr);
    set.setData ("Sample Pitch", "x", 1, nullptr);
    EXPECT_EQ (pitch->getValue(), 440.0);
    EXPECT_EQ (path->getDisplayText(), "");
}

TEST_F (RequestForms, IndexFormsThrowOutOfRange)
{
    EXPECT_THROW (set.set (size_t { 2 }, 1.0, nullptr), std::out_of_range);
    EXPECT_THROW (set.setScaled (size_t { 2 }, 1.0, nullptr), std::out_of_range);
    EXPECT_THROW (set.setData (size_t { 2 }, "x", 1, nullptr), std::out_of_range);
    // The host's entry point ignores an unknown index, unlike the index forms above, which throw.
    EXPECT_NO_THROW (set.setScaledFromHost (2, 1.0));
    EXPECT_EQ (pitch->getValue(), 440.0);
}
} // namespace
