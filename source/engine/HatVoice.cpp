#include "engine/HatVoice.h"

#include "engine/Voice.h"

#include <algorithm>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace thud
{
namespace
{
constexpr float oscillatorHz[HatState::numOscillators] = { 205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f };

#if defined(__SSE2__)
// The six band-limited squares, four oscillators to a vector. Per oscillator, with t the phase
// as a float and dt its increment, each lane does exactly the float operations of
//     (t < 0.5 ? 1 : -1) + polyBlep (t, dt) - polyBlep (fmod (t + 0.5, 1), dt)
// in that order (a selected 0 is subtracted where the scalar code would skip a step, which
// changes nothing), so the vectors only save the branches on edges that come at a different
// time for every oscillator. For t + 0.5 in [0.5, 1.5) subtracting 1 is exactly the fmod.

// polyBlep for four phases at once; most samples are far from every edge and skip the divisions.
inline __m128 polyBlep4 (__m128 t, __m128 dt) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f);
    const __m128 rising = _mm_cmplt_ps (t, dt);
    const __m128 falling = _mm_andnot_ps (rising, _mm_cmpgt_ps (t, _mm_sub_ps (one, dt)));
    if (_mm_movemask_ps (_mm_or_ps (rising, falling)) == 0)
        return _mm_setzero_ps();
    const __m128 x1 = _mm_div_ps (t, dt);
    const __m128 v1 = _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (two, x1), _mm_mul_ps (x1, x1)), one);
    const __m128 x2 = _mm_div_ps (_mm_sub_ps (t, one), dt);
    const __m128 v2 = _mm_add_ps (_mm_add_ps (_mm_mul_ps (x2, x2), _mm_mul_ps (two, x2)), one);
    return _mm_or_ps (_mm_and_ps (rising, v1), _mm_and_ps (falling, v2));
}

inline __m128 squares4 (__m128 t, __m128 dt) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f);
    __m128 shifted = _mm_add_ps (t, half);
    shifted = _mm_sub_ps (shifted, _mm_and_ps (_mm_cmpge_ps (shifted, one), one));
    const __m128 level = _mm_sub_ps (one, _mm_and_ps (_mm_cmpge_ps (t, half), _mm_set1_ps (2.0f)));
    return _mm_sub_ps (_mm_add_ps (level, polyBlep4 (t, dt)), polyBlep4 (shifted, dt));
}

// Phases advance by their increment in double precision and wrap by subtracting 1.
inline void advance2 (double* phases, __m128 increments) noexcept
{
    const __m128d one = _mm_set1_pd (1.0);
    __m128d p = _mm_add_pd (_mm_loadu_pd (phases), _mm_cvtps_pd (increments));
    p = _mm_sub_pd (p, _mm_and_pd (_mm_cmpge_pd (p, one), one));
    _mm_storeu_pd (phases, p);
}

} // namespace

float stepMetal (HatState& h) noexcept
{
    static_assert (HatState::numOscillators == 6);
    const __m128 t0 = _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (h.oscPhases)),
                                     _mm_cvtpd_ps (_mm_loadu_pd (h.oscPhases + 2)));
    const __m128 t1 = _mm_cvtpd_ps (_mm_loadu_pd (h.oscPhases + 4));   // lanes 2, 3 idle at 0
    const __m128 dt0 = _mm_loadu_ps (h.oscIncrements);
    const __m128 dt1 = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (h.oscIncrements + 4));

    alignas (16) float sq[8];
    _mm_store_ps (sq, squares4 (t0, dt0));
    _mm_store_ps (sq + 4, squares4 (t1, dt1));
    float m = 0.0f;
    for (int k = 0; k < HatState::numOscillators; ++k)
        m += sq[k];

    advance2 (h.oscPhases, dt0);
    advance2 (h.oscPhases + 2, _mm_movehl_ps (dt0, dt0));
    advance2 (h.oscPhases + 4, dt1);
    return m;
}

#else

} // namespace

float stepMetal (HatState& h) noexcept
{
    float m = 0.0f;
    for (int k = 0; k < HatState::numOscillators; ++k)
    {
        const float t = (float) h.oscPhases[k], dt = h.oscIncrements[k];
        m += (t < 0.5f ? 1.0f : -1.0f) + polyBlep (t, dt) - polyBlep (std::fmod (t + 0.5f, 1.0f), dt);
        h.oscPhases[k] += dt;
        if (h.oscPhases[k] >= 1.0)
            h.oscPhases[k] -= 1.0;
    }
    return m;
}

#endif

namespace
{
// Tunes the four main filters for the attack tone's current sweep factor. Mid and side share
// their settings, so each pair is designed once and copied.
void tuneFilters (HatState& h, float sweep, float sr) noexcept
{
    const float maxHz = 0.45f * sr;

    const float hp = sweep * h.cutoff;
    designSvf (h.highPassMid, hp < 200.0f ? 200.0f : std::min (maxHz, hp), sr, h.resonanceQ);
    const float lp = sweep * h.toneCutoff;
    designSvf (h.lowPassMid, lp < 500.0f ? 500.0f : std::min (maxHz, lp), sr, 0.707f);

    auto copyCoefficients = [] (Svf& to, const Svf& from) {
        to.k = from.k;
        to.a1 = from.a1;
        to.a2 = from.a2;
        to.a3 = from.a3;
    };
    copyCoefficients (h.highPassSide, h.highPassMid);
    copyCoefficients (h.lowPassSide, h.lowPassMid);
}
} // namespace

void setupHat (Voice& v, const HitContext& e, bool open) noexcept
{
    const auto& p = e.params();
    const float sr = e.rate();
    auto& h = v.hat;

    const float rF = e.livingDraw (open ? p.openHatLivFilter : p.hatLivFilter);
    const float rR = e.livingDraw (open ? p.openHatLivReso : p.hatLivReso);
    const float rP = e.livingDraw (open ? p.openHatLivPitch : p.hatLivPitch);
    const float rE = e.livingDraw (open ? p.openHatLivEnv : p.hatLivEnv);

    // The start phases always take a draw each, Living or not, so every hat hit moves the
    // generator by the same count; with no Living amount they are fixed.
    const float pitch = std::exp2 ((1.5f * rP + p.hatPitch + e.transposeSemitones()) / 12.0f);
    const double amount = e.livingFraction();
    for (int i = 0; i < HatState::numOscillators; ++i)
    {
        h.oscIncrements[i] = pitch * oscillatorHz[i] / sr;
        const double u = e.random().unit();
        h.oscPhases[i] = std::fmod (0.37 * i + u * amount, 1.0);
    }

    h.metal = p.hatMetal;
    h.fizz = p.hatFizz;
    h.attackTone = p.hatAttackTone;

    const float c = std::exp2 (rF) * p.hatCutoff;
    h.cutoff = c < 300.0f ? 300.0f : std::min (0.45f * sr, c);

    const float r = std::clamp (p.hatReso + 0.4f * rR, 0.0f, 1.0f);
    h.resonanceQ = 7.4f * r + 0.6f;
    h.resoGain = 1.0f / (0.12f * (h.resonanceQ - 0.6f) + 1.0f);

    h.toneCutoff = std::min (0.45f * sr, p.hatTone);

    const float decaySeconds = std::exp2 (0.6f * rE) * (open ? p.hatOpenDecay : p.hatClosedDecay) * 0.001f;
    v.attackSamples = (int) (p.hatAttack * 0.001f * sr);
    v.decayCoef = e.coef (decaySeconds);
    h.fizzEnv = 1.0f;
    h.fizzCoef = e.coef (1.5f * decaySeconds);   // the fizz hangs on half as long again
    h.toneEnv = 1.0f;
    h.toneEnvCoef = e.coef (0.025f);

    h.grainAmp = 1.0f;
    h.grainTarget = 1.0f;
    h.grainPeriod = std::max (1, (int) (sr / 3000.0f));
    h.grainCountdown = 0;
    designSvf (h.fizzSvf, std::min (0.4f * sr, 9000.0f), sr, 0.707f);

    v.level = dbToGain (open ? p.hatOpenLevel : p.hatClosedLevel) * 0.75f;
    v.width = p.hatWidth;
    v.send = p.hatSpace;
}

void renderHat (Voice& voice, const VoiceContext& e, const VoiceOutput& out, int numSamples) noexcept
{
    // A local copy of the voice: the output stores cannot alias it, so its state can stay in
    // registers across the loop.
    Voice v = voice;
    auto& h = v.hat;
    auto& rng = e.random();
    const float sr = e.rate();
    // The noise only: the metal is not scaled.
    const float noiseGain = e.noiseGains().hat (h.cutoff, h.toneCutoff);
    const float fizzGain = e.noiseGains().fizz;

    for (int i = 0; i < numSamples; ++i)
    {
        const int a = v.age;
        v.age = a + 1;

        // The filters follow the attack tone every 8th sample until it has settled. With no
        // attack tone the sweep factor is exactly 1, so the first design stands for the hit.
        if ((a & 7) == 0 && (a == 0 || (h.toneEnv > 0.003f && h.attackTone != 0.0f)))
            tuneFilters (h, std::exp2 (1.5f * h.attackTone * h.toneEnv), sr);

        const float m = stepMetal (h);

        const float x = rng.bipolar() * noiseGain;
        const float y = rng.bipolar() * noiseGain;
        const float midIn = x * (1.0f - h.metal) + 0.3f * h.metal * m;
        const float bm = tickSvf (h.lowPassMid, tickSvf (h.highPassMid, midIn).high).low;
        const float sideIn = (1.0f - 0.6f * h.metal) * y;
        const float bs = tickSvf (h.lowPassSide, tickSvf (h.highPassSide, sideIn).high).low;

        float envelope, ramp;
        if (a < v.attackSamples)
        {
            envelope = (float) a / (float) v.attackSamples;
            ramp = envelope;
        }
        else
        {
            v.env *= v.decayCoef;
            envelope = v.env;
            ramp = 1.0f;
        }

        const float q = h.toneEnv;
        h.toneEnv = q * h.toneEnvCoef;

        float fz = 0.0f;
        if (h.fizz > 0.0f)
        {
            // A new target at every age that is a multiple of the period, counted down
            // rather than divided for.
            if (h.grainCountdown == 0)
            {
                const float u = rng.unit();
                h.grainTarget = 0.9f * (u * u) + 0.1f;
                h.grainCountdown = h.grainPeriod;
            }
            --h.grainCountdown;
            h.grainAmp = h.grainAmp + 0.25f * (h.grainTarget - h.grainAmp);
            const float hz = tickSvf (h.fizzSvf, rng.bipolar() * fizzGain).high;
            fz = hz * h.grainAmp * h.fizzEnv * h.fizz * 0.9f * ramp;
        }
        h.fizzEnv *= h.fizzCoef;

        // A positive attack tone also lifts the level, by up to 2.5 times at the hit.
        const float g = (1.0f + 1.5f * std::max (h.attackTone, 0.0f) * q) * envelope * h.resoGain;
        const float l0 = v.fade * v.level;
        const float side = l0 * v.width * bs * g;
        const float mid = (bm * g + fz) * l0;
        out.add (i, mid, side, v.send);
        v.fade *= v.fadeCoef;

        if (v.fade < 0.0001f || (a >= v.attackSamples && v.env < 0.0001f && h.fizzEnv * h.fizz < 0.0001f))
        {
            v.active = false;
            break;
        }
    }
    voice = v;
}

} // namespace thud
