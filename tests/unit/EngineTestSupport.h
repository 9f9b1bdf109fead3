#pragma once

// Helpers for the engine and kick tests: a snapshot with the random parts switched off, and a
// render of each sound and the reverb into separate channels.
#include "engine/DrumEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace enginetest
{

// The defaults with Living off for every sound, so that a hit is the same each time.
inline thud::ParameterSnapshot steadySnapshot()
{
    auto s = thud::ParameterSnapshot::defaults();
    s.kickLiving = s.snareLiving = s.clapLiving = s.hatLiving = s.openHatLiving = 0.0f;
    return s;
}

// A kick that is nothing but its sine body: no sweep, no click, no sub, no attack, long hold.
inline thud::ParameterSnapshot pureKickSnapshot()
{
    auto s = steadySnapshot();
    s.kickPitch = 0.0f;
    s.kickAttack = 0.0f;
    s.kickHold = 300.0f;
    s.kickDecay = 2500.0f;
    s.kickSub = 0.0f;
    s.kickClick = 0.0f;
    s.kickPunch = 0.0f;
    s.kickDrive = 0.0f;
    s.kickTone = 20000.0f;
    s.kickSpace = 0.0f;
    return s;
}

// Five stereo sound channels plus the reverb pair, each in its own buffer.
struct SplitOutput
{
    explicit SplitOutput (int numSamples) : channels (12, std::vector<float> ((size_t) numSamples, 0.0f)) {}

    thud::OutputRouting routing (int offset = 0)
    {
        thud::OutputRouting r;
        for (int s = 0; s < 5; ++s)
        {
            r.left[s] = channels[(size_t) (2 * s)].data() + offset;
            r.right[s] = channels[(size_t) (2 * s + 1)].data() + offset;
        }
        // Entries 5 to 15 are never used by the engine; leave them pointing somewhere harmless.
        for (int s = 5; s < 16; ++s)
        {
            r.left[s] = r.left[0];
            r.right[s] = r.right[0];
        }
        r.reverbLeft = channels[10].data() + offset;
        r.reverbRight = channels[11].data() + offset;
        return r;
    }

    std::vector<std::vector<float>> channels;
};

// Mono render of everything (left channel of renderMix).
inline std::vector<float> renderLeft (thud::DrumEngine& e, int numSamples)
{
    std::vector<float> l ((size_t) numSamples), r ((size_t) numSamples);
    e.renderMix (l.data(), r.data(), numSamples);
    return l;
}

inline float peakOf (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

// Frequency from the upward zero crossings between `from` and the end, with linear
// interpolation of each crossing's position.
inline double zeroCrossingFrequency (const std::vector<float>& x, size_t from, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + (double) -x[i - 1] / ((double) x[i] - (double) x[i - 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * sampleRate / (last - first);
}

} // namespace enginetest
