// A host's threads may leave the x87 unit at any precision: graphics libraries set single precision,
// some runtimes extended. On 32-bit x86 the synthesis must sound the same whatever it is, so it
// must not compute on that unit.
#include "KernelPath.h"
#include "NoteRecorder.h"
#include "TestPartials.h"

#include "loris/PhaseMath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

namespace
{
#if defined(__i386__)
constexpr bool hasX87Arithmetic = true;

std::uint16_t x87Control() noexcept
{
    std::uint16_t control = 0;
    asm volatile ("fnstcw %0" : "=m"(control));
    return control;
}

void setX87Control (std::uint16_t control) noexcept
{
    asm volatile ("fldcw %0" : : "m"(control));
}
#else
// Elsewhere the two functions only keep the code compiling, as SetUp skips the tests.
constexpr bool hasX87Arithmetic = false;

std::uint16_t x87Control() noexcept
{
    return 0;
}

void setX87Control (std::uint16_t) noexcept
{
}
#endif

// The precision-control field of the x87 control word.
constexpr std::uint16_t precisionBits = 0x0300;
// The values already sit at the field's place in the control word, so they are or-ed in without a
// shift.
enum class Precision : std::uint16_t
{
    single = 0x0000,
    doublePrecision = 0x0200,
    extended = 0x0300
};

/** Sets the x87 precision for the life of the object. */
class X87PrecisionScope
{
public:
    explicit X87PrecisionScope (Precision precision) : saved (x87Control())
    {
        // Replaces only the two precision bits and keeps the others, such as the exception masks:
        // 0x037f with single becomes 0x007f.
        setX87Control (static_cast<std::uint16_t> ((saved & ~precisionBits) | static_cast<std::uint16_t> (precision)));
    }
    ~X87PrecisionScope() { setX87Control (saved); }

private:
    const std::uint16_t saved;
};

// Builds a new NoteRecorder for each call, so two calls with the same arguments can be compared
// sample by sample.
std::vector<double> render (bool avx2, const Loris::PartialList& list)
{
    NoteRecorder note (KernelPath::kernels (avx2));
    note.synth.setSampleRate (44100.0);
    note.synth.setPartials (list);
    note.reset (1.5);
    note.renderSound (256);
    return note.buffer;
}

class X87Precision : public ::testing::TestWithParam<std::tuple<Precision, bool>>
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running.
        if (! hasX87Arithmetic)
            GTEST_SKIP() << "not a 32-bit x86 build: no x87 arithmetic to be misled by";
        KernelPath::skipWhereMissing (std::get<1> (GetParam()));
    }
};
} // namespace

TEST_P (X87Precision, LeavesTheSoundAsItIs)
{
    const auto [precision, avx2] = GetParam();
    const auto list = testpartials::randomPartials (7, 40);
    // The reference is rendered first, at whatever precision the thread already has.
    const auto expected = render (avx2, list);

    // Declared outside the scope so that the results outlive it and are compared with the old
    // precision restored.
    std::vector<double> played;
    double rounded = 0.0;
    {
        const X87PrecisionScope scope (precision);
        played = render (avx2, list);
        // Checks the rounding helper directly, apart from the sound: the integer nearest to
        // 2500000.75 is 2500001.
        rounded = Loris::roundedToInteger (2.5e6 + 0.75);
    }
    EXPECT_EQ (rounded, 2500001.0);
    // Stops here on unequal lengths, because the loop below indexes both buffers with one counter.
    ASSERT_EQ (played.size(), expected.size());
    std::size_t differing = 0;
    // Counting the differences gives one message with their extent instead of a failure for each
    // sample.
    for (std::size_t i = 0; i < played.size(); ++i)
        differing += played[i] != expected[i] ? 1 : 0;
    EXPECT_EQ (differing, 0u) << "of " << played.size() << " samples";
}

// Three precisions with both kernel choices make six tests. The name generator must give each a
// distinct suffix.
INSTANTIATE_TEST_SUITE_P (Precisions, X87Precision,
                          ::testing::Combine (::testing::Values (Precision::single, Precision::doublePrecision, Precision::extended),
                                              ::testing::Bool()),
                          [] (const auto& info)
                          {
                              const auto precision = std::get<0> (info.param);
                              return std::string (precision == Precision::single            ? "Single"
                                                  : precision == Precision::doublePrecision ? "Double"
                                                                                            : "Extended")
                                     + KernelPath::name (std::get<1> (info.param));
                          });
