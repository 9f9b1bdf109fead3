#include "PluginEntry.h"

#include "editor/KitEditor.h"

namespace thud
{

juce::AudioProcessorEditor* KitPlugin::createEditor() { return new KitEditor (*this); }

} // namespace thud

// The framework's plug-in client asks for this to make a new instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new thud::KitPlugin();
}
