#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace thud
{

// Reading XML that came from outside the plug-in: host state blocks, preset files, the user's
// note layout, the renderer's --preset. The framework's parser recurses once per nesting level,
// loops for ever on a processing instruction followed by text, can be made to read other files
// through a document type, and keeps attributes in lists whose handling (in the value tree and
// every later copy of it) grows with the square of their number. So every outside text is first
// scanned against bounds of its size, its elements, their nesting and their attributes; what
// exceeds them is refused before the framework's parser sees it, and treated like text that
// does not parse.
struct XmlLimits
{
    juce::int64 maximumBytes = 0;      // of the whole text (or file), UTF-8
    int maximumElements = 0;
    int maximumDepth = 0;              // the root element alone is depth 1
    int maximumAttributes = 0;         // on any one element
    int maximumAttributeLength = 0;    // bytes of one attribute value as written
};

// The bounds for the plug-in's own documents. Its largest, a state block, holds about a hundred
// elements two levels deep with at most a few attributes each and a few kilobytes of text; these
// bounds leave room for hand-edited files while keeping any input well within 100 ms.
constexpr XmlLimits documentLimits { 1024 * 1024, 2048, 16, 32, 4096 };

enum class XmlRefusal
{
    none,
    malformed,         // not XML as the framework's parser reads it
    documentType,      // <!DOCTYPE ...>
    instruction,       // <?...?> anywhere but the declaration at the start
    tooLarge,
    tooManyElements,
    tooDeep,
    tooManyAttributes,
    attributeTooLong
};

// A few words on what was refused, for messages: "nested more than 16 deep".
juce::String describeRefusal (XmlRefusal refusal, const XmlLimits& limits);

// The scan alone: what the bounds refuse in the text, or none.
XmlRefusal scanOutsideXml (const char* utf8, size_t bytes, const XmlLimits& limits);

// Parses outside text within the bounds; nullptr when it is refused or does not parse (the
// reason in `refusal` when given).
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text, const XmlLimits& limits,
                                                   XmlRefusal* refusal = nullptr);

// What reading an outside XML file gave: the document, or why there is none.
struct OutsideXmlFile
{
    enum class Problem
    {
        none,
        missing,
        isFolder,
        unreadable,
        tooLarge,   // larger than the limits' maximum bytes: not opened at all
        refused     // did not parse or broke a bound: see refusal
    };

    std::unique_ptr<juce::XmlElement> xml;
    Problem problem = Problem::none;
    XmlRefusal refusal = XmlRefusal::none;
};

// Reads and parses a file; the size is checked before a byte of it is read.
OutsideXmlFile readOutsideXmlFile (const juce::File& file, const XmlLimits& limits);

// A value tree from outside XML. Text and CDATA content has no place in a value tree, so it is
// dropped here instead of reaching the framework's converter, which treats it as a programming
// error.
juce::ValueTree treeFromOutsideXml (const juce::XmlElement& xml);

// The layout of the files the plug-in writes (presets, the note layout): the standard XML
// declaration, CRLF line ends, lines wrapped at 60 characters.
juce::XmlElement::TextFormat fileTextFormat();

} // namespace thud
