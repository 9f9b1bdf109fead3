#pragma once

#include "engine/ClapState.h"

namespace thud
{

struct Voice;
struct VoiceOutput;
struct VoiceContext;
struct HitContext;

// A few quick bursts of band-passed noise (the hands), a spread apart, and a noise tail that
// starts with the last burst. Two noise channels through identical resonant band-passes form
// the middle and the sides.
void setupClap (Voice& v, const HitContext& hit) noexcept;
void renderClap (Voice& v, const VoiceContext& context, const VoiceOutput& out, int numSamples) noexcept;

} // namespace thud
