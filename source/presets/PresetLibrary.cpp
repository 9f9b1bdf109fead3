#include "presets/PresetLibrary.h"

namespace thud
{

PresetLibrary::PresetLibrary (juce::AudioProcessorValueTreeState& tree, const juce::String& productFolderName,
                              const juce::String& fileExtension)
    : parameters (tree), productFolder (productFolderName), extension (fileExtension),
      current (std::make_shared<const juce::String> ("Init"))
{
}

juce::String PresetLibrary::currentKey() const
{
    return *std::atomic_load (&current);
}

void PresetLibrary::setCurrentKey (const juce::String& key)
{
    std::atomic_store (&current, std::make_shared<const juce::String> (key));
}

void PresetLibrary::installFactoryPresets (const std::vector<FactoryPreset>&, int)
{
    // Factory files are written once the preset file format lands.
}

} // namespace thud
