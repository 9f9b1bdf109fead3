#include "processor/PluginState.h"

#include "processor/KitProcessor.h"
#include "definition/XmlInput.h"

#include <cstring>

namespace thud
{
namespace
{
const juce::Identifier presetNameAttr ("presetName"), versionAttr ("stateVersion"), notesType ("NOTES");
// The editor's size; a reader that does not know the attribute ignores it.
const juce::Identifier editorScaleAttr ("editorScale");
constexpr unsigned char magic[4] = { 0x56, 0x43, 0x32, 0x21 };   // "VC2!"
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes, const juce::Identifier& rootType)
{
    if (data == nullptr || sizeInBytes < 9 || std::memcmp (data, magic, sizeof (magic)) != 0)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    const int textBytes = std::min (length, sizeInBytes - 8);
    // A private copy with zeros after it: the UTF-8 reader may look a few bytes past a cut-off
    // character, and the host's block ends where it ends.
    juce::HeapBlock<char> text ((size_t) textBytes + 4, true);
    std::memcpy (text.get(), bytes + 8, (size_t) textBytes);
    if (! juce::CharPointer_UTF8::isValidString (text.get(), textBytes))
        return nullptr;

    auto xml = PresetLibrary::parseUntrustedXml (juce::String::fromUTF8 (text.get(), textBytes));
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootType.toString()))
        return nullptr;
    xml->setTagName (rootType.toString());
    return xml;
}

void KitProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // presetName and the note map go into the copy only; the live tree never holds them.
    auto state = parameters.copyState();
    state.setProperty (presetNameAttr, presets.currentKey(), nullptr);
    state.setProperty (versionAttr, stateVersion, nullptr);
    state.appendChild (noteMap.toTree(), nullptr);
    if (const int percent = editorScalePercent.load(); percent > 0)
        state.setProperty (editorScaleAttr, percent, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);   // "VC2!", length, one-line XML, zero byte
}

void KitProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateBlock (data, sizeInBytes, presets.stateIdentifier());
    if (xml == nullptr)
        return;

    auto tree = treeFromOutsideXml (*xml);
    // Every version so far is read the same way, a block without one (0.2.0) included. The
    // version describes the block, not the parameters, so it does not stay on the live tree.
    tree.removeProperty (versionAttr, nullptr);
    presets.setCurrentKey (tree.hasProperty (presetNameAttr) ? tree.getProperty (presetNameAttr).toString()
                                                             : juce::String ("Init"));

    // Without the attribute (an older state) the editor keeps its size.
    if (tree.hasProperty (editorScaleAttr))
    {
        const int percent = (int) tree.getProperty (editorScaleAttr);
        if (percent > 0)
            editorScalePercent.store (juce::jlimit (75, 200, percent));
        tree.removeProperty (editorScaleAttr, nullptr);
    }

    // Without a NOTES child the map keeps what it has (for a new instance, the user default).
    const auto notes = tree.getChildWithName (notesType);
    if (notes.isValid())
        noteMap.loadFromTree (notes);
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (notesType))
            tree.removeChild (i, nullptr);

    presets.replaceParameterState (tree);
}

} // namespace thud
