#include "engine/ReverbBus.h"

#include "engine/ParameterSnapshot.h"

#include <algorithm>
#include <cmath>

namespace thud
{

ReverbBus::ReverbBus()
{
    prepare (48000.0);
}

void ReverbBus::prepare (double rate)
{
    sampleRate = (float) rate;

    // The reverberator starts with its own defaults (among them a dry level of 0.4) and glides
    // from whatever it was last given to new settings over 10 ms. Giving it the fixed
    // settings before the rate snaps its smoothers there, so a fresh engine (every offline
    // render) does not leak the dry send into the return for its first 10 ms.
    Reverberator::Parameters settings;
    settings.roomSize = 0.3f + 0.68f * 0.5f;
    settings.damping = 0.45f;
    settings.wetLevel = 0.33f;
    settings.dryLevel = 0.0f;
    settings.width = 1.0f;
    settings.freezeMode = 0.0f;
    reverb.setParameters (settings);
    reverb.setSampleRate (rate);
    openCoef = std::exp (-1.0f / (0.001f * sampleRate));
    closeCoef = std::exp (-1.0f / (0.03f * sampleRate));
    reset();
}

void ReverbBus::reset() noexcept
{
    reverb.reset();
    gateGain = 1.0f;
    peak = 0.0f;
    countdown = 0;
}

void ReverbBus::arm (float gateMs) noexcept
{
    countdown = std::max (countdown, (int) (gateMs * 0.001f * sampleRate));
}

void ReverbBus::process (float* sendLeft, float* sendRight, int numSamples, const ParameterSnapshot& p,
                         float* outLeft, float* outRight) noexcept
{
    if (enabled == 0)
    {
        peak = 0.0f;
        return;
    }

    Reverberator::Parameters settings;
    settings.roomSize = 0.3f + 0.68f * p.reverbSize;
    settings.damping = 0.45f;
    settings.wetLevel = 0.33f;
    settings.dryLevel = 0.0f;
    settings.width = 1.0f;
    settings.freezeMode = 0.0f;
    reverb.setParameters (settings);
    reverb.processStereo (sendLeft, sendRight, numSamples);

    const bool gateOff = p.reverbGate < 1.0f;
    if (reverb.isAsleep())
    {
        // The return is exactly zero, so nothing is added; the gate still moves on as it would.
        advanceGate (gateOff, numSamples);
        peak = 0.0f;
        return;
    }

    const float ret = p.reverbReturn;
    float chunkPeak = 0.0f;
    for (int j = 0; j < numSamples; ++j)
    {
        const float target = (gateOff || countdown > 0) ? 1.0f : 0.0f;
        if (countdown > 0)
            --countdown;
        const float c = target > gateGain ? openCoef : closeCoef;
        gateGain = (gateGain - target) * c + target;

        const float l = gateGain * ret * sendLeft[j];
        const float r = gateGain * ret * sendRight[j];
        outLeft[j] += l;
        outRight[j] += r;
        chunkPeak = std::max (chunkPeak, std::max (std::abs (l), std::abs (r)));
    }
    peak = chunkPeak;
}

void ReverbBus::advanceGate (bool gateOff, int numSamples) noexcept
{
    // A gain of exactly 1 with the target held at 1 for the whole chunk, or exactly 0 with the
    // target at 0, stays where it is: (g - t) * c + t = t.
    if (gateGain == 1.0f && (gateOff || countdown >= numSamples))
    {
        countdown = std::max (0, countdown - numSamples);
        return;
    }
    if (gateGain == 0.0f && ! gateOff && countdown == 0)
        return;

    for (int j = 0; j < numSamples; ++j)
    {
        const float target = (gateOff || countdown > 0) ? 1.0f : 0.0f;
        if (countdown > 0)
            --countdown;
        const float c = target > gateGain ? openCoef : closeCoef;
        gateGain = (gateGain - target) * c + target;
    }
}

} // namespace thud
