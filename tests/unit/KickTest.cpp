// The kick voice, checked against what its formulas say it must do.
#include "EngineTestSupport.h"
#include "engine/FastMath.h"

#include <gtest/gtest.h>

using namespace thud;

namespace
{
std::unique_ptr<DrumEngine> kickEngine (const ParameterSnapshot& s, double rate = 48000.0, uint64_t seed = 11)
{
    auto e = std::make_unique<DrumEngine> (seed);
    e->prepare (rate);
    e->setSnapshot (s);
    return e;
}

// Settled pitch: kickTune x 2^(transpose / 12), measured from zero crossings of one second
// inside the hold (the envelope is 1 there and the sine is clean).
struct PitchCase
{
    float tuneHz, transpose, pitchSt;
    double rate;
};

class KickPitch : public testing::TestWithParam<PitchCase> {};

TEST_P (KickPitch, SettlesOnTheTunedNote)
{
    const auto& c = GetParam();
    auto s = enginetest::pureKickSnapshot();
    s.kickTune = c.tuneHz;
    s.kickPitch = c.pitchSt;
    s.kickPitchTime = 50.0f;
    s.kickHold = 300.0f;
    s.kickDecay = 2500.0f;
    auto e = kickEngine (s, c.rate);
    e->trigger (0, 0, 1.0f, false, c.transpose);

    const int total = (int) (1.3 * c.rate);
    const auto out = enginetest::renderLeft (*e, total);
    // Skip the sweep (50 ms) and measure the rest.
    const double measured = enginetest::zeroCrossingFrequency (out, (size_t) (0.06 * c.rate), c.rate);
    const double expected = c.tuneHz * std::pow (2.0, c.transpose / 12.0);
    EXPECT_NEAR (measured, expected, expected * 2.0e-4) << c.tuneHz << " Hz, " << c.transpose << " st";
}

INSTANTIATE_TEST_SUITE_P (Tunes, KickPitch, testing::Values (
    PitchCase { 50.0f, 0.0f, 0.0f, 48000.0 },
    PitchCase { 30.0f, 0.0f, 0.0f, 48000.0 },
    PitchCase { 120.0f, 0.0f, 0.0f, 48000.0 },
    PitchCase { 50.0f, 12.0f, 0.0f, 48000.0 },    // an octave up doubles it
    PitchCase { 50.0f, -12.0f, 0.0f, 48000.0 },
    PitchCase { 60.0f, 7.0f, 0.0f, 44100.0 },
    PitchCase { 50.0f, 0.0f, 36.0f, 48000.0 },    // after the sweep it is back on the note
    PitchCase { 87.3f, 0.0f, 72.0f, 96000.0 }));

// During the sweep the pitch is above the note: at the start 2^(sweepSemitones / 12) higher.
TEST (KickSweep, StartsSweepSemitonesAboveTheNote)
{
    auto s = enginetest::pureKickSnapshot();
    s.kickPitch = 24.0f;
    s.kickPitchTime = 400.0f;
    s.kickPitchCurve = 0.0f;   // power 1: linear in semitones
    auto e = kickEngine (s);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    const auto& k = e->voice (0).kick;
    EXPECT_EQ (k.sweepPower, 1.0f);
    EXPECT_NEAR (k.sweepSamples, 19200.0f, 0.01f);
    EXPECT_EQ (k.sweepSemitones, 24.0f);

    std::vector<float> l (2), r (2);
    e->renderMix (l.data(), r.data(), 1);
    // First sample: p = 1, increment = 4 x base.
    EXPECT_NEAR (e->voice (0).phase1, 4.0 * 50.0 / 48000.0, 1.0e-9);

    s.kickPitchCurve = 1.0f;
    e->setSnapshot (s);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_EQ (e->voice (1).kick.sweepPower, 10.0f);
}

// The low-pass runs wherever the knob shows a frequency and is bypassed where it shows "Open"
// (19999 Hz and up): 19998 reads "20.0 kHz" and still filters.
TEST (KickTone, FiltersWhereverTheKnobShowsAFrequency)
{
    auto render = [] (float toneHz) {
        auto s = enginetest::steadySnapshot();
        s.kickTone = toneHz;
        s.kickClickType = 1;   // tick: no random draws, so every render is comparable
        auto e = kickEngine (s);
        e->trigger (0, 0, 1.0f, false, 0.0f);
        const bool toneOn = e->voice (0).kick.toneOn;
        return std::make_pair (toneOn, enginetest::renderLeft (*e, 4800));
    };
    const auto open = render (20000.0f);
    const auto edge = render (19999.0f);
    const auto filtered = render (19998.0f);
    const auto dark = render (200.0f);
    EXPECT_FALSE (open.first);
    EXPECT_FALSE (edge.first);
    EXPECT_TRUE (filtered.first);
    EXPECT_EQ (open.second, edge.second);
    EXPECT_NE (open.second, filtered.second);
    // A 200 Hz low-pass takes most of the 4.5 kHz tick away: the first millisecond is quieter.
    EXPECT_LT (enginetest::peakOf (dark.second, 0, 48), enginetest::peakOf (open.second, 0, 48));
}

// pulseSamples = max(1, trunc(0.5 sr / fc)) with the click frequency clamped to 200 Hz..0.45 sr.
struct PulseCase
{
    double rate;
    float clickToneHz;
    int expectedSamples;
    float expectedIncrement;   // clamped fc / sr
};

class KickPulse : public testing::TestWithParam<PulseCase> {};

TEST_P (KickPulse, LastsHalfAPeriodOfTheClickFrequency)
{
    const auto& c = GetParam();
    auto s = enginetest::steadySnapshot();
    s.kickClickType = 2;
    s.kickClickTone = c.clickToneHz;
    auto e = kickEngine (s, c.rate);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_EQ (e->voice (0).kick.pulseSamples, c.expectedSamples);
    EXPECT_NEAR (e->voice (0).kick.clickIncrement, c.expectedIncrement, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Cases, KickPulse, testing::Values (
    PulseCase { 48000.0, 4500.0f, 5, 4500.0f / 48000.0f },      // trunc(24000 / 4500) = 5
    PulseCase { 44100.0, 4500.0f, 4, 4500.0f / 44100.0f },      // trunc(4.9)
    PulseCase { 48000.0, 100.0f, 120, 200.0f / 48000.0f },      // raised to 200 Hz
    PulseCase { 96000.0, 16000.0f, 3, 16000.0f / 96000.0f },
    PulseCase { 22050.0, 16000.0f, 1, 0.45f }));                // lowered to 0.45 sr = 9922.5 Hz

// The pulse is a 5-sample step into a band-pass: against the same kick without click, the
// difference is the click alone, and it starts at the first sample.
TEST (KickPulse, ClickIsAddedFromTheFirstSample)
{
    auto withClick = enginetest::pureKickSnapshot();
    withClick.kickClickType = 2;
    withClick.kickClick = 1.0f;
    auto plain = withClick;
    plain.kickClick = 0.0f;
    auto a = kickEngine (withClick), b = kickEngine (plain);
    a->trigger (0, 0, 1.0f, false, 0.0f);
    b->trigger (0, 0, 1.0f, false, 0.0f);
    const auto x = enginetest::renderLeft (*a, 960), y = enginetest::renderLeft (*b, 960);
    EXPECT_NE (x[0], y[0]);
    float diff = 0.0f;
    for (size_t i = 0; i < x.size(); ++i)
        diff = std::max (diff, std::abs (x[i] - y[i]));
    EXPECT_GT (diff, 0.05f);
}

// The click is scaled as c x clickLevel x 0.6 x g, in that order. On the first sample of a kick
// with an attack the body and sub are exactly 0 and g is 1, so the output is level x that click
// alone; the tick click is a plain sine of the first phase step (the voice's sine, whose distance
// from the library's is bounded in FastMathTest). Many levels and tones are run,
// among them ones where scaling by (clickLevel x 0.6) first would round differently.
TEST (KickClick, FirstSampleIsTheClickScaledInOrder)
{
    constexpr float twoPi = 6.28318530717958647692f;
    int orderMatters = 0;
    for (int percent = 1; percent <= 100; ++percent)
        for (const float tone : { 500.0f, 1234.0f, 4500.0f, 9000.0f, 16000.0f })
        {
            auto s = enginetest::pureKickSnapshot();
            s.kickAttack = 5.0f;
            s.kickClickType = 1;
            s.kickClick = (float) percent / 100.0f;
            s.kickClickTone = tone;
            auto e = kickEngine (s);
            e->trigger (0, 0, 1.0f, false, 0.0f);
            const float level = e->voice (0).level;
            const auto out = enginetest::renderLeft (*e, 1);

            const double phase = 0.0 + (double) (tone / 48000.0f);
            const float c = thud::fastSin (twoPi * (float) phase);
            const float expected = 1.0f * level * (c * s.kickClick * 0.6f * 1.0f);
            if (c * s.kickClick * 0.6f != c * (s.kickClick * 0.6f))
                ++orderMatters;
            ASSERT_EQ (out[0], expected) << "click " << percent << " %, tone " << tone;
        }
    // The cases include clicks for which the two orders differ, or the check would prove nothing.
    EXPECT_GT (orderMatters, 0);
}

// With kickSub 0 the voice ends when the body envelope does, however long the sub would be.
// Body: hold 0, attack 0, decay 20 ms: env < 0.0001 after n > ln(10^4) / 6.9 x 960 = 1281.6
// decay samples. The click (6 ms) is long gone by then.
TEST (KickSub, ZeroSubDoesNotKeepTheVoiceAlive)
{
    auto endAge = [] (float sub) {
        auto s = enginetest::steadySnapshot();
        s.kickAttack = 0.0f;
        s.kickHold = 0.0f;
        s.kickDecay = 20.0f;
        s.kickSub = sub;
        s.kickSubLength = 3000.0f;
        auto e = kickEngine (s);
        e->trigger (0, 0, 1.0f, false, 0.0f);
        std::vector<float> l (1), r (1);
        int rendered = 0;
        while (e->voice (0).active && rendered < 5 * 48000)
        {
            e->renderMix (l.data(), r.data(), 1);
            ++rendered;
        }
        return rendered;
    };
    const int noSub = endAge (0.0f);
    EXPECT_GE (noSub, 1280);
    EXPECT_LE (noSub, 1285);
    // A sub of 3000 ms holds it for about three seconds.
    EXPECT_GT (endAge (0.35f), 2 * 48000);
}

// With kickPunch 0 and e = 1 (inside the hold) the body tanh(o x drive) / tanh(drive) peaks at
// exactly 1, so 0.75 x body peaks at 0.75 whatever the drive; output = level 0.6 x that.
class KickBody : public testing::TestWithParam<float> {};

TEST_P (KickBody, PeakIsThreeQuartersAtAnyDrive)
{
    auto s = enginetest::pureKickSnapshot();
    s.kickDrive = GetParam();
    s.kickHold = 300.0f;
    auto e = kickEngine (s);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    const auto out = enginetest::renderLeft (*e, 9600);   // 200 ms, all inside the hold
    EXPECT_NEAR (enginetest::peakOf (out) / 0.6f, 0.75f, 1.0e-4f) << "drive " << GetParam();
}

INSTANTIATE_TEST_SUITE_P (Drives, KickBody, testing::Values (0.0f, 0.25f, 0.5f, 1.0f));

// Punch raises the saturator's input while punchEnv is high, so the body's peak rises above
// 0.75 early and is back at 0.75 once the punch (40 ms) has died. At full drive the saturator is
// already at its limit, so only lower drives can show the rise.
class KickPunch : public testing::TestWithParam<float> {};

TEST_P (KickPunch, PushesThePeakAboveThreeQuartersWhileItLasts)
{
    auto s = enginetest::pureKickSnapshot();
    s.kickDrive = GetParam();
    s.kickPunch = 1.0f;
    auto e = kickEngine (s);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    const auto out = enginetest::renderLeft (*e, 9600);
    EXPECT_GT (enginetest::peakOf (out, 0, 960) / 0.6f, 0.75f + 1.0e-4f) << "drive " << GetParam();
    EXPECT_NEAR (enginetest::peakOf (out, 8640, 9600) / 0.6f, 0.75f, 1.0e-4f) << "drive " << GetParam();
}

INSTANTIATE_TEST_SUITE_P (Drives, KickPunch, testing::Values (0.0f, 0.25f, 0.5f));

// A new kick chokes the ringing one with a 4 ms fade: fade < 0.0001 after
// ln(10^4) / 6.9 x 192 = 256.3 samples, 5.3 ms.
TEST (KickChoke, FirstKickEndsAboutFiveMillisecondsAfterTheSecond)
{
    auto e = kickEngine (enginetest::steadySnapshot());
    std::vector<float> l (480), r (480);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    e->renderMix (l.data(), r.data(), 480);   // 10 ms
    ASSERT_TRUE (e->voice (0).active);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    int after = 0;
    while (e->voice (0).active && after < 48000)
    {
        e->renderMix (l.data(), r.data(), 1);
        ++after;
    }
    EXPECT_GE (after, 240);
    EXPECT_LE (after, 264);
    EXPECT_TRUE (e->voice (1).active);
}

TEST (KickEnvelope, NoAttackMeansFullLevelAtTheFirstSample)
{
    auto s = enginetest::pureKickSnapshot();
    s.kickAttack = 0.0f;
    auto e = kickEngine (s);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_EQ (e->voice (0).attackSamples, 0);
    const auto out = enginetest::renderLeft (*e, 1);
    // o = sin(2 pi x 50 / 48000), body = tanh(0.2 o) / tanh(0.2), times 0.75 x 0.6
    const double o = std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 / 48000.0);
    EXPECT_NEAR (out[0], 0.45 * std::tanh (0.2 * o) / std::tanh (0.2), 1.0e-6);
}

TEST (KickEnvelope, AttackRisesLinearlyFromZero)
{
    auto s = enginetest::pureKickSnapshot();
    s.kickAttack = 10.0f;   // 480 samples
    auto e = kickEngine (s);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_EQ (e->voice (0).attackSamples, 480);
    EXPECT_EQ (e->voice (0).holdSamples, 14400);
    const auto out = enginetest::renderLeft (*e, 1);
    EXPECT_EQ (out[0], 0.0f);   // e = 0 / 480
}

TEST (KickLevel, LevelAndSendFollowTheSnapshot)
{
    auto s = enginetest::steadySnapshot();
    s.kickLevel = -6.0f;
    s.kickSpace = 0.3f;
    auto e = kickEngine (s);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_NEAR (e->voice (0).level, 0.6f * 0.501187f, 1.0e-6f);
    EXPECT_EQ (e->voice (0).send, 0.3f);
    EXPECT_EQ (e->voice (0).width, 0.0f);
}
} // namespace
