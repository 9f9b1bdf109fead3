#include "engine/KickVoice.h"

#include "engine/Voice.h"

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

    k.toneOn = p.kickTone < 19500.0f;
    designSvf (k.toneSvf, p.kickTone, sr, 0.707f);

    v.level = dbToGain (p.kickLevel) * 0.6f;
    v.send = p.kickSpace;
}

void renderKick (Voice& voice, const VoiceContext& e, const VoiceOutput& out, int numSamples) noexcept
{
    // A local copy of the voice: the output stores cannot alias it, so its state can stay in
    // registers across the loop.
    Voice v = voice;
    auto& k = v.kick;
    constexpr float twoPi = 6.28318530717958647692f;
    const int attackEnd = v.attackSamples + v.holdSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        const int a = v.age;
        v.age = a + 1;

        // The sweep costs a pow per sample only while it runs; afterwards the pitch is settled.
        double increment = k.baseIncrement;
        if ((float) a < k.sweepSamples)
        {
            const float pos = std::pow (1.0f - (float) a / k.sweepSamples, k.sweepPower);
            increment = std::exp2 (pos * k.sweepSemitones / 12.0f) * k.baseIncrement;
        }
        v.phase1 += increment;
        if (v.phase1 >= 1.0)
            v.phase1 -= 1.0;

        float env, sub;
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
        const float q = k.punchEnv;
        k.punchEnv = q * k.punchCoef;
        const float body = std::tanh ((1.0f + q * k.punch) * o * env * k.driveGain) * k.driveNorm;

        float click = 0.0f;
        if (k.clickEnv > 0.0001f)
        {
            if (k.clickType == 1)
            {
                v.phase2 += k.clickIncrement;
                click = std::sin (twoPi * (float) v.phase2);
            }
            else if (k.clickType == 2)
            {
                const float x = a < k.pulseSamples ? 1.0f : 0.0f;
                click = 3.0f * normalisedBandPass (k.clickSvf, x);
            }
            else
            {
                click = 2.0f * normalisedBandPass (k.clickSvf, e.random().bipolar() * e.noiseGains().kick);
            }
            const float g = k.clickEnv;
            k.clickEnv = g * k.clickCoef;
            click = click * k.clickLevel * 0.6f * g;
        }

        float y = k.subLevel * 0.45f * o * sub + 0.75f * body + click;
        if (k.toneOn)
            y = tickSvf (k.toneSvf, y).low;

        const float f = v.fade;
        v.fade = f * v.fadeCoef;
        out.add (i, f * v.level * y, 0.0f, v.send);

        const bool ended = a >= attackEnd && a >= v.attackSamples && v.env < 0.0001f
                           && (k.subLevel <= 0.0f || k.subEnv < 0.0001f) && k.clickEnv < 0.0001f;
        if (v.fade < 0.0001f || ended)
        {
            v.active = false;
            break;
        }
    }
    voice = v;
}

} // namespace thud
