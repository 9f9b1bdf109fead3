#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace thud
{

// The last step of every output, live and offline: the output gain, then a soft clipper that
// leaves a sample alone up to the knee and bends it above with a tanh curve that approaches but
// never reaches full scale.
constexpr float softClipKnee = 0.8f;

inline float softClip (float x) noexcept
{
    constexpr float headroom = 1.0f - softClipKnee;
    const float a = std::abs (x);
    if (a <= softClipKnee)
        return x;
    // In single precision tanh rounds to exactly 1 above about 9, which would put the knee's
    // output at full scale for inputs above 2.6; the largest float below 1 keeps it under.
    constexpr float belowFullScale = 0.99999994f;
    const float y = std::min (softClipKnee + headroom * std::tanh ((a - softClipKnee) / headroom), belowFullScale);
    return x < 0.0f ? -y : y;
}

namespace outputstage
{
// The bits of |x|: for numbers the order of these equals the order of the magnitudes, and any
// NaN lies above every number.
inline uint32_t magnitudeBits (float x) noexcept
{
    uint32_t u;
    std::memcpy (&u, &x, sizeof (u));
    return u & 0x7fffffffu;
}
} // namespace outputstage

// True when all n samples are zero, of either sign. A zero leaves the output stage as it came
// (a gain of zero or more keeps it zero, the clipper keeps it), so such a channel needs no pass.
inline bool isSilent (const float* x, int n) noexcept
{
    uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
        bits |= outputstage::magnitudeBits (x[i]);
    return bits == 0;
}

// The output stage of one channel, in place: x[i] = softClip (x[i] * gains[i]), to the bit.
// The gain pass is branch-free so the compiler vectorises it; it also notes whether any sample
// passed the knee, and only then does the clipper run over the stretch (with gains as they are
// set, that is only while the kit is driven into the clipper).
inline void applyGainAndClip (float* x, const float* gains, int n) noexcept
{
    const uint32_t kneeBits = outputstage::magnitudeBits (softClipKnee);
    uint32_t overKnee = 0;
    for (int i = 0; i < n; ++i)
    {
        const float y = x[i] * gains[i];
        x[i] = y;
        overKnee |= (uint32_t) (outputstage::magnitudeBits (y) > kneeBits);
    }
    if (overKnee != 0)
        for (int i = 0; i < n; ++i)
            x[i] = softClip (x[i]);
}

} // namespace thud
