/*
 * Builds the popup that lists the own-output switches. The rows and the footnote come from the kit
 * description, so a kit with other sounds needs no change here. Opening it runs from show through
 * create, which hands the finished component on to the call-out box.
 */
#include "editor/OutputsPopup.h"

#include "definition/KitDescription.h"

namespace thud::OutputsPopup
{

std::vector<LivingTarget> entries (const KitDescription& description)
{
    std::vector<LivingTarget> rows;
    for (const auto& sound : description.sounds)
        rows.push_back ({ sound.ownOutId, sound.name });
    // The reverb is no entry in the description's sounds, so its row is added by hand, with the ID
    // taken from the parameter table.
    rows.push_back ({ spec (ParamIndex::reverbOwnOut).id, "Reverb" });
    return rows;
}

juce::String heading() { return "Own output for:"; }

juce::String footnote (const KitDescription& description)
{
    return "Anything left off plays through Main. Anything on plays through its own stereo output (named after the "
           + description.soundWord
           + "), which you send to a mixer track in your DAW. In FL Studio: the plugin's cog (wrapper settings) > "
             "Processing > choose a mixer track for each output.";
}

std::unique_ptr<ToggleListPopup> create (juce::AudioProcessorValueTreeState& parameters, const KitDescription& description)
{
    return std::make_unique<ToggleListPopup> (parameters, heading(), entries (description), footnote (description));
}

juce::CallOutBox& show (juce::AudioProcessorValueTreeState& parameters, const KitDescription& description,
                        juce::Component& outputsButton)
{
    return launchCallOut (create (parameters, description), outputsButton);
}

} // namespace thud::OutputsPopup
