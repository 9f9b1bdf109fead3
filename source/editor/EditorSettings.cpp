/*
 * Keeps one number, the editor's size in per cent, in a small XML file. Both directions clamp to
 * the same range, and loading answers 0 for whatever it can't use, so the caller picks its own
 * fallback.
 */
#include "editor/EditorSettings.h"

#include "definition/ProductInfo.h"


namespace thud::editorSettings
{
namespace
{
const juce::Identifier rootType ("EDITOR"), scaleAttr ("scale");
} // namespace

juce::File file()
{
    return product::userDataFolder().getChildFile ("Editor.xml");
}

int loadDefaultPercent()
{
    const auto f = file();
    // A settings file is a few dozen bytes; anything far larger is not ours.
    if (! f.existsAsFile() || f.getSize() > 4096)
        return 0;
    const auto xml = juce::parseXML (f.loadFileAsString());
    if (xml == nullptr || ! xml->hasTagName (rootType.toString()) || ! xml->hasAttribute (scaleAttr.toString()))
        return 0;
    const int percent = xml->getIntAttribute (scaleAttr.toString());
    // Zero, negative and non-numeric text (which reads as 0) count as no default; 30 becomes 75
    // and 500 becomes 200.
    return percent > 0 ? juce::jlimit (minimumPercent, maximumPercent, percent) : 0;
}

bool saveDefaultPercent (int percent)
{
    const auto f = file();
    // The first save may come before the folder exists.
    if (! f.getParentDirectory().createDirectory().wasOk())
        return false;
    juce::XmlElement xml (rootType.toString());
    xml.setAttribute (scaleAttr.toString(), juce::jlimit (minimumPercent, maximumPercent, percent));

    juce::TemporaryFile temporary (f);
    if (! xml.writeTo (temporary.getFile()))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace thud::editorSettings
