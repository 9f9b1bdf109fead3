#pragma once

#include "engine/SignalRoutines.h"

namespace thud
{

// What a clap voice keeps between samples: one member of the voice record's union (Voice.h),
// apart from the clap's setup and render (ClapVoice.h) so that the record needs only this.
struct ClapState
{
    static constexpr int maxBursts = 6;

    int burstStarts[maxBursts];   // age at which each burst starts
    int burstCount;               // 2 to 6
    int nextBurst;
    float burstEnv, burstCoef;
    float tailEnv, tailCoef;
    float bandGain;               // make-up for the band-pass resonance
    Svf bandMid, bandSide;
};

} // namespace thud
