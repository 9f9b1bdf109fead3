#pragma once

#include "definition/KitDescription.h"
#include "engine/KitEngine.h"
#include "presets/PresetLibrary.h"
#include "processor/NoteMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace thud
{

// The object the host loads. Owns the parameter tree, the live engine, the note map and the
// preset library; the editor talks to it only through atomics and the parameter tree.
class KitProcessor final : public juce::AudioProcessor
{
public:
    KitProcessor();
    ~KitProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Message thread: the pad is played (or released) at the start of the next audio block.
    void requestPadHit (int sound) noexcept;
    void requestPadRelease (int sound) noexcept;

    // Hits of a sound so far; read by the editor's timer.
    uint32_t hitCount (int sound) const noexcept;

    // First channel of the sound's own output bus (sound 5 is the reverb) in a buffer of
    // numChannels channels, or -1 when the host has that bus disabled or it does not fit.
    int ownOutputChannel (int sound, int numChannels) const noexcept;
    bool ownOutputActive (int sound) const noexcept;
    static juce::String busName (int index);

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    NoteMap& getNoteMap() noexcept { return noteMap; }
    const NoteMap& getNoteMap() const noexcept { return noteMap; }
    PresetLibrary& getPresetLibrary() noexcept { return presets; }
    const KitDescription& getDescription() const noexcept { return *description; }

    // The soft clipper applied to every output sample: unchanged up to 0.8, then a tanh knee
    // that approaches but never reaches full scale.
    static float softClip (float x) noexcept;

    // Message thread: every parameter's current value in real units, indexed by ParamIndex, for
    // renders that run elsewhere on a copy.
    std::array<float, numParameters> currentValues() const;

    // The editor's size in per cent of its logical size (75 to 200), saved with the project as
    // the state's editorScale attribute; 0 while neither an editor nor a restored state set one.
    // Written and read by the message thread and by setStateInformation.
    std::atomic<int> editorScalePercent { 0 };

    // Current sample rate as prepared by the host (48000 until then).
    double preparedSampleRate() const noexcept { return currentSampleRate; }

private:
    static BusesProperties makeBuses();
    float outputGainTarget() const noexcept;

    const KitDescription* description;
    NoteMap noteMap;
    juce::AudioProcessorValueTreeState parameters;
    PresetLibrary presets;
    std::array<std::atomic<uint32_t>, 16> hitCounts;
    std::unique_ptr<KitEngine> engine;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain;
    std::atomic<uint32_t> pendingPadHits { 0 }, pendingPadReleases { 0 };
    std::array<bool, 16> muted {}, wasMuted {};
    double currentSampleRate = 48000.0;

    // Resolved once so the audio thread never looks parameters up by name.
    std::atomic<float>* outputParam = nullptr;
    std::array<std::atomic<float>*, numSounds> muteParams {};
    std::array<std::atomic<float>*, numSounds + 1> ownOutParams {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitProcessor)
};

} // namespace thud
