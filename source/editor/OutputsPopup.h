#pragma once

#include "pages/ToggleListPopup.h"

namespace thud
{

struct KitDescription;

// The outputs popup: a ToggleListPopup with one own-output switch per sound, in sound order, and
// the reverb's last, with a footnote on how the host picks the outputs up.
namespace OutputsPopup
{
// (parameter ID, label) per row: every sound's own-output switch, then "reverbOwnOut".
std::vector<LivingTarget> entries (const KitDescription& description);

juce::String heading();
juce::String footnote (const KitDescription& description);

std::unique_ptr<ToggleListPopup> create (juce::AudioProcessorValueTreeState& parameters,
                                         const KitDescription& description);

// The click action of the editor's Outputs button: the popup in an asynchronous call-out box
// pointing at the button, owned by the box.
juce::CallOutBox& show (juce::AudioProcessorValueTreeState& parameters, const KitDescription& description,
                        juce::Component& outputsButton);
} // namespace OutputsPopup

} // namespace thud
