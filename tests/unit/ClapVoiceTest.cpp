// Clap voice: the burst schedule, the tail, the band-pass settings and the width.
#include "engine/DrumEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace thud;

namespace
{
constexpr int clapSound = 2;
constexpr double pi = 3.14159265358979323846;

double filterHz (const Svf& f, double sr)
{
    return std::atan ((double) f.a2 / (double) f.a1) * sr / pi;
}

float renderOne (DrumEngine& e)
{
    float l = 0.0f, r = 0.0f;
    e.renderMix (&l, &r, 1);
    return l;
}

struct ScheduleCase
{
    int bursts;
    float spreadMs;
    double rate;
    std::vector<int> starts;
};

class ClapScheduleTest : public ::testing::TestWithParam<ScheduleCase>
{
};

// Rendering one sample at a time, each burst must start at its age with its envelope
// restarted at 1 (not added), and the tail must start at 0.65 together with the last burst.
TEST_P (ClapScheduleTest, BurstsStartOnScheduleAndTheLastStartsTheTail)
{
    const auto c = GetParam();
    DrumEngine e (99);
    e.prepare (c.rate);
    e.reverbBus.enabled = 0;
    auto p = ParameterSnapshot::defaults();
    p.clapBursts = c.bursts;
    p.clapSpread = c.spreadMs;
    e.setSnapshot (p);
    e.trigger (clapSound, 0, 1.0f, false, 0.0f);
    const auto& v = e.voice (0);
    ASSERT_EQ (v.clap.burstCount, (int) c.starts.size());

    std::vector<int> seen;
    const int lastStart = c.starts.back();
    for (int age = 0; age <= lastStart + 10; ++age)
    {
        const int before = v.clap.nextBurst;
        renderOne (e);
        ASSERT_TRUE (v.active);
        if (v.clap.nextBurst != before)
        {
            seen.push_back (age);
            EXPECT_FLOAT_EQ (v.clap.burstEnv, v.clap.burstCoef) << "burst at " << age;
        }
        if (age < lastStart)
        {
            EXPECT_EQ (v.clap.tailEnv, 0.0f) << "tail before the last burst, age " << age;
        }
        else if (age == lastStart)
        {
            EXPECT_FLOAT_EQ (v.clap.tailEnv, 0.65f * v.clap.tailCoef);
        }
    }
    EXPECT_EQ (seen, c.starts);

    // The tail then runs to 80 dB below 1 (from 0.65) and ends the voice.
    const double tailSamples = std::log (0.0001 / 0.65) / std::log ((double) v.clap.tailCoef);
    int guard = 0;
    while (v.active && guard++ < 20 * (int) c.rate)
        renderOne (e);
    EXPECT_FALSE (v.active);
    EXPECT_NEAR (v.age, lastStart + tailSamples, 3.0);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, ClapScheduleTest,
    ::testing::Values (ScheduleCase { 4, 10.0f, 48000.0, { 0, 480, 960, 1440 } },
                       ScheduleCase { 2, 10.0f, 48000.0, { 0, 480 } },
                       ScheduleCase { 6, 25.0f, 44100.0, { 0, 1102, 2205, 3307, 4410, 5512 } },
                       ScheduleCase { 3, 4.0f, 96000.0, { 0, 384, 768 } },
                       ScheduleCase { 1, 10.0f, 48000.0, { 0, 480 } },                         // raised to 2
                       ScheduleCase { 9, 5.0f, 48000.0, { 0, 240, 480, 720, 960, 1200 } }));   // lowered to 6

// The first sample of the fourth burst carries burst (1) plus tail (0.65): the output there is
// the band-passed noise times fade, level, make-up gain and 1.65, computed here independently
// from copies of the filter and the generator.
TEST (ClapVoice, FourthBurstFirstSampleIsWeighted165)
{
    DrumEngine e (1234);
    e.reverbBus.enabled = 0;
    auto p = ParameterSnapshot::defaults();
    p.clapWidth = 0.0f;
    e.setSnapshot (p);
    e.trigger (clapSound, 0, 1.0f, false, 0.0f);
    std::vector<float> l (1440), r (1440);
    e.renderMix (l.data(), r.data(), 1440);

    const Voice before = e.voice (0);
    ASSERT_EQ (before.clap.nextBurst, 3);
    Svf band = before.clap.bandMid;
    Random48 rng;
    rng.state = e.randomState();
    const float x = rng.bipolar() * e.noiseGains().clap;   // scaled: the engine runs at 48 kHz
    const float expected = normalisedBandPass (band, x) * (before.fade * before.level * before.clap.bandGain * 1.65f);

    EXPECT_FLOAT_EQ (renderOne (e), expected);
    EXPECT_EQ (e.voice (0).clap.nextBurst, 4);
}

struct BandCase
{
    float reso;
    float transpose;
    float toneHz;
    double rate;
    double q, gain, centreHz;
};

class ClapBandTest : public ::testing::TestWithParam<BandCase>
{
};

TEST_P (ClapBandTest, ResonanceSetsQAndMakeUpGainAndTranspositionMovesTheCentre)
{
    const auto c = GetParam();
    DrumEngine e (5);
    e.prepare (c.rate);
    auto p = ParameterSnapshot::defaults();
    p.clapReso = c.reso;
    p.clapTone = c.toneHz;
    e.setSnapshot (p);
    e.trigger (clapSound, 0, 1.0f, false, c.transpose);
    const auto& k = e.voice (0).clap;
    EXPECT_NEAR (1.0 / k.bandMid.k, c.q, 1e-5);
    EXPECT_NEAR (1.0 / k.bandSide.k, c.q, 1e-5);
    EXPECT_NEAR (k.bandGain, c.gain, 5e-4);
    EXPECT_NEAR (filterHz (k.bandMid, c.rate), c.centreHz, 0.01 * c.centreHz);
    EXPECT_NEAR (filterHz (k.bandSide, c.rate), c.centreHz, 0.01 * c.centreHz);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, ClapBandTest,
    ::testing::Values (BandCase { 0.0f, 0.0f, 1200.0f, 48000.0, 0.7, 1.71984, 1200.0 },
                       BandCase { 1.0f, 0.0f, 1200.0f, 48000.0, 6.0, 5.03488, 1200.0 },
                       BandCase { 0.35f, 12.0f, 1200.0f, 48000.0, 2.555, 3.28556, 2400.0 },
                       BandCase { 0.35f, -12.0f, 4000.0f, 96000.0, 2.555, 3.28556, 2000.0 },
                       // Two octaves above 4 kHz at 22.05 kHz stops at 0.45 of the rate.
                       BandCase { 0.35f, 24.0f, 4000.0f, 22050.0, 2.555, 3.28556, 9922.5 }));

// With full Living on the timing, every gap after a burst lies within 0.65 to 1.35 spreads
// (one sample of slack for the truncation of each start), the first burst is at once, and the
// gaps really do spread over most of that range.
TEST (ClapVoice, LivingTimingKeepsGapsWithinRange)
{
    DrumEngine e (777);
    auto p = ParameterSnapshot::defaults();
    p.clapLiving = 1.0f;
    p.clapLivTiming = true;
    p.clapBursts = 6;
    p.clapSpread = 20.0f;
    e.setSnapshot (p);
    const double spread = 0.02 * 48000.0;
    double smallest = 10.0, largest = 0.0;
    for (int hit = 0; hit < 300; ++hit)
    {
        e.reset();
        e.trigger (clapSound, 0, 1.0f, true, 0.0f);
        const auto& k = e.voice (0).clap;
        ASSERT_EQ (k.burstStarts[0], 0);
        for (int i = 1; i < k.burstCount; ++i)
        {
            const int gap = k.burstStarts[i] - k.burstStarts[i - 1];
            EXPECT_GE (gap, 0.65 * spread - 1.0);
            EXPECT_LE (gap, 1.35 * spread + 1.0);
            smallest = std::min (smallest, gap / spread);
            largest = std::max (largest, gap / spread);
        }
    }
    EXPECT_LT (smallest, 0.68);
    EXPECT_GT (largest, 1.32);

    // Off, every gap is exactly one spread even at full amount.
    p.clapLivTiming = false;
    e.setSnapshot (p);
    e.reset();
    e.trigger (clapSound, 0, 1.0f, true, 0.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (e.voice (0).clap.burstStarts[i], 960 * i);
}

TEST (ClapVoice, ZeroWidthGivesIdenticalChannels)
{
    for (float width : { 0.0f, 0.6f })
    {
        DrumEngine e (42);
        e.reverbBus.enabled = 0;
        auto p = ParameterSnapshot::defaults();
        p.clapWidth = width;
        e.setSnapshot (p);
        e.trigger (clapSound, 0, 1.0f, true, 0.0f);
        std::vector<float> l (20000), r (20000);
        e.renderMix (l.data(), r.data(), 20000);
        int differing = 0;
        for (size_t i = 0; i < l.size(); ++i)
            differing += l[i] != r[i] ? 1 : 0;
        if (width == 0.0f)
            EXPECT_EQ (differing, 0);
        else
            EXPECT_GT (differing, 10000);
    }
}

// Claps overlap: a second clap leaves the first one ringing at full fade.
TEST (ClapVoice, ClapsDoNotChokeEachOther)
{
    DrumEngine e (8);
    e.trigger (clapSound, 0, 1.0f, false, 0.0f);
    std::vector<float> l (480), r (480);
    e.renderMix (l.data(), r.data(), 480);
    e.trigger (clapSound, 0, 1.0f, false, 0.0f);
    e.renderMix (l.data(), r.data(), 480);
    EXPECT_TRUE (e.voice (0).active);
    EXPECT_EQ (e.voice (0).fadeCoef, 1.0f);
    EXPECT_TRUE (e.voice (1).active);
}

} // namespace
