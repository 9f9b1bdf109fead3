// The output stage's fast pass against its definition, sample by sample and to the bit:
// softClip (x * gain) for every sample, whatever the stretch holds.
#include "engine/OutputStage.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
uint32_t bitsOf (float x)
{
    uint32_t u;
    std::memcpy (&u, &x, sizeof (u));
    return u;
}

// The definition, one sample at a time, as the stage worked before it had a fast pass.
std::vector<float> definition (const std::vector<float>& x, const std::vector<float>& gains)
{
    std::vector<float> y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = thud::softClip (x[i] * gains[i]);
    return y;
}

void expectSameBits (std::vector<float> x, const std::vector<float>& gains, const char* what)
{
    const auto expected = definition (x, gains);
    thud::applyGainAndClip (x.data(), gains.data(), (int) x.size());
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_EQ (bitsOf (x[i]), bitsOf (expected[i])) << what << " at " << i << ": " << x[i] << " vs " << expected[i];
}

TEST (OutputStage, FastPassEqualsTheDefinitionToTheBit)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float belowKnee = std::nextafter (thud::softClipKnee, 0.0f);
    const float aboveKnee = std::nextafter (thud::softClipKnee, 1.0f);
    const std::vector<float> awkward { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, belowKnee, thud::softClipKnee, aboveKnee,
                                       -thud::softClipKnee, -aboveKnee, 0.5f, 1.0f, -2.0f, 9.0f, inf, -inf, nan };

    juce::Random random (77);
    const int lengths[] = { 1, 3, 7, 64, 256, 255 };
    for (const int n : lengths)
    {
        std::vector<float> quiet ((size_t) n), loud ((size_t) n), mixed ((size_t) n);
        std::vector<float> unity ((size_t) n, 1.0f), ramp ((size_t) n), zero ((size_t) n, 0.0f);
        for (int i = 0; i < n; ++i)
        {
            quiet[(size_t) i] = (random.nextFloat() - 0.5f) * 1.2f;   // within the knee at unity gain
            loud[(size_t) i] = (random.nextFloat() - 0.5f) * 6.0f;
            mixed[(size_t) i] = awkward[(size_t) i % awkward.size()];
            ramp[(size_t) i] = 0.2f + 1.8f * (float) i / (float) n;   // a gain ramp crossing the knee
        }
        for (const auto* gains : { &unity, &ramp, &zero })
        {
            expectSameBits (quiet, *gains, "quiet");
            expectSameBits (loud, *gains, "loud");
            expectSameBits (mixed, *gains, "awkward values");
        }
    }
}

// One sample beyond the knee anywhere in the stretch must bring in the clipper for it.
TEST (OutputStage, ASingleSampleOverTheKneeIsClipped)
{
    for (const int where : { 0, 5, 63 })
    {
        std::vector<float> x (64, 0.1f), gains (64, 1.0f);
        x[(size_t) where] = 2.0f;
        thud::applyGainAndClip (x.data(), gains.data(), 64);
        EXPECT_NEAR (x[(size_t) where], 0.8f + 0.2f * std::tanh (6.0f), 1.0e-6f) << where;
        EXPECT_LT (x[(size_t) where], 1.0f);
        EXPECT_EQ (x[(size_t) (where == 0 ? 1 : 0)], 0.1f);
    }
}

TEST (OutputStage, SilenceIsZerosOfEitherSignAndNothingElse)
{
    std::vector<float> x (100, 0.0f);
    x[40] = -0.0f;
    EXPECT_TRUE (thud::isSilent (x.data(), 100));
    EXPECT_TRUE (thud::isSilent (x.data(), 0));
    for (const float sound : { 1.0e-45f, -1.0e-45f, 1.0e-20f, std::numeric_limits<float>::quiet_NaN(), -1.0f })
    {
        auto y = x;
        y[99] = sound;
        EXPECT_FALSE (thud::isSilent (y.data(), 100)) << sound;
        EXPECT_TRUE (thud::isSilent (y.data(), 99)) << sound;
    }
}
} // namespace
