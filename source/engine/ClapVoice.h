#pragma once

#include "engine/SignalRoutines.h"

namespace thud
{

struct Voice;
struct VoiceOutput;
class DrumEngine;

// Not synthesized yet: a hit takes a voice and ends at once.
struct ClapState
{
    float unused;
};

void setupClap (Voice& v, DrumEngine& engine) noexcept;
void renderClap (Voice& v, DrumEngine& engine, const VoiceOutput& out, int numSamples) noexcept;

} // namespace thud
