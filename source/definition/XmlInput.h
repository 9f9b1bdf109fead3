#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace thud
{

// A value tree from XML that came from outside (a host state, a preset or layout file). Text and
// CDATA content has no place in a value tree, so it is dropped here instead of reaching the
// framework's converter, which treats it as a programming error.
// Parses XML text from outside the plug-in (state blocks, preset and note layout files). Refuses
// what could make the framework's parser read other files, expand entities, loop or recurse
// without bound; a refused text is treated like one that does not parse.
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text, int maximumElements);

inline juce::ValueTree treeFromOutsideXml (const juce::XmlElement& xml)
{
    if (xml.isTextElement())
        return {};

    struct Strip
    {
        static void textFrom (juce::XmlElement& e)
        {
            e.deleteAllTextElements();
            for (auto* child : e.getChildIterator())
                textFrom (*child);
        }
    };

    juce::XmlElement copy (xml);
    Strip::textFrom (copy);
    return juce::ValueTree::fromXml (copy);
}

} // namespace thud
