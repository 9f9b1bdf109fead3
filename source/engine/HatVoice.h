#pragma once

#include "engine/SignalRoutines.h"

namespace thud
{

struct Voice;
struct VoiceOutput;
class DrumEngine;

// Not synthesized yet: a hit takes a voice and ends at once.
struct HatState
{
    float unused;
};

void setupHat (Voice& v, DrumEngine& engine, bool open) noexcept;
void renderHat (Voice& v, DrumEngine& engine, const VoiceOutput& out, int numSamples) noexcept;

} // namespace thud
