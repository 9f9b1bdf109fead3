#pragma once

#include "engine/HatState.h"

namespace thud
{

struct Voice;
struct VoiceOutput;
struct VoiceContext;
struct HitContext;

// Closed and open hat: white noise mixed with six band-limited squares at inharmonic
// frequencies, through a resonant high-pass and a low-pass that an attack tone sweeps for the
// first few tens of milliseconds; a noise-only twin of the filter pair forms the sides, and an
// optional fizz of grainy high-passed noise outlasts the body.
void setupHat (Voice& v, const HitContext& hit, bool open) noexcept;

// The closed and the open hat share one setup; these are its two entries.
inline void setupClosedHat (Voice& v, const HitContext& hit) noexcept { setupHat (v, hit, false); }
inline void setupOpenHat (Voice& v, const HitContext& hit) noexcept { setupHat (v, hit, true); }

// The metal of one sample: the sum of the six band-limited squares at the current phases, in
// oscillator order; then every phase moves on by its increment.
float stepMetal (HatState& h) noexcept;

// The filters of one run of n samples, in frames of four floats per sample: in holds mid, side
// and fizz input (and an unused lane); mid goes through highPassMid then lowPassMid, side through
// highPassSide then lowPassSide, fizz through fizzSvf. high receives the high-pass outputs of
// the first stage (mid, side, fizz, 0), low the low-pass outputs of the second (mid, side, 0, 0).
// Where the machine has vectors the five filters run side by side, bit for bit as tickSvf.
void runFilters (HatState& h, const float* in, float* low, float* high, int n) noexcept;

void renderHat (Voice& v, const VoiceContext& context, const VoiceOutput& out, int numSamples) noexcept;

} // namespace thud
