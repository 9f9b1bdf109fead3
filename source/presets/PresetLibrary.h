#pragma once

#include "definition/KitDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace thud
{

// The user's presets as files under the application data folder, and the current preset key.
// A key is the file's path below the preset folder without its extension, "/" between levels
// ("Factory/808 Machine"). Everything here runs on the message thread, except the current key,
// which the host's thread reads and writes too (plug-in state).
class PresetLibrary
{
public:
    PresetLibrary (juce::AudioProcessorValueTreeState& tree, const juce::String& productFolderName,
                   const juce::String& fileExtension);

    // <user application data>/Quillmoor/<product>/Presets, created when missing.
    juce::File presetFolder() const;

    // Every preset key under the preset folder, at any depth, sorted without regard to case.
    juce::StringArray listPresets() const;
    // The folder part of every key that has one, each once, sorted without regard to case.
    juce::StringArray listFolders() const;

    // Replaces the parameter values from the key's file; false (and nothing changed, not even
    // the current key) when the key is unsafe, the file is missing or is not a preset of ours.
    bool loadPreset (const juce::String& key);
    // Writes the current values to the key's file (folders created as needed), whole or not at
    // all, and makes the key current. A failure (a full disk, a read-only folder, a name the file
    // system refuses) keeps the file that was there and the current key, and says why in a few
    // words. An empty key does nothing at all.
    juce::Result savePreset (const juce::String& key);
    // True when the key's file existed and was deleted. The current key is left alone.
    bool deletePreset (const juce::String& key);

    // Current key: read by the host's thread and the editor; replaced by an atomic swap.
    juce::String currentKey() const;
    void setCurrentKey (const juce::String& key);

    // Writes the factory files that are missing, unreadable or older than the version.
    void installFactoryPresets (const std::vector<FactoryPreset>& table, int version);

    // A key may name only a file inside the preset folder: it is not empty or absolute, holds no
    // backslash, and none of its "/" segments is empty, "." or "..". A key comes
    // from outside (a restored host project, a typed folder name), so load, save and delete
    // check it first.
    static bool isSafeKey (const juce::String& key);

    // The file of a key, or File() when the key is unsafe or its file would resolve (through
    // links) to somewhere outside the preset folder.
    juce::File fileForKey (const juce::String& key) const;

    // Replaces the parameter state with a tree of PARAM children (a restored state or a loaded
    // preset). Parameters the tree does not list, or lists with a value that is not a number,
    // keep their current values; other values are clamped and snapped by their parameters;
    // unknown IDs and children of other kinds are dropped, and so are attributes the formats do
    // not know: of the root's only factoryVersion and presetName are kept, of a PARAM's its id
    // and value.
    void replaceParameterState (juce::ValueTree tree);

    // The parameter tree's root type ("Thudwork"), fixed at creation; safe from any thread.
    const juce::Identifier& stateIdentifier() const noexcept { return stateType; }

    // Parses a state block's or a preset's text within the bounds of the plug-in's documents
    // (definition/XmlInput.h).
    static std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

private:
    std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file) const;
    void publishReplacedValues();

    juce::AudioProcessorValueTreeState& parameters;
    juce::Identifier stateType;   // the tree's root type, fixed at creation
    juce::String productFolder, extension;
    std::shared_ptr<const juce::String> current;
};

} // namespace thud
