#pragma once

#include "synthesis/SegmentKernel.h"

#include <gtest/gtest.h>

/** The two paths a test can run the synthesis on, named by a flag: the AVX2 kernels (true) or the scalar ones. */
namespace KernelPath
{
/** The kernels of the path. */
inline SegmentKernel::Kernels kernels (bool avx2) noexcept
{
    return avx2 ? SegmentKernel::avx2() : SegmentKernel::scalar();
}

/** Skips the running test when the path needs AVX2 and the processor has none; call from SetUp. */
inline void skipWhereMissing (bool avx2)
{
    if (avx2 && ! SegmentKernel::hasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
}

/** The path's part of a test name. */
inline const char* name (bool avx2) noexcept
{
    return avx2 ? "Avx2" : "Scalar";
}
} // namespace KernelPath
