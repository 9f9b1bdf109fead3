// Closed and open hats: start phases, generator use, filter settings and sweep, fizz, chokes.
#include "engine/DrumEngine.h"
#include "engine/HatVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

using namespace thud;

namespace
{
constexpr int closedHat = 3, openHat = 4;
constexpr double pi = 3.14159265358979323846;
const double oscillatorHz[6] = { 205.3, 304.4, 369.6, 522.7, 540.0, 800.0 };

double filterHz (const Svf& f, double sr)
{
    return std::atan ((double) f.a2 / (double) f.a1) * sr / pi;
}

uint64_t stepped (uint64_t state, int64_t steps)
{
    Random48 r;
    r.state = state;
    for (int64_t i = 0; i < steps; ++i)
        r.step();
    return r.state;
}

void setHatTargets (ParameterSnapshot& p, bool closedOn, bool openOn)
{
    p.hatLivFilter = p.hatLivReso = p.hatLivPitch = p.hatLivEnv = closedOn;
    p.openHatLivFilter = p.openHatLivReso = p.openHatLivPitch = p.openHatLivEnv = openOn;
}

void render (DrumEngine& e, int n)
{
    std::vector<float> l ((size_t) n), r ((size_t) n);
    e.renderMix (l.data(), r.data(), n);
}

class HatSoundTest : public ::testing::TestWithParam<int>
{
};

// Without a Living amount the six oscillators start at fixed, spread-out phases, and the
// generator still moves by exactly six steps (one per oscillator).
TEST_P (HatSoundTest, StartPhasesWithoutLivingAreFixed)
{
    DrumEngine e (31337);
    auto p = ParameterSnapshot::defaults();
    setHatTargets (p, false, false);
    e.setSnapshot (p);
    const uint64_t before = e.randomState();
    e.trigger (GetParam(), 0, 1.0f, false, 0.0f);
    const double expected[6] = { 0.0, 0.37, 0.74, 0.11, 0.48, 0.85 };
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR (e.voice (0).hat.oscPhases[i], expected[i], 1e-12) << "oscillator " << i;
    EXPECT_EQ (e.randomState(), stepped (before, 6));
}

// With a Living amount the phases move by u * amount, taken from the generator in order.
TEST_P (HatSoundTest, LivingShiftsStartPhasesByFreshDraws)
{
    DrumEngine e (5);
    auto p = ParameterSnapshot::defaults();
    setHatTargets (p, false, false);
    p.hatLiving = p.openHatLiving = 0.5f;
    e.setSnapshot (p);
    Random48 reference;
    reference.state = e.randomState();
    e.trigger (GetParam(), 0, 1.0f, true, 0.0f);
    for (int i = 0; i < 6; ++i)
    {
        const double u = reference.unit();
        EXPECT_NEAR (e.voice (0).hat.oscPhases[i], std::fmod (0.37 * i + u * 0.5, 1.0), 1e-7) << i;
    }
}

// The hat's own four switches each cost one draw before the six phase draws; the other hat's
// switches cost nothing.
TEST_P (HatSoundTest, EachOwnTargetDrawsOnceBeforeThePhases)
{
    const int sound = GetParam();
    for (int ownOn = 0; ownOn < 2; ++ownOn)
    {
        DrumEngine e (77);
        auto p = ParameterSnapshot::defaults();
        const bool own = ownOn == 1;
        setHatTargets (p, sound == closedHat ? own : ! own, sound == openHat ? own : ! own);
        e.setSnapshot (p);
        const uint64_t before = e.randomState();
        e.trigger (sound, 0, 1.0f, true, 0.0f);
        EXPECT_EQ (e.randomState(), stepped (before, own ? 10 : 6)) << "own targets " << own;
    }
}

TEST_P (HatSoundTest, ZeroWidthGivesIdenticalChannels)
{
    for (float width : { 0.0f, 0.4f })
    {
        DrumEngine e (17);
        e.reverbBus.enabled = 0;
        auto p = ParameterSnapshot::defaults();
        p.hatWidth = width;
        e.setSnapshot (p);
        e.trigger (GetParam(), 0, 1.0f, true, 0.0f);
        std::vector<float> l (8000), r (8000);
        e.renderMix (l.data(), r.data(), 8000);
        int differing = 0;
        for (size_t i = 0; i < l.size(); ++i)
            differing += l[i] != r[i] ? 1 : 0;
        if (width == 0.0f)
            EXPECT_EQ (differing, 0);
        else
            EXPECT_GT (differing, 1000);
    }
}

INSTANTIATE_TEST_SUITE_P (Both, HatSoundTest, ::testing::Values (closedHat, openHat),
                          [] (const auto& info) { return info.param == closedHat ? "Closed" : "Open"; });

struct FizzCase
{
    double rate;
    float fizz;
    int grainPeriod;
};

class HatFizzTest : public ::testing::TestWithParam<FizzCase>
{
};

// Per sample a hat takes x and y; with fizz on also z, plus a grain target every grain period
// (trunc (rate / 3000) samples). With fizz off no fizz draw is made at all.
TEST_P (HatFizzTest, DrawsPerSample)
{
    const auto c = GetParam();
    DrumEngine e (4242);
    e.prepare (c.rate);
    auto p = ParameterSnapshot::defaults();
    p.hatFizz = c.fizz;
    p.hatOpenDecay = 2000.0f;
    e.setSnapshot (p);
    e.trigger (openHat, 0, 1.0f, true, 0.0f);
    EXPECT_EQ (e.voice (0).hat.grainPeriod, c.grainPeriod);
    const uint64_t before = e.randomState();
    const int n = 5000;
    render (e, n);
    ASSERT_TRUE (e.voice (0).active);
    const int64_t grains = (n + c.grainPeriod - 1) / c.grainPeriod;   // ages 0, period, ...
    const int64_t expectedSteps = c.fizz > 0.0f ? 3 * n + grains : 2 * n;
    EXPECT_EQ (e.randomState(), stepped (before, expectedSteps));
}

INSTANTIATE_TEST_SUITE_P (Cases, HatFizzTest,
                          ::testing::Values (FizzCase { 48000.0, 0.0f, 16 }, FizzCase { 48000.0, 0.2f, 16 },
                                             FizzCase { 44100.0, 1.0f, 14 }, FizzCase { 22050.0, 0.5f, 7 },
                                             FizzCase { 192000.0, 0.01f, 64 }, FizzCase { 96000.0, 0.0f, 32 }));

// The grain target is 0.9 u^2 + 0.1 with u squared first: (0.9 u) u rounds differently for
// some u, so the first sample's target is checked bit for bit against that order over many
// seeds. Draws before it: four Living targets, six start phases, then x and y of the sample.
TEST (HatVoice, GrainTargetSquaresTheDrawFirst)
{
    int orderMatters = 0;
    for (uint64_t seed = 1; seed <= 3000; ++seed)
    {
        DrumEngine e (seed);
        auto p = ParameterSnapshot::defaults();
        p.hatFizz = 0.5f;
        e.setSnapshot (p);
        e.trigger (closedHat, 0, 1.0f, false, 0.0f);
        render (e, 1);

        Random48 r;
        r.state = stepped (seed, 4 + 6 + 2);
        const float u = r.unit();
        const float expected = 0.9f * (u * u) + 0.1f;
        if (expected != 0.9f * u * u + 0.1f)
            ++orderMatters;
        ASSERT_EQ (e.voice (0).hat.grainTarget, expected) << "seed " << seed;
    }
    // The seeds include draws for which the two orders differ, or the check would prove nothing.
    EXPECT_GT (orderMatters, 0);
}

// Without fizz the hit ends with the body (80 dB of D); with fizz it waits for the fizz, whose
// decay is 1.5 D, until fizzEnv * fizz falls below the threshold.
TEST (HatVoice, FizzDecidesTheEnd)
{
    struct Case
    {
        float fizz;
        double expectedSeconds;
    };
    const double d = 0.1, eighty = std::log (1.0e4) / 6.9;   // 80 dB of a 60 dB decay time
    for (const auto c : { Case { 0.0f, eighty * d }, Case { 1.0f, eighty * 1.5 * d },
                          Case { 0.01f, std::log (100.0) / 6.9 * 1.5 * d } })
    {
        DrumEngine e (3);
        auto p = ParameterSnapshot::defaults();
        p.hatFizz = c.fizz;
        p.hatClosedDecay = 100.0f;
        p.hatAttack = 0.0f;
        e.setSnapshot (p);
        e.trigger (closedHat, 0, 1.0f, false, 0.0f);
        render (e, 48000);
        EXPECT_FALSE (e.voice (0).active);
        // Whichever of body and fizz lasts longer decides.
        const double expected = std::max (c.expectedSeconds, eighty * d);
        EXPECT_NEAR (e.voice (0).age / 48000.0, expected, 0.002 * expected + 2.0 / 48000.0) << "fizz " << c.fizz;
    }
}

struct ResoCase
{
    float reso;
    double q, resoGain;
};

class HatResoTest : public ::testing::TestWithParam<ResoCase>
{
};

TEST_P (HatResoTest, ResonanceSetsQAndCompensation)
{
    const auto c = GetParam();
    DrumEngine e (9);
    auto p = ParameterSnapshot::defaults();
    p.hatReso = c.reso;
    e.setSnapshot (p);
    e.trigger (closedHat, 0, 1.0f, false, 0.0f);
    EXPECT_NEAR (e.voice (0).hat.resonanceQ, c.q, 1e-6);
    EXPECT_NEAR (e.voice (0).hat.resoGain, c.resoGain, 1e-6);
    render (e, 1);   // the main filters are designed on the first sample
    EXPECT_NEAR (1.0 / e.voice (0).hat.highPassMid.k, c.q, 1e-5);
    EXPECT_NEAR (1.0 / e.voice (0).hat.highPassSide.k, c.q, 1e-5);
    EXPECT_NEAR (1.0 / e.voice (0).hat.lowPassMid.k, 0.707, 1e-6);
}

INSTANTIATE_TEST_SUITE_P (Cases, HatResoTest,
                          ::testing::Values (ResoCase { 0.0f, 0.6, 1.0 }, ResoCase { 1.0f, 8.0, 1.0 / 1.888 },
                                             ResoCase { 0.5f, 4.3, 1.0 / 1.444 }));

struct SweepCase
{
    float attackTone, cutoffHz, toneHz;
    double rate;
    double highPassAtHit, lowPassAtHit;
};

class HatSweepTest : public ::testing::TestWithParam<SweepCase>
{
};

// At the hit the attack tone moves both filters by 2^(1.5 * amount) within their clamps; after
// about 25 ms they rest where they were last tuned, close to the knob settings, and stop moving.
TEST_P (HatSweepTest, AttackToneSweepsFiltersThenSettles)
{
    const auto c = GetParam();
    DrumEngine e (21);
    e.prepare (c.rate);
    auto p = ParameterSnapshot::defaults();
    p.hatAttackTone = c.attackTone;
    p.hatCutoff = c.cutoffHz;
    p.hatTone = c.toneHz;
    p.hatOpenDecay = 1000.0f;
    e.setSnapshot (p);
    e.trigger (openHat, 0, 1.0f, false, 0.0f);
    render (e, 1);
    const auto& h = e.voice (0).hat;
    EXPECT_NEAR (filterHz (h.highPassMid, c.rate), c.highPassAtHit, 1e-3 * c.highPassAtHit);
    EXPECT_NEAR (filterHz (h.highPassSide, c.rate), c.highPassAtHit, 1e-3 * c.highPassAtHit);
    EXPECT_NEAR (filterHz (h.lowPassMid, c.rate), c.lowPassAtHit, 1e-3 * c.lowPassAtHit);
    EXPECT_NEAR (filterHz (h.lowPassSide, c.rate), c.lowPassAtHit, 1e-3 * c.lowPassAtHit);

    render (e, (int) (0.03 * c.rate));
    const Svf settled = h.highPassMid;
    // Within 0.3 % of the knob (2^(1.5 * 0.003) = 1.0031) unless a clamp holds it.
    const double knob = std::min (0.45 * c.rate, (double) c.cutoffHz);
    EXPECT_NEAR (filterHz (settled, c.rate), knob, 0.0035 * knob);
    render (e, (int) (0.05 * c.rate));
    EXPECT_EQ (h.highPassMid.a1, settled.a1);
    EXPECT_EQ (h.highPassMid.a2, settled.a2);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, HatSweepTest,
    ::testing::Values (SweepCase { 0.0f, 7000.0f, 16000.0f, 48000.0, 7000.0, 16000.0 },
                       SweepCase { 1.0f, 4000.0f, 6000.0f, 48000.0, 4000.0 * 2.828427, 6000.0 * 2.828427 },
                       SweepCase { -1.0f, 4000.0f, 6000.0f, 48000.0, 4000.0 / 2.828427, 6000.0 / 2.828427 },
                       // Opening past 0.45 of the rate stops there.
                       SweepCase { 1.0f, 16000.0f, 20000.0f, 48000.0, 21600.0, 21600.0 },
                       SweepCase { 0.5f, 1000.0f, 2000.0f, 96000.0, 1000.0 * 1.681793, 2000.0 * 1.681793 },
                       SweepCase { 0.0f, 16000.0f, 20000.0f, 22050.0, 9922.5, 9922.5 }));

// Pitch and note-map transposition scale all six oscillators; the filters do not follow pitch.
TEST (HatVoice, PitchScalesAllSixOscillators)
{
    for (const auto& [pitch, transpose, ratio] : { std::tuple { 0.0f, 0.0f, 1.0 }, std::tuple { 12.0f, 0.0f, 2.0 },
                                                  std::tuple { 0.0f, 12.0f, 2.0 }, std::tuple { -12.0f, 0.0f, 0.5 } })
    {
        DrumEngine e (2);
        e.prepare (44100.0);
        auto p = ParameterSnapshot::defaults();
        p.hatPitch = pitch;
        e.setSnapshot (p);
        e.trigger (closedHat, 0, 1.0f, false, transpose);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (e.voice (0).hat.oscIncrements[i] * 44100.0, oscillatorHz[i] * ratio, 1e-3 * oscillatorHz[i]);
        render (e, 1);
        EXPECT_NEAR (filterHz (e.voice (0).hat.highPassMid, 44100.0), 7000.0 * std::exp2 (1.5 * 0.2), 10.0);
    }
}

// Metal 100 % leaves only the six squares in the middle, so two engines with different seeds
// (different noise) give the same middle; at 60 % the noise shows.
TEST (HatVoice, FullMetalMiddleIsNoiseFree)
{
    auto middle = [] (uint64_t seed, float metal) {
        DrumEngine e (seed);
        e.reverbBus.enabled = 0;
        auto p = ParameterSnapshot::defaults();
        p.hatMetal = metal;
        p.hatFizz = 0.0f;
        p.hatWidth = 0.0f;
        e.setSnapshot (p);
        e.trigger (closedHat, 0, 1.0f, false, 0.0f);
        std::vector<float> l (2000), r (2000);
        e.renderMix (l.data(), r.data(), 2000);
        return l;
    };
    EXPECT_EQ (middle (1, 1.0f), middle (2, 1.0f));
    EXPECT_NE (middle (1, 0.6f), middle (2, 0.6f));
}

// The metal sum must be, bit for bit, the oscillator-by-oscillator band-limited square summed
// in order, with the phases advanced in double precision. Phases are placed on and around the
// edges, where the corrections apply, and scattered elsewhere; increments span the pitch range.
TEST (HatVoice, MetalSumMatchesTheScalarSquares)
{
    auto reference = [] (double* phases, const float* increments) {
        float m = 0.0f;
        for (int k = 0; k < 6; ++k)
        {
            const float t = (float) phases[k], dt = increments[k];
            const float square = (t < 0.5f ? 1.0f : -1.0f) + polyBlep (t, dt) - polyBlep (std::fmod (t + 0.5f, 1.0f), dt);
            m += square;
            phases[k] += dt;
            if (phases[k] >= 1.0)
                phases[k] -= 1.0;
        }
        return m;
    };

    Random48 rng;
    rng.state = 99;
    const double edges[] = { 0.0, 0.5, 1.0 };
    int edgeHits = 0;
    for (int trial = 0; trial < 20000; ++trial)
    {
        HatState h {};
        double phases[6];
        for (int k = 0; k < 6; ++k)
        {
            h.oscIncrements[k] = (float) (oscillatorHz[k] * std::exp2 (3.0 * rng.bipolar()) / 22050.0);
            const double near = edges[trial % 3] + 2.0 * h.oscIncrements[k] * rng.bipolar();
            double ph = trial % 4 == 0 ? (double) rng.unit() : near;
            ph = ph < 0.0 ? ph + 1.0 : (ph >= 1.0 ? ph - 1.0 : ph);
            h.oscPhases[k] = phases[k] = ph;
        }
        const float got = stepMetal (h);
        const float want = reference (phases, h.oscIncrements);
        ASSERT_EQ (std::memcmp (&got, &want, sizeof (float)), 0) << "trial " << trial << ": " << got << " vs " << want;
        for (int k = 0; k < 6; ++k)
            ASSERT_EQ (h.oscPhases[k], phases[k]) << "trial " << trial << " oscillator " << k;
        edgeHits += std::abs (want - std::round (want)) > 1e-6f ? 1 : 0;
    }
    EXPECT_GT (edgeHits, 5000);   // the corrections were really exercised
}

// The five filters run as vector lanes must give, bit for bit, what the five scalar filters give
// one after another: mid through both mid filters, side through both side filters, fizz through
// its high-pass, states included. Coefficients are designed over the hats' whole range of
// frequencies and resonances (the pairs share them, as the voice's tuning has it), states and
// inputs are random and runs of every length up to 64 are taken.
TEST (HatVoice, FilterLanesMatchTheScalarFiltersBitForBit)
{
    Random48 rng;
    rng.state = 4321;
    auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    for (int trial = 0; trial < 3000; ++trial)
    {
        const float sr = trial % 3 == 0 ? 44100.0f : (trial % 3 == 1 ? 48000.0f : 96000.0f);
        HatState h {};
        designSvf (h.highPassMid, 200.0f + 21000.0f * rng.unit(), sr, 0.6f + 7.4f * rng.unit());
        designSvf (h.lowPassMid, 500.0f + 21000.0f * rng.unit(), sr, 0.707f);
        designSvf (h.fizzSvf, 9000.0f, sr, 0.707f);
        h.highPassSide = h.highPassMid;
        h.lowPassSide = h.lowPassMid;
        for (Svf* f : { &h.highPassMid, &h.highPassSide, &h.lowPassMid, &h.lowPassSide, &h.fizzSvf })
        {
            f->ic1 = 2.0f * rng.bipolar();
            f->ic2 = 2.0f * rng.bipolar();
        }
        HatState scalar = h;

        const int n = 1 + trial % 64;
        alignas (16) float in[4 * 64], low[4 * 64], high[4 * 64];
        for (int i = 0; i < n; ++i)
        {
            in[4 * i] = rng.bipolar();
            in[4 * i + 1] = rng.bipolar();
            in[4 * i + 2] = trial % 5 == 0 ? 0.0f : rng.bipolar();
            in[4 * i + 3] = 0.0f;
        }
        runFilters (h, in, low, high, n);

        for (int i = 0; i < n; ++i)
        {
            const float highMid = tickSvf (scalar.highPassMid, in[4 * i]).high;
            const float bm = tickSvf (scalar.lowPassMid, highMid).low;
            const float highSide = tickSvf (scalar.highPassSide, in[4 * i + 1]).high;
            const float bs = tickSvf (scalar.lowPassSide, highSide).low;
            const float hz = tickSvf (scalar.fizzSvf, in[4 * i + 2]).high;
            ASSERT_TRUE (sameBits (low[4 * i], bm)) << "trial " << trial << " sample " << i;
            ASSERT_TRUE (sameBits (low[4 * i + 1], bs)) << "trial " << trial << " sample " << i;
            ASSERT_TRUE (sameBits (high[4 * i], highMid)) << "trial " << trial << " sample " << i;
            ASSERT_TRUE (sameBits (high[4 * i + 1], highSide)) << "trial " << trial << " sample " << i;
            ASSERT_TRUE (sameBits (high[4 * i + 2], hz)) << "trial " << trial << " sample " << i;
        }
        const std::pair<const Svf*, const Svf*> pairs[] = { { &h.highPassMid, &scalar.highPassMid },
                                                            { &h.highPassSide, &scalar.highPassSide },
                                                            { &h.lowPassMid, &scalar.lowPassMid },
                                                            { &h.lowPassSide, &scalar.lowPassSide },
                                                            { &h.fizzSvf, &scalar.fizzSvf } };
        for (const auto& [got, want] : pairs)
            ASSERT_EQ (std::memcmp (got, want, sizeof (Svf)), 0) << "trial " << trial;
    }
}

struct ChokeCase
{
    bool choke;
    int second;   // the hat that follows the ringing open hat
};

class HatChokeTest : public ::testing::TestWithParam<ChokeCase>
{
};

// An open hat rings for 400 ms, then another hat is hit. With choke on, the open hat's own bus
// falls silent within about 10 ms (8 ms fade, voice gone at 80 dB down); with choke off it
// rings on at nearly the level it had.
TEST_P (HatChokeTest, ChokeSilencesRingingOpenHat)
{
    const auto c = GetParam();
    const double sr = 48000.0;
    DrumEngine e (123);
    e.prepare (sr);
    e.reverbBus.enabled = 0;
    auto p = ParameterSnapshot::defaults();
    p.hatChoke = c.choke;
    p.hatOpenDecay = 2000.0f;
    e.setSnapshot (p);

    const int n = (int) (0.6 * sr);
    std::vector<float> openL ((size_t) n), openR ((size_t) n), otherL ((size_t) n), otherR ((size_t) n);
    OutputRouting routing;
    for (int i = 0; i < 16; ++i)
    {
        routing.left[i] = otherL.data();
        routing.right[i] = otherR.data();
    }
    routing.left[openHat] = openL.data();
    routing.right[openHat] = openR.data();
    routing.reverbLeft = otherL.data();
    routing.reverbRight = otherR.data();

    const int hit = (int) (0.4 * sr);
    e.trigger (openHat, 0, 1.0f, true, 0.0f);
    e.render (routing, hit);
    e.trigger (c.second, 0, 1.0f, true, 0.0f);
    EXPECT_EQ (e.voice (1).fadeCoef, 1.0f);   // a hit never chokes itself
    const int tenMs = (int) (0.0107 * sr);        // 80 dB of an 8 ms (60 dB) fade
    e.render (routing.advancedBy (hit), tenMs + 1);
    EXPECT_EQ (e.voice (0).active, ! c.choke);
    e.render (routing.advancedBy (hit + tenMs + 1), n - hit - tenMs - 1);

    // The open hat's own bus carries only the ringing hat when a closed hat follows.
    if (c.second != closedHat)
        return;
    auto rms = [&openL] (int from, int count) {
        double s = 0.0;
        for (int i = from; i < from + count; ++i)
            s += (double) openL[(size_t) i] * openL[(size_t) i];
        return std::sqrt (s / count);
    };
    const double ringing = rms (hit - 480, 480);
    ASSERT_GT (ringing, 1e-3);
    const double afterTen = rms (hit + (int) (0.011 * sr), (int) (0.1 * sr));
    if (c.choke)
    {
        EXPECT_EQ (afterTen, 0.0);
        EXPECT_LT (rms (hit + (int) (0.008 * sr), 48), 0.002 * ringing);   // 60 dB down at 8 ms
    }
    else
    {
        EXPECT_GT (afterTen, 0.5 * ringing);
        EXPECT_TRUE (e.voice (0).active);
        EXPECT_EQ (e.voice (0).fadeCoef, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, HatChokeTest,
                          ::testing::Values (ChokeCase { true, closedHat }, ChokeCase { false, closedHat },
                                             ChokeCase { true, openHat }, ChokeCase { false, openHat }));

} // namespace
