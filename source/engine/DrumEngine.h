#pragma once

#include "definition/Sound.h"
#include "engine/KitEngine.h"
#include "engine/NoiseGain.h"
#include "engine/ParameterSnapshot.h"
#include "engine/SignalRoutines.h"
#include "engine/Voice.h"

#include <array>

namespace thud
{

// Sounds that cut each other off: a new hit of a group shortens every voice of the group that
// is already sounding.
enum class ChokeGroup
{
    none,
    kick,   // a kick cuts the kick before it
    hats    // a closed or open hat cuts both hats, when hatChoke is on
};

// How a choke group cuts: the fade time it gives the voices it shortens, and the switch that
// turns it on (nullptr: always on).
struct ChokeRule
{
    float fadeSeconds;
    bool ParameterSnapshot::*enabledBy;
};

// One sound as the engine plays it: its setup and synthesis, the group it chokes, the snapshot
// field holding its Living amount, and the bus (and routing entry) its samples go to.
struct SoundRow
{
    Sound sound;
    SetupFunction setup;
    RenderFunction render;
    ChokeGroup chokeGroup;
    float ParameterSnapshot::*livingAmount;
    int bus;
};

// The drum engine: 32 voices, a per-block parameter snapshot, one random generator shared by
// every voice, and a render loop in chunks of at most 256 samples with one stereo bus per sound.
class DrumEngine final : public KitEngine
{
public:
    static constexpr int numVoices = 32;
    static constexpr int chunkSize = 256;
    static constexpr int numBuses = numSounds;
    static_assert (numBuses <= OutputRouting::numRoutes && reverbOutputIndex < 32,
                   "every bus needs a routing entry and a bit of the sounding mask");

    // The row of a sound, and the rule of a choke group (ChokeGroup::none: never chokes).
    static const SoundRow& soundRow (Sound sound) noexcept;
    static const ChokeRule* chokeRule (ChokeGroup group) noexcept;

    explicit DrumEngine (uint64_t seed);

    void prepare (double sampleRate) override;
    void reset() override;
    void updateParameters (juce::AudioProcessorValueTreeState& tree) override;
    void trigger (int sound, int variant, float velocity, bool living, float transposeSemitones) override;
    void stopSound (int sound) override;
    void render (const OutputRouting& routing, int numSamples) override;
    bool isActive() const override;

    // Replaces the snapshot directly (tests, offline renders that do not own a tree).
    void setSnapshot (const ParameterSnapshot& s) noexcept { snapshot = s; }

    // What the voices see of the engine while they render, and while a hit is set up (the Living
    // amount of the most recent hit and the given transposition). Audio thread (or the
    // renderer's thread), like everything here.
    VoiceContext voiceContext() noexcept { return { snapshot, rng, sampleRateFloat, noise }; }
    HitContext hitContext (float transposeSemitones) noexcept
    {
        return { voiceContext(), livingAmount, transposeSemitones };
    }

    float livingFraction() const noexcept { return livingAmount; }
    Random48& random() noexcept { return rng; }

    // The gains on the noise sources for the rate (exactly 1 at 44.1 kHz), set by prepare.
    // setNoiseGains replaces them until the next prepare: unity renders the sources as drawn.
    const NoiseGains& noiseGains() const noexcept { return noise; }
    void setNoiseGains (const NoiseGains& gains) noexcept { noise = gains; }

    const Voice& voice (int index) const noexcept { return voices[(size_t) index]; }
    uint64_t randomState() const noexcept { return rng.state; }

    // A bus row as the last chunk left it (channel 0 left, 1 right; chunkSize samples). A bus
    // that had no voice playing in the last chunk is all zeros.
    const float* busRow (int bus, int channel) const noexcept
    {
        return channel == 0 ? busLeft[bus] : busRight[bus];
    }

private:
    ParameterSnapshot snapshot;
    std::array<Voice, numVoices> voices;
    float busLeft[numBuses][chunkSize];
    float busRight[numBuses][chunkSize];
    float sendLeft[chunkSize];
    float sendRight[chunkSize];
    // How many leading samples of each bus row, and of the send buffers, the last chunk wrote:
    // everything past them is zero, so clearing them alone makes the whole row zero again.
    int busWritten[numBuses] {};
    int sendWritten = 0;
    float livingAmount = 0.0f;
    double sampleRate = 48000.0;
    float sampleRateFloat = 48000.0f;
    NoiseGains noise = NoiseGains::forRate (48000.0);
    Random48 rng;

    // Parameter values resolved once per tree, so a block reads atomics without string look-ups.
    juce::AudioProcessorValueTreeState* resolvedTree = nullptr;
    std::array<std::atomic<float>*, numParameters> parameterValues {};
};

} // namespace thud
