// Projects and preset files saved by version 0.2.0 (tests/fixtures, written by that build before
// state blocks carried a version) load into today's build with every value they were made with.
// The expected values are the ones the fixtures were made from, written out here by hand; a
// reader that shifted, dropped or misread anything in an old file fails against them.
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using thud::KitProcessor;

juce::File fixture (const char* name)
{
    return juce::File (THUDWORK_SOURCE_DIR).getChildFile ("tests/fixtures").getChildFile (name);
}

float value (KitProcessor& p, const char* id) { return p.getParameters().getRawParameterValue (id)->load(); }

using Values = std::map<std::string, float>;

// Every parameter: the listed value, or the catalogue default for the rest. Steps are 0.1 or
// coarser, so 1e-3 tells any two legal values apart.
void expectValues (KitProcessor& p, const Values& changed)
{
    for (const auto& s : thud::parameterSpecs())
    {
        const auto found = changed.find (s.id);
        const float expected = found != changed.end() ? found->second : s.defaultValue;
        EXPECT_NEAR (value (p, s.id), expected, 1.0e-3f) << s.id;
    }
}

struct Note
{
    int note, pad, variant, semitones;
};

// The map as 0.2.0's instances started: the General MIDI layout of the description.
std::vector<Note> builtInLayout()
{
    return { { 35, 0, 0, 0 }, { 36, 0, 0, 0 }, { 37, 1, 0, 0 }, { 38, 1, 0, 0 }, { 40, 1, 0, 0 },
             { 39, 2, 0, 0 }, { 42, 3, 0, 0 }, { 44, 3, 0, 0 }, { 46, 4, 0, 0 } };
}

void expectNotes (const thud::NoteMap& map, const std::vector<Note>& notes)
{
    std::map<int, Note> byNote;
    for (const auto& n : notes)
        byNote[n.note] = n;
    for (int n = 0; n < 128; ++n)
    {
        const auto found = byNote.find (n);
        const auto m = map.lookupMapOnly (n);
        if (found == byNote.end())
        {
            EXPECT_EQ (map.entry (n), 0u) << "note " << n;
            continue;
        }
        EXPECT_EQ (m.pad, found->second.pad) << "note " << n;
        EXPECT_EQ (m.variant, found->second.variant) << "note " << n;
        EXPECT_EQ (m.semitones, found->second.semitones) << "note " << n;
    }
}

void expectKeys (const thud::NoteMap& map, int pad, int low, int high, int root)
{
    EXPECT_EQ (map.keysPad(), pad);
    EXPECT_EQ (map.keysLow(), low);
    EXPECT_EQ (map.keysHigh(), high);
    EXPECT_EQ (map.keysRoot(), root);
}

// An instance that differs from every fixture, so a value or note the reader skipped shows.
void makeDistinct (KitProcessor& p)
{
    for (const auto& s : thud::parameterSpecs())
    {
        auto* param = p.getParameters().getParameter (s.id);
        param->setValueNotifyingHost (s.kind == thud::ParamKind::toggle ? 0.3f : 0.77f);
    }
    p.getPresetLibrary().setCurrentKey ("Elsewhere");
    auto& notes = p.getNoteMap();
    for (int n = 0; n < 128; ++n)
        notes.setNote (n, n % 5, 1, 3);
    notes.setKeysPad (4);
    notes.setKeysLow (1);
    notes.setKeysHigh (2);
    notes.setKeysRoot (3);
}

void restoreFixture (KitProcessor& p, const char* name)
{
    juce::MemoryBlock block;
    ASSERT_TRUE (fixture (name).loadFileAsData (block)) << name;
    // The fixtures come from before the version attribute: this is the versionless form.
    const std::string bytes (static_cast<const char*> (block.getData()), block.getSize());
    ASSERT_EQ (bytes.find ("stateVersion"), std::string::npos) << name;
    p.setStateInformation (block.getData(), (int) block.getSize());
}

TEST (OldState, AFreshInstanceOf020)
{
    KitProcessor p;
    makeDistinct (p);
    restoreFixture (p, "state-fresh.bin");
    expectValues (p, {});
    EXPECT_EQ (p.getPresetLibrary().currentKey(), "Init");
    expectNotes (p.getNoteMap(), builtInLayout());
    expectKeys (p.getNoteMap(), -1, 60, 84, 60);
}

TEST (OldState, EditedValuesNotesKeysAndAFactoryPresetKey)
{
    KitProcessor p;
    makeDistinct (p);
    restoreFixture (p, "state-edited.bin");
    expectValues (p, { { "kickTune", 81.3f }, { "kickDecay", 900.0f }, { "kickClickType", 2.0f },
                       { "snareType", 4.0f }, { "snareTune", -3.5f }, { "clapBursts", 6.0f },
                       { "hatChoke", 0.0f }, { "hatCutoff", 12000.0f }, { "reverbGate", 250.0f },
                       { "output", -7.5f }, { "kickMute", 1.0f }, { "clapOwnOut", 1.0f },
                       { "openHatLivEnv", 0.0f } });
    EXPECT_EQ (p.getPresetLibrary().currentKey(), "Factory/808 Machine");

    auto notes = builtInLayout();
    notes.erase (notes.begin() + 1);   // note 36 was cleared
    notes.push_back ({ 60, 2, 3, -12 });
    notes.push_back ({ 127, 4, 255, 24 });
    expectNotes (p.getNoteMap(), notes);
    expectKeys (p.getNoteMap(), 1, 84, 60, 62);
}

TEST (OldState, OwnOutputsMutesAndAUserPresetKeyWithMarkup)
{
    KitProcessor p;
    makeDistinct (p);
    restoreFixture (p, "state-live-set.bin");
    expectValues (p, { { "kickPitch", 12.0f }, { "snareSnap", 85.0f }, { "clapTone", 2500.0f },
                       { "hatOpenDecay", 1200.0f }, { "reverbSize", 90.0f }, { "snareMute", 1.0f },
                       { "reverbOwnOut", 1.0f }, { "kickLivPitch", 0.0f }, { "kickTone", 20000.0f } });
    EXPECT_EQ (p.getPresetLibrary().currentKey(), juce::String::fromUTF8 ("Live/Set A/Dr\xc3\xbc" "ck & <Bass>"));

    std::vector<Note> notes;
    for (const auto& n : builtInLayout())
        if (n.pad != 3)   // the closed hat's notes were cleared
            notes.push_back (n);
    notes.push_back ({ 50, 3, 7, 5 });
    expectNotes (p.getNoteMap(), notes);
    expectKeys (p.getNoteMap(), -1, 30, 40, 35);
}

// A restored old project reports its switches as 0 or 1 to the host, like a new one.
TEST (OldState, SwitchesReportExactlyOnOrOffAfterTheRestore)
{
    KitProcessor p;
    makeDistinct (p);
    restoreFixture (p, "state-edited.bin");
    for (const auto& s : thud::parameterSpecs())
        if (s.kind == thud::ParamKind::toggle)
        {
            const float reported = p.getParameters().getParameter (s.id)->getValue();
            EXPECT_TRUE (reported == 0.0f || reported == 1.0f) << s.id << " reports " << reported;
        }
}

// Preset files are read through the library, from the user's preset folder where 0.2.0 saved them.
void loadPresetFixture (KitProcessor& p, const char* fileName, const juce::String& key)
{
    auto& library = p.getPresetLibrary();
    const auto target = library.fileForKey (key);
    ASSERT_NE (target, juce::File());
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (fixture (fileName).copyFileTo (target));
    ASSERT_TRUE (library.loadPreset (key));
}

TEST (OldPreset, AUserPresetInAFolder)
{
    KitProcessor p;
    makeDistinct (p);
    loadPresetFixture (p, "Dusty Room.thpreset", "Fixture/Dusty Room");
    expectValues (p, { { "kickTune", 44.4f }, { "kickSub", 80.0f }, { "snareType", 1.0f }, { "clapSpread", 18.5f },
                       { "hatAttackTone", -40.0f }, { "velocity", 20.0f }, { "openHatLiving", 60.0f },
                       { "hatLivReso", 0.0f } });
    EXPECT_EQ (p.getPresetLibrary().currentKey(), "Fixture/Dusty Room");
}

TEST (OldPreset, AFactoryPresetSavedWithEdits)
{
    KitProcessor p;
    makeDistinct (p);
    loadPresetFixture (p, "Jungle Edit.thpreset", "Jungle Edit");
    // Jungle as the factory table of 0.2.0 has it, then the three edits made before saving.
    expectValues (p, { { "kickTune", 55.0f }, { "kickPitch", 24.0f }, { "kickPitchTime", 40.0f }, { "kickPitchCurve", 60.0f },
                       { "kickHold", 10.0f }, { "kickDecay", 220.0f }, { "kickPunch", 50.0f }, { "kickDrive", 35.0f },
                       { "kickSub", 20.0f }, { "kickSubLength", 250.0f }, { "kickClick", 45.0f }, { "kickClickTone", 5000.0f },
                       { "kickTone", 9000.0f }, { "kickLiving", 20.0f },
                       { "snareType", 0.0f }, { "snareTune", 4.0f }, { "snareSnap", 70.0f }, { "snareTone", 25.0f },
                       { "snareBody", 120.0f }, { "snareDecay", 600.0f }, { "snareSpace", 20.0f }, { "snareLiving", 35.0f },
                       { "clapLevel", -8.0f }, { "clapDecay", 200.0f }, { "clapLiving", 30.0f },
                       { "hatMetal", 30.0f }, { "hatCutoff", 8500.0f }, { "hatClosedDecay", 35.0f }, { "hatOpenDecay", 300.0f },
                       { "hatFizz", 40.0f }, { "hatAttackTone", 40.0f }, { "hatLiving", 45.0f }, { "openHatLiving", 40.0f },
                       { "reverbSize", 30.0f }, { "reverbReturn", 50.0f }, { "output", 3.0f }, { "kickOwnOut", 1.0f } });
}

} // namespace
