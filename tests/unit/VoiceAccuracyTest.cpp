// The kick and the hats compute their sines, tanh, tan and pitch sweep with the cheaper
// routines of FastMath.h. Each hit is rendered here a second time by a plain per-sample
// implementation of the same formulas with the library's functions (the sweep in double
// precision, as its curve is defined), started from the same voice record and the same
// generator state, and the two renders must agree within 1e-5 on every sample, at 44.1, 48 and
// 96 kHz, for the defaults, the worst cases and every factory preset's settings. A fault in an
// approximation, in a lane of the vector code, in the order of the per-sample steps or in the
// sweep's accumulated phase shows as a difference far above that.
#include "EngineTestSupport.h"
#include "definition/KitDescription.h"
#include "definition/ParameterCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace thud;

namespace
{
constexpr float twoPi = 6.28318530717958647692f;
constexpr double rates[] = { 44100.0, 48000.0, 96000.0 };
constexpr double bound = 1.0e-5;

// One hit's two output channels. Samples after the voice has ended keep the zeros the vectors are
// created with, and maxDifference uses that to find the hit's length.
struct Render
{
    std::vector<float> left, right;
};

// --- the kick, with the library's functions ---------------------------------------------------

Render referenceKick (Voice v, Random48 random, int numSamples)
{
    // The voice and the generator come in by value, so this loop advances its own copies and the
    // engine's state is untouched.
    Render r { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    auto& k = v.kick;
    const int attackEnd = v.attackSamples + v.holdSamples;
    for (int i = 0; i < numSamples; ++i)
    {
        // The formulas use the age from before the increment, so the sweep and the attack are
        // evaluated at a and not at a + 1.
        const int a = v.age;
        v.age = a + 1;
        double increment = k.baseIncrement;
        // Inside this range the base of the power stays above 0 and at most 1. Past the end it
        // would turn negative, and a fractional power of that is not a number. A sweep length of
        // zero never enters the branch, so nothing is divided by zero.
        if ((float) a < k.sweepSamples)
        {
            // p falls from 1 at the first sample towards 0. With 72 semitones the increment starts
            // at 2^6 = 64 times the base. Halfway through a sweep with power 1, p is 0.5, which
            // leaves 36 semitones or 8 times the base.
            const double p = std::pow (1.0 - (double) a / (double) k.sweepSamples, (double) k.sweepPower);
            increment = std::exp2 (p * (double) k.sweepSemitones / 12.0) * (double) k.baseIncrement;
        }
        // The phase counts cycles in double precision and moves on before the sine is taken. One
        // subtraction is enough to wrap it as long as the increment stays below one cycle per
        // sample.
        v.phase1 += increment;
        if (v.phase1 >= 1.0)
            v.phase1 -= 1.0;

        float env, sub;
        // The ramp starts at exactly 0 and an attack of zero samples skips it, division included.
        // During attack and hold both envelopes are left alone. The first decay sample, at
        // attackEnd, is already multiplied once by its coefficient.
        if (a < v.attackSamples)
            env = sub = (float) a / (float) v.attackSamples;
        else if (a < attackEnd)
            env = sub = 1.0f;
        else
        {
            v.env *= v.decayCoef;
            env = v.env;
            k.subEnv *= k.subCoef;
            sub = k.subEnv;
        }
        const float o = std::sin (twoPi * (float) v.phase1);
        // The punch envelope is read before it decays, so this sample uses the old value. It
        // raises the level going into the tanh, which makes it add saturation as well as loudness.
        // The click envelope and the fade below follow the same read-then-decay order.
        const float q = k.punchEnv;
        k.punchEnv = q * k.punchCoef;
        const float body = std::tanh ((1.0f + q * k.punch) * o * env * k.driveGain) * k.driveNorm;

        float c = 0.0f;
        // Once the click has faded, neither its filter nor the generator is advanced. Only the
        // noise click draws a random number, one per sample, so the tick and the pulse leave the
        // generator where it was.
        if (k.clickEnv > 0.0001f)
        {
            if (k.clickType == 1)
            {
                v.phase2 += k.clickIncrement;
                c = std::sin (twoPi * (float) v.phase2);
            }
            else if (k.clickType == 2)
                c = 3.0f * normalisedBandPass (k.clickSvf, a < k.pulseSamples ? 1.0f : 0.0f);
            else
                c = 2.0f * normalisedBandPass (k.clickSvf, random.bipolar());
            const float g = k.clickEnv;
            k.clickEnv = g * k.clickCoef;
            c = c * k.clickLevel * 0.6f * g;
        }
        // The sub is the clean sine under its own envelope, while the body is the same sine after
        // punch and drive. The tone filter then works on the whole mix, click included.
        float y = k.subLevel * 0.45f * o * sub + 0.75f * body + c;
        if (k.toneOn)
            y = tickSvf (k.toneSvf, y).low;
        const float f = v.fade;
        v.fade = f * v.fadeCoef;
        r.left[(size_t) i] = r.right[(size_t) i] = f * v.level * y;

        // Every part has to be below 0.0001 before the hit ends. The sub's envelope counts only
        // when the sub has a level, otherwise a long but silent sub would keep the voice running.
        // The current sample is already written when the loop breaks.
        const bool ended = a >= attackEnd && v.env < 0.0001f && (k.subLevel <= 0.0f || k.subEnv < 0.0001f)
                           && k.clickEnv < 0.0001f;
        if (v.fade < 0.0001f || ended)
            break;
    }
    return r;
}

// --- the hats, with the library's functions ---------------------------------------------------

Render referenceHat (Voice v, Random48 random, float sr, int numSamples)
{
    Render r { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    auto& h = v.hat;
    // Keeps the filter cutoffs below half the sample rate: at 44.1 kHz the limit is 19845 Hz, so a
    // tone of 20000 Hz is clamped there.
    const float maxHz = 0.45f * sr;
    for (int i = 0; i < numSamples; ++i)
    {
        const int a = v.age;
        v.age = a + 1;
        // The filters are redesigned on every eighth sample while the tone envelope is above
        // 0.003, and in any case at age 0. After that the last design stays in force, so the exact
        // sample at which the updates stop is part of what is compared.
        if (a % 8 == 0 && (a == 0 || h.toneEnv > 0.003f))
        {
            // The attack tone moves both cutoffs by up to 1.5 octaves. With the envelope at 1, a
            // setting of 1 multiplies them by about 2.83 and a setting of -1 by about 0.35.
            const float s = std::exp2 (1.5f * h.attackTone * h.toneEnv);
            const float hp = s * h.cutoff, lp = s * h.toneCutoff;
            const float hpHz = hp < 200.0f ? 200.0f : std::min (maxHz, hp);
            const float lpHz = lp < 500.0f ? 500.0f : std::min (maxHz, lp);
            for (Svf* f : { &h.highPassMid, &h.highPassSide })
            {
                // The design goes into a scratch filter and only the four coefficients are copied
                // over. What else the running filter holds carries on across the change; resetting
                // it every eight samples would alter the sound.
                Svf tuned {};
                designSvf (tuned, hpHz, sr, h.resonanceQ);
                f->k = tuned.k, f->a1 = tuned.a1, f->a2 = tuned.a2, f->a3 = tuned.a3;
            }
            for (Svf* f : { &h.lowPassMid, &h.lowPassSide })
            {
                Svf tuned {};
                designSvf (tuned, lpHz, sr, 0.707f);
                f->k = tuned.k, f->a1 = tuned.a1, f->a2 = tuned.a2, f->a3 = tuned.a3;
            }
        }

        float m = 0.0f;
        for (int k = 0; k < HatState::numOscillators; ++k)
        {
            // Each oscillator is a square wave, +1 in the first half of its cycle and -1 in the
            // second. The first polyBlep term smooths the step at phase 0 and the second, shifted
            // by half a cycle, the step at 0.5. The phase advances after it has been used.
            const float t = (float) h.oscPhases[k], dt = h.oscIncrements[k];
            m += (t < 0.5f ? 1.0f : -1.0f) + polyBlep (t, dt) - polyBlep (std::fmod (t + 0.5f, 1.0f), dt);
            h.oscPhases[k] += dt;
            if (h.oscPhases[k] >= 1.0)
                h.oscPhases[k] -= 1.0;
        }
        // The order of the draws matters: mid noise, side noise, then the grain level when one is
        // due, then the fizz noise. Swapping or skipping one would hand every later draw a
        // different number. Separate statements fix the order, which C++ leaves open between
        // function arguments.
        const float x = random.bipolar();
        const float y = random.bipolar();
        // Metal fades the mid from noise to the oscillators, and at 1 no noise is left in it. The
        // side never gets the oscillators; its noise only drops, to 0.4 at full metal.
        const float bm = tickSvf (h.lowPassMid, tickSvf (h.highPassMid, x * (1.0f - h.metal) + 0.3f * h.metal * m).high).low;
        const float bs = tickSvf (h.lowPassSide, tickSvf (h.highPassSide, (1.0f - 0.6f * h.metal) * y).high).low;

        // Two values are kept because the fizz has a decay of its own: it shares the attack ramp
        // but must not follow the main envelope afterwards.
        float e, ramp;
        if (a < v.attackSamples)
            e = ramp = (float) a / (float) v.attackSamples;
        else
        {
            v.env *= v.decayCoef;
            e = v.env;
            ramp = 1.0f;
        }
        const float q = h.toneEnv;
        h.toneEnv = q * h.toneEnvCoef;

        float fz = 0.0f;
        // Without fizz nothing is drawn here, so the generator advances by two numbers per sample
        // instead of three or more.
        if (h.fizz > 0.0f)
        {
            if (a % h.grainPeriod == 0)
            {
                // Squaring favours quiet grains: a draw of 0.5 gives 0.9 * 0.25 + 0.1 = 0.325. The
                // amplitude then covers a quarter of the remaining distance per sample, so a new
                // target is approached without a jump.
                const float u = random.unit();
                h.grainTarget = 0.9f * (u * u) + 0.1f;
            }
            h.grainAmp = h.grainAmp + 0.25f * (h.grainTarget - h.grainAmp);
            const float hz = tickSvf (h.fizzSvf, random.bipolar()).high;
            fz = hz * h.grainAmp * h.fizzEnv * h.fizz * 0.9f * ramp;
        }
        h.fizzEnv *= h.fizzCoef;

        // Only a positive attack tone adds level, up to 2.5 times at full setting and envelope. A
        // negative one acts through the cutoffs alone.
        const float g = (1.0f + 1.5f * std::max (h.attackTone, 0.0f) * q) * e * h.resoGain;
        const float l0 = v.fade * v.level;
        // The side is added on the left and subtracted on the right, so a width of 0 makes both
        // channels equal. The fizz is in the mid only and bypasses the gain g.
        const float side = l0 * v.width * bs * g;
        const float mid = (bm * g + fz) * l0;
        r.left[(size_t) i] = mid + side;
        r.right[(size_t) i] = mid - side;
        v.fade *= v.fadeCoef;
        // The fizz envelope is weighted by its amount, so with fizz at 0 it cannot hold the voice
        // open.
        if (v.fade < 0.0001f || (a >= v.attackSamples && v.env < 0.0001f && h.fizzEnv * h.fizz < 0.0001f))
            break;
    }
    return r;
}

// --- the cases --------------------------------------------------------------------------------

ParameterSnapshot withoutLiving (ParameterSnapshot p)
{
    p.kickLiving = p.snareLiving = p.clapLiving = p.hatLiving = p.openHatLiving = 0.0f;
    return p;
}

// Starts from the catalogue's defaults and lays the preset's values over them, so a preset need
// not list every parameter. The ids are C strings and must be compared by content. An id the
// catalogue does not know changes nothing.
ParameterSnapshot presetSnapshot (const FactoryPreset& preset)
{
    std::array<float, numParameters> values {};
    const auto& specs = parameterSpecs();
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = specs[i].defaultValue;
    for (const auto& [id, value] : preset.values)
        for (size_t i = 0; i < values.size(); ++i)
            if (std::strcmp (specs[i].id, id) == 0)
                values[i] = value;
    return withoutLiving (ParameterSnapshot::fromValues (values));
}

// The sound number is the engine's: 0 selects the kick reference, 3 and 4 the closed and the open
// hat.
struct SoundCase
{
    std::string name;
    int sound;
    ParameterSnapshot params;
};

std::vector<SoundCase> kickCases()
{
    std::vector<SoundCase> cases;
    auto add = [&cases] (std::string name, const std::function<void (ParameterSnapshot&)>& change) {
        // Each case starts again from the defaults, so the changes of one never reach the next.
        auto p = withoutLiving (ParameterSnapshot::defaults());
        change (p);
        cases.push_back ({ std::move (name), 0, p });
    };
    add ("defaults (noise click)", [] (ParameterSnapshot&) {});
    add ("tick click", [] (ParameterSnapshot& p) { p.kickClickType = 1; });
    add ("pulse click", [] (ParameterSnapshot& p) { p.kickClickType = 2; });
    add ("no click", [] (ParameterSnapshot& p) { p.kickClick = 0.0f; });
    // The bench's worst case: the longest, highest sweep, full drive, the longest pulse click.
    add ("worst: 72 st over 400 ms, full drive, 40 ms pulse", [] (ParameterSnapshot& p) {
        p.kickPitch = 72.0f;
        p.kickPitchTime = 400.0f;
        p.kickDrive = 1.0f;
        p.kickClickType = 2;
        p.kickClickLength = 40.0f;
        p.kickTone = 5000.0f;
        p.kickDecay = 2500.0f;
    });
    add ("steepest sweep: 72 st, 5 ms, curve 100 %, tick 16 kHz, full punch", [] (ParameterSnapshot& p) {
        p.kickPitch = 72.0f;
        p.kickPitchTime = 5.0f;
        p.kickPitchCurve = 1.0f;
        p.kickPunch = 1.0f;
        p.kickClickType = 1;
        p.kickClickTone = 16000.0f;
        p.kickClickLength = 40.0f;
        p.kickTune = 120.0f;
    });
    add ("linear sweep over 400 ms at the lowest tune, long sub", [] (ParameterSnapshot& p) {
        p.kickPitch = 72.0f;
        p.kickPitchTime = 400.0f;
        p.kickPitchCurve = 0.0f;
        p.kickTune = 30.0f;
        p.kickSub = 1.0f;
        p.kickSubLength = 3000.0f;
        p.kickDecay = 2500.0f;
    });
    for (const auto& preset : kitDescription().factoryPresets)
        cases.push_back ({ "preset " + preset.name.toStdString(), 0, presetSnapshot (preset) });
    return cases;
}

std::vector<SoundCase> hatCases()
{
    std::vector<SoundCase> cases;
    auto add = [&cases] (std::string name, int sound, const std::function<void (ParameterSnapshot&)>& change) {
        auto p = withoutLiving (ParameterSnapshot::defaults());
        change (p);
        cases.push_back ({ std::move (name), sound, p });
    };
    add ("closed hat defaults", 3, [] (ParameterSnapshot&) {});
    add ("open hat defaults", 4, [] (ParameterSnapshot&) {});
    // The bench's worst case: fizz, full resonance and a full attack tone on a long open hat.
    add ("worst: open, fizz, full resonance and attack tone", 4, [] (ParameterSnapshot& p) {
        p.hatFizz = 1.0f;
        p.hatReso = 1.0f;
        p.hatAttackTone = 1.0f;
        p.hatOpenDecay = 2000.0f;
    });
    add ("closing attack tone, full metal, full resonance", 3, [] (ParameterSnapshot& p) {
        p.hatAttackTone = -1.0f;
        p.hatMetal = 1.0f;
        p.hatReso = 1.0f;
        p.hatCutoff = 16000.0f;
        p.hatTone = 20000.0f;
    });
    for (const auto& preset : kitDescription().factoryPresets)
        for (const int sound : { 3, 4 })
            cases.push_back ({ "preset " + preset.name.toStdString() + (sound == 3 ? " closed" : " open"), sound,
                               presetSnapshot (preset) });
    return cases;
}

// Renders one hit of the case's sound through the engine and through the reference, from the
// voice record and generator state the trigger left, and returns the largest difference.
double maxDifference (const SoundCase& c, double rate, int& renderedSamples)
{
    DrumEngine e (77);
    e.prepare (rate);
    // The references draw the noise as it comes; the gains that keep the noise as loud at every
    // rate are tested on their own.
    e.setNoiseGains (NoiseGains::unity());
    // The snapshot must be set before the trigger, because the voice record copied below is the
    // one the trigger fills.
    e.setSnapshot (c.params);
    e.trigger (c.sound, 0, 1.0f, false, 0.0f);
    // Both are copies taken between trigger and render. Rendering advances the engine's voice and
    // generator, and a copy taken later would start the reference in the wrong place.
    const Voice start = e.voice (0);
    Random48 random;
    random.state = e.randomState();

    const int n = (int) (4.0 * rate);
    enginetest::SplitOutput out (n);
    e.render (out.routing(), n);
    // Each sound has two neighbouring channels, so sound 3 is found in 6 and 7.
    const auto& left = out.channels[(size_t) (2 * c.sound)];
    const auto& right = out.channels[(size_t) (2 * c.sound + 1)];
    const Render want = c.sound == 0 ? referenceKick (start, random, n) : referenceHat (start, random, (float) rate, n);

    double worst = 0.0;
    renderedSamples = 0;
    for (size_t i = 0; i < (size_t) n; ++i)
    {
        // The comparison covers all four seconds, including the zeros after the reference has
        // ended. An engine voice that rings on too long therefore shows up as well.
        worst = std::max ({ worst, std::abs ((double) left[i] - want.left[i]), std::abs ((double) right[i] - want.right[i]) });
        // Ends as one past the last reference sample that is not zero, which is the audible length
        // of the hit.
        if (want.left[i] != 0.0f || want.right[i] != 0.0f)
            renderedSamples = (int) i + 1;
    }
    return worst;
}

void checkAll (const std::vector<SoundCase>& cases)
{
    double overall = 0.0;
    for (const auto& c : cases)
        for (const double rate : rates)
        {
            int rendered = 0;
            const double d = maxDifference (c, rate, rendered);
            overall = std::max (overall, d);
            std::cout << "  " << c.name << " at " << rate / 1000.0 << " kHz: max difference " << d << " over "
                      << rendered << " samples\n";
            // A non-fatal check, so one failing case does not hide the results of the others.
            EXPECT_LE (d, bound) << c.name << " at " << rate << " Hz";
            EXPECT_GT (rendered, 1000) << c.name << ": the hit must really sound for the comparison to mean anything";
        }
    std::cout << "  largest difference of all: " << overall << "\n";
}

} // namespace

TEST (VoiceAccuracy, KickFollowsTheLibraryFormulaWithinOneHundredThousandth)
{
    checkAll (kickCases());
}

TEST (VoiceAccuracy, HatsFollowTheLibraryFormulaWithinOneHundredThousandth)
{
    checkAll (hatCases());
}

// The sweep's frequency has to follow its curve to about 1e-9 relative, since its error adds
// up in the phase: after the longest sweep the oscillator's phase must equal the phase summed
// from the exact curve to within 1e-9 of the cycles it ran.
TEST (VoiceAccuracy, SweepPhaseFollowsTheExactCurve)
{
    for (const double rate : rates)
        for (const float curve : { 0.0f, 0.13f, 0.55f, 1.0f })
            for (const float ms : { 5.0f, 70.0f, 400.0f })
            {
                auto p = withoutLiving (ParameterSnapshot::defaults());
                p.kickPitch = 72.0f;
                p.kickPitchTime = ms;
                p.kickPitchCurve = curve;
                DrumEngine e (5);
                e.prepare (rate);
                e.setSnapshot (p);
                e.trigger (0, 0, 1.0f, false, 0.0f);
                const auto& k = e.voice (0).kick;
                // Ten samples beyond the sweep take in the change to the constant increment.
                const int n = (int) std::ceil (k.sweepSamples) + 10;
                // cycles is never wrapped and only scales the tolerance, while phase is wrapped
                // just as the engine's is.
                double cycles = 0.0, phase = 0.0;
                for (int a = 0; a < n; ++a)
                {
                    double increment = k.baseIncrement;
                    if ((float) a < k.sweepSamples)
                        increment *= std::exp2 (std::pow (1.0 - a / (double) k.sweepSamples, (double) k.sweepPower)
                                                * k.sweepSemitones / 12.0);
                    cycles += increment;
                    phase += increment;
                    if (phase >= 1.0)
                        phase -= 1.0;
                }
                enginetest::SplitOutput out (n);
                e.render (out.routing(), n);
                // If the voice had ended early its phase would have stopped too, and the
                // comparison below would say nothing about the sweep.
                ASSERT_EQ (e.voice (0).age, n);
                double error = std::abs (e.voice (0).phase1 - phase);
                // Phases lie on a circle: 0.9999 and 0.0001 differ by 0.9998 as numbers but by
                // only 0.0002 of a cycle.
                error = std::min (error, 1.0 - error);
                EXPECT_LE (error, 1e-9 * cycles) << rate << " Hz, curve " << curve << ", " << ms << " ms";
                if (ms == 400.0f && curve == 0.55f)
                    std::cout << "  sweep over " << ms << " ms at " << rate / 1000.0 << " kHz: phase error " << error
                              << " of " << cycles << " cycles\n";
            }
}
