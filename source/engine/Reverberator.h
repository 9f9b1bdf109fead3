#pragma once

#include <vector>

namespace thud
{

// The stereo reverberator of the shared reverb bus: eight parallel damped combs into four
// series all-passes per channel, the right channel's delays 23 samples (at 44.1 kHz) longer,
// with every setting glided over 10 ms. Its arithmetic is that of the framework's juce::Reverb,
// operation for operation, so it gives the same samples; it differs in how it gets there:
//  - the delay lines wrap their index by a compare instead of an integer division;
//  - all 24 delay lines live in one block of memory allocated by setSampleRate;
//  - it sleeps: once the input has been silent and every value held in its delay lines and
//    damping filters has stayed below `sleepThreshold` for as long as the longest line, it
//    clears its state and stops computing until the input returns.
//
// The framework's denormal guard (adding and subtracting 0.1) stays: it is not only a guard but
// rounds every stored value to the grid of 0.1's last bit (about 7.5e-9), so dropping it would
// change the samples even where the processor flushes denormals to zero.
class Reverberator
{
public:
    struct Parameters
    {
        float roomSize = 0.5f;     // 0 to 1
        float damping = 0.5f;      // 0 (none) to 1 (fully damped)
        float wetLevel = 0.33f;    // 0 to 1
        float dryLevel = 0.4f;     // 0 to 1
        float width = 1.0f;        // 0 (mono) to 1 (wide)
        float freezeMode = 0.0f;   // at 0.5 or above the combs hold what they have forever
    };

    // Sleeping means dropping what is left in the lines, so the threshold has two bounds.
    // From below: the guard's rounding keeps a residue circulating forever in a reverb fed
    // silence; measured over 30 s after a loud input it holds stored values up to 6.7e-6 (room
    // 0.98, any rate from 44.1 to 192 kHz; 1.4e-6 at room 0.64) and returns up to 1e-5, so a
    // threshold under that would never be reached. From above: what is dropped must not be
    // heard. With every stored value under 2e-5 the return is under 12 x 2e-5 (eight combs, then
    // four all-passes that each add at most one stored value); what a reverb that never sleeps
    // goes on returning after that point measures at most 3.5e-5 (-89 dBFS) before the return
    // level and the gate: below a 16-bit converter's noise floor, and falling towards the residue.
    // An offline render stops once the return is under 2e-5, before that point.
    static constexpr float sleepThreshold = 2.0e-5f;

    Reverberator();

    // Allocates the delay lines for the rate and clears them; not for the audio thread.
    void setSampleRate (double sampleRate);
    void setParameters (const Parameters& newParameters) noexcept;
    const Parameters& getParameters() const noexcept { return parameters; }

    // Clears every delay line and filter; the settings and their glides stay as they are.
    void reset() noexcept;

    // Replaces the two channels by the reverberated signal (wet and dry mixed).
    void processStereo (float* left, float* right, int numSamples) noexcept;

    bool isAsleep() const noexcept { return asleep; }

    // On by default. Off, it runs every sample as the framework's reverb does, residue and all:
    // the reference that a sleeping one is compared with.
    void setSleepAllowed (bool allowed) noexcept
    {
        sleepAllowed = allowed;
        quietSamples = 0;
    }

    // The largest absolute value held in any delay line or damping filter (tests).
    float largestStoredValue() const noexcept;

private:
    // The framework's linear SmoothedValue<float>: same steps, same rounding.
    struct Glide
    {
        float current = 0.0f, target = 0.0f, step = 0.0f;
        int countdown = 0, stepsToTarget = 0;

        void setCurrentAndTarget (float v) noexcept
        {
            target = current = v;
            countdown = 0;
        }
        void setSteps (int steps) noexcept
        {
            stepsToTarget = steps;
            setCurrentAndTarget (target);
        }
        void setTarget (float v) noexcept
        {
            if (v == target)
                return;
            if (stepsToTarget <= 0)
            {
                setCurrentAndTarget (v);
                return;
            }
            target = v;
            countdown = stepsToTarget;
            step = (target - current) / (float) countdown;
        }
        float next() noexcept
        {
            if (countdown <= 0)
                return target;
            --countdown;
            if (countdown > 0)
                current += step;
            else
                current = target;
            return current;
        }
        // The same as calling next() numSamples times.
        void advance (int numSamples) noexcept
        {
            for (int i = 0; i < numSamples && countdown > 0; ++i)
                next();
        }
    };

    struct Line
    {
        float* buffer = nullptr;
        int size = 0;
        int index = 0;
        float last = 0.0f;   // the comb's damping filter (unused by the all-passes)
    };

    static constexpr int numCombs = 8, numAllPasses = 4;

    void updateDamping() noexcept;
    void processAwake (float* left, float* right, int numSamples) noexcept;
    void trackQuiet (int numSamples) noexcept;

    Parameters parameters;
    float gain = 0.015f;
    Glide damping, feedback, dryGain, wetGain1, wetGain2;

    std::vector<float> storage;
    Line combs[2][numCombs];
    Line allPasses[2][numAllPasses];
    int longestLine = 0;

    int quietSamples = 0;   // samples for which the input was silent and every stored value quiet
    bool asleep = false;
    bool sleepAllowed = true;
};

} // namespace thud
