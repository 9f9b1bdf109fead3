#pragma once

#include "engine/SignalRoutines.h"

namespace thud
{

// What a hat voice keeps between samples: one member of the voice record's union (Voice.h),
// apart from the hat's setup and render (HatVoice.h) so that the record needs only this.
struct HatState
{
    static constexpr int numOscillators = 6;

    double oscPhases[numOscillators];       // cycles
    float oscIncrements[numOscillators];    // cycles per sample
    float metal;                            // 0 noise only, 1 squares only in the middle
    float fizz;
    float fizzEnv, fizzCoef;
    float grainAmp, grainTarget;            // smoothed grain amplitude and its current target
    int grainPeriod;                        // samples between grain targets
    int grainCountdown;                     // samples until the next target (0: at this one)
    float toneEnv, toneEnvCoef;
    float attackTone;                       // -1 closes, +1 opens the filters at the hit
    float cutoff;                           // high-pass Hz before the sweep
    float resonanceQ;                       // 0.6 to 8
    float toneCutoff;                       // low-pass Hz before the sweep
    float resoGain;                         // keeps a resonant hat from getting louder
    Svf highPassMid, highPassSide, lowPassMid, lowPassSide;
    Svf fizzSvf;
};

} // namespace thud
