#pragma once

#include "engine/SnareState.h"

namespace thud
{

struct Voice;
struct VoiceOutput;
struct VoiceContext;
struct HitContext;

// Two sine body oscillators with a short pitch drop, two band-limited noise channels for the
// wires (middle and sides) and a 10 ms burst of raw noise for the stick. The six types differ
// only in their row of numbers (SnareVoice.cpp). The phases are the head's phase1 and phase2.
void setupSnare (Voice& v, const HitContext& hit) noexcept;
void renderSnare (Voice& v, const VoiceContext& context, const VoiceOutput& out, int numSamples) noexcept;

} // namespace thud
