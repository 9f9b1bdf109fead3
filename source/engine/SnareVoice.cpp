/*
 * Synthesises the snare. setupSnare turns the hit's parameters and one row of the type table into
 * oscillator steps, decay factors, gains and filter settings, and renderSnare then only multiplies
 * and sums them for each sample. Setup has to run first, because rendering reads its starting
 * envelopes and filter designs from the voice and carries them from chunk to chunk. Both draw from
 * the random generator that the voices share, so the number and order of draws are part of the
 * sound.
 */
#include "engine/SnareVoice.h"

#include "definition/SnareTypes.h"
#include "engine/Voice.h"

#include <algorithm>

namespace thud
{
void setupSnare (Voice& v, const HitContext& e) noexcept
{
    const auto& p = e.params();
    const float sr = e.rate();
    auto& s = v.snare;

    // A target that is switched off takes no number from the generator, so the draws after it move
    // up one place. Reordering these three lines would change which deviation each target gets.
    const float rP = e.livingDraw (p.snareLivPitch);
    const float rT = e.livingDraw (p.snareLivTone);
    const float rE = e.livingDraw (p.snareLivEnv);

    // A type outside the table falls back to row 0 instead of reading past the end.
    const auto& row = snareTypes[p.snareType >= 0 && p.snareType < numSnareTypes ? p.snareType : 0];

    // Semitones become a frequency ratio: a sum of 12 gives 2.0, a sum of -12 gives 0.5.
    const float pitch = std::exp2 ((rP + p.snareTune + e.transposeSemitones()) / 12.0f);
    const float tone = std::exp2 (1.5f * p.snareTone + 0.6f * rT);
    const float tE = std::exp2 (0.4f * rE);

    s.bodyIncrement1 = row.bodyHz1 * pitch / sr;
    s.bodyIncrement2 = row.bodyHz2 * pitch / sr;

    s.drop = row.pitchDrop;
    s.dropEnv = 1.0f;
    s.dropCoef = e.coef (0.045f);

    // The second body mode rings for a little over half as long as the first.
    const float bodySeconds = p.snareBody * 0.001f * tE;
    s.bodyEnv1 = 1.0f;
    s.bodyCoef1 = e.coef (bodySeconds);
    s.bodyEnv2 = 1.0f;
    s.bodyCoef2 = e.coef (0.55f * bodySeconds);

    s.wireEnv = 1.0f;
    s.wireCoef = e.coef (p.snareDecay * 0.001f * tE * row.wireDecayFactor);

    s.snapEnv = 1.0f;
    s.snapCoef = e.coef (0.01f);

    // Snap trades body for wires.
    const float bodyCut = 1.0f - 0.75f * p.snareSnap;
    s.bodyGain1 = row.bodyGain1 * bodyCut;
    s.bodyGain2 = row.bodyGain2 * bodyCut;
    s.wireGain = (0.9f * p.snareSnap + 0.25f) * row.wireGainFactor;
    s.snapGain = row.snapGain;

    // Both corners move by the same factor, so the noise band keeps its proportions until a cap
    // applies. The low-pass cap follows the sample rate to stay below half of it: 19845 Hz at 44.1
    // kHz.
    const float highPassHz = std::min (12000.0f, row.highPassHz * pitch * tone);
    const float lowPassHz = std::min (0.45f * sr, row.lowPassHz * pitch * tone);
    designSvf (s.highPassMid, highPassHz, sr, 0.707f);
    designSvf (s.highPassSide, highPassHz, sr, 0.707f);
    designSvf (s.lowPassMid, lowPassHz, sr, 0.707f);
    designSvf (s.lowPassSide, lowPassHz, sr, 0.707f);

    v.level = dbToGain (p.snareLevel) * 0.45f;
    v.width = p.snareWidth;
    v.send = p.snareSpace;
}

void renderSnare (Voice& voice, const VoiceContext& e, const VoiceOutput& out, int numSamples) noexcept
{
    // A local copy of the voice: the output stores cannot alias it, so its state can stay in
    // registers across the loop.
    Voice v = voice;
    auto& s = v.snare;
    auto& rng = e.random();
    const float noiseGain = e.noiseGains().snare;
    constexpr float twoPi = 6.28318530717958647692f;

    for (int i = 0; i < numSamples; ++i)
    {
        // The drop envelope starts at 1, so the first sample runs at 1 + drop times the body pitch
        // and the factor then falls towards 1. Both modes share it and keep their frequency ratio.
        const float d = 1.0f + s.dropEnv * s.drop;
        v.phase1 += d * s.bodyIncrement1;
        // One subtraction is enough as long as a step stays below one whole cycle per sample.
        if (v.phase1 >= 1.0)
            v.phase1 -= 1.0;
        v.phase2 += d * s.bodyIncrement2;
        if (v.phase2 >= 1.0)
            v.phase2 -= 1.0;
        const float o1 = std::sin (twoPi * (float) v.phase1);
        const float o2 = std::sin (twoPi * (float) v.phase2);

        const float x = rng.bipolar() * noiseGain;
        // Drawn even when the width is 0, so the width setting does not alter the random numbers
        // that later samples and voices receive.
        const float y = rng.bipolar() * noiseGain;
        const float wx = tickSvf (s.lowPassMid, tickSvf (s.highPassMid, x).high).low;
        const float wy = tickSvf (s.lowPassSide, tickSvf (s.highPassSide, y).high).low;

        const float g = s.wireEnv * s.wireGain;
        const float l0 = v.fade * v.level;
        // Only the wires reach the side signal; the body and the snap stay in the centre.
        const float side = l0 * v.width * g * wy;
        // The snap is the raw noise, before the wire filters.
        const float mid = l0 * (s.snapGain * s.snapEnv * x + g * wx + s.bodyEnv2 * s.bodyGain2 * o2
                                + s.bodyEnv1 * s.bodyGain1 * o1);
        out.add (i, mid, side, v.send);

        // The envelopes decay after the output, so the first sample is heard at their full
        // starting value.
        s.dropEnv *= s.dropCoef;
        s.bodyEnv1 *= s.bodyCoef1;
        s.bodyEnv2 *= s.bodyCoef2;
        s.wireEnv *= s.wireCoef;
        ++v.age;
        s.snapEnv *= s.snapCoef;
        v.fade *= v.fadeCoef;

        // The second body mode is always the shorter one, so it is not waited for.
        if (v.fade < 0.0001f || (s.wireEnv < 0.0001f && s.bodyEnv1 < 0.0001f))
        {
            v.active = false;
            break;
        }
    }
    // Reached after the break as well. Without this copy the phases, envelopes, filter memory and
    // the cleared active flag would be lost.
    voice = v;
}

} // namespace thud
