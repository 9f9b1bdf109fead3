#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace thud
{

// A value tree from XML that came from outside (a host state, a preset or layout file). Text and
// CDATA content has no place in a value tree, so it is dropped here instead of reaching the
// framework's converter, which treats it as a programming error.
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
