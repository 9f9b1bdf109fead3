#pragma once

#include "engine/SignalRoutines.h"

namespace thud
{

struct Voice;
struct VoiceOutput;
struct VoiceContext;
struct HitContext;

// Sine with a curved pitch sweep down to the tuned note, attack-hold-decay envelope, tanh drive
// with a decaying punch boost, a clean sub, a short click and an optional low-pass. Mono.
struct KickState
{
    float baseIncrement;    // cycles per sample of the settled note
    float sweepSemitones;
    float sweepSamples;     // at least 1
    float sweepPower;       // 1 to 10
    float punch;            // 0 to 1.5
    float punchEnv;
    float punchCoef;
    float driveGain;        // 0.2 to 8
    float driveNorm;        // 1 / tanh (driveGain)
    float subLevel;
    float subEnv;
    float subCoef;
    int clickType;          // 0 noise, 1 tick, 2 pulse
    int pulseSamples;
    float clickLevel;
    float clickEnv;
    float clickCoef;
    float clickIncrement;
    bool toneOn;
    Svf toneSvf;
    Svf clickSvf;
};

void setupKick (Voice& v, const HitContext& hit) noexcept;
void renderKick (Voice& v, const VoiceContext& context, const VoiceOutput& out, int numSamples) noexcept;

} // namespace thud
