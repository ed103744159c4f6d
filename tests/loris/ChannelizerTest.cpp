/*
 * Checks how partials get their harmonic number as label: each frequency is divided by the
 * reference, and the mean over the breakpoints is rounded. A stretch factor of 0 is used
 * throughout, so harmonics are evenly spaced.
 */
#include "loris/Channelizer.h"
#include "loris/PartialList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct LabelCase
{
    std::vector<double> frequencies;
    std::vector<double> amplitudes;
    int label;
};

Loris::Partial partialOf (const LabelCase& c)
{
    Loris::Partial p;
    // A label no case expects, so a partial that was left unlabelled fails the test.
    p.setLabel (-7);
    for (std::size_t i = 0; i < c.frequencies.size(); ++i)
        p.insert (0.01 * static_cast<double> (i), Loris::Breakpoint (c.frequencies[i], c.amplitudes[i], 0.0));
    return p;
}

class ChannelizerLabels : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P (ChannelizerLabels, RoundTheMeanHarmonicNumber)
{
    auto p = partialOf (GetParam());
    Loris::Channelizer (100.0, 0.0).channelize (p);
    EXPECT_EQ (p.label(), GetParam().label);
}

// Halves round up: 50 gives 0.5 and label 1, 250 gives 2.5 and label 3. The frequencies 100, 300,
// 300 average 7 / 3 and give 2, and still do when the first is far louder, so amplitude carries no
// weight.
INSTANTIATE_TEST_SUITE_P (Reference100, ChannelizerLabels,
                          ::testing::Values (LabelCase { { 49.9 }, { 0.1 }, 0 }, LabelCase { { 50.0 }, { 0.1 }, 1 },
                                             LabelCase { { 149.99 }, { 0.1 }, 1 }, LabelCase { { 150.0 }, { 0.1 }, 2 },
                                             LabelCase { { 250.0 }, { 0.1 }, 3 }, LabelCase { { 1234.0 }, { 0.1 }, 12 },
                                             LabelCase { { 100.0, 300.0, 300.0 }, { 0.1, 0.1, 0.1 }, 2 },
                                             LabelCase { { 100.0, 300.0, 300.0 }, { 1.0, 1e-4, 1e-4 }, 2 },
                                             LabelCase { { 200.0, 650.0, 1100.0, 1550.0, 2000.0 }, { 0.1, 0.1, 0.1, 0.1, 0.1 }, 11 }));

TEST (Channelizer, LabelsEveryPartialOfARangeAndLeavesEmptyOnesAlone)
{
    // Against 440 Hz, 905 is 2.06 and becomes 2. The empty partial has no frequency to judge by
    // and keeps its 9.
    Loris::PartialList list { partialOf ({ { 440.0 }, { 0.1 }, 0 }), Loris::Partial(), partialOf ({ { 905.0 }, { 0.1 }, 0 }) };
    list.begin()->setLabel (5);
    std::next (list.begin())->setLabel (9);
    Loris::Channelizer (440.0, 0.0).channelize (list.begin(), list.end());
    const std::vector<int> expected { 1, 9, 2 };
    std::vector<int> labels;
    for (const auto& p : list)
        labels.push_back (p.label());
    EXPECT_EQ (labels, expected);
}
} // namespace
