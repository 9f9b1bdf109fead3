#pragma once

#include "engine/FastMath.h"

#include <cmath>
#include <cstdint>

// Small signal routines shared by every voice. All single precision, as the voices are.
namespace thud
{

// Per-sample multiplier that lowers a value by about 60 dB in `seconds`.
inline float timeToCoef (float seconds, float sampleRate) noexcept
{
    const float t = seconds > 0.0005f ? seconds : 0.0005f;
    return std::exp (-6.9f / (t * sampleRate));
}

inline float dbToGain (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

// Trapezoidal (zero-delay-feedback) state-variable filter. A plain record so that voices can
// hold it in their union; value-initialise it (Svf {}) to start from silence.
struct Svf
{
    float k, a1, a2, a3;
    float ic1, ic2;
};

struct SvfOut
{
    float low, band, high;
};

inline void designSvf (Svf& f, float cutoffHz, float sampleRate, float q) noexcept
{
    const float maxHz = 0.45f * sampleRate;
    const float fc = cutoffHz < 10.0f ? 10.0f : (cutoffHz > maxHz ? maxHz : cutoffHz);
    const float g = std::tan (3.14159265358979f * fc / sampleRate);
    f.k = 1.0f / q;
    f.a1 = 1.0f / (1.0f + g * (g + f.k));
    f.a2 = g * f.a1;
    f.a3 = g * f.a2;
}

// designSvf with the cheaper tan, for filters retuned while they sound: the coefficients lie
// within a float step of designSvf's.
inline void designSvfQuick (Svf& f, float cutoffHz, float sampleRate, float q) noexcept
{
    const float maxHz = 0.45f * sampleRate;
    const float fc = cutoffHz < 10.0f ? 10.0f : (cutoffHz > maxHz ? maxHz : cutoffHz);
    const float g = fastTan (3.14159265358979f * fc / sampleRate);
    f.k = 1.0f / q;
    f.a1 = 1.0f / (1.0f + g * (g + f.k));
    f.a2 = g * f.a1;
    f.a3 = g * f.a2;
}

inline SvfOut tickSvf (Svf& f, float x) noexcept
{
    const float d = x - f.ic2;
    const float b = f.a1 * f.ic1 + f.a2 * d;
    const float l = f.ic2 + f.a2 * f.ic1 + f.a3 * d;
    f.ic1 = 2.0f * b - f.ic1;
    f.ic2 = 2.0f * l - f.ic2;
    return { l, b, x - f.k * b - l };
}

// Band-pass scaled to unity gain at the centre frequency.
inline float normalisedBandPass (Svf& f, float x) noexcept
{
    return tickSvf (f, x).band * f.k;
}

// Polynomial band-limited step correction for a phase t in [0, 1) and increment dt.
inline float polyBlep (float t, float dt) noexcept
{
    if (t < dt)
    {
        const float x = t / dt;
        return 2.0f * x - x * x - 1.0f;
    }
    if (t > 1.0f - dt)
    {
        const float x = (t - 1.0f) / dt;
        return x * x + 2.0f * x + 1.0f;
    }
    return 0.0f;
}

// 48-bit linear congruential generator (multiplier 0x5DEECE66D, increment 11). One per engine;
// its sequence is part of the sound, so the order of calls is fixed by the render loop.
struct Random48
{
    uint64_t state = 0;

    void step() noexcept { state = (state * 0x5DEECE66DULL + 11ULL) & ((1ULL << 48) - 1); }

    // Unit value in [0, 1): the conversion can round up to 1.0, hence the cap at the float
    // just below one (bit pattern 0x3F7FFFFE).
    float unit() noexcept
    {
        step();
        const auto bits = (uint32_t) (state >> 16);
        const float u = (float) bits * 2.3283064365386963e-10f;
        return u < 0.99999988f ? u : 0.99999988f;
    }

    float bipolar() noexcept { return 2.0f * unit() - 1.0f; }
};

} // namespace thud
