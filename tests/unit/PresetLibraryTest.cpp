// The preset library on real files in the test's temporary HOME: listing, saving, loading,
// deleting, and keys that try to reach files outside the preset folder.
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using thud::KitProcessor;

// Reads the live value in the parameter's own units, not the host's 0 to 1. The id must name a
// real parameter, because the pointer looked up is dereferenced unchecked.
float value (KitProcessor& p, const char* id) { return p.getParameters().getRawParameterValue (id)->load(); }

// Goes in the way a host's change does. The parameter accepts only normalised values, so the real
// one is converted through its own range first, and value() then reads it back in real units.
void set (KitProcessor& p, const char* id, float realValue)
{
    auto* param = p.getParameters().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (realValue));
}

// Nothing is escaped here, so params must already be well-formed XML. The root is an argument so
// that tests can also build files with a foreign or differently cased root.
juce::String presetText (const juce::String& root, const juce::String& params)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + root + ">" + params + "</" + root + ">\r\n";
}

juce::String param (const char* id, float v)
{
    return "<PARAM id=\"" + juce::String (id) + "\" value=\"" + juce::String (v) + "\"/>";
}

// A failed ASSERT leaves only this helper, and the calling test carries on. The null line ending
// makes JUCE write the text exactly as given, which the byte-for-byte sentinel comparison in
// KeyTraversal relies on.
void write (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

// Every test starts from an empty preset folder (the processor writes the factory files; these
// tests want only their own).
class PresetLibraryTest : public testing::Test
{
protected:
    // The order matters: wipe what an earlier test left, build the processor, then empty the
    // folder again to drop what the constructor wrote there. The folder is recreated at the end,
    // so a test can expect it to exist and be empty.
    void SetUp() override
    {
        // This removes the whole Quillmoor folder, not just its presets, so the tests have to run
        // with a temporary HOME.
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillmoor").deleteRecursively();
        processor = std::make_unique<KitProcessor>();
        folder = library().presetFolder();
        ASSERT_TRUE (folder.isDirectory());
        ASSERT_TRUE (folder.deleteRecursively());
        ASSERT_TRUE (folder.createDirectory());
    }

    thud::PresetLibrary& library() { return processor->getPresetLibrary(); }
    KitProcessor& proc() { return *processor; }

    // The path includes the extension. The content is a loadable preset whatever the name, so a
    // file left out of a listing is left out for its name and not for what it holds.
    void touch (const juce::String& relativePath)
    {
        write (folder.getChildFile (relativePath), presetText ("Thudwork", param ("kickTune", 60.0f)));
    }

    // Held by pointer because it can only be built in SetUp, after the old folder is gone.
    // library() and proc() dereference it and are valid only from then on.
    std::unique_ptr<KitProcessor> processor;
    // Just a path, so it stays usable while the directory it names is deleted and recreated.
    juce::File folder;
};

TEST_F (PresetLibraryTest, FolderIsUnderTheUserApplicationDataFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Quillmoor/Thudwork/Presets");
    EXPECT_EQ (folder, expected);
    // On Linux that is ~/.config, inside the test's own HOME.
    EXPECT_TRUE (folder.isAChildOf (juce::File ("~/.config")));
    // A missing folder is created on first use.
    ASSERT_TRUE (expected.deleteRecursively());
    // Asking for the folder is what recreates it. The line above has just deleted it, and no save
    // or listing comes in between.
    EXPECT_TRUE (library().presetFolder().isDirectory());
}

TEST_F (PresetLibraryTest, ListsKeysAtAnyDepthWithSlashes)
{
    touch ("Kick.thpreset");
    touch ("Factory/808 Machine.thpreset");
    touch ("A/B/Deep.Low.thpreset");
    touch ("A/notes.txt");
    touch ("A/B/Deep.thpreset.bak");
    ASSERT_TRUE (folder.getChildFile ("Empty").createDirectory());

    EXPECT_EQ (library().listPresets(), juce::StringArray ({ "A/B/Deep.Low", "Factory/808 Machine", "Kick" }));
    EXPECT_EQ (library().listFolders(), juce::StringArray ({ "A/B", "Factory" }));
}

// The whole key is compared, folder included, so Bank/alpha sorts under B, between Alpha and beta.
TEST_F (PresetLibraryTest, SortsWithoutRegardToCase)
{
    touch ("zeta.thpreset");
    touch ("Alpha.thpreset");
    touch ("beta.thpreset");
    touch ("Bank/alpha.thpreset");
    EXPECT_EQ (library().listPresets(), juce::StringArray ({ "Alpha", "Bank/alpha", "beta", "zeta" }));
}

// My/Live/One yields My/Live as one entry and no separate My. Two has no slash and yields nothing,
// and the two Factory presets share one entry.
TEST_F (PresetLibraryTest, FoldersAreTheTextBeforeTheLastSlashOnce)
{
    touch ("Factory/808 Machine.thpreset");
    touch ("Factory/Jungle.thpreset");
    touch ("My/Live/One.thpreset");
    touch ("Two.thpreset");
    EXPECT_EQ (library().listFolders(), juce::StringArray ({ "Factory", "My/Live" }));
}

TEST_F (PresetLibraryTest, SavingIntoNewFoldersCreatesThemAndMakesTheKeyCurrent)
{
    // A value away from the default, so that finding 777 in the file shows the live value was
    // written.
    set (proc(), "kickDecay", 777.0f);
    library().savePreset ("Drums/Live/Tight");
    EXPECT_TRUE (folder.getChildFile ("Drums").isDirectory());
    EXPECT_TRUE (folder.getChildFile ("Drums/Live").isDirectory());
    const auto file = folder.getChildFile ("Drums/Live/Tight.thpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (library().currentKey(), "Drums/Live/Tight");
    EXPECT_EQ (library().listPresets(), juce::StringArray ({ "Drums/Live/Tight" }));

    // The file: declaration, CRLF lines no longer than the wrap allows, the root and 89 PARAMs.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Thudwork"));
    // With every CRLF pair removed, a leftover CR or LF would be a lone one, so this shows that
    // the line endings are uniform.
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), thud::numParameters);
    // The note map is not part of a preset, so the parameters are the only children.
    EXPECT_EQ (xml->getChildByName ("NOTES"), nullptr);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "kickDecay")->getDoubleAttribute ("value"), 777.0);
}

// The search covers folders as well as files, so an empty key may not leave even a directory
// behind.
TEST_F (PresetLibraryTest, SavingAnEmptyKeyWritesNothingAndKeepsTheKey)
{
    library().setCurrentKey ("Kept");
    library().savePreset ({});
    EXPECT_EQ (library().currentKey(), "Kept");
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

TEST_F (PresetLibraryTest, SavingOverAKeyReplacesItsFile)
{
    set (proc(), "kickTune", 60.0f);
    library().savePreset ("Same");
    set (proc(), "kickTune", 70.0f);
    library().savePreset ("Same");
    EXPECT_EQ (library().listPresets(), juce::StringArray ({ "Same" }));

    // Moves the live value away from both saved ones. Reading 70 afterwards can then only come
    // from the second save, where 60 would mean the first file had survived.
    set (proc(), "kickTune", 30.0f);
    ASSERT_TRUE (library().loadPreset ("Same"));
    EXPECT_FLOAT_EQ (value (proc(), "kickTune"), 70.0f);
}

TEST_F (PresetLibraryTest, AFailedWriteSaysWhyAndKeepsTheCurrentKey)
{
    // A folder (not empty, so it cannot simply be removed) where the file should go.
    write (folder.getChildFile ("Blocked.thpreset/keep.txt"), "x");
    // A file where a folder should go: the folder cannot be created.
    touch ("Plain.thpreset");
    // This file has no extension: it occupies the name that the key Plain/Inside needs for its
    // folder, while Plain.thpreset beside it is the preset with the key Plain.
    ASSERT_TRUE (folder.getChildFile ("Plain").replaceWithText ("not a folder"));
    library().setCurrentKey ("Plain");

    const auto blocked = library().savePreset ("Blocked");
    // The message is the bare reason, without the key or path, and its exact wording is checked.
    EXPECT_EQ (blocked.getErrorMessage(), "is a folder");
    EXPECT_EQ (library().currentKey(), "Plain");
    EXPECT_TRUE (folder.getChildFile ("Blocked.thpreset").isDirectory());

    const auto plain = library().savePreset ("Plain/Inside");
    EXPECT_EQ (plain.getErrorMessage(), "its folder cannot be created");
    // A name longer than the file system allows for one file.
    const auto tooLong = library().savePreset (juce::String::repeatedString ("n", 300));
    // The 300 letters exceed the 255 bytes that common Linux file systems allow for one name, so
    // this failure comes from the write itself and not from the form of the key.
    EXPECT_EQ (tooLong.getErrorMessage(), "file name too long");
    EXPECT_EQ (library().currentKey(), "Plain");
    EXPECT_TRUE (folder.getChildFile ("Plain").existsAsFile());
    // Blocked.thpreset carries the right extension but is a directory, so it is not listed.
    EXPECT_EQ (library().listPresets(), juce::StringArray ({ "Plain" }));
}

// The file is well-formed and its PARAM is a real one, so only the root name can reject it. That
// has to happen before any value is applied, or kickTune would read 40 instead of 90.
TEST_F (PresetLibraryTest, LoadingAFileOfAnotherRootFailsAndChangesNothing)
{
    write (folder.getChildFile ("Other.thpreset"), presetText ("Drumwork", param ("kickTune", 40.0f)));
    library().setCurrentKey ("Kept");
    set (proc(), "kickTune", 90.0f);
    EXPECT_FALSE (library().loadPreset ("Other"));
    EXPECT_EQ (library().currentKey(), "Kept");
    EXPECT_FLOAT_EQ (value (proc(), "kickTune"), 90.0f);
}

// The root name is matched without regard to case, and such a file loads like any other.
TEST_F (PresetLibraryTest, LoadingARootDifferingInCaseWorks)
{
    write (folder.getChildFile ("Cased.thpreset"), presetText ("thudWORK", param ("kickTune", 40.0f)));
    EXPECT_TRUE (library().loadPreset ("Cased"));
    EXPECT_FLOAT_EQ (value (proc(), "kickTune"), 40.0f);
    EXPECT_EQ (library().currentKey(), "Cased");
}

TEST_F (PresetLibraryTest, LoadingAPartialPresetChangesOnlyItsValues)
{
    // Three parameters the file does not mention are moved first. A load that reset absent
    // parameters to their defaults would then show up in the loop below.
    set (proc(), "kickTune", 90.0f);
    set (proc(), "hatMetal", 5.0f);
    set (proc(), "snareType", 3.0f);
    std::map<juce::String, float> before;
    for (const auto& s : thud::parameterSpecs())
        before[s.id] = value (proc(), s.id);

    // Three known parameters, one unknown id that must be skipped without failing the load, and a
    // NOTES element that must be ignored.
    write (folder.getChildFile ("Three.thpreset"),
           presetText ("Thudwork", param ("kickDecay", 1000.0f) + param ("clapTone", 2000.0f) + param ("reverbGate", 300.0f)
                                       + param ("notAParameter", 1.0f) + "<NOTES keysPad=\"2\"/>"));
    ASSERT_TRUE (library().loadPreset ("Three"));

    // Walks the whole catalogue. The values the file leaves out are compared exactly, not
    // approximately, because the load must not touch them at all.
    for (const auto& s : thud::parameterSpecs())
    {
        const juce::String id (s.id);
        if (id == "kickDecay")
            EXPECT_FLOAT_EQ (value (proc(), s.id), 1000.0f);
        else if (id == "clapTone")
            EXPECT_FLOAT_EQ (value (proc(), s.id), 2000.0f);
        else if (id == "reverbGate")
            EXPECT_FLOAT_EQ (value (proc(), s.id), 300.0f);
        else
            EXPECT_EQ (value (proc(), s.id), before[id]) << s.id;
    }
    // A preset never carries the note map, even when a file has one.
    EXPECT_EQ (proc().getNoteMap().keysPad(), -1);
    // The element must not slip into the state tree either, beyond having no effect on the live
    // map.
    EXPECT_FALSE (proc().getParameters().state.getChildWithName ("NOTES").isValid());
}

// Four ways to fail: XML cut off in mid-element, a directory with a preset's name, and two keys
// without a file. Init gets no special treatment here, since the emptied folder holds no such
// preset.
TEST_F (PresetLibraryTest, LoadingWhatIsNotAPresetFileFails)
{
    write (folder.getChildFile ("Broken.thpreset"), "<Thudwork><PARAM id=\"kickTune\" value=\"40\"");
    ASSERT_TRUE (folder.getChildFile ("Dir.thpreset").createDirectory());
    library().setCurrentKey ("Kept");
    EXPECT_FALSE (library().loadPreset ("Broken"));
    EXPECT_FALSE (library().loadPreset ("Dir"));
    EXPECT_FALSE (library().loadPreset ("Missing"));
    EXPECT_FALSE (library().loadPreset ("Init"));
    EXPECT_EQ (library().currentKey(), "Kept");
}

// The current key is only a label for what was last loaded or saved, so it may name a preset that
// no longer exists.
TEST_F (PresetLibraryTest, DeletingRemovesTheFileButNotTheKey)
{
    touch ("Gone.thpreset");
    library().setCurrentKey ("Gone");
    EXPECT_TRUE (library().deletePreset ("Gone"));
    EXPECT_FALSE (folder.getChildFile ("Gone.thpreset").exists());
    EXPECT_EQ (library().currentKey(), "Gone");
}

// A directory whose name ends in the preset extension counts as missing: it is neither deleted nor
// listed.
TEST_F (PresetLibraryTest, DeletingAMissingKeyReturnsFalseAndChangesNothing)
{
    touch ("Stay.thpreset");
    ASSERT_TRUE (folder.getChildFile ("Folder.thpreset").createDirectory());
    library().setCurrentKey ("Kept");
    EXPECT_FALSE (library().deletePreset ("Missing"));
    EXPECT_FALSE (library().deletePreset ("Folder"));
    EXPECT_TRUE (folder.getChildFile ("Folder.thpreset").isDirectory());
    EXPECT_EQ (library().listPresets(), juce::StringArray ({ "Stay" }));
    EXPECT_EQ (library().currentKey(), "Kept");
}

// Keys that would reach past the preset folder if joined naively. For each, loud sentinel presets
// sit wherever a naive join could land: none may be read, replaced or deleted, and no new file
// may appear anywhere in HOME outside the preset folder.
struct TraversalCase
{
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    // A function rather than a string, so that a path under HOME is worked out when the test runs
    // and not when the static table is built.
    std::function<juce::String (const juce::File& folder)> key;
};

juce::File home() { return juce::File ("~"); }
juce::File outside() { return home().getChildFile ("outside"); }

// Some keys climb out or start elsewhere: ../x and a/../../x both land beside the preset folder.
// Others would stay inside but are a second spelling of a path: a//b means a/b, and ./x means x.
// Both kinds are refused, so a preset has exactly one key. link/x looks ordinary and leaves only
// through the symbolic link made in SetUp.
const TraversalCase traversalCases[] = {
    { "ParentFolder", [] (const juce::File&) { return juce::String ("../x"); } },
    { "AbsoluteEtc", [] (const juce::File&) { return juce::String ("/etc/x"); } },
    { "AbsoluteOutside", [] (const juce::File&) { return outside().getChildFile ("x").getFullPathName(); } },
    { "DownThenUpTwice", [] (const juce::File&) { return juce::String ("a/../../x"); } },
    { "Backslash", [] (const juce::File&) { return juce::String ("a\\b"); } },
    { "EmptySegment", [] (const juce::File&) { return juce::String ("a//b"); } },
    { "Dot", [] (const juce::File&) { return juce::String ("./x"); } },
    { "TrailingSlash", [] (const juce::File&) { return juce::String ("a/"); } },
    { "Home", [] (const juce::File&) { return juce::String ("~/x"); } },
    { "DeepParents", [] (const juce::File&) { return juce::String ("a/b/../../../../outside/x"); } },
    { "LinkOut", [] (const juce::File&) { return juce::String ("link/x"); } },
};

// Every TEST_P below runs once per row of the table, each time with freshly written sentinels.
class KeyTraversal : public PresetLibraryTest, public testing::WithParamInterface<TraversalCase>
{
protected:
    void SetUp() override
    {
        // Must come first: it sets folder, from which the sentinel paths are built, and empties
        // it.
        PresetLibraryTest::SetUp();
        ASSERT_TRUE (outside().createDirectory());
        // Valid presets, so that a naive implementation would happily load them.
        const auto sentinel = presetText ("Thudwork", param ("kickTune", 99.0f));
        // Four sentinels lie outside the preset folder and four inside. The save test counts the
        // inner four, so a change here must be matched there. On Linux a backslash is an ordinary
        // character in a file name, so a\b.thpreset is a single file.
        for (const auto& f : { folder.getParentDirectory().getChildFile ("x.thpreset"),
                               folder.getParentDirectory().getParentDirectory().getChildFile ("x.thpreset"),
                               home().getChildFile ("x.thpreset"),
                               outside().getChildFile ("x.thpreset"),
                               folder.getChildFile ("x.thpreset"),
                               folder.getChildFile ("a/b.thpreset"),
                               folder.getChildFile ("a\\b.thpreset"),
                               folder.getChildFile ("a.thpreset") })
        {
            write (f, sentinel);
            sentinels[f.getFullPathName()] = sentinel;
        }
        ASSERT_TRUE (outside().createSymbolicLink (folder.getChildFile ("link"), true));
        // Differs from the sentinels' 99, so loading any one of them would show.
        set (proc(), "kickTune", 50.0f);
        library().setCurrentKey ("Kept");
        // Taken last, once the sentinels exist, so that they belong to the baseline and only later
        // files count as new.
        presetsBefore = presetFilesOutsideFolder();
    }

    // Every preset-like file in HOME that is not inside the preset folder.
    juce::StringArray presetFilesOutsideFolder() const
    {
        juce::StringArray found;
        // Matches every file, whatever its extension, so a stray temporary file would be noticed
        // too. Links are not followed, so outside is visited only under its own path.
        for (const auto& f : home().findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            if (! f.isAChildOf (folder))
                found.add (f.getFullPathName());
        // Directory scans come in no fixed order, and the two lists are compared element by
        // element.
        found.sort (false);
        return found;
    }

    // Checks both directions: the stored texts catch a sentinel that was changed or removed, and
    // the list of files catches one that was added. /etc lies outside HOME, so it needs its own
    // check.
    void expectSentinelsUntouched()
    {
        for (const auto& [path, text] : sentinels)
        {
            const juce::File f (path);
            EXPECT_TRUE (f.existsAsFile()) << path;
            EXPECT_EQ (f.loadFileAsString(), text) << path;
        }
        EXPECT_FALSE (juce::File ("/etc/x.thpreset").exists());
        EXPECT_EQ (presetFilesOutsideFolder(), presetsBefore);
    }

    // Full path to the exact text written there.
    std::map<juce::String, juce::String> sentinels;
    juce::StringArray presetsBefore;
};

TEST_P (KeyTraversal, LoadsNothing)
{
    const auto key = GetParam().key (folder);
    EXPECT_FALSE (library().loadPreset (key)) << key;
    EXPECT_FLOAT_EQ (value (proc(), "kickTune"), 50.0f);
    EXPECT_EQ (library().currentKey(), "Kept");
}

TEST_P (KeyTraversal, DeletesNothing)
{
    const auto key = GetParam().key (folder);
    EXPECT_FALSE (library().deletePreset (key)) << key;
    expectSentinelsUntouched();
}

// A refused save must report a failure with a reason, unlike load and delete, which just return
// false.
TEST_P (KeyTraversal, SavesNothingAndKeepsTheCurrentKey)
{
    const auto key = GetParam().key (folder);
    library().setCurrentKey ("Before");
    const auto saved = library().savePreset (key);
    EXPECT_TRUE (saved.failed()) << key;
    EXPECT_TRUE (saved.getErrorMessage().isNotEmpty()) << key;
    EXPECT_EQ (library().currentKey(), "Before");
    expectSentinelsUntouched();
    // Nothing new in the preset folder either (the sentinels there were made by the fixture).
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no).size(), 4);
}

// Two rows have a real file behind them under just that name: a\b.thpreset in the folder, and
// x.thpreset reached through link. Listing either would offer a key that loadPreset refuses.
TEST_P (KeyTraversal, IsNeverListed)
{
    const auto key = GetParam().key (folder);
    EXPECT_FALSE (library().listPresets().contains (key));
}

INSTANTIATE_TEST_SUITE_P (Presets, KeyTraversal, testing::ValuesIn (traversalCases),
                          [] (const testing::TestParamInfo<TraversalCase>& info) { return std::string (info.param.name); });

TEST_F (PresetLibraryTest, AKeyWithOrdinaryOddCharactersStillWorks)
{
    // Dots inside names, spaces, a tilde after the first segment: all inside the folder.
    set (proc(), "kickTune", 66.0f);
    // These sit close to the refused forms: ..c and ... are names, not the parent folder, and a
    // tilde matters only at the very start of a key. Each key goes through save, load, list and
    // delete, and so leaves no file for the next.
    for (const juce::String key : { "a.b/..c", "My Kit ~2", "x/~y", "...", "Deep.Low" })
    {
        library().savePreset (key);
        ASSERT_TRUE (library().fileForKey (key).existsAsFile()) << key;
        EXPECT_TRUE (library().fileForKey (key).isAChildOf (folder)) << key;
        EXPECT_TRUE (library().loadPreset (key)) << key;
        EXPECT_TRUE (library().listPresets().contains (key)) << key;
        EXPECT_TRUE (library().deletePreset (key)) << key;
    }
}

} // namespace
