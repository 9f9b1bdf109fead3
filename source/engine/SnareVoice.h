#pragma once

#include "engine/SignalRoutines.h"

namespace thud
{

struct Voice;
struct VoiceOutput;
struct VoiceContext;
struct HitContext;

// Two sine body oscillators with a short pitch drop, two band-limited noise channels for the
// wires (middle and sides) and a 10 ms burst of raw noise for the stick. The six types differ
// only in their row of numbers (SnareVoice.cpp). The phases are the head's phase1 and phase2.
struct SnareState
{
    float bodyIncrement1, bodyIncrement2;   // cycles per sample
    float drop;                             // the body starts (1 + drop) times higher
    float dropEnv, dropCoef;
    float bodyGain1, bodyGain2;             // after the snap control
    float bodyEnv1, bodyCoef1;
    float bodyEnv2, bodyCoef2;
    float wireGain;                         // both noise channels
    float wireEnv, wireCoef;
    float snapGain;
    float snapEnv, snapCoef;
    Svf highPassMid, highPassSide, lowPassMid, lowPassSide;
};

void setupSnare (Voice& v, const HitContext& hit) noexcept;
void renderSnare (Voice& v, const VoiceContext& context, const VoiceOutput& out, int numSamples) noexcept;

} // namespace thud
