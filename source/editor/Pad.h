#pragma once

#include "definition/KitDescription.h"
#include "editor/KitEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace thud
{

// The editor's button for one sound: plays and selects it on press, shows its name, colour,
// note summary, hit flash, mute button and badges. It knows nothing of the processor: the
// editor hands it two callbacks and sets its flags from its timer.
class KitEditor::Pad final : public juce::Component, public juce::SettableTooltipClient
{
public:
    using Callback = std::function<void (int sound)>;

    Pad (int index, const SoundInfo& sound, const juce::String& soundWord,
         juce::AudioProcessorValueTreeState& parameters, Callback onPress, Callback onRelease);
    ~Pad() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    int getIndex() const noexcept { return index; }
    const SoundInfo& getSound() const noexcept { return sound; }
    juce::TextButton& getMuteButton() noexcept { return muteButton; }
    bool isMuted() const { return muteButton.getToggleState(); }

    // The editor changes these and repaints the pad when one of them changed.
    bool selected = false;
    bool ownOut = false;
    bool busActive = true;
    bool learning = false;
    float flash = 0.0f;
    juce::String summary;

    // The pad's colours for its current state: body base colour, and name text.
    juce::Colour baseColour() const;
    juce::Colour nameColour() const;

private:
    int index;
    SoundInfo sound;
    Callback pressCallback, releaseCallback;
    juce::TextButton muteButton { "M" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> muteAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pad)
};

} // namespace thud
