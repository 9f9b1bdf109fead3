#include "definition/XmlInput.h"

namespace thud
{

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text, int maximumElements)
{
    // A document type declaration is how the framework's parser can be made to read another
    // file or expand entities into themselves; no file or block of ours has one.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;

    // Nor has a processing instruction anywhere but the declaration at the start; the framework's
    // parser loops for ever on one that is followed by text inside an element.
    auto rest = text.getCharPointer().findEndOfWhitespace();
    if (juce::CharacterFunctions::compareUpTo (rest, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
    {
        const int end = rest.indexOf (juce::CharPointer_ASCII ("?>"));
        if (end < 0)
            return nullptr;
        rest += end + 2;
    }
    if (rest.indexOf (juce::CharPointer_ASCII ("<?")) >= 0)
        return nullptr;

    int elements = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '<')
            continue;
        const auto next = *(p + 1);
        if (next != '/' && next != '?' && next != '!' && ++elements > maximumElements)
            return nullptr;
    }
    return juce::parseXML (text);
}

} // namespace thud
