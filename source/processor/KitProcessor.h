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

// The object the host loads, without its editor (the plug-in's entry file adds that, so this
// room never reaches up to the editor). Owns the parameter tree, the live engine, the note map
// and the preset library; the editor talks to it only through atomics and the parameter tree.
class KitProcessor : public juce::AudioProcessor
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
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    // One program, named after the product; changing or renaming it does nothing.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The version of the state block this build writes (the root's "stateVersion" attribute).
    // Blocks without one come from version 0.2.0 and are read the same way: the parameter IDs
    // never change meaning.
    static constexpr int stateVersion = 1;

    // Velocity of a hit played from a pad in the editor.
    static constexpr float padVelocity = 0.9f;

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

    // Any thread: every parameter's current value in real units (a choice as its index, a
    // switch as 0 or 1), indexed by ParamIndex, read from the tree's atomics without a lock.
    // A renderer on another thread works on this copy and never touches the tree.
    std::array<float, numParameters> currentValues() const noexcept;

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    NoteMap& getNoteMap() noexcept { return noteMap; }
    const NoteMap& getNoteMap() const noexcept { return noteMap; }
    PresetLibrary& getPresetLibrary() noexcept { return presets; }
    const KitDescription& getDescription() const noexcept { return *description; }

    // The editor's size in per cent of its logical size (75 to 200), saved with the project as
    // the state's editorScale attribute; 0 while neither an editor nor a restored state set one.
    // Written and read by the message thread and by setStateInformation.
    std::atomic<int> editorScalePercent { 0 };

private:
    class BlockRender;

    static BusesProperties makeBuses();
    float outputGainTarget() const noexcept;

    // The steps of one audio block, in the order processBlock takes them.
    double hostTempo() const;
    void applyMutes() noexcept;
    void playPadRequests() noexcept;
    OutputRouting routeOutputs (juce::AudioBuffer<float>& buffer) const noexcept;
    void playMidi (const juce::MidiBuffer& midi, BlockRender& render) noexcept;
    void applyOutputStage (juce::AudioBuffer<float>& buffer) noexcept;

    const KitDescription* description;
    NoteMap noteMap;
    juce::AudioProcessorValueTreeState parameters;
    PresetLibrary presets;
    std::array<std::atomic<uint32_t>, 16> hitCounts;
    std::unique_ptr<KitEngine> engine;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain;
    std::atomic<uint32_t> pendingPadHits { 0 }, pendingPadReleases { 0 };
    std::array<bool, 16> muted {}, wasMuted {};

    // Resolved once so no thread looks parameters up by name while it runs.
    std::array<std::atomic<float>*, numParameters> parameterValues {};
    std::atomic<float>* outputParam = nullptr;
    std::array<std::atomic<float>*, numSounds> muteParams {};
    std::array<std::atomic<float>*, numSounds + 1> ownOutParams {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitProcessor)
};

} // namespace thud
