#pragma once

#include "processor/KitProcessor.h"

namespace thud
{

// The plug-in as the host gets it: the processor with its editor. The one place that ties the
// processor to the editor, above every other room.
class KitPlugin final : public KitProcessor
{
public:
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
};

} // namespace thud
