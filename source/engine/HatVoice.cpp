#include "engine/HatVoice.h"

#include "engine/DrumEngine.h"

#include <algorithm>

namespace thud
{
namespace
{
constexpr float oscillatorHz[HatState::numOscillators] = { 205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f };

// Band-limited square for a phase t in [0, 1). For t + 0.5 in [0.5, 1.5) the wrap below is
// exactly what fmod (t + 0.5, 1) gives: the subtraction of 1 is exact there.
inline float square (float t, float dt) noexcept
{
    float half = t + 0.5f;
    if (half >= 1.0f)
        half -= 1.0f;
    return (t < 0.5f ? 1.0f : -1.0f) + polyBlep (t, dt) - polyBlep (half, dt);
}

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

void setupHat (Voice& v, DrumEngine& e, bool open) noexcept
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

void renderHat (Voice& voice, DrumEngine& e, const VoiceOutput& out, int numSamples) noexcept
{
    // A local copy of the voice: the output stores cannot alias it, so its state can stay in
    // registers across the loop.
    Voice v = voice;
    auto& h = v.hat;
    auto& rng = e.random();
    const float sr = e.rate();

    for (int i = 0; i < numSamples; ++i)
    {
        const int a = v.age;
        v.age = a + 1;

        // The filters follow the attack tone every 8th sample until it has settled. With no
        // attack tone the sweep factor is exactly 1, so the first design stands for the hit.
        if ((a & 7) == 0 && (a == 0 || (h.toneEnv > 0.003f && h.attackTone != 0.0f)))
            tuneFilters (h, std::exp2 (1.5f * h.attackTone * h.toneEnv), sr);

        float m = 0.0f;
        for (int k = 0; k < HatState::numOscillators; ++k)
        {
            const float dt = h.oscIncrements[k];
            m += square ((float) h.oscPhases[k], dt);
            h.oscPhases[k] += dt;
            if (h.oscPhases[k] >= 1.0)
                h.oscPhases[k] -= 1.0;
        }

        const float x = rng.bipolar();
        const float y = rng.bipolar();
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
                h.grainTarget = 0.9f * u * u + 0.1f;
                h.grainCountdown = h.grainPeriod;
            }
            --h.grainCountdown;
            h.grainAmp = h.grainAmp + 0.25f * (h.grainTarget - h.grainAmp);
            const float hz = tickSvf (h.fizzSvf, rng.bipolar()).high;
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
