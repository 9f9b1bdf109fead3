#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace thud
{

class KitProcessor;

class KitEditor final : public juce::AudioProcessorEditor
{
public:
    explicit KitEditor (KitProcessor& processor);
    ~KitEditor() override;

    void paint (juce::Graphics& g) override;

private:
    [[maybe_unused]] KitProcessor& kit;   // used once the editor has content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitEditor)
};

} // namespace thud
