#pragma once

#include "engine/Reverberator.h"

namespace thud
{

struct ParameterSnapshot;

// The reverb all sounds share: the reverberator on the summed send, a gate that closes a set time
// after the last hit that sends to it, and the return level. While the reverberator sleeps
// (nothing sent and its tail gone) a chunk costs only the gate's bookkeeping.
struct ReverbBus
{
    int enabled = 1;
    Reverberator reverb;
    float sampleRate = 48000.0f;
    float gateGain = 1.0f;
    float openCoef = 0.0f;    // 1 ms one-pole
    float closeCoef = 0.0f;   // 30 ms one-pole
    float peak = 0.0f;        // largest absolute output sample of the last chunk
    int countdown = 0;        // samples until the gate closes

    ReverbBus();

    void prepare (double rate);
    void reset() noexcept;

    // Keeps the return open for the gate time after a hit that sends to the reverb.
    void arm (float gateMs) noexcept;

    // Runs one chunk: processes the send buffers in place and adds the gated return into out.
    void process (float* sendLeft, float* sendRight, int numSamples, const ParameterSnapshot& p,
                  float* outLeft, float* outRight) noexcept;

private:
    // The gate's gain and countdown over a chunk whose return is silent.
    void advanceGate (bool gateOff, int numSamples) noexcept;
};

} // namespace thud
