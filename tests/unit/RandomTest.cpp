// The engine's 48-bit generator, livingDraw's stepping rules and the shared signal routines.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace thud;

namespace
{
struct SequenceCase
{
    uint64_t seed;
    uint64_t states[4];   // rngState after each step
    double units[4];      // bits 16..47 of that state times 2^-32
};

// Worked out with big-integer arithmetic apart from the engine:
//   state' = (state * 25214903917 + 11) mod 2^48, u = (state' >> 16) / 2^32.
// Seed 0: 0 * a + 11 = 11 (u = 0); 11 * 25214903917 + 11 = 277363943098 = 0x40942DE6BA,
// 0x40942DE6BA >> 16 = 4232237, u = 4232237 / 4294967296 = 0.000985394...
// Seed 24301 is the offline renderer's seed.
const SequenceCase sequenceCases[] = {
    { 0, { 0xb, 0x40942de6ba, 0xaa8544e593d, 0x2d3873c4cd04 },
      { 0.0, 0.0009853944648057222, 0.04163100151345134, 0.17664264235645533 } },
    { 24301, { 0x2d4a5ded58f4, 0x3fc2d4ea17ef, 0xf1794b80eace, 0xc6f812c10dc1 },
      { 0.17691599880345166, 0.249066645745188, 0.943257063627243, 0.7772227975074202 } },
};

class GeneratorSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P (GeneratorSequence, StatesAndUnitValuesFollowTheRecurrence)
{
    const auto& c = GetParam();
    Random48 rng;
    rng.state = c.seed;
    for (int i = 0; i < 4; ++i)
    {
        const float u = rng.unit();
        EXPECT_EQ (rng.state, c.states[i]) << "step " << i;
        EXPECT_NEAR (u, c.units[i], 1.0e-7) << "step " << i;
    }
}

TEST_P (GeneratorSequence, BipolarIsTwiceUnitMinusOne)
{
    const auto& c = GetParam();
    Random48 rng;
    rng.state = c.seed;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (rng.bipolar(), 2.0 * c.units[i] - 1.0, 2.0e-7) << "step " << i;
}

TEST_P (GeneratorSequence, EngineStartsFromItsSeed)
{
    const auto& c = GetParam();
    DrumEngine engine (c.seed);
    EXPECT_EQ (engine.randomState(), c.seed);
    engine.random().step();
    EXPECT_EQ (engine.randomState(), c.states[0]);
}

INSTANTIATE_TEST_SUITE_P (KnownSeeds, GeneratorSequence, testing::ValuesIn (sequenceCases));

TEST (Generator, StateNeverLeavesFortyEightBits)
{
    Random48 rng;
    rng.state = (1ULL << 48) - 1;
    for (int i = 0; i < 10000; ++i)
    {
        rng.step();
        ASSERT_LT (rng.state, 1ULL << 48);
    }
}

// 0x4597E77E352D steps to 0xFFFFFFFF1234 (its bits 16..47 are all ones; found by multiplying
// 0xFFFFFFFF1234 - 11 by the inverse of the multiplier mod 2^48). 0xFFFFFFFF * 2^-32 rounds to
// exactly 1.0f, so without the cap the unit value would be 1.
TEST (Generator, UnitValueIsCappedBelowOne)
{
    ASSERT_EQ ((float) 0xFFFFFFFFu * (1.0f / 4294967296.0f), 1.0f);

    Random48 rng;
    rng.state = 0x4597E77E352DULL;
    const float u = rng.unit();
    EXPECT_EQ (rng.state, 0xFFFFFFFF1234ULL);
    uint32_t bits = 0;
    std::memcpy (&bits, &u, sizeof bits);
    EXPECT_EQ (bits, 0x3F7FFFFEu);
    EXPECT_LT (u, 1.0f);
}

TEST (Generator, UnitValuesStayInsideTheirRange)
{
    Random48 rng;
    rng.state = 12345;
    for (int i = 0; i < 100000; ++i)
    {
        const float u = rng.unit();
        ASSERT_GE (u, 0.0f);
        ASSERT_LT (u, 1.0f);
    }
}

// livingDraw stepping rules, seen through the kick's setup, which draws pitch, envelope and click
// in that order, each only when its target switch is on.
struct LivingCase
{
    bool living;            // the trigger's living flag
    float amount;           // kickLiving as a fraction
    bool pitch, env, click; // target switches
    int expectedSteps;
};

class LivingDraw : public testing::TestWithParam<LivingCase> {};

TEST_P (LivingDraw, StepsOncePerSwitchedOnTarget)
{
    const auto& c = GetParam();
    const uint64_t seed = 987654321;
    DrumEngine engine (seed);
    auto s = enginetest::steadySnapshot();
    s.kickLiving = c.amount;
    s.kickLivPitch = c.pitch;
    s.kickLivEnv = c.env;
    s.kickLivClick = c.click;
    engine.setSnapshot (s);
    engine.trigger (0, 0, 1.0f, c.living, 0.0f);

    Random48 reference;
    reference.state = seed;
    for (int i = 0; i < c.expectedSteps; ++i)
        reference.step();
    EXPECT_EQ (engine.randomState(), reference.state);
}

INSTANTIATE_TEST_SUITE_P (Kick, LivingDraw, testing::Values (
    LivingCase { true, 1.0f, false, false, false, 0 },
    LivingCase { true, 1.0f, true, false, false, 1 },
    LivingCase { true, 1.0f, false, true, true, 2 },
    LivingCase { true, 1.0f, true, true, true, 3 },
    // Amount 0 (a Living of 0 %, or a hit with living off) still steps for each switched-on target.
    LivingCase { true, 0.0f, true, true, true, 3 },
    LivingCase { false, 1.0f, true, true, true, 3 },
    LivingCase { false, 1.0f, false, false, false, 0 }));

TEST (LivingDraw, SwitchedOffTargetReturnsZeroWithoutStepping)
{
    DrumEngine engine (42);
    const auto before = engine.randomState();
    EXPECT_EQ (engine.hitContext (0.0f).livingDraw (false), 0.0f);
    EXPECT_EQ (engine.randomState(), before);
}

TEST (LivingDraw, ZeroAmountReturnsZeroButSteps)
{
    DrumEngine engine (42);   // a fresh engine's Living amount is 0
    const auto before = engine.randomState();
    EXPECT_EQ (engine.hitContext (0.0f).livingDraw (true), 0.0f);
    EXPECT_NE (engine.randomState(), before);
}

// The drawn deviation scales the pitch: baseIncrement = 2^(0.35 rP / 12) * tune / sr with
// rP = (2u - 1) * amount from the first draw after the seed.
TEST (LivingDraw, DeviationIsBipolarTimesAmount)
{
    const uint64_t seed = 24301;   // first unit value 0.17691599880345166
    const double rP = (2.0 * 0.17691599880345166 - 1.0) * 0.5;
    DrumEngine engine (seed);
    auto s = enginetest::steadySnapshot();
    s.kickLiving = 0.5f;
    engine.setSnapshot (s);
    engine.trigger (0, 0, 1.0f, true, 0.0f);
    const double expected = std::pow (2.0, 0.35 * rP / 12.0) * 50.0 / 48000.0;
    EXPECT_NEAR (engine.voice (0).kick.baseIncrement, expected, expected * 1.0e-6);
    EXPECT_NEAR (engine.livingFraction(), 0.5f, 1.0e-7);
}

// Shared routines, with their values worked out by hand.
TEST (SignalRoutines, TimeToCoefLowersSixtyDecibelsInTheGivenTime)
{
    // exp(-6.9 / (0.1 * 48000)) = exp(-0.0014375)
    EXPECT_NEAR (timeToCoef (0.1f, 48000.0f), 0.998563533, 1.0e-7);
    // 4800 samples of it: exp(-6.9) = 0.001008, about -59.9 dB
    EXPECT_NEAR (std::pow ((double) timeToCoef (0.1f, 48000.0f), 4800.0), 0.0010078, 2.0e-6);
    // Times below 0.5 ms count as 0.5 ms.
    EXPECT_EQ (timeToCoef (0.0f, 48000.0f), timeToCoef (0.0005f, 48000.0f));
    EXPECT_EQ (timeToCoef (-1.0f, 48000.0f), timeToCoef (0.0005f, 48000.0f));
    EXPECT_NEAR (timeToCoef (0.0005f, 48000.0f), std::exp (-6.9 / 24.0), 1.0e-6);
}

TEST (SignalRoutines, DbToGain)
{
    EXPECT_NEAR (dbToGain (0.0f), 1.0f, 1.0e-7);
    EXPECT_NEAR (dbToGain (-6.0f), 0.501187f, 1.0e-6);
    EXPECT_NEAR (dbToGain (6.0f), 1.995262f, 1.0e-5);
    EXPECT_NEAR (dbToGain (-99.9f), 1.0116e-5f, 1.0e-8);
    EXPECT_EQ (dbToGain (-100.0f), 0.0f);
    EXPECT_EQ (dbToGain (-140.0f), 0.0f);
}

struct BlepCase
{
    float t, dt, expected;
};

class PolyBlep : public testing::TestWithParam<BlepCase> {};

TEST_P (PolyBlep, MatchesThePolynomial)
{
    const auto& c = GetParam();
    EXPECT_NEAR (polyBlep (c.t, c.dt), c.expected, 1.0e-6f) << c.t << " " << c.dt;
}

INSTANTIATE_TEST_SUITE_P (Cases, PolyBlep, testing::Values (
    BlepCase { 0.0f, 0.1f, -1.0f },       // x = 0: 2x - x^2 - 1
    BlepCase { 0.05f, 0.1f, -0.25f },     // x = 0.5: 1 - 0.25 - 1
    BlepCase { 0.5f, 0.1f, 0.0f },
    BlepCase { 0.95f, 0.1f, 0.25f },      // x = -0.5: 0.25 - 1 + 1
    BlepCase { 0.999f, 0.1f, 0.9801f })); // x = -0.01: 0.0001 - 0.02 + 1

TEST (SignalRoutines, SvfBandPassHasUnityGainAtItsCentre)
{
    Svf f {};
    designSvf (f, 1000.0f, 48000.0f, 3.0f);
    float peak = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        const float x = std::sin (6.2831853f * 1000.0f * (float) i / 48000.0f);
        const float y = normalisedBandPass (f, x);
        if (i > 24000)
            peak = std::max (peak, std::abs (y));
    }
    EXPECT_NEAR (peak, 1.0f, 0.01f);
}

TEST (SignalRoutines, SvfLowPassPassesLowAndStopsHigh)
{
    auto gainAt = [] (float hz) {
        Svf f {};
        designSvf (f, 1000.0f, 48000.0f, 0.707f);
        float peak = 0.0f;
        for (int i = 0; i < 48000; ++i)
        {
            const float y = tickSvf (f, std::sin (6.2831853f * hz * (float) i / 48000.0f)).low;
            if (i > 24000)
                peak = std::max (peak, std::abs (y));
        }
        return peak;
    };
    EXPECT_NEAR (gainAt (50.0f), 1.0f, 0.01f);
    EXPECT_NEAR (gainAt (1000.0f), 0.707f, 0.01f);   // -3 dB at the cut-off with Q 0.707
    EXPECT_LT (gainAt (10000.0f), 0.02f);             // two-pole: about -40 dB a decade
}

TEST (SignalRoutines, SvfClampsItsFrequency)
{
    Svf low {}, atTen {}, high {}, atMax {};
    designSvf (low, 1.0f, 48000.0f, 1.0f);
    designSvf (atTen, 10.0f, 48000.0f, 1.0f);
    designSvf (high, 40000.0f, 48000.0f, 1.0f);
    designSvf (atMax, 21600.0f, 48000.0f, 1.0f);
    EXPECT_EQ (low.a1, atTen.a1);
    EXPECT_EQ (high.a1, atMax.a1);
    EXPECT_EQ (high.a3, atMax.a3);
    // Design leaves the states alone.
    Svf running {};
    running.ic1 = 0.25f;
    running.ic2 = -0.5f;
    designSvf (running, 500.0f, 48000.0f, 0.707f);
    EXPECT_EQ (running.ic1, 0.25f);
    EXPECT_EQ (running.ic2, -0.5f);
}
} // namespace
