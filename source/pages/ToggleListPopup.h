#pragma once

#include "pages/DrumLookAndFeel.h"
#include "definition/PageDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace thud
{

// A heading, one tick box per on/off parameter and an optional footer text. Shown in a call-out
// box of its own on the desktop (the Living targets of a Living knob, the editor's outputs
// popup), so it carries its own look and feel. Every box is bound to its parameter: ticking it
// changes the parameter at once, and a change from elsewhere moves the box.
// Opens a popup in an asynchronous call-out box pointing at the anchor's screen rectangle. The box
// is a window of its own (no parent component); it owns the popup and deletes it when dismissed.
// It is also deleted at once when the anchor is (the editor closes): the popup is bound to the
// processor's parameters and note map, which may go right after the editor.
juce::CallOutBox& launchCallOut (std::unique_ptr<juce::Component> popup, juce::Component& anchor);

class ToggleListPopup final : public juce::Component
{
public:
    // The entries are read during construction only. An entry whose parameter is not in the tree
    // gets a box that changes nothing.
    ToggleListPopup (juce::AudioProcessorValueTreeState& parameters, const juce::String& headingText,
                     const std::vector<LivingTarget>& entries, const juce::String& footerText);
    ~ToggleListPopup() override;

    void resized() override;

    int getNumToggles() const noexcept { return toggles.size(); }
    juce::ToggleButton* getToggle (int index) const noexcept { return toggles[index]; }
    const juce::Label& getHeading() const noexcept { return heading; }
    const juce::Label& getFooter() const noexcept { return footer; }


    // The click action of a Living knob's Targets button.
    static juce::CallOutBox& showLivingTargets (juce::AudioProcessorValueTreeState& parameters,
                                                const std::vector<LivingTarget>& targets,
                                                juce::Component& targetsButton);

    static const juce::String livingHeading;   // "Living varies, per hit:"

private:
    DrumLookAndFeel lookAndFeel;
    juce::Label heading, footer;
    juce::OwnedArray<juce::ToggleButton> toggles;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleListPopup)
};

} // namespace thud
