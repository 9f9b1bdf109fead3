#pragma once

#include "engine/SignalRoutines.h"

namespace thud
{

struct Voice;
struct VoiceOutput;
struct VoiceContext;
struct HitContext;

// A few quick bursts of band-passed noise (the hands), a spread apart, and a noise tail that
// starts with the last burst. Two noise channels through identical resonant band-passes form
// the middle and the sides.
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

void setupClap (Voice& v, const HitContext& hit) noexcept;
void renderClap (Voice& v, const VoiceContext& context, const VoiceOutput& out, int numSamples) noexcept;

} // namespace thud
