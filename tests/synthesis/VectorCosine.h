#pragma once

#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Single-precision cosine after the Cephes cosf algorithm: reduction by multiples of pi/4
// with a three-part constant, then the sine or cosine polynomial of the octant.
namespace CephesCosine
{
constexpr float fourOverPi = 1.27323954473516f;
constexpr float reduce1 = 0.78515625f;
constexpr float reduce2 = 2.4187564849853515625e-4f;
constexpr float reduce3 = 3.77489497744594108e-8f;
constexpr float sin0 = -1.9515295891e-4f;
constexpr float sin1 = 8.3321608736e-3f;
constexpr float sin2 = -1.6666654611e-1f;
constexpr float cos0 = 2.443315711809948e-5f;
constexpr float cos1 = -1.388731625493765e-3f;
constexpr float cos2 = 4.166664568298827e-2f;

/** Cosine of one single-precision value. */
inline float cosine (float x) noexcept
{
    x = std::fabs (x);
    const int octant = (static_cast<int> (x * fourOverPi) + 1) & ~1;
    const float y = static_cast<float> (octant);
    x = ((x - y * reduce1) - y * reduce2) - y * reduce3;
    const float z = x * x;

    float result;
    if ((octant & 2) != 0)
        result = ((sin0 * z + sin1) * z + sin2) * z * x + x;
    else
        result = ((cos0 * z + cos1) * z + cos2) * z * z - 0.5f * z + 1.0f;

    return ((octant + 2) & 4) != 0 ? -result : result;
}

#ifdef __SSE2__
/** Cosines of four values at once; lane for lane the same arithmetic as cosine(). */
inline __m128 cosine4 (__m128 x) noexcept
{
    const __m128 signBit = _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (0x80000000u)));
    x = _mm_andnot_ps (signBit, x);

    __m128i octant = _mm_cvttps_epi32 (_mm_mul_ps (x, _mm_set1_ps (fourOverPi)));
    octant = _mm_and_si128 (_mm_add_epi32 (octant, _mm_set1_epi32 (1)), _mm_set1_epi32 (~1));
    const __m128 y = _mm_cvtepi32_ps (octant);

    x = _mm_sub_ps (x, _mm_mul_ps (y, _mm_set1_ps (reduce1)));
    x = _mm_sub_ps (x, _mm_mul_ps (y, _mm_set1_ps (reduce2)));
    x = _mm_sub_ps (x, _mm_mul_ps (y, _mm_set1_ps (reduce3)));
    const __m128 z = _mm_mul_ps (x, x);

    __m128 s = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (sin0), z), _mm_set1_ps (sin1));
    s = _mm_add_ps (_mm_mul_ps (s, z), _mm_set1_ps (sin2));
    s = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (s, z), x), x);

    __m128 c = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (cos0), z), _mm_set1_ps (cos1));
    c = _mm_add_ps (_mm_mul_ps (c, z), _mm_set1_ps (cos2));
    c = _mm_sub_ps (_mm_mul_ps (_mm_mul_ps (c, z), z), _mm_mul_ps (_mm_set1_ps (0.5f), z));
    c = _mm_add_ps (c, _mm_set1_ps (1.0f));

    const __m128i two = _mm_set1_epi32 (2);
    const __m128 useSine = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (octant, two), two));
    const __m128 result = _mm_or_ps (_mm_and_ps (useSine, s), _mm_andnot_ps (useSine, c));

    const __m128i negate = _mm_slli_epi32 (_mm_and_si128 (_mm_add_epi32 (octant, two), _mm_set1_epi32 (4)), 29);
    return _mm_xor_ps (result, _mm_castsi128_ps (negate));
}
#endif

/** Cosines of four values: in and out each hold four floats. */
inline void cosine4 (const float* in, float* out) noexcept
{
#ifdef __SSE2__
    _mm_storeu_ps (out, cosine4 (_mm_loadu_ps (in)));
#else
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = cosine (in[lane]);
#endif
}
} // namespace CephesCosine
