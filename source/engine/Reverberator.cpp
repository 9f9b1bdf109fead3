/*
 * Reverberates two channel buffers in place, and while asleep only moves the glides on.
 * setSampleRate carves the delay lines out of one block and fixes the glide length, setParameters
 * moves the glide targets, and processStereo chooses for each chunk between the sleeping shortcut
 * and processAwake. After a silent chunk trackQuiet inspects what was just written and may put the
 * reverb to sleep.
 */
#include "engine/Reverberator.h"

#include <algorithm>
#include <cmath>

namespace thud
{
namespace
{
// Delay lengths in samples at 44.1 kHz; the right channel's are `stereoSpread` longer.
constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[] = { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;

inline bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }

// The framework's guard against denormals. It also rounds x to the grid of 0.1f's last bit,
// which the samples depend on, so it is kept as it is.
inline float guard (float x) noexcept
{
    // An x of 1e-9 is under half a grid step, so the sum rounds back to 0.1f and the result is 0.
    // Optimisations that reorder float arithmetic could fold the pair away.
    x += 0.1f;
    x -= 0.1f;
    return x;
}

inline float processComb (float* buffer, int index, float& last, float input, float damp, float feedbackLevel) noexcept
{
    const float output = buffer[index];
    last = guard ((output * (1.0f - damp)) + (last * damp));
    // What goes back into the line is the filtered value, so with damp above 0 high frequencies
    // die out faster than low ones.
    buffer[index] = guard (input + (last * feedbackLevel));
    return output;
}

inline float processAllPass (float* buffer, int index, float input) noexcept
{
    const float buffered = buffer[index];
    buffer[index] = guard (input + (buffered * 0.5f));
    return buffered - input;
}

inline void stepIndex (int& index, int size) noexcept
{
    if (++index == size)
        index = 0;
}

// The larger of a running maximum and a magnitude; a NaN counts as loud and stays.
inline float louder (float m, float a) noexcept { return (a > m || a != a) ? a : m; }

inline float largestAbs (const float* x, int n) noexcept
{
    float m = 0.0f;
    for (int i = 0; i < n; ++i)
        m = louder (m, std::abs (x[i]));
    return m;
}
} // namespace

Reverberator::Reverberator()
{
    // Parameters go first: with no glide length set yet the targets are taken at once, instead of
    // gliding up from 0.
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void Reverberator::setSampleRate (double sampleRate)
{
    // The framework's lengths, in 64 bits so that no rate overflows them; at least one sample.
    const long long intSampleRate = (long long) sampleRate;
    // All lengths are worked out before allocating, because the lines keep pointers into storage
    // and it must not move afterwards.
    int sizes[2][numCombs + numAllPasses];
    size_t total = 0;
    for (int c = 0; c < 2; ++c)
    {
        // At 48 kHz the first comb is 1214 samples long on the left (48000 * 1116 / 44100, rounded
        // down) and 1239 on the right.
        for (int i = 0; i < numCombs; ++i)
            sizes[c][i] = (int) std::max (1LL, (intSampleRate * (combTunings[i] + c * stereoSpread)) / 44100);
        for (int i = 0; i < numAllPasses; ++i)
            sizes[c][numCombs + i] = (int) std::max (1LL, (intSampleRate * (allPassTunings[i] + c * stereoSpread)) / 44100);
        for (int s : sizes[c])
            total += (size_t) s;
    }

    storage.assign (total, 0.0f);
    float* next = storage.data();
    longestLine = 0;
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < numCombs + numAllPasses; ++i)
        {
            Line& line = i < numCombs ? combs[c][i] : allPasses[c][i - numCombs];
            line.buffer = next;
            line.size = sizes[c][i];
            line.index = 0;
            line.last = 0.0f;
            next += line.size;
            longestLine = std::max (longestLine, line.size);
        }
    }

    // This is 480 steps at 48 kHz. setSteps also jumps each glide to its target, so a rate change
    // ends a glide in progress.
    const int steps = (int) std::floor (0.01 * sampleRate);
    for (auto* g : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        g->setSteps (steps);

    reset();
}

void Reverberator::setParameters (const Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTarget (newParameters.dryLevel * dryScaleFactor);
    // With wetLevel 0.33, a width of 1 gives gains of 0.99 and 0; a width of 0 gives 0.495 for
    // both, and so the same wet signal on both sides.
    wetGain1.setTarget (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTarget (0.5f * wet * (1.0f - newParameters.width));

    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    // Stored before updateDamping, which reads the settings from the member.
    parameters = newParameters;
    updateDamping();
}

void Reverberator::updateDamping() noexcept
{
    const float roomScaleFactor = 0.28f;
    const float roomOffset = 0.7f;
    const float dampScaleFactor = 0.4f;

    if (isFrozen (parameters.freezeMode))
    {
        damping.setTarget (0.0f);
        feedback.setTarget (1.0f);
    }
    else
    {
        damping.setTarget (parameters.damping * dampScaleFactor);
        // A roomSize of 0 to 1 maps to 0.7 to 0.98, so the loop gain stays under 1 and the tail
        // decays.
        feedback.setTarget (parameters.roomSize * roomScaleFactor + roomOffset);
    }
}

void Reverberator::reset() noexcept
{
    // The indices need no reset, since a line of zeros reads the same from any position.
    std::fill (storage.begin(), storage.end(), 0.0f);
    for (auto& channel : combs)
        for (auto& line : channel)
            line.last = 0.0f;
    quietSamples = 0;
    asleep = false;
}

float Reverberator::largestStoredValue() const noexcept
{
    float m = largestAbs (storage.data(), (int) storage.size());
    for (const auto& channel : combs)
        for (const auto& line : channel)
            m = louder (m, std::abs (line.last));
    return m;
}

void Reverberator::processStereo (float* left, float* right, int numSamples) noexcept
{
    // This has to be found out before processAwake overwrites the input. A NaN sample counts as
    // sound, a negative zero as silence.
    bool silentInput = true;
    for (int i = 0; i < numSamples && silentInput; ++i)
        silentInput = left[i] == 0.0f && right[i] == 0.0f;

    if (asleep)
    {
        if (silentInput)
        {
            // A cleared reverb fed silence gives exactly +0 and keeps its state; only the
            // glides move on, sample by sample as they would have.
            for (auto* g : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
                g->advance (numSamples);
            std::fill (left, left + numSamples, 0.0f);
            std::fill (right, right + numSamples, 0.0f);
            return;
        }
        asleep = false;
    }

    processAwake (left, right, numSamples);

    if (silentInput && sleepAllowed)
        trackQuiet (numSamples);
    else
        quietSamples = 0;
}

void Reverberator::trackQuiet (int numSamples) noexcept
{
    // Only the values written in this chunk need looking at: the run of quiet chunks covers the
    // rest. The chunk's values sit just behind each line's index, wrapping at its start.
    float loudest = 0.0f;
    // With size 1116, index 100 and a chunk of 256, this scans slots 0 to 99 and then 960 to 1115.
    // A chunk longer than the line scans the whole line once.
    auto scanLine = [&] (const Line& line) {
        const int n = std::min (numSamples, line.size);
        const int firstPart = std::min (n, line.index);
        loudest = louder (loudest, largestAbs (line.buffer + line.index - firstPart, firstPart));
        loudest = louder (loudest, largestAbs (line.buffer + line.size - (n - firstPart), n - firstPart));
    };
    for (int c = 0; c < 2; ++c)
    {
        for (const auto& line : combs[c])
        {
            scanLine (line);
            loudest = louder (loudest, std::abs (line.last));
        }
        for (const auto& line : allPasses[c])
            scanLine (line);
    }

    // Written as a negation so that a NaN counts as loud and keeps the reverb awake.
    if (! (loudest < sleepThreshold))
    {
        quietSamples = 0;
        return;
    }

    quietSamples += numSamples;
    // At 44.1 kHz the longest line is 1617 + 23 = 1640 samples, so chunks of 512 need four quiet
    // ones in a row.
    if (quietSamples >= longestLine)
    {
        // Every line has been rewritten with quiet values since the input stopped.
        std::fill (storage.begin(), storage.end(), 0.0f);
        for (auto& channel : combs)
            for (auto& line : channel)
                line.last = 0.0f;
        asleep = true;
    }
}

void Reverberator::processAwake (float* left, float* right, int numSamples) noexcept
{
    Line* const combL = combs[0];
    Line* const combR = combs[1];
    Line* const allPassL = allPasses[0];
    Line* const allPassR = allPasses[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * gain;
        float outL = 0.0f, outR = 0.0f;

        // Taken once per sample and shared by both channels; a second call would run the glide
        // twice as fast.
        const float damp = damping.next();
        const float feedbck = feedback.next();

        for (int j = 0; j < numCombs; ++j)   // the combs in parallel
        {
            outL += processComb (combL[j].buffer, combL[j].index, combL[j].last, input, damp, feedbck);
            stepIndex (combL[j].index, combL[j].size);
            outR += processComb (combR[j].buffer, combR[j].index, combR[j].last, input, damp, feedbck);
            stepIndex (combR[j].index, combR[j].size);
        }

        for (int j = 0; j < numAllPasses; ++j)   // the all-passes in series
        {
            outL = processAllPass (allPassL[j].buffer, allPassL[j].index, outL);
            stepIndex (allPassL[j].index, allPassL[j].size);
            outR = processAllPass (allPassR[j].buffer, allPassR[j].index, outR);
            stepIndex (allPassR[j].index, allPassR[j].size);
        }

        const float dry = dryGain.next();
        const float wet1 = wetGain1.next();
        const float wet2 = wetGain2.next();

        // left[i] can be overwritten here because the right channel's mix needs only outL, outR
        // and right[i].
        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

} // namespace thud
