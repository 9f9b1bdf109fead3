#pragma once

#include "definition/Sound.h"
#include "engine/ReverbBus.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace thud
{

// Where a render adds its output. Pointers may coincide: the engine only adds, so sounds that
// share a channel sum there. The per-sound arrays have room for more sounds than the kit has;
// only the first numSounds entries are used.
struct OutputRouting
{
    static constexpr int numRoutes = 16;

    float* left[numRoutes] {};
    float* right[numRoutes] {};
    float* reverbLeft = nullptr;
    float* reverbRight = nullptr;

    // The same routing, starting `offset` samples later in every channel.
    OutputRouting advancedBy (int offset) const noexcept
    {
        OutputRouting r = *this;
        for (int i = 0; i < numRoutes; ++i)
        {
            if (r.left[i] != nullptr) r.left[i] += offset;
            if (r.right[i] != nullptr) r.right[i] += offset;
        }
        if (r.reverbLeft != nullptr) r.reverbLeft += offset;
        if (r.reverbRight != nullptr) r.reverbRight += offset;
        return r;
    }
};

// The engine interface the processor and the offline renderer talk to. An instance is used by
// one thread only: the live engine by the audio thread, a renderer's private engine by the
// thread that renders.
class KitEngine
{
public:
    virtual ~KitEngine() = default;

    virtual void prepare (double sampleRate) = 0;
    virtual void reset() = 0;
    virtual void updateParameters (juce::AudioProcessorValueTreeState& tree) = 0;
    virtual void trigger (int sound, int variant, float velocity, bool living, float transposeSemitones) = 0;
    virtual void stopSound (int sound) = 0;
    virtual void noteOff (int sound) { juce::ignoreUnused (sound); }
    virtual void setTempo (double bpm) { juce::ignoreUnused (bpm); }
    virtual void render (const OutputRouting& routing, int numSamples) = 0;
    virtual bool isActive() const = 0;

    // Renders one stereo mix of every sound and the reverb into two buffers, which it clears first.
    void renderMix (float* left, float* right, int numSamples);

    // The outputs that renders have added anything into since the previous call: bit s for sound
    // s's routing entry, bit reverbOutputIndex for the reverb return. A clear bit means those
    // renders added nothing but zeros there (a silent sound's bus is not added at all), so
    // channels the caller cleared and that only clear-bit outputs point at are still exactly
    // zero. Returns the bits and starts collecting anew: call it once per block, after the
    // block's renders. Same thread as render.
    uint32_t takeSoundingOutputs() noexcept
    {
        const uint32_t bits = soundingOutputs;
        soundingOutputs = 0;
        return bits;
    }

    ReverbBus reverbBus;

protected:
    uint32_t soundingOutputs = 0;
};

} // namespace thud
