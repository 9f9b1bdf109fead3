// Living: which draws each hit makes, what a deviation may change, and by how much.
#include "engine/DrumEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace thud;

namespace
{
// Checks the small random deviations that a hit takes on when it is set up, by reading the
// engine's generator state and the fields of voice 0 instead of judging the sound by ear. The
// tests share one pattern: build a default snapshot, set the Living amounts and target switches,
// give it to a seeded engine, trigger a sound, then compare. Draw counts are checked by stepping a
// separate generator from the same state; sizes are checked by turning voice coefficients back
// into hertz, seconds or ratios and dividing by the default kit's value. Sounds are numbered 0
// kick, 1 snare, 2 clap, 3 closed hat and 4 open hat.
constexpr double pi = 3.14159265358979323846;
// The rate that the conversions below assume. The range test prepares its engine with it; the
// order test uses the same conversions without calling prepare, so it depends on a new engine
// starting at 48 kHz.
constexpr double sr = 48000.0;

using Switch = bool ParameterSnapshot::*;

// Pointers to members, so that the tests can set a switch without naming it. A target missing here
// would keep its default in setAllTargets, and the tests that expect everything on or everything
// off would miscount draws.
const Switch allSwitches[] = {
    &ParameterSnapshot::kickLivPitch,     &ParameterSnapshot::kickLivEnv,       &ParameterSnapshot::kickLivClick,
    &ParameterSnapshot::snareLivPitch,    &ParameterSnapshot::snareLivTone,     &ParameterSnapshot::snareLivEnv,
    &ParameterSnapshot::clapLivTiming,    &ParameterSnapshot::clapLivTone,      &ParameterSnapshot::clapLivReso,
    &ParameterSnapshot::clapLivEnv,       &ParameterSnapshot::hatLivFilter,     &ParameterSnapshot::hatLivReso,
    &ParameterSnapshot::hatLivPitch,      &ParameterSnapshot::hatLivEnv,        &ParameterSnapshot::openHatLivFilter,
    &ParameterSnapshot::openHatLivReso,   &ParameterSnapshot::openHatLivPitch,  &ParameterSnapshot::openHatLivEnv,
};

void setAllTargets (ParameterSnapshot& p, bool on)
{
    for (auto s : allSwitches)
        p.*s = on;
}

void setAllAmounts (ParameterSnapshot& p, float amount)
{
    p.kickLiving = p.snareLiving = p.clapLiving = p.hatLiving = p.openHatLiving = amount;
}

// Gives the state that a generator reaches after the given number of steps. Tests compare it with
// the engine's randomState(), which turns "this hit made 7 draws" into one exact equality; a draw
// too many or too few gives another state.
uint64_t stepped (uint64_t state, int steps)
{
    Random48 r;
    r.state = state;
    for (int i = 0; i < steps; ++i)
        r.step();
    return r.state;
}

double filterHz (const Svf& f)
{
    // Inverts the filter's tuning: a2 / a1 is taken as tan(pi * f / sr), so the arctangent gives f
    // back. For 1200 Hz the ratio is tan(0.0785), about 0.0787, and the result is 1200 again. The
    // resonance plays no part in the formula, so cutoff and resonance can be checked apart.
    return std::atan ((double) f.a2 / (double) f.a1) * sr / pi;
}

double coefSeconds (float coef)
{
    // Solves coef^(sr * t) = e^-6.9 for t, the time in which a per-sample decay falls to about a
    // thousandth (-60 dB). A coefficient of 0.997607 gives about 0.06 s, the closed hat's bare
    // decay. The coefficient must lie strictly between 0 and 1; at 1 the logarithm is 0 and there
    // is no finite time.
    return -6.9 / (sr * std::log ((double) coef));
}

// The default kit has 4 clap bursts, so the clap's timing target draws 4 times.
constexpr int clapBursts = 4;

// Draws made at setup with every target on: the switchable ones, plus six phases per hat hit.
int setupDraws (int sound)
{
    // These counts must follow the engine's hit setup: the tests step their reference generators
    // by them. The clap gives 3 + 4 = 7, and both hats fall to the default with 10.
    switch (sound)
    {
        case 0: return 3;
        case 1: return 3;
        case 2: return 3 + clapBursts;
        default: return 4 + 6;
    }
}

// One way to reach an effective amount of zero: either the amount itself is 0, or the hit is
// triggered with its living argument false.
struct AmountZeroCase
{
    int sound;
    bool livingFlag;   // the hit's living argument
    float amount;      // the sound's Living amount
};

class LivingAmountZeroTest : public ::testing::TestWithParam<AmountZeroCase>
{
};

// With no effective amount every enabled target still takes its draw, yet the hit is exactly
// the hit of the bare parameters: an engine with all targets off, started that many draws
// further on (so that both voices get the same noise), renders the same samples bit for bit.
TEST_P (LivingAmountZeroTest, StepsTheGeneratorButChangesNothing)
{
    const auto c = GetParam();
    const uint64_t seed = 0xC0FFEE;
    // Hats draw their six phases even with the targets off, so those are left out of the head
    // start. For a hat the second engine starts 4 steps on and makes 6 draws itself, which ends at
    // the same 10 as the first; a kick starts 3 on and makes none.
    const int livingDraws = setupDraws (c.sound) - (c.sound >= 3 ? 6 : 0);

    auto p = ParameterSnapshot::defaults();
    setAllAmounts (p, c.amount);
    setAllTargets (p, true);
    DrumEngine withTargets (seed);
    withTargets.setSnapshot (p);

    // The same snapshot is changed and used for the second engine. The first must already hold its
    // own settings by now; if it saw this change it would make no target draws, and the state
    // check below would fail.
    setAllTargets (p, false);
    DrumEngine withoutTargets (stepped (seed, livingDraws));
    withoutTargets.setSnapshot (p);

    withTargets.trigger (c.sound, 0, 0.8f, c.livingFlag, 0.0f);
    withoutTargets.trigger (c.sound, 0, 0.8f, c.livingFlag, 0.0f);
    // Read before anything is rendered, so that the count covers the setup of the hit alone.
    EXPECT_EQ (withTargets.randomState(), stepped (seed, setupDraws (c.sound)));
    EXPECT_EQ (withoutTargets.randomState(), withTargets.randomState());

    // 30000 samples are 0.625 s at 48 kHz.
    const int n = 30000;
    std::vector<float> l1 (n), r1 (n), l2 (n), r2 (n);
    withTargets.renderMix (l1.data(), r1.data(), n);
    withoutTargets.renderMix (l2.data(), r2.data(), n);
    EXPECT_EQ (std::memcmp (l1.data(), l2.data(), sizeof (float) * n), 0);
    EXPECT_EQ (std::memcmp (r1.data(), r2.data(), sizeof (float) * n), 0);
    // Two silent buffers would also match bit for bit, so the hit must be shown to make sound.
    EXPECT_GT (*std::max_element (l1.begin(), l1.end()), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (
    AllSounds, LivingAmountZeroTest,
    ::testing::Values (AmountZeroCase { 0, true, 0.0f }, AmountZeroCase { 1, true, 0.0f }, AmountZeroCase { 2, true, 0.0f },
                       AmountZeroCase { 3, true, 0.0f }, AmountZeroCase { 4, true, 0.0f },
                       // Offline renders play with living off: the amount is then 0 whatever the knob says.
                       AmountZeroCase { 0, false, 1.0f }, AmountZeroCase { 2, false, 1.0f },
                       AmountZeroCase { 4, false, 1.0f }));

// One row per switch, with the sound it belongs to. The sound has to match the target: triggering
// another sound would leave its full number of draws and fail the check.
struct TargetCase
{
    const char* name;
    int sound;
    Switch target;
    int draws;   // draws this target accounts for on one hit
};

class LivingTargetOffTest : public ::testing::TestWithParam<TargetCase>
{
};

// Switching one target off removes exactly its draws from the hit's setup.
TEST_P (LivingTargetOffTest, TargetOffMakesNoDraw)
{
    const auto c = GetParam();
    auto p = ParameterSnapshot::defaults();
    setAllAmounts (p, 0.7f);
    setAllTargets (p, true);
    // The member access binds tighter than .*, so this reads as p.*(c.target): the switch named by
    // the case is turned off in p.
    p.*c.target = false;
    DrumEngine e (99);
    e.setSnapshot (p);
    // Taken after setSnapshot and right before the hit, so only the trigger's own draws are
    // counted. For the clap's timing target the expected number is 7 - 4 = 3, for a hat's filter
    // 10 - 1 = 9.
    const uint64_t before = e.randomState();
    e.trigger (c.sound, 0, 1.0f, true, 0.0f);
    EXPECT_EQ (e.randomState(), stepped (before, setupDraws (c.sound) - c.draws));
}

const TargetCase targetCases[] = {
    { "kickLivPitch", 0, &ParameterSnapshot::kickLivPitch, 1 },
    { "kickLivEnv", 0, &ParameterSnapshot::kickLivEnv, 1 },
    { "kickLivClick", 0, &ParameterSnapshot::kickLivClick, 1 },
    { "snareLivPitch", 1, &ParameterSnapshot::snareLivPitch, 1 },
    { "snareLivTone", 1, &ParameterSnapshot::snareLivTone, 1 },
    { "snareLivEnv", 1, &ParameterSnapshot::snareLivEnv, 1 },
    { "clapLivTiming", 2, &ParameterSnapshot::clapLivTiming, clapBursts },
    { "clapLivTone", 2, &ParameterSnapshot::clapLivTone, 1 },
    { "clapLivReso", 2, &ParameterSnapshot::clapLivReso, 1 },
    { "clapLivEnv", 2, &ParameterSnapshot::clapLivEnv, 1 },
    { "hatLivFilter", 3, &ParameterSnapshot::hatLivFilter, 1 },
    { "hatLivReso", 3, &ParameterSnapshot::hatLivReso, 1 },
    { "hatLivPitch", 3, &ParameterSnapshot::hatLivPitch, 1 },
    { "hatLivEnv", 3, &ParameterSnapshot::hatLivEnv, 1 },
    { "openHatLivFilter", 4, &ParameterSnapshot::openHatLivFilter, 1 },
    { "openHatLivReso", 4, &ParameterSnapshot::openHatLivReso, 1 },
    { "openHatLivPitch", 4, &ParameterSnapshot::openHatLivPitch, 1 },
    { "openHatLivEnv", 4, &ParameterSnapshot::openHatLivEnv, 1 },
};

// The row's name becomes part of the test's name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (AllTargets, LivingTargetOffTest, ::testing::ValuesIn (targetCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// Describes one quantity that a target moves. A target that moves several quantities has a row for
// each, so a wrong scale shows up under the name of the quantity it spoils.
struct RangeCase
{
    const char* name;
    int sound;
    Switch target;
    // Ratios are 1 when undeviated; the resonances are instead turned back into a 0..1 knob
    // position less 0.5, which is 0 when undeviated.
    std::function<double (const Voice&)> measure;   // the varied quantity over its bare value
    double lo, hi;                                  // its range at full amount
    // Optional change to the defaults before the first hit. The resonance rows use it to centre
    // the knob at 0.5, where a deviation of 0.35 or 0.4 either way stays clear of the ends;
    // without it the clamp would cut the range short. Left empty, it is skipped.
    std::function<void (ParameterSnapshot&)> adjust = {};
};

class LivingRangeTest : public ::testing::TestWithParam<RangeCase>
{
};

// With only this target on at full amount, the varied quantity stays within its range over
// many hits and covers most of it (a deviation scaled wrongly, or not applied, fails); with
// the target off it sits exactly on its bare value.
TEST_P (LivingRangeTest, DeviationCoversItsRange)
{
    const auto& c = GetParam();
    auto p = ParameterSnapshot::defaults();
    setAllAmounts (p, 1.0f);
    setAllTargets (p, false);
    if (c.adjust)
        c.adjust (p);
    DrumEngine e (2024);
    e.prepare (sr);

    e.setSnapshot (p);
    e.trigger (c.sound, 0, 1.0f, true, 0.0f);
    const double bare = c.measure (e.voice (0));
    // The sign of the lower end tells the two kinds apart: 0.85..1.15 is a ratio around 1,
    // -0.4..0.4 an offset around 0. A new ratio row therefore needs a lower end that is not
    // negative.
    const double neutral = c.lo < 0.0 ? 0.0 : 1.0;   // additive ranges are centred on 0
    EXPECT_NEAR (bare, neutral, 1e-4) << "target off";

    p.*c.target = true;
    e.setSnapshot (p);
    double smallest = 1e9, largest = -1e9;
    // Room for float rounding, in proportion to the width: a range of 0.5..2 gets 0.00015 at each
    // end.
    const double slack = 1e-4 * (c.hi - c.lo);
    for (int hit = 0; hit < 400; ++hit)
    {
        // The measurement reads voice 0, so each hit starts from a reset engine. The generator has
        // to run on through the reset; if it started over, all 400 hits would measure the same and
        // the coverage checks below would fail.
        e.reset();
        e.trigger (c.sound, 0, 1.0f, true, 0.0f);
        const double x = c.measure (e.voice (0));
        EXPECT_GE (x, c.lo - slack);
        EXPECT_LE (x, c.hi + slack);
        smallest = std::min (smallest, x);
        largest = std::max (largest, x);
    }
    if (c.hi - c.lo > 1e-5)   // not for the quantities a target must leave alone
    {
        // The outer 5 % at both ends must be reached: for a click level of 0.5..1.5, a value below
        // 0.55 and one above 1.45. With evenly spread values, 400 hits would miss such a band with
        // a chance of 0.95^400, about one in a billion, and the fixed seed makes the outcome
        // repeatable.
        EXPECT_LT (smallest, c.lo + 0.05 * (c.hi - c.lo));
        EXPECT_GT (largest, c.hi - 0.05 * (c.hi - c.lo));
    }
}

// Frequency ratio of an interval in semitones: 12 gives 2, and 0.35 gives about 1.0204.
double semis (double s) { return std::exp2 (s / 12.0); }

// Measurements divide by the default kit's bare values (48 kHz).
const RangeCase rangeCases[] = {
    { "KickPitchNote", 0, &ParameterSnapshot::kickLivPitch,
      [] (const Voice& v) { return v.kick.baseIncrement * sr / 50.0; }, semis (-0.35), semis (0.35) },
    { "KickPitchSweepHeight", 0, &ParameterSnapshot::kickLivPitch,
      [] (const Voice& v) { return v.kick.sweepSemitones / 36.0; }, 0.85, 1.15 },
    { "KickPitchSweepTime", 0, &ParameterSnapshot::kickLivPitch,
      [] (const Voice& v) { return v.kick.sweepSamples / (0.07 * sr); }, std::exp2 (-0.3), std::exp2 (0.3) },
    { "KickEnvDecay", 0, &ParameterSnapshot::kickLivEnv,
      [] (const Voice& v) { return coefSeconds (v.decayCoef) / 0.38; }, std::exp2 (-0.4), std::exp2 (0.4) },
    { "KickEnvSub", 0, &ParameterSnapshot::kickLivEnv,
      [] (const Voice& v) { return coefSeconds (v.kick.subCoef) / 0.5; }, std::exp2 (-0.4), std::exp2 (0.4) },
    { "KickClickLevel", 0, &ParameterSnapshot::kickLivClick,
      [] (const Voice& v) { return v.kick.clickLevel / 0.4; }, 0.5, 1.5 },
    { "KickClickTone", 0, &ParameterSnapshot::kickLivClick,
      [] (const Voice& v) { return v.kick.clickIncrement * sr / 4500.0; }, std::exp2 (-0.6), std::exp2 (0.6) },
    { "SnarePitchBody", 1, &ParameterSnapshot::snareLivPitch,
      [] (const Voice& v) { return v.snare.bodyIncrement1 * sr / 185.0; }, semis (-1), semis (1) },
    { "SnarePitchFilters", 1, &ParameterSnapshot::snareLivPitch,
      [] (const Voice& v) { return filterHz (v.snare.highPassMid) / 1400.0; }, semis (-1), semis (1) },
    { "SnareToneFilters", 1, &ParameterSnapshot::snareLivTone,
      [] (const Voice& v) { return filterHz (v.snare.lowPassSide) / 10000.0; }, std::exp2 (-0.6), std::exp2 (0.6) },
    { "SnareToneLeavesBody", 1, &ParameterSnapshot::snareLivTone,
      [] (const Voice& v) { return v.snare.bodyIncrement2 * sr / 330.0; }, 1.0 - 1e-6, 1.0 + 1e-6 },
    { "SnareEnvBody", 1, &ParameterSnapshot::snareLivEnv,
      [] (const Voice& v) { return coefSeconds (v.snare.bodyCoef1) / 0.15; }, std::exp2 (-0.4), std::exp2 (0.4) },
    { "SnareEnvWires", 1, &ParameterSnapshot::snareLivEnv,
      [] (const Voice& v) { return coefSeconds (v.snare.wireCoef) / 0.22; }, std::exp2 (-0.4), std::exp2 (0.4) },
    { "ClapToneCentre", 2, &ParameterSnapshot::clapLivTone,
      [] (const Voice& v) { return filterHz (v.clap.bandMid) / 1200.0; }, std::exp2 (-0.5), std::exp2 (0.5) },
    { "ClapResonance", 2, &ParameterSnapshot::clapLivReso,
      [] (const Voice& v) { return (1.0 / v.clap.bandSide.k - 0.7) / 5.3 - 0.5; }, -0.35, 0.35,
      [] (ParameterSnapshot& p) { p.clapReso = 0.5f; } },
    { "ClapEnvTail", 2, &ParameterSnapshot::clapLivEnv,
      [] (const Voice& v) { return coefSeconds (v.clap.tailCoef) / 0.28; }, std::exp2 (-0.4), std::exp2 (0.4) },
    { "ClosedHatFilter", 3, &ParameterSnapshot::hatLivFilter,
      [] (const Voice& v) { return v.hat.cutoff / 7000.0; }, 0.5, 2.0 },
    { "ClosedHatResonance", 3, &ParameterSnapshot::hatLivReso,
      [] (const Voice& v) { return (v.hat.resonanceQ - 0.6) / 7.4 - 0.5; }, -0.4, 0.4,
      [] (ParameterSnapshot& p) { p.hatReso = 0.5f; } },
    { "ClosedHatPitch", 3, &ParameterSnapshot::hatLivPitch,
      [] (const Voice& v) { return v.hat.oscIncrements[5] * sr / 800.0; }, semis (-1.5), semis (1.5) },
    { "ClosedHatEnv", 3, &ParameterSnapshot::hatLivEnv,
      [] (const Voice& v) { return coefSeconds (v.decayCoef) / 0.06; }, std::exp2 (-0.6), std::exp2 (0.6) },
    { "ClosedHatEnvFizz", 3, &ParameterSnapshot::hatLivEnv,
      [] (const Voice& v) { return coefSeconds (v.hat.fizzCoef) / 0.09; }, std::exp2 (-0.6), std::exp2 (0.6) },
    { "OpenHatFilter", 4, &ParameterSnapshot::openHatLivFilter,
      [] (const Voice& v) { return v.hat.cutoff / 7000.0; }, 0.5, 2.0 },
    { "OpenHatResonance", 4, &ParameterSnapshot::openHatLivReso,
      [] (const Voice& v) { return (v.hat.resonanceQ - 0.6) / 7.4 - 0.5; }, -0.4, 0.4,
      [] (ParameterSnapshot& p) { p.hatReso = 0.5f; } },
    { "OpenHatPitch", 4, &ParameterSnapshot::openHatLivPitch,
      [] (const Voice& v) { return v.hat.oscIncrements[0] * sr / 205.3; }, semis (-1.5), semis (1.5) },
    { "OpenHatEnv", 4, &ParameterSnapshot::openHatLivEnv,
      [] (const Voice& v) { return coefSeconds (v.decayCoef) / 0.45; }, std::exp2 (-0.6), std::exp2 (0.6) },
};

INSTANTIATE_TEST_SUITE_P (AllTargets, LivingRangeTest, ::testing::ValuesIn (rangeCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// The Q limits are the ends of each sound's knob: the clap's Q is 0.7 + 5.3 * reso, so 0.7..6.0,
// and the hats' is 0.6 + 7.4 * reso, so 0.6..8.0.
struct ClampCase
{
    const char* name;
    int sound;
    float reso;
    double minQ, maxQ;
    bool hitsTop;   // whether the clamp must be reached at the top (else at the bottom)
};

class LivingClampTest : public ::testing::TestWithParam<ClampCase>
{
};

// A resonance near an end plus a full deviation is clamped to 0..1: Q never leaves its range,
// and the clamp is really reached (a hat at 90 % with +0.4 plays at 100 %, not 130 %).
TEST_P (LivingClampTest, ResonanceDeviationIsClamped)
{
    const auto c = GetParam();
    auto p = ParameterSnapshot::defaults();
    setAllAmounts (p, 1.0f);
    setAllTargets (p, true);
    // Both knobs are set so that one loop serves the clap and the hats; the sound triggered
    // decides which one counts.
    p.clapReso = p.hatReso = c.reso;
    DrumEngine e (6);
    e.setSnapshot (p);
    int atClamp = 0;
    for (int hit = 0; hit < 200; ++hit)
    {
        e.reset();
        e.trigger (c.sound, 0, 1.0f, true, 0.0f);
        const auto& v = e.voice (0);
        // The clap keeps its resonance as the damping k = 1 / Q, the hat keeps Q itself.
        const double q = c.sound == 2 ? 1.0 / v.clap.bandMid.k : v.hat.resonanceQ;
        EXPECT_GE (q, c.minQ - 1e-5);
        EXPECT_LE (q, c.maxQ + 1e-5);
        // Counts the hits that sit on the expected limit within rounding, so a range that merely
        // happens to stay inside the limits is not enough to pass.
        atClamp += std::abs (q - (c.hitsTop ? c.maxQ : c.minQ)) < 1e-5 ? 1 : 0;
        if (c.sound != 2)
        {
            // The level compensation must follow the Q that the hit really plays, after deviation
            // and clamp. It is 1 at Q 0.6 and falls to 1 / 1.888, about 0.53, at Q 8.
            EXPECT_NEAR (v.hat.resoGain, 1.0 / (0.12 * (q - 0.6) + 1.0), 1e-5);
        }
    }
    // A deviation beyond the end happens with probability (0.35 - 0.1) / 0.7 or (0.4 - 0.1) / 0.8.
    EXPECT_GT (atClamp, 40);
    // With those probabilities about 71 of 200 clap hits or 75 hat hits are clamped. The lower
    // bound catches a deviation that is missing or too small, this one a deviation so large that
    // most hits end up on the limit.
    EXPECT_LT (atClamp, 140);
}

INSTANTIATE_TEST_SUITE_P (Cases, LivingClampTest,
                          ::testing::Values (ClampCase { "ClapTop", 2, 0.9f, 0.7, 6.0, true },
                                             ClampCase { "ClapBottom", 2, 0.1f, 0.7, 6.0, false },
                                             ClampCase { "ClosedHatTop", 3, 0.9f, 0.6, 8.0, true },
                                             ClampCase { "OpenHatBottom", 4, 0.1f, 0.6, 8.0, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

// With every target off but a full amount, kick, snare and clap hits set up identically hit
// after hit; hat hits still differ, but only in their oscillator start phases.
TEST (Living, TargetsOffLeaveOnlyHatPhasesVarying)
{
    auto p = ParameterSnapshot::defaults();
    setAllAmounts (p, 1.0f);
    setAllTargets (p, false);
    DrumEngine e (55);
    e.setSnapshot (p);
    for (int sound = 0; sound < 5; ++sound)
    {
        e.reset();
        e.trigger (sound, 0, 1.0f, true, 0.0f);
        // A copy, because the reset and the next trigger reuse voice 0.
        const Voice first = e.voice (0);
        e.reset();
        e.trigger (sound, 0, 1.0f, true, 0.0f);
        Voice second = e.voice (0);
        if (sound >= 3)
        {
            bool phasesDiffer = false;
            for (int i = 0; i < 6; ++i)
            {
                phasesDiffer = phasesDiffer || first.hat.oscPhases[i] != second.hat.oscPhases[i];
                // Levels out the one permitted difference, so that the comparison of the whole
                // voice below can demand equality of everything else.
                second.hat.oscPhases[i] = first.hat.oscPhases[i];
            }
            EXPECT_TRUE (phasesDiffer) << "sound " << sound;
        }
        EXPECT_EQ (std::memcmp (&first, &second, sizeof (Voice)), 0) << "sound " << sound;
    }
}

// The parameter is the sound's number.
class LivingOrderTest : public ::testing::TestWithParam<int>
{
};

// The draws come in a fixed order per sound; replaying the generator from the state before the
// hit gives each deviation, and each must land on its own quantity (a swapped order fails).
TEST_P (LivingOrderTest, DeviationsAreDrawnInOrder)
{
    const int sound = GetParam();
    const float amount = 0.8f;
    auto p = ParameterSnapshot::defaults();
    setAllAmounts (p, amount);
    setAllTargets (p, true);
    DrumEngine e (8080);
    e.setSnapshot (p);
    Random48 replay;
    // Taken after setSnapshot and before the trigger, so that the replay starts at the very draw
    // with which the hit begins.
    replay.state = e.randomState();
    std::vector<double> d, u;
    for (int i = 0; i < setupDraws (sound); ++i)
    {
        // unit() is read from a copy so that it sees the same draw as bipolar() without using it
        // up; only bipolar() moves the replay on. Both lists thus share one index per draw, with d
        // already scaled by the amount and u not.
        Random48 copy = replay;
        u.push_back (copy.unit());
        d.push_back (replay.bipolar() * amount);
    }
    e.trigger (sound, 0, 1.0f, true, 0.0f);
    const auto& v = e.voice (0);
    const double tol = 2e-4;

    switch (sound)
    {
        case 0:
            // Order for the kick: pitch, envelope, click. Each check uses a different range, so
            // two swapped draws would not fit.
            EXPECT_NEAR (v.kick.baseIncrement * sr / 50.0, std::exp2 (0.35 * d[0] / 12.0), tol);
            EXPECT_NEAR (coefSeconds (v.decayCoef) / 0.38, std::exp2 (0.4 * d[1]), tol);
            EXPECT_NEAR (v.kick.clickLevel / 0.4, 1.0 + 0.5 * d[2], tol);
            break;
        case 1:
            EXPECT_NEAR (v.snare.bodyIncrement1 * sr / 185.0, std::exp2 (d[0] / 12.0), tol);
            // The snare's filters follow two draws at once: the pitch deviation in semitones and
            // the tone deviation in octaves add in the exponent. The body above follows the pitch
            // draw alone.
            EXPECT_NEAR (filterHz (v.snare.highPassMid) / 1400.0, std::exp2 (d[0] / 12.0 + 0.6 * d[1]), 1e-3);
            EXPECT_NEAR (coefSeconds (v.snare.bodyCoef1) / 0.15, std::exp2 (0.4 * d[2]), tol);
            break;
        case 2:
        {
            EXPECT_NEAR (filterHz (v.clap.bandMid) / 1200.0, std::exp2 (0.5 * d[0]), 1e-3);
            // The knob's default 0.35 moves by at most 0.35 * 0.8 = 0.28 here, to 0.07..0.63, so
            // the clamp does not act at this amount.
            const double r = std::clamp (0.35 + 0.35 * d[1], 0.0, 1.0);
            EXPECT_NEAR (1.0 / v.clap.bandMid.k, 5.3 * r + 0.7, tol);
            EXPECT_NEAR (coefSeconds (v.clap.tailCoef) / 0.28, std::exp2 (0.4 * d[2]), tol);
            // Each burst starts one deviated gap of 480 samples (10 ms) after the one before, and
            // the first starts at 0. With deviations 0.4 and -0.2 the gaps are 547.2 and 446.4, so
            // the next bursts start at 547 and 993. The sum is kept unrounded and cut only for the
            // comparison; otherwise the fractions would be lost burst by burst.
            double t = 0.0;
            for (int i = 0; i < clapBursts; ++i)
            {
                // Starts are whole samples; the tolerance of one allows for a sum that rounding
                // puts just across a sample boundary.
                EXPECT_NEAR (v.clap.burstStarts[i], std::trunc (t), 1.0) << "burst " << i;
                t += (1.0 + 0.35 * d[(size_t) (3 + i)]) * 480.0;
            }
            break;
        }
        default:
        {
            // Order for both hats: filter, resonance, pitch, envelope, then the six phases. The
            // filter moves a full octave per unit, so at amount 0.8 the ratio lies between about
            // 0.57 and 1.74.
            EXPECT_NEAR (v.hat.cutoff / 7000.0, std::exp2 (d[0]), tol);
            // Here the clamp can act: from the default 0.2, a scaled deviation below -0.5 would
            // take the resonance under 0.
            const double r = std::clamp (0.2 + 0.4 * d[1], 0.0, 1.0);
            EXPECT_NEAR (v.hat.resonanceQ, 7.4 * r + 0.6, tol);
            EXPECT_NEAR (v.hat.oscIncrements[2] * sr / 369.6, std::exp2 (1.5 * d[2] / 12.0), tol);
            // The two hats share the other bare values and differ only in the decay.
            EXPECT_NEAR (coefSeconds (v.decayCoef) / (sound == 3 ? 0.06 : 0.45), std::exp2 (0.6 * d[3]), tol);
            // Each oscillator has a fixed offset of 0.37 times its index, plus its own draw scaled
            // by the amount, wrapped to one cycle. Oscillator 3 with a draw of 0.5 gives 1.11 +
            // 0.4 = 1.51, so it starts at 0.51. The phase draws follow the four target draws,
            // hence the index 4 + i.
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR (v.hat.oscPhases[i], std::fmod (0.37 * i + u[(size_t) (4 + i)] * amount, 1.0), 1e-6) << i;
            break;
        }
    }
}

// The end of the range is excluded, so this runs sounds 0 to 4.
INSTANTIATE_TEST_SUITE_P (AllSounds, LivingOrderTest, ::testing::Range (0, 5));

} // namespace
