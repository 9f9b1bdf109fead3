#include "engine/KickVoice.h"

#include "engine/Voice.h"
#include "engine/FastMath.h"

#include <algorithm>

namespace thud
{

void setupKick (Voice& v, const HitContext& e) noexcept
{
    const auto& p = e.params();
    const float sr = e.rate();
    auto& k = v.kick;

    const float rP = e.livingDraw (p.kickLivPitch);
    const float rE = e.livingDraw (p.kickLivEnv);
    const float rC = e.livingDraw (p.kickLivClick);

    k.baseIncrement = std::exp2 ((0.35f * rP + e.transposeSemitones()) / 12.0f) * p.kickTune / sr;
    k.sweepSemitones = (1.0f + 0.15f * rP) * p.kickPitch;
    k.sweepSamples = std::max (1.0f, p.kickPitchTime * 0.001f * sr * std::exp2 (0.3f * rP));
    k.sweepPower = 9.0f * p.kickPitchCurve + 1.0f;

    v.attackSamples = (int) (p.kickAttack * 0.001f * sr);
    v.holdSamples = (int) (p.kickHold * 0.001f * sr);

    const float tE = std::exp2 (0.4f * rE);
    v.decayCoef = e.coef (p.kickDecay * 0.001f * tE);
    k.subLevel = p.kickSub;
    k.subCoef = e.coef (p.kickSubLength * 0.001f * tE);
    k.subEnv = 1.0f;

    k.punch = 1.5f * p.kickPunch;
    k.punchCoef = e.coef (0.04f);
    k.punchEnv = 1.0f;

    k.driveGain = 7.8f * p.kickDrive + 0.2f;
    k.driveNorm = 1.0f / std::tanh (k.driveGain);

    k.clickType = p.kickClickType;
    k.clickLevel = std::max (0.0f, (1.0f + 0.5f * rC) * p.kickClick);

    const float wanted = std::exp2 (0.6f * rC) * p.kickClickTone;
    const float fc = wanted < 200.0f ? 200.0f : std::min (0.45f * sr, wanted);
    k.clickCoef = e.coef (p.kickClickLength * 0.001f);
    k.clickEnv = 1.0f;
    k.clickIncrement = fc / sr;
    k.pulseSamples = std::max (1, (int) (0.5f * sr / fc));   // half a period of the click
    designSvf (k.clickSvf, fc, sr, k.clickType == 2 ? 3.0f : 0.9f);

    k.toneOn = p.kickTone < opensAt (ParamIndex::kickTone);
    designSvf (k.toneSvf, p.kickTone, sr, 0.707f);

    v.level = dbToGain (p.kickLevel) * 0.6f;
    v.send = p.kickSpace;
}

namespace
{
constexpr float twoPi = 6.28318530717958647692f;

// A render call is done in runs of up to this many samples, step by step over the run: the
// sweep and the saturator are computed two samples at a time, the recurrences (phase,
// envelopes, click, filter) one at a time.
constexpr int runLength = 64;

// The sweep's constants in double precision: a relative frequency error adds up in the phase,
// so the sweep follows its curve to better than 1e-10 rather than to a float's 1e-7 (the
// division by the sweep length is done once per render call).
struct Sweep
{
    double samples, inverseSamples, power, octaves, baseIncrement;

    explicit Sweep (const KickState& k) noexcept
        : samples (k.sweepSamples), inverseSamples (1.0 / samples), power (k.sweepPower),
          octaves (k.sweepSemitones / 12.0), baseIncrement (k.baseIncrement)
    {
    }

    // Phase increment at age a: 2^(p octaves) times the note's with p = (1 - a / samples)^power
    // while a < samples, the note's own from then on.
    double increment (int a) const noexcept
    {
        if ((double) a >= samples || octaves == 0.0)
            return baseIncrement;
        const double u = 1.0 - (double) a * inverseSamples;
        const double p = fastmath::exp2Double (power * fastmath::log2Double (u));
        return fastmath::exp2Double (p * octaves) * baseIncrement;
    }

    // The increments of ages firstAge to firstAge + n - 1.
    void increments (int firstAge, int n, double* out) const noexcept
    {
        int i = 0;
#if defined(__SSE2__)
        if (octaves != 0.0)
        {
            const __m128d power2 = _mm_set1_pd (power), octaves2 = _mm_set1_pd (octaves);
            const __m128d base2 = _mm_set1_pd (baseIncrement), inverse2 = _mm_set1_pd (inverseSamples);
            for (; i + 1 < n && (double) (firstAge + i + 1) < samples; i += 2)
            {
                const __m128d a = _mm_set_pd ((double) (firstAge + i + 1), (double) (firstAge + i));
                const __m128d u = _mm_sub_pd (_mm_set1_pd (1.0), _mm_mul_pd (a, inverse2));
                const __m128d p = fastmath::exp2Double2 (_mm_mul_pd (power2, fastmath::log2Double2 (u)),
                                                         fastmath::exp2Coefficients8);
                _mm_storeu_pd (out + i, _mm_mul_pd (fastmath::exp2Double2 (_mm_mul_pd (p, octaves2),
                                                                           fastmath::exp2Coefficients8),
                                                    base2));
            }
        }
#endif
        for (; i < n; ++i)
            out[i] = increment (firstAge + i);
    }
};

#if defined(__SSE2__)
// Two floats to and from the low lanes of a vector (through the integer forms, which may alias
// any type).
inline __m128 loadPair (const float* p) noexcept
{
    return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
}

inline void storePair (float* p, __m128 v) noexcept
{
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (v));
}
#endif

// The body's saturator: tanh of the drive input, scaled so that a full-scale sine peaks at
// exactly 1 at any drive.
void drive (const float* input, float norm, float* out, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 1 < n; i += 2)
    {
        const __m128d x = _mm_cvtps_pd (loadPair (input + i));
        // Rounded to float before the scaling, as the scalar form is.
        storePair (out + i, _mm_mul_ps (_mm_cvtpd_ps (fastmath::tanhDouble2 (x)), _mm_set1_ps (norm)));
    }
#endif
    for (; i < n; ++i)
        out[i] = fastTanh (input[i]) * norm;
}

// The oscillator of phases t: sin (2 pi t).
void oscillator (const float* phase, float* out, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 1 < n; i += 2)
    {
        const __m128d y = _mm_cvtps_pd (_mm_mul_ps (_mm_set1_ps (twoPi), loadPair (phase + i)));
        storePair (out + i, _mm_cvtpd_ps (fastmath::sinDouble2 (y)));
    }
#endif
    for (; i < n; ++i)
        out[i] = fastSin (twoPi * phase[i]);
}

// Body and sub envelopes: a linear rise over the attack, the hold at 1, then both decay.
inline void envelopes (Voice& v, int a, int attackEnd, float& env, float& sub) noexcept
{
    if (a < v.attackSamples)
        env = sub = (float) a / (float) v.attackSamples;
    else if (a < attackEnd)
        env = sub = 1.0f;
    else
    {
        v.env *= v.decayCoef;
        env = v.env;
        v.kick.subEnv *= v.kick.subCoef;
        sub = v.kick.subEnv;
    }
}

// The click of sample age a. Runs (and draws noise) until its envelope has died, even at a
// click level of 0, so that the noise sequence does not depend on the level.
// The noise click is scaled by noiseGain, which keeps its loudness the same at every rate.
inline float click (Voice& v, int a, Random48& random, float noiseGain) noexcept
{
    auto& k = v.kick;
    if (k.clickEnv <= 0.0001f)
        return 0.0f;
    float c;
    if (k.clickType == 1)
    {
        v.phase2 += k.clickIncrement;
        c = fastSin (twoPi * (float) v.phase2);
    }
    else if (k.clickType == 2)
        c = 3.0f * normalisedBandPass (k.clickSvf, a < k.pulseSamples ? 1.0f : 0.0f);
    else
        c = 2.0f * normalisedBandPass (k.clickSvf, random.bipolar() * noiseGain);
    const float g = k.clickEnv;
    k.clickEnv = g * k.clickCoef;
    return c * k.clickLevel * 0.6f * g;
}

// The optional low-pass over the sum.
inline float tone (KickState& k, float y) noexcept
{
    return k.toneOn ? tickSvf (k.toneSvf, y).low : y;
}

inline bool ended (const Voice& v, int a, int attackEnd) noexcept
{
    const auto& k = v.kick;
    return v.fade < 0.0001f
           || (a >= attackEnd && a >= v.attackSamples && v.env < 0.0001f
               && (k.subLevel <= 0.0f || k.subEnv < 0.0001f) && k.clickEnv < 0.0001f);
}

// One run of at most runLength samples; returns false when the voice ended in it.
bool renderRun (Voice& v, const Sweep& sweep, Random48& random, float noiseGain, const VoiceOutput& out, int offset,
                int n) noexcept
{
    auto& k = v.kick;
    const int attackEnd = v.attackSamples + v.holdSamples;
    alignas (16) double increment[runLength];
    alignas (16) float phase[runLength], punch[runLength], env[runLength], sub[runLength], clickOut[runLength],
        gain[runLength], o[runLength], body[runLength];

    sweep.increments (v.age, n, increment);

    // The recurrences (phase, envelopes, punch, click, fade), up to the sample where the voice
    // ends.
    bool active = true;
    int length = n;
    for (int i = 0; i < n; ++i)
    {
        const int a = v.age;
        v.age = a + 1;
        v.phase1 += increment[i];
        if (v.phase1 >= 1.0)
            v.phase1 -= 1.0;
        phase[i] = (float) v.phase1;
        envelopes (v, a, attackEnd, env[i], sub[i]);
        const float q = k.punchEnv;
        k.punchEnv = q * k.punchCoef;
        punch[i] = 1.0f + q * k.punch;
        clickOut[i] = click (v, a, random, noiseGain);
        const float f = v.fade;
        v.fade = f * v.fadeCoef;
        gain[i] = f * v.level;
        if (ended (v, a, attackEnd))
        {
            active = false;
            length = i + 1;
            break;
        }
    }

    // The body: the oscillator, pushed into the saturator harder while the punch lasts.
    oscillator (phase, o, length);
    for (int i = 0; i < length; ++i)
        body[i] = punch[i] * o[i] * env[i] * k.driveGain;   // the saturator's input, in place
    drive (body, k.driveNorm, body, length);

    // The sum of sub, body and click, through the tone filter.
    for (int i = 0; i < length; ++i)
    {
        const float y = tone (k, k.subLevel * 0.45f * o[i] * sub[i] + 0.75f * body[i] + clickOut[i]);
        out.add (offset + i, gain[i] * y, 0.0f, v.send);
    }
    return active;
}
} // namespace

void renderKick (Voice& voice, const VoiceContext& e, const VoiceOutput& out, int numSamples) noexcept
{
    // A local copy of the voice: the output stores cannot alias it, so its state can stay in
    // registers across the loop.
    Voice v = voice;
    const Sweep sweep (v.kick);
    for (int offset = 0; offset < numSamples; offset += runLength)
    {
        if (! renderRun (v, sweep, e.random(), e.noiseGains().kick, out, offset, std::min (runLength, numSamples - offset)))
        {
            v.active = false;
            break;
        }
    }
    voice = v;
}

} // namespace thud
