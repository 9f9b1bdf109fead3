// The note map: packing, lookup with Keys mode, learn, editing, its tree form and the
// user default file.
#include "processor/NoteMap.h"

#include <gtest/gtest.h>

using namespace thud;

namespace
{
// One row is checked in both directions, so its three fields must lie in ranges that survive the
// trip: pad 0 to 4, variant 0 to 255 and semitones -128 to 127. A value outside one byte would be
// masked by pack and could not come back equal.
struct PackCase
{
    int pad, variant, semitones;
    uint32_t packed;
};

// Parameterised cases run under the suite name Cases/NoteMapPacking, so the plain TESTs below that
// share the name form a suite of their own and do not use this fixture.
class NoteMapPacking : public testing::TestWithParam<PackCase> {};

// entry = ((semitones + 128) & 255) * 65536 | (variant & 255) * 256 | (pad + 1)
TEST_P (NoteMapPacking, PacksAndUnpacks)
{
    const auto& c = GetParam();
    EXPECT_EQ (NoteMap::pack (c.pad, c.variant, c.semitones), c.packed);
    const auto m = NoteMap::unpack (c.packed);
    EXPECT_EQ (m.pad, c.pad);
    EXPECT_EQ (m.variant, c.variant);
    EXPECT_EQ (m.semitones, c.semitones);
}

// Row by row the three bytes can be read off: for pad 2, variant 255, semitones 12 the word is
// 140, 255 and 3, which is 8C, FF, 03. The row with semitones -128 biases to 0 and leaves only the
// pad byte, so a mapped note is told from an unmapped one by that low byte alone.
INSTANTIATE_TEST_SUITE_P (Cases, NoteMapPacking, testing::Values (
    PackCase { 0, 0, 0, 0x00800001u },        // 128 << 16 | 1
    PackCase { 4, 0, 0, 0x00800005u },
    PackCase { 1, 3, 0, 0x00800302u },
    PackCase { 2, 255, 12, 0x008CFF03u },     // 140 = 0x8C
    PackCase { 3, 0, -12, 0x00740004u },      // 116 = 0x74
    PackCase { 0, 0, -128, 0x00000001u },
    PackCase { 0, 0, 127, 0x00FF0001u }));

// The low byte holds pad + 1, so 0 decodes to pad -1. This lets a zeroed entry mean "no sound"
// without a separate flag.
TEST (NoteMapPacking, ZeroIsUnmapped)
{
    EXPECT_EQ (NoteMap::unpack (0).pad, -1);
}

TEST (NoteMapPacking, TopByteStaysZero)
{
    // Both ends of the semitone range are tried with the largest variant: 127 + 128 = 255 still
    // fits in bits 16 to 23, and -128 + 128 = 0 must not go negative and set the high bits.
    for (int pad = 0; pad < 5; ++pad)
        for (int st : { -128, -1, 0, 1, 127 })
            EXPECT_EQ (NoteMap::pack (pad, 255, st) >> 24, 0u);
}

// A map holding the built-in layout, as a fresh processor has it.
struct DefaultMap : NoteMap
{
    // A plain NoteMap starts with no notes mapped, so tests that rely on the kick at 36 or the
    // snare at 38 need this reset first.
    DefaultMap() { resetToDefaults(); }
};

TEST (NoteMapDefaults, GeneralMidiPercussionNotes)
{
    NoteMap m;
    m.resetToDefaults();
    const std::map<int, int> expected { { 35, 0 }, { 36, 0 }, { 37, 1 }, { 38, 1 }, { 40, 1 },
                                        { 39, 2 }, { 42, 3 }, { 44, 3 }, { 46, 4 } };
    // The loop walks the whole note range and not just the nine listed notes, so a stray mapping
    // fails too. A miss must also report variant 0 and semitones 0, not leftovers of an unpacked
    // zero word.
    for (int note = 0; note < 128; ++note)
    {
        const auto hit = m.lookup (note);
        const auto it = expected.find (note);
        EXPECT_EQ (hit.pad, it == expected.end() ? -1 : it->second) << "note " << note;
        EXPECT_EQ (hit.variant, 0);
        EXPECT_EQ (hit.semitones, 0);
    }
    EXPECT_EQ (m.keysPad(), -1);
    EXPECT_EQ (m.keysLow(), 60);
    EXPECT_EQ (m.keysHigh(), 84);
    EXPECT_EQ (m.keysRoot(), 60);
    // Notes come back in ascending order, and the vector comparison depends on that.
    EXPECT_EQ (m.notesForPad (1), (std::vector<int> { 37, 38, 40 }));
}

TEST (NoteMapDefaults, ResetKeepsLearnAndBumpsTheVersion)
{
    NoteMap m;
    m.setLearnPad (2);
    m.setNote (60, 4, 0, 0);
    m.setKeysPad (1);
    // The version is read after the edits, so only the reset can account for the increase. The
    // check asks for a higher number, not for exactly one step.
    const auto v = m.version();
    m.resetToDefaults();
    EXPECT_GT (m.version(), v);
    // The learning sound is not part of the layout: the reset drops note 60 and turns Keys off,
    // yet learn stays armed on pad 2.
    EXPECT_EQ (m.learnPad(), 2);
    EXPECT_EQ (m.lookup (60).pad, -1);
    EXPECT_EQ (m.keysPad(), -1);
}

// Keys mode: inside min(low, high)..max(low, high) the Keys sound plays at note - root.
struct KeysCase
{
    // A keysPad outside 0 to 4 means Keys is off. The low and high ends may come in either order.
    int keysPad, low, high, root;
    int note;
    // The semitones are compared only when a sound is hit, so in rows expecting pad -1 the last
    // number has no effect.
    int expectedPad, expectedSemitones;
};

class NoteMapKeys : public testing::TestWithParam<KeysCase> {};

TEST_P (NoteMapKeys, Lookup)
{
    const auto& c = GetParam();
    DefaultMap m;
    m.setNote (72, 2, 5, 3);   // what the map says for 72: clap, so Keys visibly wins
    // The setters take the two ends separately and do not reorder them, so a reversed range
    // reaches lookup as it is and must be sorted out there.
    m.setKeysPad (c.keysPad);
    m.setKeysLow (c.low);
    m.setKeysHigh (c.high);
    m.setKeysRoot (c.root);
    const auto hit = m.lookup (c.note);
    EXPECT_EQ (hit.pad, c.expectedPad) << "note " << c.note;
    if (hit.pad >= 0)
    {
        EXPECT_EQ (hit.semitones, c.expectedSemitones) << "note " << c.note;
    }
}

// With root 60, note 72 plays at 72 - 60 = 12 semitones and note 84 at 24. A root above the note
// gives a negative shift, as in 0 - 127 = -127. Rows with keysPad -1 or 5 fall back to the entry
// set for 72, pad 2 at 3 semitones, which shows that the range alone does not switch Keys on.
INSTANTIATE_TEST_SUITE_P (Ranges, NoteMapKeys, testing::Values (
    KeysCase { 1, 84, 60, 60, 72, 1, 12 },     // reversed range
    KeysCase { 1, 60, 84, 60, 72, 1, 12 },     // ordered range
    KeysCase { 1, 84, 60, 60, 60, 1, 0 },      // both ends included
    KeysCase { 1, 84, 60, 60, 84, 1, 24 },
    KeysCase { 1, 60, 84, 60, 59, -1, 0 },     // just outside: the map (nothing for 59)
    KeysCase { 1, 84, 60, 60, 38, 1, 0 },      // outside: the map's snare for 38
    KeysCase { 1, 84, 60, 60, 36, 0, 0 },      // outside: the map's kick for 36
    KeysCase { 0, 30, 40, 36, 36, 0, 0 },      // inside, Keys sound = map sound
    KeysCase { 0, 30, 40, 36, 38, 0, 2 },      // inside: the snare's note plays the kick
    KeysCase { 4, 0, 127, 127, 0, 4, -127 },
    KeysCase { -1, 60, 84, 60, 72, 2, 3 },     // Keys off: the map's clap for 72
    KeysCase { 5, 60, 84, 60, 72, 2, 3 },      // not a sound: Keys off
    KeysCase { 1, 60, 84, 60, 128, -1, 0 },    // notes past 127 play nothing
    KeysCase { 1, 60, 84, 60, -1, -1, 0 }));

TEST (NoteMapKeys, MapOnlyIgnoresKeys)
{
    DefaultMap m;
    m.setKeysPad (3);
    // The range 0 to 127 covers every note, so lookup can no longer reach the map at all. Only
    // lookupMapOnly still shows what is mapped underneath: the kick at 36 and nothing at 60.
    m.setKeysLow (0);
    m.setKeysHigh (127);
    EXPECT_EQ (m.lookup (36).pad, 3);
    EXPECT_EQ (m.lookupMapOnly (36).pad, 0);
    EXPECT_EQ (m.lookupMapOnly (60).pad, -1);
}

TEST (NoteMapKeys, SettersStoreUnchangedAndBumpTheVersion)
{
    // Setters do no range check: 9 and 200 read back as given. The limits are applied elsewhere,
    // by lookup, which treats an unknown pad as Keys off, and by loadFromTree, which clamps.
    NoteMap m;
    auto v = m.version();
    m.setKeysPad (9);
    EXPECT_EQ (m.keysPad(), 9);
    // Raising v inside the comparison keeps it in step with the map, so each setter must add
    // exactly one.
    EXPECT_EQ (m.version(), ++v);
    m.setKeysLow (200);
    EXPECT_EQ (m.keysLow(), 200);
    EXPECT_EQ (m.version(), ++v);
    m.setKeysHigh (-5);
    EXPECT_EQ (m.version(), ++v);
    m.setKeysRoot (61);
    EXPECT_EQ (m.keysRoot(), 61);
    EXPECT_EQ (m.version(), ++v);
}

TEST (NoteMapEditing, SetNoteAndItsLimits)
{
    DefaultMap m;
    auto v = m.version();
    // The raw entry is compared rather than a lookup result, so pad, variant and semitones are
    // checked together and Keys mode cannot interfere.
    m.setNote (60, 3, 7, -5);
    EXPECT_EQ (m.entry (60), NoteMap::pack (3, 7, -5));
    EXPECT_EQ (m.version(), ++v);
    // Unmapping writes 0 and counts as a change, so the version moves just as it does for a
    // mapping. A note number outside 0 to 127, tried further down, must leave the version alone.
    m.setNote (60, 7, 0, 0);   // not a sound: unmaps
    EXPECT_EQ (m.entry (60), 0u);
    EXPECT_EQ (m.version(), ++v);
    m.setNote (36, -1, 0, 0);
    EXPECT_EQ (m.entry (36), 0u);
    EXPECT_EQ (m.version(), ++v);
    m.setNote (128, 0, 0, 0);  // no such note: nothing at all
    m.setNote (-1, 0, 0, 0);
    EXPECT_EQ (m.version(), v);
    EXPECT_EQ (m.entry (128), 0u);
}

TEST (NoteMapEditing, ClearPadTouchesOnlyThatPad)
{
    DefaultMap m;
    m.clearPad (0);
    EXPECT_EQ (m.lookup (35).pad, -1);
    EXPECT_EQ (m.lookup (36).pad, -1);
    const std::map<int, int> others { { 37, 1 }, { 38, 1 }, { 39, 2 }, { 40, 1 }, { 42, 3 }, { 44, 3 }, { 46, 4 } };
    // Comparing whole entries also catches a change to the variant or semitones of a note that
    // kept its pad.
    for (const auto& [note, pad] : others)
        EXPECT_EQ (m.entry (note), NoteMap::pack (pad, 0, 0)) << note;
    EXPECT_EQ (m.notesForPad (0), std::vector<int> {});
    EXPECT_EQ (m.notesForPad (1), (std::vector<int> { 37, 38, 40 }));
    EXPECT_EQ (m.notesForPad (3), (std::vector<int> { 42, 44 }));
}

TEST (NoteMapLearn, LearningMovesTheNoteToTheLearningSound)
{
    DefaultMap m;
    m.learnNote (36);   // learn off: nothing
    EXPECT_EQ (m.lookup (36).pad, 0);

    m.setLearnPad (2);
    // Taken after setLearnPad, so the count below covers only what learnNote does.
    const auto v = m.version();
    m.learnNote (36);
    EXPECT_EQ (m.lookup (36).pad, 2);
    EXPECT_EQ (m.entry (36), NoteMap::pack (2, 0, 0));
    EXPECT_EQ (m.version(), v + 1);
    // A note has a single entry, so learning 36 for pad 2 takes it from pad 0, which is left with
    // 35 only.
    EXPECT_EQ (m.notesForPad (0), std::vector<int> { 35 });

    m.learnNote (70);   // learning goes on for every further note
    EXPECT_EQ (m.lookup (70).pad, 2);
    m.learnNote (128);  // not a note
    // The total is two steps since v: one for 36 and one for 70. Note 128 is ignored and adds
    // none.
    EXPECT_EQ (m.version(), v + 2);

    m.setLearnPad (-1);
    m.learnNote (71);
    EXPECT_EQ (m.lookup (71).pad, -1);
    m.setLearnPad (5);  // not a sound: learning stays off
    EXPECT_EQ (m.learnPad(), -1);
}

// toTree: attributes keysPad, keysLow, keysHigh, keysRoot, then NOTE children in note order.
TEST (NoteMapTree, FreshMapWritesTheBuiltInLayout)
{
    const auto xml = DefaultMap().toTree().createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "NOTES");
    // The counts are asserted, not just expected, because the lines that follow index by position,
    // and a missing child would give a null pointer.
    ASSERT_EQ (xml->getNumAttributes(), 4);
    EXPECT_EQ (xml->getAttributeName (0), "keysPad");
    EXPECT_EQ (xml->getAttributeValue (0), "-1");
    EXPECT_EQ (xml->getAttributeName (1), "keysLow");
    EXPECT_EQ (xml->getAttributeValue (1), "60");
    EXPECT_EQ (xml->getAttributeName (2), "keysHigh");
    EXPECT_EQ (xml->getAttributeValue (2), "84");
    EXPECT_EQ (xml->getAttributeName (3), "keysRoot");
    EXPECT_EQ (xml->getAttributeValue (3), "60");

    const int notes[] = { 35, 36, 37, 38, 39, 40, 42, 44, 46 };
    // Children are ordered by note and not grouped by pad: pad 2 at note 39 sits between the snare
    // notes 38 and 40.
    const int pads[] = { 0, 0, 1, 1, 2, 1, 3, 3, 4 };
    ASSERT_EQ (xml->getNumChildElements(), 9);
    for (int i = 0; i < 9; ++i)
    {
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "NOTE");
        ASSERT_EQ (child->getNumAttributes(), 4);
        EXPECT_EQ (child->getAttributeName (0), "note");
        EXPECT_EQ (child->getIntAttribute ("note"), notes[i]);
        EXPECT_EQ (child->getAttributeName (1), "pad");
        EXPECT_EQ (child->getIntAttribute ("pad"), pads[i]);
        EXPECT_EQ (child->getAttributeName (2), "variant");
        EXPECT_EQ (child->getAttributeValue (2), "0");
        EXPECT_EQ (child->getAttributeName (3), "semitones");
        EXPECT_EQ (child->getAttributeValue (3), "0");
    }
}

TEST (NoteMapTree, EmptyMapHasOnlyItsAttributes)
{
    // Without resetToDefaults the map has no notes, and unmapped notes get no child. The four Keys
    // attributes are written even so.
    NoteMap m;
    const auto t = m.toTree();
    EXPECT_EQ (t.getNumChildren(), 0);
    EXPECT_EQ (t.getNumProperties(), 4);
}

TEST (NoteMapTree, RoundTripKeepsSemitonesVariantsAndKeys)
{
    DefaultMap m;
    // These entries carry the extremes of each field, variant 255 and semitones -128 and 127,
    // where a sign or width error in writing or reading would show.
    m.setNote (50, 1, 3, -12);
    m.setNote (51, 4, 255, 12);
    m.setNote (52, 2, 0, -128);
    m.setNote (53, 3, 0, 127);
    m.setKeysPad (2);
    // Low is above high on purpose: the reversed range must be saved and loaded as it stands, not
    // sorted.
    m.setKeysLow (90);
    m.setKeysHigh (30);
    m.setKeysRoot (45);

    const auto text = m.toTree().toXmlString();
    // The copy starts empty, so each matching entry must have come through the XML text, where
    // numbers become strings and have to be parsed back.
    NoteMap copy;
    copy.loadFromTree (juce::ValueTree::fromXml (text));
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (copy.entry (note), m.entry (note)) << note;
    EXPECT_EQ (copy.keysPad(), 2);
    EXPECT_EQ (copy.keysLow(), 90);
    EXPECT_EQ (copy.keysHigh(), 30);
    EXPECT_EQ (copy.keysRoot(), 45);
    EXPECT_EQ (copy.lookupMapOnly (50).semitones, -12);
    EXPECT_EQ (copy.lookupMapOnly (51).variant, 255);
}

// loadFromTree with bad children and out-of-range Keys attributes.
struct LoadCase
{
    const char* name;
    const char* xml;
    std::map<int, uint32_t> entries;   // every other note must be 0
    // These are the values expected after loading, so clamping is already applied.
    int keysPad, keysLow, keysHigh, keysRoot;
};

class NoteMapLoad : public testing::TestWithParam<LoadCase> {};

TEST_P (NoteMapLoad, ReadsWhatIsValidAndClampsKeys)
{
    const auto& c = GetParam();
    // Starting from the built-in layout proves that a load replaces the map: a default note
    // missing from the XML, such as 35, must end up 0.
    DefaultMap m;
    m.setLearnPad (3);
    const auto v = m.version();
    m.loadFromTree (juce::ValueTree::fromXml (c.xml));
    for (int note = 0; note < 128; ++note)
    {
        const auto it = c.entries.find (note);
        EXPECT_EQ (m.entry (note), it == c.entries.end() ? 0u : it->second) << "note " << note;
    }
    EXPECT_EQ (m.keysPad(), c.keysPad);
    EXPECT_EQ (m.keysLow(), c.keysLow);
    EXPECT_EQ (m.keysHigh(), c.keysHigh);
    EXPECT_EQ (m.keysRoot(), c.keysRoot);
    EXPECT_EQ (m.learnPad(), 3);
    // A whole load counts as one change, however many children it reads. The learning sound is not
    // in the tree and keeps its value.
    EXPECT_EQ (m.version(), v + 1);
}

// A missing Keys attribute and an unreadable one differ: <NOTES/> gives the defaults -1, 60, 84,
// 60, while "x" or an empty value reads as 0, which for keysPad selects pad 0. Numbers are
// clamped, keysPad to -1..4 (9 becomes 4, -7 becomes -1) and the others to 0..127 (300 becomes
// 127). For the doubled note 45 the second child replaces the first entirely, giving pad 3 with 7
// semitones.
INSTANTIATE_TEST_SUITE_P (Cases, NoteMapLoad, testing::Values (
    LoadCase { "NoAttributes", "<NOTES/>", {}, -1, 60, 84, 60 },
    LoadCase { "BadChildren",
               "<NOTES keysPad=\"1\" keysLow=\"10\" keysHigh=\"20\" keysRoot=\"15\">"
               "<NOTE note=\"36\" pad=\"5\"/>"          // pad out of range
               "<NOTE note=\"200\" pad=\"1\"/>"         // note out of range
               "<NOTE note=\"-1\" pad=\"1\"/>"
               "<NOTE pad=\"1\"/>"                      // no note
               "<NOTE note=\"40\"/>"                    // no pad
               "<NOTE note=\"41\" pad=\"-1\"/>"
               "<OTHER note=\"42\" pad=\"1\"/>"         // another name
               "<NOTE note=\"43\" pad=\"2\" variant=\"3\" semitones=\"-12\"/>"
               "<NOTE note=\"44\" pad=\"4\"/>"          // defaults for variant and semitones
               "<NOTE note=\"45\" pad=\"1\"/><NOTE note=\"45\" pad=\"3\" semitones=\"7\"/>"  // later wins
               "<NOTE note=\"46\" pad=\"abc\"/>"        // not a number: 0, the kick
               "</NOTES>",
               { { 43, NoteMap::pack (2, 3, -12) }, { 44, NoteMap::pack (4, 0, 0) },
                 { 45, NoteMap::pack (3, 0, 7) }, { 46, NoteMap::pack (0, 0, 0) } },
               1, 10, 20, 15 },
    LoadCase { "KeysClampedHigh", "<NOTES keysPad=\"9\" keysLow=\"300\" keysHigh=\"128\" keysRoot=\"1000\"/>",
               {}, 4, 127, 127, 127 },
    LoadCase { "KeysClampedLow", "<NOTES keysPad=\"-7\" keysLow=\"-1\" keysHigh=\"-300\" keysRoot=\"-60\"/>",
               {}, -1, 0, 0, 0 },
    LoadCase { "KeysNotNumbers", "<NOTES keysPad=\"x\" keysLow=\"y\" keysHigh=\"\" keysRoot=\"z\"/>",
               {}, 0, 0, 0, 0 }),
    [] (const testing::TestParamInfo<LoadCase>& info) { return std::string (info.param.name); });

TEST (NoteMapLoadOther, ForeignRootChangesNothing)
{
    DefaultMap m;
    m.setKeysPad (2);
    const auto before = m.toTree();
    const auto v = m.version();
    m.loadFromTree (juce::ValueTree::fromXml ("<PRESET keysPad=\"1\"><NOTE note=\"60\" pad=\"1\"/></PRESET>"));
    m.loadFromTree (juce::ValueTree());
    // isEquivalentTo compares content, not identity, so two separately built trees can match. The
    // version must stand still too, since neither the foreign root nor the invalid tree counts as
    // a load.
    EXPECT_TRUE (m.toTree().isEquivalentTo (before));
    EXPECT_EQ (m.version(), v);
}

// The user default: a complete XML document with declaration, 60-column wrapping and CRLF.
TEST (NoteMapUserDefault, SavesAndLoadsDefaultNotesXml)
{
    const auto file = NoteMap::userDefaultFile();
    EXPECT_EQ (file.getFileName(), "DefaultNotes.xml");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Thudwork");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory().getFileName(), "Quillmoor");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    EXPECT_TRUE (file.getFullPathName().startsWith (juce::File ("~").getFullPathName()));
    // Clears a file left by an earlier run, so that its existence after the save proves the save
    // wrote it.
    file.deleteFile();

    DefaultMap m;
    m.setNote (60, 2, 1, 5);
    m.setKeysPad (4);
    ASSERT_TRUE (m.saveAsUserDefault());
    ASSERT_TRUE (file.existsAsFile());

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n<NOTES"));
    // Once the CRLF pairs are removed, a remaining line feed would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    // This map starts with the built-in layout, where 60 is unmapped and Keys is off, so both
    // values below can only come from the file.
    DefaultMap loaded;
    loaded.loadUserDefault();
    EXPECT_EQ (loaded.entry (60), NoteMap::pack (2, 1, 5));
    EXPECT_EQ (loaded.keysPad(), 4);
    file.deleteFile();

    DefaultMap untouched;
    untouched.loadUserDefault();   // no file: nothing changes
    EXPECT_TRUE (untouched.toTree().isEquivalentTo (DefaultMap().toTree()));
}
} // namespace
