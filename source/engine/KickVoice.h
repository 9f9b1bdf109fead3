#pragma once

#include "engine/KickState.h"

namespace thud
{

struct Voice;
struct VoiceOutput;
struct VoiceContext;
struct HitContext;

// Sine with a curved pitch sweep down to the tuned note, attack-hold-decay envelope, tanh drive
// with a decaying punch boost, a clean sub, a short click and an optional low-pass. Mono.
void setupKick (Voice& v, const HitContext& hit) noexcept;
void renderKick (Voice& v, const VoiceContext& context, const VoiceOutput& out, int numSamples) noexcept;

} // namespace thud
