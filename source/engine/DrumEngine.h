#pragma once

#include "engine/KitEngine.h"
#include "engine/NoiseGain.h"
#include "engine/ParameterSnapshot.h"
#include "engine/SignalRoutines.h"
#include "engine/Voice.h"

#include <array>

namespace thud
{

// The drum engine: 32 voices, a per-block parameter snapshot, one random generator shared by
// every voice, and a render loop in chunks of at most 256 samples with one stereo bus per sound.
class DrumEngine final : public KitEngine
{
public:
    static constexpr int numVoices = 32;
    static constexpr int chunkSize = 256;
    static constexpr int numEngineSounds = 5;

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

    // Used by the voices while they set up and render. Audio thread (or the renderer's thread).
    const ParameterSnapshot& params() const noexcept { return snapshot; }
    float rate() const noexcept { return sampleRateFloat; }
    float transposeSemitones() const noexcept { return transpose; }
    float livingFraction() const noexcept { return livingAmount; }
    float coef (float seconds) const noexcept { return timeToCoef (seconds, sampleRateFloat); }
    Random48& random() noexcept { return rng; }

    // The gains on the noise sources for the rate (exactly 1 at 44.1 kHz), set by prepare.
    // setNoiseGains replaces them until the next prepare: unity renders the sources as drawn.
    const NoiseGains& noiseGains() const noexcept { return noise; }
    void setNoiseGains (const NoiseGains& gains) noexcept { noise = gains; }

    // A Living deviation in [-amount, amount): no draw at all when the target is switched off.
    float livingDraw (bool targetOn) noexcept
    {
        return targetOn ? rng.bipolar() * livingAmount : 0.0f;
    }

    const Voice& voice (int index) const noexcept { return voices[(size_t) index]; }
    uint64_t randomState() const noexcept { return rng.state; }

private:
    void renderVoice (Voice& v, const VoiceOutput& out, int numSamples) noexcept;

    ParameterSnapshot snapshot;
    std::array<Voice, numVoices> voices;
    float busLeft[numEngineSounds][chunkSize];
    float busRight[numEngineSounds][chunkSize];
    float sendLeft[chunkSize];
    float sendRight[chunkSize];
    float livingAmount = 0.0f;
    float transpose = 0.0f;
    double sampleRate = 48000.0;
    float sampleRateFloat = 48000.0f;
    NoiseGains noise = NoiseGains::forRate (48000.0);
    Random48 rng;

    // Parameter values resolved once per tree, so a block reads atomics without string look-ups.
    juce::AudioProcessorValueTreeState* resolvedTree = nullptr;
    std::array<std::atomic<float>*, numParameters> parameterValues {};
};

} // namespace thud
