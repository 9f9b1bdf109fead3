#pragma once

#include "definition/Sound.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace thud
{

struct NoteMapping
{
    int pad = -1;        // sound index, -1 for none
    int variant = 0;
    int semitones = 0;
};

// Which MIDI note plays which sound, plus Keys mode and note learn. Every field is an atomic
// 32-bit word: the audio thread reads it for every note-on and writes it while learning, the
// message thread edits it, and the host's thread reloads it with a saved state. No lock covers
// the whole map; a reader may see a reload half-way for one block, which is harmless.
class NoteMap
{
public:
    NoteMap();

    static uint32_t pack (int pad, int variant, int semitones) noexcept;
    static NoteMapping unpack (uint32_t entry) noexcept;

    void resetToDefaults();
    void setNote (int note, int pad, int variant, int semitones);
    void clearPad (int pad);
    std::vector<int> notesForPad (int pad) const;

    // What a note-on plays, Keys mode included. Audio thread safe.
    NoteMapping lookup (int note) const noexcept;
    // What the map alone says for the note.
    NoteMapping lookupMapOnly (int note) const noexcept;

    void setLearnPad (int pad) noexcept;
    int learnPad() const noexcept { return learning.load(); }
    // Audio thread: assigns the note to the learning sound, if any.
    void learnNote (int note) noexcept;

    void setKeysPad (int pad) noexcept;
    void setKeysLow (int note) noexcept;
    void setKeysHigh (int note) noexcept;
    void setKeysRoot (int note) noexcept;
    int keysPad() const noexcept { return keysPadValue.load(); }
    int keysLow() const noexcept { return keysLowValue.load(); }
    int keysHigh() const noexcept { return keysHighValue.load(); }
    int keysRoot() const noexcept { return keysRootValue.load(); }

    uint32_t entry (int note) const noexcept;
    uint32_t version() const noexcept { return noteMapVersion.load(); }

    juce::ValueTree toTree() const;
    void loadFromTree (const juce::ValueTree& tree);

    // "DefaultNotes.xml" in the product folder under the user's application data folder.
    static juce::File userDefaultFile();
    bool saveAsUserDefault() const;
    void loadUserDefault();

    static constexpr int numPads = numSounds;

    // Keys mode as a new instance has it (off), over C4 to C6 with its root at C4.
    static constexpr int defaultKeysLow = 60, defaultKeysHigh = 84, defaultKeysRoot = 60;

private:
    void bumpVersion() noexcept { noteMapVersion.fetch_add (1); }

    std::array<std::atomic<uint32_t>, 128> noteMap;
    std::atomic<int> keysPadValue { -1 }, keysLowValue { defaultKeysLow }, keysHighValue { defaultKeysHigh },
        keysRootValue { defaultKeysRoot };
    std::atomic<int> learning { -1 };
    std::atomic<uint32_t> noteMapVersion { 0 };
};

} // namespace thud
