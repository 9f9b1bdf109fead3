#include "presets/PresetLibrary.h"
#include "definition/FileOutput.h"
#include "definition/ParameterCatalogue.h"
#include "definition/ProductInfo.h"
#include "definition/XmlInput.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

namespace thud
{
namespace
{
const juce::Identifier paramType ("PARAM"), idAttr ("id"), valueAttr ("value"), factoryVersionAttr ("factoryVersion"),
    presetNameAttr ("presetName");

// A parameter value is a decimal number; a longer text is not one of ours, and every later
// get-state would copy it.
constexpr int longestValueText = 64;

// Writes a tree as a preset file, whole or not at all.
juce::Result writePresetFile (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return juce::Result::fail ("nothing to write");
    juce::String error;
    if (! replaceFile (file, [&] (juce::OutputStream& out) { xml->writeTo (out, fileTextFormat()); return true; }, error))
        return juce::Result::fail (error);
    return juce::Result::ok();
}

// The path a file really lives at, links resolved; empty when it does not exist.
juce::String resolvedPath (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.exists() ? file.getFullPathName() : juce::String();
#else
    char buffer[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), buffer) == nullptr)
        return {};
    return juce::String::fromUTF8 (buffer);
#endif
}

bool isSameOrBelow (const juce::String& path, const juce::String& root)
{
    const auto sep = juce::String::charToString (juce::File::getSeparatorChar());
    return path.isNotEmpty() && (path == root || path.startsWith (root.endsWith (sep) ? root : root + sep));
}

// True when the nearest existing folder on the way from the file up to the root (or the file
// itself, when it exists) really lies inside the root, so writing or reading there cannot
// follow a link out of it.
bool staysInside (const juce::File& file, const juce::File& root, bool fileMustBeBelow)
{
    const auto realRoot = resolvedPath (root);
    if (realRoot.isEmpty())
        return false;

    auto probe = file;
    while (! probe.exists())
    {
        const auto parent = probe.getParentDirectory();
        if (parent == probe)
            return false;
        probe = parent;
    }
    const auto real = resolvedPath (probe);
    if (probe == file && fileMustBeBelow)
        return real != realRoot && isSameOrBelow (real, realRoot);
    return isSameOrBelow (real, realRoot);
}

// A factory version is read from its leading ASCII digits; none at all count as 0.
int leadingNumber (const juce::String& text)
{
    juce::int64 value = 0;
    for (auto p = text.getCharPointer(); *p >= '0' && *p <= '9'; ++p)
        value = std::min<juce::int64> (INT_MAX, value * 10 + (*p - '0'));
    return (int) value;
}

bool keyOrder (const juce::String& a, const juce::String& b)
{
    const int c = a.compareIgnoreCase (b);
    return c != 0 ? c < 0 : a.compare (b) < 0;
}
} // namespace

PresetLibrary::PresetLibrary (juce::AudioProcessorValueTreeState& tree, const juce::String& productFolderName,
                              const juce::String& fileExtension)
    : parameters (tree), stateType (tree.state.getType()), productFolder (productFolderName), extension (fileExtension),
      current (std::make_shared<const juce::String> ("Init"))
{
}

juce::String PresetLibrary::currentKey() const
{
    return *std::atomic_load (&current);
}

void PresetLibrary::setCurrentKey (const juce::String& key)
{
    std::atomic_store (&current, std::make_shared<const juce::String> (key));
}

juce::File PresetLibrary::presetFolder() const
{
    const auto folder = product::vendorDataFolder().getChildFile (productFolder).getChildFile ("Presets");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

bool PresetLibrary::isSafeKey (const juce::String& key)
{
    if (key.isEmpty() || key.containsChar ('\\') || juce::File::isAbsolutePath (key))
        return false;

    int start = 0;
    for (;;)
    {
        const int slash = key.indexOfChar (start, '/');
        const auto segment = key.substring (start, slash < 0 ? key.length() : slash);
        if (segment.isEmpty() || segment == "." || segment == "..")
            return false;
        if (slash < 0)
            return true;
        start = slash + 1;
    }
}

juce::File PresetLibrary::fileForKey (const juce::String& key) const
{
    if (! isSafeKey (key))
        return {};
    const auto folder = presetFolder();
    // Joined as text: the key's segments were checked, and no segment may be taken as a path of
    // its own (getChildFile would read "~x" as another user's home).
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString()
                           + key.replaceCharacter ('/', juce::File::getSeparatorChar()) + extension);
    if (! file.isAChildOf (folder))
        return {};
    return file;
}

juce::StringArray PresetLibrary::listPresets() const
{
    juce::StringArray keys;
    const auto folder = presetFolder();
    if (! folder.isDirectory())
        return keys;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*" + extension,
                                                   juce::File::FollowSymlinks::noCycles))
    {
        const auto folderPart = file.getParentDirectory().getRelativePathFrom (folder).replaceCharacter ('\\', '/');
        const auto namePart = file.getFileName().upToLastOccurrenceOf (".", false, false);
        const auto key = folderPart.isEmpty() || folderPart == "." ? namePart : folderPart + "/" + namePart;
        // What this library would refuse to load (an odd name, a link out of the folder) is not
        // offered, nor the temporary file of a save still in progress in another instance.
        if (isSafeKey (key) && ! ReplacingFile::isTemporaryName (namePart) && staysInside (file, folder, true))
            keys.add (key);
    }
    std::sort (keys.begin(), keys.end(), keyOrder);
    return keys;
}

juce::StringArray PresetLibrary::listFolders() const
{
    juce::StringArray folders;
    for (const auto& key : listPresets())
        if (key.containsChar ('/'))
            folders.addIfNotAlreadyThere (key.upToLastOccurrenceOf ("/", false, false));
    std::sort (folders.begin(), folders.end(), keyOrder);
    return folders;
}

std::unique_ptr<juce::XmlElement> PresetLibrary::parseUntrustedXml (const juce::String& text)
{
    return parseOutsideXml (text, documentLimits);
}

std::unique_ptr<juce::XmlElement> PresetLibrary::readPresetXml (const juce::File& file) const
{
    return readOutsideXmlFile (file, documentLimits).xml;
}

void PresetLibrary::replaceParameterState (juce::ValueTree tree)
{
    // Of several children for one ID the last one wins, as in the framework's own reading.
    std::map<juce::String, juce::ValueTree> incoming;
    for (const auto& child : tree)
    {
        const auto id = child.getProperty (idAttr).toString();
        if (child.hasType (paramType) && parameters.getParameter (id) != nullptr)
            incoming[id] = child;
    }

    // The framework resets a parameter without a child to its default, so every parameter gets
    // one: the incoming child, or the live one holding the current value. Kept in the live
    // tree's order, so a state read back is written out again unchanged. Unknown IDs and
    // children of other kinds (a NOTES element in a preset file) are dropped.
    // Of the root's attributes only those the formats know stay: whatever else a state or a
    // file carries would be kept by the live tree and copied by every later get-state.
    const auto live = parameters.copyState();
    juce::ValueTree result (stateType);
    for (const auto& name : { factoryVersionAttr, presetNameAttr })
        if (tree.hasProperty (name))
            result.setProperty (name, tree.getProperty (name), nullptr);
    for (const auto& liveChild : live)
    {
        if (! liveChild.hasType (paramType))
            continue;
        const auto found = incoming.find (liveChild.getProperty (idAttr).toString());
        // A PARAM keeps its ID and value only.
        juce::ValueTree child (paramType);
        child.setProperty (idAttr, liveChild.getProperty (idAttr), nullptr);
        const auto value = found != incoming.end() ? found->second.getProperty (valueAttr) : juce::var();
        // The framework's number reading accepts "nan", which no clamping can make legal: such a
        // value is no value at all. Infinities clamp to the ends like any value out of range.
        const bool usable = ! value.isVoid() && value.toString().length() <= longestValueText && ! std::isnan ((double) value);
        child.setProperty (valueAttr, usable ? value : liveChild.getProperty (valueAttr), nullptr);
        result.appendChild (child, nullptr);
    }

    parameters.replaceState (result);   // under the parameter tree's lock
    publishReplacedValues();
}

// The framework's tree passes over a parameter whose new value equals the value it last took
// from that parameter. A switch that a host set to 0.3 reads as off, so restoring a project or
// loading a preset with it off would leave it reporting 0.3, and the host would show that
// number. Every parameter is therefore given exactly the normalised form of what it now holds
// (a switch 0 or 1), whatever it reported before.
void PresetLibrary::publishReplacedValues()
{
    for (const auto& spec : parameterSpecs())
    {
        auto* parameter = parameters.getParameter (spec.id);
        const auto* value = parameters.getRawParameterValue (spec.id);
        if (parameter == nullptr || value == nullptr)
            continue;
        const float replaced = parameter->convertTo0to1 (value->load());
        if (parameter->getValue() != replaced)
            parameter->setValueNotifyingHost (replaced);
    }
}

bool PresetLibrary::loadPreset (const juce::String& key)
{
    const auto file = fileForKey (key);
    if (file == juce::File() || ! file.existsAsFile() || ! staysInside (file, presetFolder(), true))
        return false;

    const auto xml = readPresetXml (file);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return false;

    replaceParameterState (treeFromOutsideXml (*xml));
    setCurrentKey (key);
    return true;
}

juce::Result PresetLibrary::savePreset (const juce::String& key)
{
    if (key.isEmpty())
        return juce::Result::ok();

    const auto folder = presetFolder();
    const auto file = fileForKey (key);
    if (file == juce::File() || ! staysInside (file, folder, true))
        return juce::Result::fail ("not a name a preset can have");

    const auto parent = file.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory())
        return juce::Result::fail ("its folder cannot be created");
    // Created folders could still have been reached through a link that leaves the folder.
    if (! staysInside (parent, folder, false))
        return juce::Result::fail ("its folder leads outside the preset folder");

    const auto written = writePresetFile (parameters.copyState(), file);
    if (written.wasOk())
        setCurrentKey (key);
    return written;
}

bool PresetLibrary::deletePreset (const juce::String& key)
{
    const auto file = fileForKey (key);
    if (file == juce::File() || ! file.existsAsFile() || ! staysInside (file, presetFolder(), true))
        return false;
    return file.deleteFile();
}

void PresetLibrary::installFactoryPresets (const std::vector<FactoryPreset>& table, int version)
{
    // Every parameter at its default, whatever this instance holds; no root attributes and no
    // other children.
    auto defaults = parameters.copyState();
    defaults.removeAllProperties (nullptr);
    for (int i = defaults.getNumChildren(); --i >= 0;)
    {
        auto child = defaults.getChild (i);
        auto* p = child.hasType (paramType) ? parameters.getParameter (child.getProperty (idAttr).toString()) : nullptr;
        if (p == nullptr)
            defaults.removeChild (i, nullptr);
        else
            child.setProperty (valueAttr, p->convertFrom0to1 (p->getDefaultValue()), nullptr);
    }

    const auto folder = presetFolder();
    const auto factory = folder.getChildFile ("Factory");
    factory.createDirectory();
    // A Factory folder that is a link to somewhere else is not written through, as no user preset
    // is.
    if (! staysInside (factory, folder, true))
        return;

    for (const auto& entry : table)
    {
        const auto file = factory.getChildFile (entry.name + extension);
        if (! staysInside (file, folder, true))
            continue;   // a link out of the folder is left alone
        if (file.existsAsFile())
            if (const auto existing = readPresetXml (file))
                if (leadingNumber (existing->getStringAttribute (factoryVersionAttr)) >= version)
                    continue;

        auto preset = defaults.createCopy();
        for (const auto& [id, value] : entry.values)
        {
            auto child = preset.getChildWithProperty (idAttr, juce::String (id));
            if (child.isValid())
                child.setProperty (valueAttr, value, nullptr);
        }
        preset.setProperty (factoryVersionAttr, version, nullptr);

        writePresetFile (preset, file);   // a failure leaves the entry for a later instance
    }
}

} // namespace thud
