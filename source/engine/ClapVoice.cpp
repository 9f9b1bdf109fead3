#include "engine/ClapVoice.h"

#include "engine/Voice.h"

#include <algorithm>

namespace thud
{

void setupClap (Voice& v, const HitContext& e) noexcept
{
    const auto& p = e.params();
    const float sr = e.rate();
    auto& c = v.clap;

    const float rT = e.livingDraw (p.clapLivTone);
    const float rR = e.livingDraw (p.clapLivReso);
    const float rE = e.livingDraw (p.clapLivEnv);

    c.burstCount = std::clamp (p.clapBursts, 2, ClapState::maxBursts);
    c.nextBurst = 0;

    // One timing draw per burst (the last one's is drawn too, though it moves nothing), after
    // the other deviations, so the first burst is always at once.
    const float spread = p.clapSpread * 0.001f * sr;
    float t = 0.0f;
    for (int i = 0; i < c.burstCount; ++i)
    {
        c.burstStarts[i] = (int) t;
        const float d = e.livingDraw (p.clapLivTiming);
        t = t + (1.0f + 0.35f * d) * spread;
    }

    // Each hand dies away over two and a half spreads.
    c.burstEnv = 0.0f;
    c.burstCoef = e.coef (2.5f * p.clapSpread * 0.001f);
    c.tailEnv = 0.0f;
    c.tailCoef = e.coef (p.clapDecay * 0.001f * std::exp2 (0.4f * rE));

    const float fc = std::exp2 (e.transposeSemitones() / 12.0f + 0.5f * rT) * p.clapTone;
    const float r = std::clamp (p.clapReso + 0.35f * rR, 0.0f, 1.0f);
    const float q = 5.3f * r + 0.7f;
    designSvf (c.bandMid, fc, sr, q);
    designSvf (c.bandSide, fc, sr, q);
    c.bandGain = 2.6f * std::sqrt (q / 1.6f);

    v.level = dbToGain (p.clapLevel) * 0.42f;
    v.width = p.clapWidth;
    v.send = p.clapSpace;
}

void renderClap (Voice& voice, const VoiceContext& e, const VoiceOutput& out, int numSamples) noexcept
{
    // A local copy of the voice: the output stores cannot alias it, so its state can stay in
    // registers across the loop.
    Voice v = voice;
    auto& c = v.clap;
    auto& rng = e.random();
    const float noiseGain = e.noiseGains().clap;

    for (int i = 0; i < numSamples; ++i)
    {
        if (c.nextBurst < c.burstCount && v.age >= c.burstStarts[c.nextBurst])
        {
            c.burstEnv = 1.0f;   // restarted, not added: the hands do not pile up
            if (c.nextBurst == c.burstCount - 1)
                c.tailEnv = 0.65f;
            ++c.nextBurst;
        }

        const float b = c.burstEnv;
        const float t = c.tailEnv;
        c.burstEnv *= c.burstCoef;
        c.tailEnv *= c.tailCoef;

        const float x = rng.bipolar() * noiseGain;
        const float y = rng.bipolar() * noiseGain;
        const float bx = normalisedBandPass (c.bandMid, x);
        const float by = normalisedBandPass (c.bandSide, y);

        const float amp = v.fade * v.level * c.bandGain * (t + b);
        out.add (i, bx * amp, by * amp * v.width, v.send);

        ++v.age;
        v.fade *= v.fadeCoef;

        if (v.fade < 0.0001f
            || (c.nextBurst == c.burstCount && c.tailEnv < 0.0001f && c.burstEnv < 0.0001f))
        {
            v.active = false;
            break;
        }
    }
    voice = v;
}

} // namespace thud
