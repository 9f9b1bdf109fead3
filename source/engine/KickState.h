#pragma once

#include "engine/SignalRoutines.h"

namespace thud
{

// What a kick voice keeps between samples: one member of the voice record's union (Voice.h),
// apart from the kick's setup and render (KickVoice.h) so that the record needs only this.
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

} // namespace thud
