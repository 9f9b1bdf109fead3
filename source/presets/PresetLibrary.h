#pragma once

#include "definition/KitDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace thud
{

// The user's presets as files under the application data folder, and the current preset key.
class PresetLibrary
{
public:
    PresetLibrary (juce::AudioProcessorValueTreeState& tree, const juce::String& productFolderName,
                   const juce::String& fileExtension);

    // Current key: read by the host's thread and the editor; replaced by an atomic swap.
    juce::String currentKey() const;
    void setCurrentKey (const juce::String& key);

    void installFactoryPresets (const std::vector<FactoryPreset>& table, int version);

private:
    [[maybe_unused]] juce::AudioProcessorValueTreeState& parameters;   // used by the preset file code to come
    juce::String productFolder, extension;
    std::shared_ptr<const juce::String> current;
};

} // namespace thud
