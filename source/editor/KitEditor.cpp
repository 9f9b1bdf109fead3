#include "editor/KitEditor.h"

#include "processor/KitProcessor.h"

namespace thud
{

KitEditor::KitEditor (KitProcessor& p) : juce::AudioProcessorEditor (p), kit (p)
{
    setSize (1100, 700);
}

KitEditor::~KitEditor() = default;

void KitEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF12121A));
}

} // namespace thud
