// The voices' cheaper elementary functions against the library's, over the ranges the voices
// use them in. Each range is walked float by float at a fixed stride through the bit patterns
// (a few million arguments), which samples every binade and every part of the polynomials'
// intervals; the largest error is printed. A wrong coefficient, a wrong reduction step or a
// lane of the two-lane forms that differs from the scalar form fails here.
#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>

using namespace thud;

namespace
{
struct FloatCase
{
    std::string name;
    std::function<float (float)> fast, library;
    float from, to;
    double absolute;   // allowed |fast - library|
    double relative;   // or, where that is larger, this much of |library|
};

uint32_t bitsOf (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

float floatOf (uint32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

// Visits about `count` floats spread evenly over the bit patterns of [from, to] (one sign),
// and both ends.
template <typename Visit>
void walk (float from, float to, int count, Visit visit)
{
    const uint32_t a = bitsOf (from), b = bitsOf (to);
    const uint32_t lo = std::min (a, b), hi = std::max (a, b);
    const uint32_t stride = std::max<uint32_t> (1, (hi - lo) / (uint32_t) count);
    for (uint32_t bits = lo; bits <= hi && bits >= lo; bits += stride)
        visit (floatOf (bits));
    visit (floatOf (hi));
}

class FastMathTest : public testing::TestWithParam<FloatCase>
{
};

TEST_P (FastMathTest, StaysWithinItsBoundOfTheLibraryFunction)
{
    const auto& c = GetParam();
    double worstAbsolute = 0.0, worstRelative = 0.0;
    float worstAt = 0.0f;
    auto check = [&] (float x) {
        const double want = c.library (x), got = c.fast (x);
        const double error = std::abs (got - want);
        if (error > worstAbsolute)
        {
            worstAbsolute = error;
            worstAt = x;
        }
        if (want != 0.0)
            worstRelative = std::max (worstRelative, error / std::abs (want));
        ASSERT_LE (error, std::max (c.absolute, c.relative * std::abs (want))) << c.name << " at " << x;
    };
    // Both signs where the range crosses 0 (the bit patterns of negative floats run backwards).
    if (c.from < 0.0f && c.to > 0.0f)
    {
        walk (c.from, -0.0f, 4000000, check);
        walk (0.0f, c.to, 4000000, check);
    }
    else
        walk (c.from, c.to, 4000000, check);
    std::cout << "  " << c.name << " on [" << c.from << ", " << c.to << "]: max error " << worstAbsolute << " (at "
              << worstAt << "), max relative " << worstRelative << "\n";
}

// tanh and sin stay within 2e-7 absolute (their values are at most 1 in size, where a float step
// is 6e-8). tan's values reach 6.3 at 0.45 of the rate, where a single float step is already
// 4.8e-7: there the bound is one float step (1.2e-7 relative) of the library's value.
INSTANTIATE_TEST_SUITE_P (
    Ranges, FastMathTest,
    testing::Values (
        // The kick's saturator: (1 + punch) x o x e x drive is within ±20; beyond ±10 both are ±1.
        FloatCase { "tanh", fastTanh, [] (float x) { return std::tanh (x); }, -24.0f, 24.0f, 2e-7, 0.0 },
        // The kick's oscillator, 2 pi t for a phase t in [0, 1).
        FloatCase { "sin, oscillator", fastSin, [] (float x) { return std::sin (x); }, 0.0f, 6.2832f, 2e-7, 0.0 },
        // The tick click's phase never wraps: up to 0.45 cycles a sample for 53 ms at 96 kHz.
        FloatCase { "sin, tick click", fastSin, [] (float x) { return std::sin (x); }, 6.2832f, 20000.0f, 2e-7, 0.0 },
        FloatCase { "sin, negative", fastSin, [] (float x) { return std::sin (x); }, -20000.0f, -1e-30f, 2e-7, 0.0 },
        // The hats' filter retuning: tan (pi fc / sr) with fc from 10 Hz to 0.45 sr.
        FloatCase { "tan", fastTan, [] (float x) { return std::tan (x); }, 0.0f, 1.4138f, 2e-7, 1.2e-7 }),
    [] (const testing::TestParamInfo<FloatCase>& info) {
        std::string n;
        for (const char ch : info.param.name)
            n += std::isalnum ((unsigned char) ch) ? ch : '_';
        return n;
    });

// The saturator's ceiling: far out tanh is exactly ±1 (the kick's body then peaks at exactly
// its normalised 1), never beyond, and 0 stays exactly 0 so that silence stays silent.
TEST (FastTanh, KeepsTheCeilingAndZero)
{
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
    for (const float x : { 9.5f, 10.0f, 20.0f, 1e6f, 3e38f })
    {
        EXPECT_EQ (fastTanh (x), 1.0f) << x;
        EXPECT_EQ (fastTanh (-x), -1.0f) << x;
        EXPECT_EQ (std::tanh (x), 1.0f) << x;
    }
    walk (0.0f, 30.0f, 1000000, [] (float x) {
        ASSERT_LE (fastTanh (x), 1.0f) << x;
        ASSERT_GE (fastTanh (-x), -1.0f) << x;
    });
}

// The double-precision routines of the sweep: 2^x to 2e-12 relative, log2 to 1e-12 absolute,
// over the ranges of the sweep (u in (0, 1] for the log, down to -150 for the curve's 2^x,
// up to 7 octaves for the frequency).
TEST (FastMathDouble, SweepRoutinesAreExactToAFewInATrillion)
{
    double worstExp = 0.0, worstLog = 0.0;
    for (int i = 0; i <= 2000000; ++i)
    {
        const double x = -160.0 + 168.0 * i / 2000000.0;
        worstExp = std::max (worstExp, std::abs (fastmath::exp2Double (x) / std::exp2 (x) - 1.0));
        const double u = std::exp2 (-20.0 * i / 2000000.0) * (1.0 - 1e-7 * (i % 7));
        worstLog = std::max (worstLog, std::abs (fastmath::log2Double (u) - std::log2 (u)));
    }
    std::cout << "  exp2Double on [-160, 8]: max relative error " << worstExp << "\n";
    std::cout << "  log2Double on [2^-20, 1]: max error " << worstLog << "\n";
    EXPECT_LE (worstExp, 2e-12);
    EXPECT_LE (worstLog, 1e-12);
    EXPECT_EQ (fastmath::log2Double (1.0), 0.0);
    EXPECT_EQ (fastmath::exp2Double (0.0), 1.0);
}

#if defined(__SSE2__)
// The voices compute two samples at a time with the two-lane forms and the rest with the
// scalar ones, so the two must agree bit for bit, in either lane.
TEST (FastMathLanes, TwoLaneFormsEqualTheScalarForms)
{
    auto lanes = [] (__m128d v) {
        alignas (16) double d[2];
        _mm_store_pd (d, v);
        return std::pair { d[0], d[1] };
    };
    int checked = 0;
    walk (0.0f, 24.0f, 500000, [&] (float x) {
        const auto [t0, t1] = lanes (fastmath::tanhDouble2 (_mm_set_pd (-(double) x, (double) x)));
        ASSERT_EQ ((float) t0, fastTanh (x)) << x;
        ASSERT_EQ ((float) t1, fastTanh (-x)) << x;
        const auto [s0, s1] = lanes (fastmath::sinDouble2 (_mm_set_pd ((double) (x * 0.26f), (double) x)));
        ASSERT_EQ ((float) s0, fastSin (x)) << x;
        ASSERT_EQ ((float) s1, fastSin (x * 0.26f)) << x;
        const double u = 1.0 - x / 24.5;
        const auto [l0, l1] = lanes (fastmath::log2Double2 (_mm_set_pd (u * 0.7, u)));
        ASSERT_EQ (l0, fastmath::log2Double (u)) << u;
        ASSERT_EQ (l1, fastmath::log2Double (u * 0.7)) << u;
        const auto [e0, e1] = lanes (fastmath::exp2Double2 (_mm_set_pd (-6.0 * x, (double) x / 3.0), fastmath::exp2Coefficients8));
        ASSERT_EQ (e0, fastmath::exp2Double ((double) x / 3.0)) << x;
        ASSERT_EQ (e1, fastmath::exp2Double (-6.0 * x)) << x;
        ++checked;
    });
    EXPECT_GT (checked, 400000);
}
#endif

} // namespace
