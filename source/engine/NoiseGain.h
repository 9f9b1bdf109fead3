#pragma once

#include <algorithm>
#include <cmath>

namespace thud
{

// Gains on the voices' noise sources that keep each sound as loud at any rate as at 44.1 kHz.
//
// The noise is drawn white per sample: the same power at any rate, spread from 0 to half the
// rate. At twice the rate each hertz gets half the power, so a filter that passes a fixed band
// passes half as much. sqrt (rate / 44100) restores the power per hertz. What remains is the
// filters themselves: designed by the bilinear transform, a filter near 44.1 kHz's upper edge
// passes less than the same filter at a higher rate (a low-pass at 16 kHz has its zero at
// 22.05 kHz there), and that is worth up to a decibel for the hats. So each sound's gain also
// carries the ratio of the audible power (0 to 20 kHz) that its noise filters pass at 44.1 kHz
// and at the rate: for the hats' main filters, whose edge comes nearest the top, read per hit
// from a table over their high-pass and low-pass frequencies; for the other sounds at their
// default filter settings, where the difference is a tenth of a decibel or less.
//
// At 44.1 kHz every gain is exactly 1 (both ratios are a value divided by itself), so the
// sources there are unchanged bit for bit.
struct NoiseGains
{
    float kick = 1.0f;    // the noise click
    float snare = 1.0f;   // wires and snap
    float clap = 1.0f;
    float fizz = 1.0f;

    NoiseGains() noexcept
    {
        for (auto& row : hatTable)
            for (auto& x : row)
                x = 1.0f;
    }

    // The hat's noise gain for main filters at these frequencies (hertz), between the table's
    // points by interpolation in octaves, at its edges the edge's value.
    float hat (float highPassHz, float lowPassHz) const noexcept
    {
        auto position = [] (float hz, float lowest, float octavesPerStep, int points, int& index) {
            const float x = std::clamp (std::log2 (std::max (hz, 1.0f) / lowest) / octavesPerStep, 0.0f, (float) (points - 1));
            index = std::min ((int) x, points - 2);
            return x - (float) index;
        };
        int i = 0, j = 0;
        const float u = position (highPassHz, hatHighPassLowest, hatHighPassStep, hatHighPassPoints, i);
        const float v = position (lowPassHz, hatLowPassLowest, hatLowPassStep, hatLowPassPoints, j);
        // a + (b - a) t, so that a table of ones gives exactly one.
        const float a = hatTable[i][j] + (hatTable[i][j + 1] - hatTable[i][j]) * v;
        const float b = hatTable[i + 1][j] + (hatTable[i + 1][j + 1] - hatTable[i + 1][j]) * v;
        return a + (b - a) * u;
    }

    // Every gain the same (1: the sources as drawn; 0: no noise at all).
    static NoiseGains uniform (float gain) noexcept
    {
        NoiseGains g;
        g.kick = g.snare = g.clap = g.fizz = gain;
        for (auto& row : g.hatTable)
            for (auto& x : row)
                x = gain;
        return g;
    }
    static NoiseGains unity() noexcept { return uniform (1.0f); }

    // Not for the audio thread: about a quarter of a millisecond of work, except at 44.1 kHz.
    static NoiseGains forRate (double sampleRate) noexcept
    {
        if (sampleRate == referenceRate)
            return unity();   // what the sums below give there, exactly
        const Grid here (sampleRate);
        const Grid reference (referenceRate);
        auto gain = [&] (Chain chain) {
            return (float) (std::sqrt (sampleRate / referenceRate)
                            * std::sqrt (reference.audiblePower (chain) / here.audiblePower (chain)));
        };

        NoiseGains g;
        g.kick = gain ({ { Kind::band, 4500.0, 0.9 } });
        g.snare = gain ({ { Kind::high, 1400.0, 0.707 }, { Kind::low, 10000.0, 0.707 } });
        g.clap = gain ({ { Kind::band, 1200.0, 5.3 * 0.35 + 0.7 } });
        g.fizz = gain ({ { Kind::high, 9000.0, 0.707 } });
        for (int i = 0; i < hatHighPassPoints; ++i)
            for (int j = 0; j < hatLowPassPoints; ++j)
                g.hatTable[i][j] = gain ({ { Kind::high, hatHighPassLowest * std::exp2 (i * hatHighPassStep), 7.4 * 0.2 + 0.6 },
                                           { Kind::low, hatLowPassLowest * std::exp2 (j * hatLowPassStep), 0.707 } });
        return g;
    }

private:
    // The hats' table: high-pass 500 Hz to 16 kHz, low-pass 2 kHz to 20.2 kHz, at the default
    // resonance; five eighths and a half of an octave apart.
    static constexpr int hatHighPassPoints = 9, hatLowPassPoints = 8;
    static constexpr float hatHighPassLowest = 500.0f, hatHighPassStep = 0.625f;
    static constexpr float hatLowPassLowest = 2000.0f, hatLowPassStep = 0.5f;
    float hatTable[hatHighPassPoints][hatLowPassPoints];

    static constexpr double referenceRate = 44100.0;
    static constexpr double audibleHz = 20000.0;
    static constexpr double pi = 3.14159265358979323846;

    enum class Kind { low, band, high };   // band: normalised to 1 at the centre
    struct Section
    {
        Kind kind;
        double hz, q;
    };
    struct Chain
    {
        Section sections[2];
        int count;
        Chain (Section a) noexcept : sections { a, a }, count (1) {}
        Chain (Section a, Section b) noexcept : sections { a, b }, count (2) {}
    };

    // The frequencies at which the audible band is summed, for one rate: the midpoint rule on
    // 200 steps of 100 Hz from 0 to 20 kHz (or half the rate, if lower), fine for responses no
    // narrower than the clap's default band of about 470 Hz: the gains change by less than 0.01 dB
    // from 400 steps. Holds tan (pi f / rate) per step.
    struct Grid
    {
        static constexpr int steps = 200;
        double rate, df;
        double tanF[steps];

        explicit Grid (double r) noexcept : rate (r), df (std::min (audibleHz, 0.5 * r) / steps)
        {
            for (int i = 0; i < steps; ++i)
                tanF[i] = std::tan (pi * (i + 0.5) * df / rate);
        }

        // The power the chain passes of noise with a flat power per hertz. Each section's |H|^2
        // is that of the voices' state-variable filter: the analogue prototype at the prewarped
        // frequency, which is what the trapezoidal design computes, with designSvf's clamp.
        double audiblePower (const Chain& chain) const noexcept
        {
            double tanC[2];
            for (int c = 0; c < chain.count; ++c)
                tanC[c] = std::tan (pi * std::clamp (chain.sections[c].hz, 10.0, 0.45 * rate) / rate);

            double sum = 0.0;
            for (int i = 0; i < steps; ++i)
            {
                double p = 1.0;
                for (int c = 0; c < chain.count; ++c)
                {
                    const double w = tanF[i] / tanC[c];   // s = j w
                    const double k = 1.0 / chain.sections[c].q;
                    const double re = 1.0 - w * w, im = k * w;
                    const double d = re * re + im * im;
                    switch (chain.sections[c].kind)
                    {
                        case Kind::low: p /= d; break;
                        case Kind::high: p *= (w * w) * (w * w) / d; break;
                        case Kind::band: p *= im * im / d; break;
                    }
                }
                sum += p;
            }
            return sum * df;
        }
    };
};

} // namespace thud
