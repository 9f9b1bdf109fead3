#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// Elementary functions for the voices' per-sample loops, cheaper than the library's and close
// enough that no one can hear the difference. Each works in double precision internally: the
// polynomial's own error (below 1e-10) then vanishes in the final rounding to float, so a float
// result lies within one float step of the library's (2e-7 absolute where |result| ≤ 1).
// The double-precision routines serve the kick's pitch sweep, where a frequency error adds up
// in the phase and has to stay below 1e-9 relative.
//
// The polynomials are near-minimax fits (Chebyshev interpolation) on the stated ranges. No
// special values: the arguments are the voices' finite ones. Results are the same on every
// machine, as all arithmetic is plain IEEE double; the two-lane forms give the scalar forms'
// results bit for bit.
namespace thud
{
namespace fastmath
{
inline double bitsToDouble (uint64_t bits) noexcept
{
    double d;
    std::memcpy (&d, &bits, sizeof d);
    return d;
}

inline uint64_t doubleToBits (double d) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &d, sizeof bits);
    return bits;
}

// Adding 1.5 * 2^52 rounds a double of magnitude below 2^51 to the nearest integer (in the
// default rounding mode), which then sits in the low bits of the sum; subtracting it again
// gives the integer as a double. IEEE arithmetic, as the project compiles it (no fast-math),
// keeps the pair from being folded away.
constexpr double roundingShift = 6755399441055744.0;

// (2^f - 1) / f on [-0.5, 0.5], degree 6: error 1.7e-10 (for tanh, as 2^f - 1 without the
// cancellation near 0, so that tanh 0 is exactly 0).
constexpr double exp2MinusOneCoefficients[] = { 1.5297323760701074108e-5, 1.5461444698569129083e-4, 1.3333502386162770741e-3,
                                                9.6180566785246380754e-3, 5.5504108839096183929e-2, 0.24022650922288758071,
                                                0.69314718055994530942 };

// 2^f on [-0.5, 0.5], degree 8: relative error 8.1e-13 (for the sweep).
constexpr double exp2Coefficients8[] = { 1.3255224878668816975e-6, 1.5310079402249297437e-5, 1.5403455852453839442e-4,
                                         1.3333450568000645685e-3, 9.6181291594025581885e-3, 5.5504109412059329931e-2,
                                         0.2402265069581298821,    0.69314718054593345493,   1.0 };

// sin x / x as a polynomial in x^2 for |x| ≤ pi/2 + 1e-3: relative error 1.7e-11.
constexpr double sinCoefficients[] = { -2.3887769157490837689e-8, 2.7525189312533726488e-6, -1.9840859632838087203e-4,
                                       8.3333309622693406564e-3,  -0.16666666616499538379,  0.99999999998278893465 };

// cos x as a polynomial in x^2 for |x| ≤ 1.415: error 1.8e-13.
constexpr double cosCoefficients[] = { 2.0087006983647834962e-9, -2.7535702848283449844e-7, 2.480129302519784149e-5,
                                       -1.3888886829832716041e-3, 4.1666666598015147192e-2, -0.49999999999141278338,
                                       0.99999999999982457075 };

template <size_t n>
inline double horner (const double (&c)[n], double x) noexcept
{
    double p = c[0];
    for (size_t k = 1; k < n; ++k)
        p = p * x + c[k];
    return p;
}

// 2^x for x in [-1022, 1023] (clamped there).
template <size_t n>
inline double exp2Double (double x, const double (&c)[n]) noexcept
{
    x = x < -1022.0 ? -1022.0 : (x > 1023.0 ? 1023.0 : x);
    const double shifted = x + roundingShift;
    const double whole = shifted - roundingShift;
    const double scale = bitsToDouble ((doubleToBits (shifted) + 1023) << 52);
    return horner (c, x - whole) * scale;
}

inline double exp2Double (double x) noexcept { return exp2Double (x, exp2Coefficients8); }

// log2 x for a positive normal double, absolute error below 1e-12: x = m 2^e with m in
// [sqrt(1/2), sqrt(2)), and ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| ≤ 0.172, by its odd
// series up to s^15 (next term below 4e-13).
inline double log2Double (double x) noexcept
{
    const uint64_t bits = doubleToBits (x);
    const bool high = bitsToDouble ((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL) > 1.4142135623730951;
    const double m = bitsToDouble ((bits & 0x000fffffffffffffULL) | (high ? 0x3fe0000000000000ULL : 0x3ff0000000000000ULL));
    const double exponent = (double) (int) ((bits >> 52) & 0x7ff) - (high ? 1022.0 : 1023.0);
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    const double series =
        1.0 + s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11 + s2 * (1.0 / 13 + s2 * (1.0 / 15)))))));
    constexpr double twoOverLn2 = 2.8853900817779268;
    return exponent + twoOverLn2 * s * series;
}

constexpr double twoLog2e = 2.8853900817779268;
constexpr double pi = 3.14159265358979323846, invPi = 0.31830988618379067154;

#if defined(__SSE2__)
// Two lanes of the same operations, in the same order, as the scalar forms above.
template <size_t n>
inline __m128d horner2 (const double (&c)[n], __m128d x) noexcept
{
    __m128d p = _mm_set1_pd (c[0]);
    for (size_t k = 1; k < n; ++k)
        p = _mm_add_pd (_mm_mul_pd (p, x), _mm_set1_pd (c[k]));
    return p;
}

template <size_t n>
inline __m128d exp2Double2 (__m128d x, const double (&c)[n]) noexcept
{
    x = _mm_max_pd (_mm_min_pd (x, _mm_set1_pd (1023.0)), _mm_set1_pd (-1022.0));
    const __m128d shifted = _mm_add_pd (x, _mm_set1_pd (roundingShift));
    const __m128d whole = _mm_sub_pd (shifted, _mm_set1_pd (roundingShift));
    const __m128i scaleBits = _mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (shifted), _mm_set1_epi64x (1023)), 52);
    return _mm_mul_pd (horner2 (c, _mm_sub_pd (x, whole)), _mm_castsi128_pd (scaleBits));
}

inline __m128d log2Double2 (__m128d x) noexcept
{
    const __m128i bits = _mm_castpd_si128 (x);
    const __m128i mantissa = _mm_and_si128 (bits, _mm_set1_epi64x (0x000fffffffffffffLL));
    const __m128d m1 = _mm_castsi128_pd (_mm_or_si128 (mantissa, _mm_set1_epi64x (0x3ff0000000000000LL)));
    const __m128d high = _mm_cmpgt_pd (m1, _mm_set1_pd (1.4142135623730951));
    // For the upper half of the octave the mantissa is halved (one exponent bit less) and the
    // exponent counted one higher.
    const __m128i halve = _mm_and_si128 (_mm_castpd_si128 (high), _mm_set1_epi64x (0x0010000000000000LL));
    const __m128d m = _mm_castsi128_pd (_mm_sub_epi64 (_mm_castpd_si128 (m1), halve));
    // The biased exponent (0 to 2047) as a double: placed in the low bits of 2^52, minus 2^52.
    const __m128i biased = _mm_srli_epi64 (bits, 52);
    const __m128d two52 = _mm_set1_pd (4503599627370496.0);
    const __m128d biasedDouble = _mm_sub_pd (_mm_castsi128_pd (_mm_or_si128 (biased, _mm_castpd_si128 (two52))), two52);
    const __m128d bias = _mm_or_pd (_mm_and_pd (high, _mm_set1_pd (1022.0)), _mm_andnot_pd (high, _mm_set1_pd (1023.0)));
    const __m128d exponent = _mm_sub_pd (biasedDouble, bias);

    const __m128d one = _mm_set1_pd (1.0);
    const __m128d s = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
    const __m128d s2 = _mm_mul_pd (s, s);
    auto term = [&s2] (double c, __m128d rest) { return _mm_add_pd (_mm_set1_pd (c), _mm_mul_pd (s2, rest)); };
    const __m128d series =
        term (1.0, term (1.0 / 3, term (1.0 / 5, term (1.0 / 7, term (1.0 / 9, term (1.0 / 11, term (1.0 / 13, _mm_set1_pd (1.0 / 15))))))));
    return _mm_add_pd (exponent, _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (2.8853900817779268), s), series));
}

// sin x for |x| ≤ 1e5 in two lanes (see fastSin).
inline __m128d sinDouble2 (__m128d y) noexcept
{
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (invPi)), _mm_set1_pd (roundingShift));
    const __m128d k = _mm_sub_pd (shifted, _mm_set1_pd (roundingShift));
    const __m128d r = _mm_sub_pd (y, _mm_mul_pd (k, _mm_set1_pd (pi)));
    const __m128d s = _mm_mul_pd (r, horner2 (sinCoefficients, _mm_mul_pd (r, r)));
    const __m128i oddSign = _mm_slli_epi64 (_mm_and_si128 (_mm_castpd_si128 (shifted), _mm_set1_epi64x (1)), 63);
    return _mm_xor_pd (s, _mm_castsi128_pd (oddSign));
}

// tanh x in two lanes (see fastTanh).
inline __m128d tanhDouble2 (__m128d x) noexcept
{
    x = _mm_max_pd (_mm_min_pd (x, _mm_set1_pd (10.0)), _mm_set1_pd (-10.0));
    const __m128d x2 = _mm_mul_pd (x, _mm_set1_pd (twoLog2e));
    const __m128d shifted = _mm_add_pd (x2, _mm_set1_pd (roundingShift));
    const __m128d whole = _mm_sub_pd (shifted, _mm_set1_pd (roundingShift));
    const __m128d f = _mm_sub_pd (x2, whole);
    const __m128d scale =
        _mm_castsi128_pd (_mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (shifted), _mm_set1_epi64x (1023)), 52));
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d em1 = _mm_add_pd (_mm_sub_pd (scale, one),
                                    _mm_mul_pd (scale, _mm_mul_pd (f, horner2 (exp2MinusOneCoefficients, f))));
    return _mm_div_pd (em1, _mm_add_pd (em1, _mm_set1_pd (2.0)));
}
#endif
} // namespace fastmath

// tanh x for any finite float: with m = e^2x - 1, tanh x = m / (m + 2) in double; an error of
// e in e^2x moves the result by at most e / 2. Beyond |x| = 10 the float result is exactly ±1, as the
// library's is, so a saturator's ceiling stays where it was.
inline float fastTanh (float x) noexcept
{
    double d = x;
    d = d < -10.0 ? -10.0 : (d > 10.0 ? 10.0 : d);
    const double shifted = d * fastmath::twoLog2e + fastmath::roundingShift;
    const double whole = shifted - fastmath::roundingShift;
    const double f = d * fastmath::twoLog2e - whole;
    const double scale = fastmath::bitsToDouble ((fastmath::doubleToBits (shifted) + 1023) << 52);
    const double em1 = (scale - 1.0) + scale * (f * fastmath::horner (fastmath::exp2MinusOneCoefficients, f));
    return (float) (em1 / (em1 + 2.0));
}

// sin x for a float |x| ≤ 1e5 (an oscillator's 2 pi t, or a click phase that never wraps).
// Reduced by the nearest multiple of pi in double, exact to 1e-11 in that range.
inline float fastSin (float x) noexcept
{
    const double y = x;
    const double shifted = y * fastmath::invPi + fastmath::roundingShift;
    const double k = shifted - fastmath::roundingShift;
    const double r = y - k * fastmath::pi;
    const double s = r * fastmath::horner (fastmath::sinCoefficients, r * r);
    return (float) ((fastmath::doubleToBits (shifted) & 1) != 0 ? -s : s);
}

// tan x for a float x in [0, 1.415] (a filter's pi fc / sr with fc at most 0.45 sr).
inline float fastTan (float x) noexcept
{
    const double y = x, y2 = y * y;
    return (float) (y * fastmath::horner (fastmath::sinCoefficients, y2) / fastmath::horner (fastmath::cosCoefficients, y2));
}

} // namespace thud
