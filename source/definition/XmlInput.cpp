#include "definition/XmlInput.h"

#include <algorithm>
#include <cstring>

namespace thud
{
namespace
{
bool startsWith (const char* p, const char* end, const char* literal)
{
    const auto length = std::strlen (literal);
    return (size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
}

// The first byte after `literal`, searching from p; nullptr when it does not occur.
const char* skipPast (const char* p, const char* end, const char* literal)
{
    const auto length = std::strlen (literal);
    const auto* found = std::search (p, end, literal, literal + length);
    return found == end ? nullptr : found + length;
}

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

juce::String describeRefusal (XmlRefusal refusal, const XmlLimits& limits)
{
    switch (refusal)
    {
        case XmlRefusal::none: return {};
        case XmlRefusal::malformed: return "not valid XML";
        case XmlRefusal::documentType: return "holds a document type declaration";
        case XmlRefusal::instruction: return "holds a processing instruction";
        case XmlRefusal::tooLarge: return "larger than " + juce::String (limits.maximumBytes / 1024) + " KB";
        case XmlRefusal::tooManyElements: return "more than " + juce::String (limits.maximumElements) + " elements";
        case XmlRefusal::tooDeep: return "nested more than " + juce::String (limits.maximumDepth) + " deep";
        case XmlRefusal::tooManyAttributes:
            return "more than " + juce::String (limits.maximumAttributes) + " attributes on one element";
        case XmlRefusal::attributeTooLong:
            return "an attribute value longer than " + juce::String (limits.maximumAttributeLength) + " bytes";
    }
    return "not valid XML";
}

XmlRefusal scanOutsideXml (const char* text, size_t bytes, const XmlLimits& limits)
{
    if ((juce::int64) bytes > limits.maximumBytes)
        return XmlRefusal::tooLarge;

    // The framework reads the text as a zero-terminated string: so does the scan.
    const char* p = text;
    const char* const end = text + ::strnlen (text, bytes);

    if (startsWith (p, end, "\xEF\xBB\xBF"))
        p += 3;
    while (p < end && isSpace (*p))
        ++p;
    if (startsWith (p, end, "<?xml"))
        if ((p = skipPast (p + 5, end, "?>")) == nullptr)
            return XmlRefusal::malformed;

    // The framework's parser loops for ever on a processing instruction followed by text inside
    // an element, and on broken input it reads quotes, comments and sections otherwise than this
    // scan does. None of our files or blocks holds "<?" anywhere after the declaration (a
    // written value has its '<' escaped), so wherever it stands it refuses the input.
    if (skipPast (p, end, "<?") != nullptr)
        return XmlRefusal::instruction;

    int elements = 0, depth = 0;
    while (p < end)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (startsWith (p, end, "<!--"))
        {
            if ((p = skipPast (p + 4, end, "-->")) == nullptr)
                return XmlRefusal::malformed;
            continue;
        }
        if (startsWith (p, end, "<![CDATA["))
        {
            if ((p = skipPast (p + 9, end, "]]>")) == nullptr)
                return XmlRefusal::malformed;
            continue;
        }
        if (p + 1 >= end)
            return XmlRefusal::malformed;
        // No file or block of ours has a document type (through which the framework's parser
        // can be made to read another file or expand entities), nor a processing instruction
        // after the declaration (the framework's parser loops for ever on one followed by text).
        if (p[1] == '!')
            return XmlRefusal::documentType;
        if (p[1] == '?')
            return XmlRefusal::instruction;
        if (p[1] == '/')
        {
            if (--depth < 0)
                return XmlRefusal::malformed;
            if ((p = skipPast (p + 2, end, ">")) == nullptr)
                return XmlRefusal::malformed;
            continue;
        }

        // An opening tag: every "=" outside a quoted value starts an attribute.
        if (++elements > limits.maximumElements)
            return XmlRefusal::tooManyElements;
        int attributes = 0;
        bool selfClosing = false;
        const char* q = p + 1;
        for (;; ++q)
        {
            if (q >= end)
                return XmlRefusal::malformed;
            const char c = *q;
            if (c == '"' || c == '\'')
            {
                const auto* close = static_cast<const char*> (std::memchr (q + 1, c, (size_t) (end - q - 1)));
                if (close == nullptr)
                    return XmlRefusal::malformed;
                if (close - q - 1 > limits.maximumAttributeLength)
                    return XmlRefusal::attributeTooLong;
                q = close;
            }
            else if (c == '=')
            {
                if (++attributes > limits.maximumAttributes)
                    return XmlRefusal::tooManyAttributes;
            }
            else if (c == '>')
            {
                selfClosing = q[-1] == '/';
                break;
            }
            else if (c == '<')
                return XmlRefusal::malformed;
        }
        if (! selfClosing && ++depth > limits.maximumDepth)
            return XmlRefusal::tooDeep;
        p = q + 1;
    }
    return XmlRefusal::none;
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text, const XmlLimits& limits, XmlRefusal* refusal)
{
    const char* utf8 = text.toRawUTF8();
    auto found = scanOutsideXml (utf8, std::strlen (utf8), limits);
    std::unique_ptr<juce::XmlElement> xml;
    if (found == XmlRefusal::none)
    {
        xml = juce::parseXML (text);
        if (xml == nullptr)
            found = XmlRefusal::malformed;
    }
    if (refusal != nullptr)
        *refusal = found;
    return xml;
}

OutsideXmlFile readOutsideXmlFile (const juce::File& file, const XmlLimits& limits)
{
    OutsideXmlFile result;
    if (file.isDirectory())
    {
        result.problem = OutsideXmlFile::Problem::isFolder;
        return result;
    }
    if (! file.existsAsFile())
    {
        result.problem = OutsideXmlFile::Problem::missing;
        return result;
    }
    if (file.getSize() > limits.maximumBytes)
    {
        result.problem = OutsideXmlFile::Problem::tooLarge;
        return result;
    }

    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        result.problem = OutsideXmlFile::Problem::unreadable;
        return result;
    }
    // The file may have grown since its size was asked: one byte more than the bound is enough
    // to tell.
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) limits.maximumBytes + 1);
    if ((juce::int64) data.getSize() > limits.maximumBytes)
    {
        result.problem = OutsideXmlFile::Problem::tooLarge;
        return result;
    }

    // UTF-8 (its byte order mark allowed), or UTF-16 with its byte order mark, as the framework
    // reads text files; bytes that are neither are broken input.
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    const auto size = data.getSize();
    const bool utf16 = size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
    if (! utf16 && ! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data.getData()), (int) size))
    {
        result.problem = OutsideXmlFile::Problem::refused;
        result.refusal = XmlRefusal::malformed;
        return result;
    }
    result.xml = parseOutsideXml (data.toString(), limits, &result.refusal);
    if (result.xml == nullptr)
        result.problem = OutsideXmlFile::Problem::refused;
    return result;
}

juce::ValueTree treeFromOutsideXml (const juce::XmlElement& xml)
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

juce::XmlElement::TextFormat fileTextFormat()
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return format;
}

} // namespace thud
