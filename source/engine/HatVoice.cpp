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


// The metal of n samples in a row, with the phases held in registers.
inline void metalRun (HatState& h, float* m, int n) noexcept
{
    static_assert (HatState::numOscillators == 6);
    __m128d p0 = _mm_loadu_pd (h.oscPhases), p1 = _mm_loadu_pd (h.oscPhases + 2), p2 = _mm_loadu_pd (h.oscPhases + 4);
    const __m128 dt0 = _mm_loadu_ps (h.oscIncrements);
    const __m128 dt1 = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (h.oscIncrements + 4));
    const __m128d d0 = _mm_cvtps_pd (dt0), d1 = _mm_cvtps_pd (_mm_movehl_ps (dt0, dt0)), d2 = _mm_cvtps_pd (dt1);
    const __m128d one = _mm_set1_pd (1.0);
    auto advance = [&one] (__m128d p, __m128d d) {
        p = _mm_add_pd (p, d);
        return _mm_sub_pd (p, _mm_and_pd (_mm_cmpge_pd (p, one), one));
    };
    for (int i = 0; i < n; ++i)
    {
        const __m128 t0 = _mm_movelh_ps (_mm_cvtpd_ps (p0), _mm_cvtpd_ps (p1));
        const __m128 t1 = _mm_cvtpd_ps (p2);   // lanes 2, 3 idle at 0
        alignas (16) float sq[8];
        _mm_store_ps (sq, squares4 (t0, dt0));
        _mm_store_ps (sq + 4, squares4 (t1, dt1));
        float sum = 0.0f;
        for (int k = 0; k < HatState::numOscillators; ++k)
            sum += sq[k];
        m[i] = sum;
        p0 = advance (p0, d0);
        p1 = advance (p1, d1);
        p2 = advance (p2, d2);
    }
    _mm_storeu_pd (h.oscPhases, p0);
    _mm_storeu_pd (h.oscPhases + 2, p1);
    _mm_storeu_pd (h.oscPhases + 4, p2);
}

} // namespace

#else

inline void metalRun (HatState& h, float* m, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < HatState::numOscillators; ++k)
        {
            const float t = (float) h.oscPhases[k], dt = h.oscIncrements[k];
            sum += (t < 0.5f ? 1.0f : -1.0f) + polyBlep (t, dt) - polyBlep (std::fmod (t + 0.5f, 1.0f), dt);
            h.oscPhases[k] += dt;
            if (h.oscPhases[k] >= 1.0)
                h.oscPhases[k] -= 1.0;
        }
        m[i] = sum;
    }
}

} // namespace

#endif

float stepMetal (HatState& h) noexcept
{
    float m;
    metalRun (h, &m, 1);
    return m;
}

namespace
{
// Tunes the four main filters for the attack tone's current sweep factor. Mid and side share
// their settings, so each pair is designed once and copied.
void tuneFilters (HatState& h, float sweep, float sr) noexcept
{
    const float maxHz = 0.45f * sr;

    const float hp = sweep * h.cutoff;
    designSvfQuick (h.highPassMid, hp < 200.0f ? 200.0f : std::min (maxHz, hp), sr, h.resonanceQ);
    const float lp = sweep * h.toneCutoff;
    designSvfQuick (h.lowPassMid, lp < 500.0f ? 500.0f : std::min (maxHz, lp), sr, 0.707f);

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

namespace
{
#if defined(__SSE2__)

// Four filters side by side, one to a lane. Each lane does exactly tickSvf's float operations
// in tickSvf's order.
struct SvfLanes
{
    __m128 k, a1, a2, a3, ic1, ic2;

    SvfLanes (const Svf& f0, const Svf& f1, const Svf& f2) noexcept
        : ic1 (_mm_setr_ps (f0.ic1, f1.ic1, f2.ic1, 0.0f)), ic2 (_mm_setr_ps (f0.ic2, f1.ic2, f2.ic2, 0.0f))
    {
        setCoefficients (f0, f1, f2);
    }

    void setCoefficients (const Svf& f0, const Svf& f1, const Svf& f2) noexcept
    {
        k = _mm_setr_ps (f0.k, f1.k, f2.k, 0.0f);
        a1 = _mm_setr_ps (f0.a1, f1.a1, f2.a1, 0.0f);
        a2 = _mm_setr_ps (f0.a2, f1.a2, f2.a2, 0.0f);
        a3 = _mm_setr_ps (f0.a3, f1.a3, f2.a3, 0.0f);
    }

    struct Out
    {
        __m128 low, high;
    };

    Out tick (__m128 x) noexcept
    {
        const __m128 two = _mm_set1_ps (2.0f);
        const __m128 d = _mm_sub_ps (x, ic2);
        const __m128 b = _mm_add_ps (_mm_mul_ps (a1, ic1), _mm_mul_ps (a2, d));
        const __m128 l = _mm_add_ps (_mm_add_ps (ic2, _mm_mul_ps (a2, ic1)), _mm_mul_ps (a3, d));
        ic1 = _mm_sub_ps (_mm_mul_ps (two, b), ic1);
        ic2 = _mm_sub_ps (_mm_mul_ps (two, l), ic2);
        return { l, _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (k, b)), l) };
    }

    void storeState (Svf& f0, Svf& f1, Svf* f2) const noexcept
    {
        alignas (16) float s1[4], s2[4];
        _mm_store_ps (s1, ic1);
        _mm_store_ps (s2, ic2);
        f0.ic1 = s1[0], f0.ic2 = s2[0];
        f1.ic1 = s1[1], f1.ic2 = s2[1];
        if (f2 != nullptr)
            f2->ic1 = s1[2], f2->ic2 = s2[2];
    }
};

// The five filters of a hat as lanes: the high-passes (mid, side, fizz) in one vector, the
// low-passes (mid, side) in another, whose unused lanes hold zero coefficients and so stay at
// zero. Their states live in the lanes for a whole render call and go back to the voice at its
// end.
class FilterBank
{
public:
    explicit FilterBank (const HatState& h) noexcept
        : highPasses (h.highPassMid, h.highPassSide, h.fizzSvf), lowPasses (h.lowPassMid, h.lowPassSide, Svf {})
    {
    }

    // Takes the voice's new coefficients after a retuning; the states stay as they are.
    void retuned (const HatState& h) noexcept
    {
        highPasses.setCoefficients (h.highPassMid, h.highPassSide, h.fizzSvf);
        lowPasses.setCoefficients (h.lowPassMid, h.lowPassSide, Svf {});
    }

    void run (const float* in, float* low, float* high, int n) noexcept
    {
        for (int i = 0; i < 4 * n; i += 4)
        {
            const __m128 highOut = highPasses.tick (_mm_load_ps (in + i)).high;
            _mm_store_ps (high + i, highOut);
            _mm_store_ps (low + i, lowPasses.tick (highOut).low);
        }
    }

    void storeState (HatState& h) const noexcept
    {
        highPasses.storeState (h.highPassMid, h.highPassSide, &h.fizzSvf);
        lowPasses.storeState (h.lowPassMid, h.lowPassSide, nullptr);
    }

private:
    SvfLanes highPasses, lowPasses;
};

#else

// The five filters one after another, in the voice's own records.
class FilterBank
{
public:
    explicit FilterBank (HatState& h) noexcept : hat (h) {}

    void retuned (const HatState&) noexcept {}

    void run (const float* in, float* low, float* high, int n) noexcept
    {
        for (int i = 0; i < 4 * n; i += 4)
        {
            const float highMid = tickSvf (hat.highPassMid, in[i]).high;
            const float highSide = tickSvf (hat.highPassSide, in[i + 1]).high;
            high[i] = highMid;
            high[i + 1] = highSide;
            high[i + 2] = tickSvf (hat.fizzSvf, in[i + 2]).high;
            high[i + 3] = 0.0f;
            low[i] = tickSvf (hat.lowPassMid, highMid).low;
            low[i + 1] = tickSvf (hat.lowPassSide, highSide).low;
            low[i + 2] = low[i + 3] = 0.0f;
        }
    }

    void storeState (HatState&) const noexcept {}

private:
    HatState& hat;
};

#endif
} // namespace

void runFilters (HatState& h, const float* in, float* low, float* high, int n) noexcept
{
    FilterBank bank (h);
    bank.run (in, low, high, n);
    bank.storeState (h);
}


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

namespace
{
// A render call is done in runs: the per-sample sources and envelopes first, then the filters
// over the run, then the output. The attack tone retunes the filters at every 8th age while it
// lasts, so runs then end at multiples of 8.
constexpr int runLength = 64;

// One run of at most runLength samples; returns false when the voice ended in it.
// noiseGain scales the mid and side noise, fizzGain the fizz noise (the metal is not scaled), so
// the noise keeps its loudness at every rate.
bool renderRun (Voice& v, FilterBank& filters, Random48& rng, float sr, float noiseGain, float fizzGain,
                const VoiceOutput& out, int offset, int n) noexcept
{
    auto& h = v.hat;
    // The filters' inputs and outputs in frames of four: mid, side, fizz and an unused lane.
    alignas (16) float in[4 * runLength], low[4 * runLength], high[4 * runLength];
    alignas (16) float envelope[runLength], ramp[runLength], tone[runLength], grain[runLength], fizzEnv[runLength],
        l0[runLength];

    // The filters follow the attack tone every 8th sample until it has settled. With no attack
    // tone the sweep factor is exactly 1, so the first design stands for the hit.
    if ((v.age & 7) == 0 && (v.age == 0 || (h.toneEnv > 0.003f && h.attackTone != 0.0f)))
    {
        tuneFilters (h, std::exp2 (1.5f * h.attackTone * h.toneEnv), sr);
        filters.retuned (h);
    }
    if (h.toneEnv > 0.003f && h.attackTone != 0.0f)
        n = std::min (n, 8 - (v.age & 7));

    // The envelopes, up to the sample where the voice ends.
    bool active = true;
    int length = n;
    for (int i = 0; i < n; ++i)
    {
        const int a = v.age;
        v.age = a + 1;
        if (a < v.attackSamples)
        {
            envelope[i] = (float) a / (float) v.attackSamples;
            ramp[i] = envelope[i];
        }
        else
        {
            v.env *= v.decayCoef;
            envelope[i] = v.env;
            ramp[i] = 1.0f;
        }

        tone[i] = h.toneEnv;
        h.toneEnv = tone[i] * h.toneEnvCoef;
        fizzEnv[i] = h.fizzEnv;
        h.fizzEnv *= h.fizzCoef;
        l0[i] = v.fade * v.level;
        v.fade *= v.fadeCoef;

        if (v.fade < 0.0001f || (a >= v.attackSamples && v.env < 0.0001f && h.fizzEnv * h.fizz < 0.0001f))
        {
            active = false;
            length = i + 1;
            break;
        }
    }

    // The sources of those samples: metal, then the noise draws in their fixed order (mid,
    // side, and with fizz on the grain target where one is due and the fizz noise).
    alignas (16) float metal[runLength];
    metalRun (h, metal, length);
    for (int i = 0; i < length; ++i)
    {
        const float m = metal[i];
        const float x = rng.bipolar() * noiseGain;
        const float y = rng.bipolar() * noiseGain;
        in[4 * i] = x * (1.0f - h.metal) + 0.3f * h.metal * m;
        in[4 * i + 1] = (1.0f - 0.6f * h.metal) * y;
        in[4 * i + 2] = 0.0f;
        in[4 * i + 3] = 0.0f;

        grain[i] = 0.0f;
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
            in[4 * i + 2] = rng.bipolar() * fizzGain;
            grain[i] = h.grainAmp;
        }
    }

    filters.run (in, low, high, length);

    for (int i = 0; i < length; ++i)
    {
        const float fz = h.fizz > 0.0f ? high[4 * i + 2] * grain[i] * fizzEnv[i] * h.fizz * 0.9f * ramp[i] : 0.0f;
        // A positive attack tone also lifts the level, by up to 2.5 times at the hit.
        const float g = (1.0f + 1.5f * std::max (h.attackTone, 0.0f) * tone[i]) * envelope[i] * h.resoGain;
        const float side = l0[i] * v.width * low[4 * i + 1] * g;
        const float mid = (low[4 * i] * g + fz) * l0[i];
        out.add (offset + i, mid, side, v.send);
    }
    return active;
}
} // namespace

void renderHat (Voice& voice, const VoiceContext& e, const VoiceOutput& out, int numSamples) noexcept
{
    // A local copy of the voice: the output stores cannot alias it, so its state can stay in
    // registers across the loop.
    Voice v = voice;
    const float sr = e.rate();
    const float noiseGain = e.noiseGains().hat (v.hat.cutoff, v.hat.toneCutoff);
    const float fizzGain = e.noiseGains().fizz;
    FilterBank filters (v.hat);
    for (int offset = 0; offset < numSamples;)
    {
        const int before = v.age;
        const bool active = renderRun (v, filters, e.random(), sr, noiseGain, fizzGain, out, offset,
                                       std::min (runLength, numSamples - offset));
        offset += v.age - before;
        if (! active)
        {
            v.active = false;
            break;
        }
    }
    filters.storeState (v.hat);
    voice = v;
}

} // namespace thud
