/*
 * Holds the note table as 128 packed 32-bit words, where 0 means that no sound is assigned. Edits,
 * learning and loading store their words first and bump the version afterwards, so a reader that
 * compares versions can tell that something changed. A note-on lookup tries the Keys range first
 * and falls back to the table. Saved states and the user's default file share one tree format,
 * written by toTree and read back by loadFromTree.
 */
#include "processor/NoteMap.h"

#include "definition/FileOutput.h"
#include "definition/KitDescription.h"
#include "definition/ProductInfo.h"
#include "definition/XmlInput.h"

namespace thud
{
namespace
{
const juce::Identifier notesId ("NOTES"), noteId ("NOTE");
const juce::Identifier keysPadId ("keysPad"), keysLowId ("keysLow"), keysHighId ("keysHigh"), keysRootId ("keysRoot");
const juce::Identifier noteAttr ("note"), padAttr ("pad"), variantAttr ("variant"), semitonesAttr ("semitones");

int intAttribute (const juce::ValueTree& t, const juce::Identifier& name, int fallback)
{
    return t.hasProperty (name) ? (int) t.getProperty (name) : fallback;
}
} // namespace

NoteMap::NoteMap()
{
    for (auto& e : noteMap)
        e.store (0);
}

// Bits 0-7 hold pad + 1, so an assigned note is never 0, bits 8-15 the variant and bits 16-23
// semitones + 128. Pad 2, variant 1, -3 semitones gives 0x7D0103. Semitones outside -128 to 127
// wrap, and the pad is not masked, so callers check it first.
uint32_t NoteMap::pack (int pad, int variant, int semitones) noexcept
{
    // Unsigned arithmetic: a restored state may carry any int, and semitones + 128 must not overflow.
    return ((((uint32_t) semitones + 128u) & 255u) << 16) | (((uint32_t) variant & 255u) << 8) | (uint32_t) (pad + 1);
}

NoteMapping NoteMap::unpack (uint32_t e) noexcept
{
    // Decoding 0 by the formula would give pad -1 but also -128 semitones; the default mapping has
    // 0.
    if (e == 0)
        return {};
    return { (int) (e & 255u) - 1, (int) ((e >> 8) & 255u), (int) ((e >> 16) & 255u) - 128 };
}

void NoteMap::resetToDefaults()
{
    // The default list need not name every note, so old assignments are cleared first. The
    // learning pad is left as it is.
    for (auto& e : noteMap)
        e.exchange (0);
    for (const auto& d : kitDescription().defaultNotes)
        noteMap[(size_t) d.note].exchange (pack (d.pad, d.variant, d.semitones));
    keysPadValue.exchange (-1);
    keysLowValue.exchange (defaultKeysLow);
    keysHighValue.exchange (defaultKeysHigh);
    keysRootValue.exchange (defaultKeysRoot);
    bumpVersion();
}

void NoteMap::setNote (int note, int pad, int variant, int semitones)
{
    if (note < 0 || note > 127)
        return;
    // A pad out of range clears the note instead of being refused.
    noteMap[(size_t) note].exchange (pad >= 0 && pad < numPads ? pack (pad, variant, semitones) : 0u);
    bumpVersion();
}

void NoteMap::clearPad (int pad)
{
    for (auto& e : noteMap)
    {
        const auto current = e.load();
        if (current != 0 && unpack (current).pad == pad)
            e.exchange (0);
    }
    bumpVersion();
}

std::vector<int> NoteMap::notesForPad (int pad) const
{
    std::vector<int> notes;
    for (int n = 0; n < 128; ++n)
    {
        const auto e = noteMap[(size_t) n].load();
        if (e != 0 && unpack (e).pad == pad)
            notes.push_back (n);
    }
    return notes;
}

NoteMapping NoteMap::lookup (int note) const noexcept
{
    const int kp = keysPadValue.load();
    if (kp >= 0 && kp < numPads)
    {
        // The range works with its ends in either order, so 84 and 60 cover the same keys as 60
        // and 84. With the root at 60, note 67 plays the pad 7 semitones up.
        const int lo = keysLowValue.load(), hi = keysHighValue.load();
        if (note >= std::min (lo, hi) && note <= std::max (lo, hi))
            return { kp, 0, note - keysRootValue.load() };
    }
    return lookupMapOnly (note);
}

NoteMapping NoteMap::lookupMapOnly (int note) const noexcept
{
    if (note < 0 || note > 127)
        return {};
    return unpack (noteMap[(size_t) note].load());
}

void NoteMap::setLearnPad (int pad) noexcept
{
    learning.exchange (pad >= 0 && pad < numPads ? pad : -1);
}

void NoteMap::learnNote (int note) noexcept
{
    // Read once, so the check and the store use the same pad even if the message thread changes it
    // meanwhile. Learning stays on afterwards, and notes assigned earlier stay.
    const int pad = learning.load();
    if (pad < 0 || pad >= numPads || note < 0 || note > 127)
        return;
    noteMap[(size_t) note].exchange (pack (pad, 0, 0));
    bumpVersion();
}

// The Keys setters store values unchecked; lookup treats a pad out of range as Keys mode off.
void NoteMap::setKeysPad (int pad) noexcept { keysPadValue.exchange (pad); bumpVersion(); }
void NoteMap::setKeysLow (int note) noexcept { keysLowValue.exchange (note); bumpVersion(); }
void NoteMap::setKeysHigh (int note) noexcept { keysHighValue.exchange (note); bumpVersion(); }
void NoteMap::setKeysRoot (int note) noexcept { keysRootValue.exchange (note); bumpVersion(); }

uint32_t NoteMap::entry (int note) const noexcept
{
    return note >= 0 && note < 128 ? noteMap[(size_t) note].load() : 0u;
}

juce::ValueTree NoteMap::toTree() const
{
    juce::ValueTree t (notesId);
    t.setProperty (keysPadId, keysPadValue.load(), nullptr);
    t.setProperty (keysLowId, keysLowValue.load(), nullptr);
    t.setProperty (keysHighId, keysHighValue.load(), nullptr);
    t.setProperty (keysRootId, keysRootValue.load(), nullptr);
    for (int n = 0; n < 128; ++n)
    {
        const auto e = noteMap[(size_t) n].load();
        // Empty notes are left out; loadFromTree takes a missing note as empty.
        if (e == 0)
            continue;
        const auto m = unpack (e);
        juce::ValueTree child (noteId);
        child.setProperty (noteAttr, n, nullptr);
        child.setProperty (padAttr, m.pad, nullptr);
        child.setProperty (variantAttr, m.variant, nullptr);
        child.setProperty (semitonesAttr, m.semitones, nullptr);
        t.appendChild (child, nullptr);
    }
    return t;
}

void NoteMap::loadFromTree (const juce::ValueTree& t)
{
    if (! t.hasType (notesId))
        return;

    // Built aside first, so a bad child is skipped without touching the live map. If a note
    // appears twice, the last valid child wins.
    std::array<uint32_t, 128> fresh {};
    for (const auto& child : t)
    {
        if (! child.hasType (noteId))
            continue;
        const int note = intAttribute (child, noteAttr, -1);
        const int pad = intAttribute (child, padAttr, -1);
        if (note < 0 || note > 127 || pad < 0 || pad >= numPads)
            continue;
        fresh[(size_t) note] = pack (pad, intAttribute (child, variantAttr, 0), intAttribute (child, semitonesAttr, 0));
    }
    for (size_t n = 0; n < fresh.size(); ++n)
        noteMap[n].exchange (fresh[n]);

    // Clamped because the tree may hold any number: a pad of -5 becomes -1, which is off.
    keysPadValue.exchange (juce::jlimit (-1, numPads - 1, intAttribute (t, keysPadId, -1)));
    keysLowValue.exchange (juce::jlimit (0, 127, intAttribute (t, keysLowId, defaultKeysLow)));
    keysHighValue.exchange (juce::jlimit (0, 127, intAttribute (t, keysHighId, defaultKeysHigh)));
    keysRootValue.exchange (juce::jlimit (0, 127, intAttribute (t, keysRootId, defaultKeysRoot)));
    bumpVersion();
}

juce::File NoteMap::userDefaultFile()
{
    return product::userDataFolder().getChildFile ("DefaultNotes.xml");
}

bool NoteMap::saveAsUserDefault() const
{
    const auto file = userDefaultFile();
    if (! file.getParentDirectory().createDirectory())
        return false;
    auto xml = toTree().createXml();
    if (xml == nullptr)
        return false;
    juce::String error;
    return replaceFile (file, [&] (juce::OutputStream& out) { xml->writeTo (out, fileTextFormat()); return true; }, error);
}

void NoteMap::loadUserDefault()
{
    // The file is read within the bounds of the plug-in's documents (size first), so a huge or
    // hostile layout costs a new instance nothing.
    const auto read = readOutsideXmlFile (userDefaultFile(), documentLimits);
    // If nothing could be read, the map keeps what it has.
    if (read.xml != nullptr)
        loadFromTree (treeFromOutsideXml (*read.xml));
}

} // namespace thud
