// Factory presets: written by every new instance into Presets/Factory, refreshed only when
// missing or older than the factory version, and loading to exactly the table's values.
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
using thud::KitProcessor;

// Tests work on the same per-user folder the processor writes to, so they share state on disk and
// must run one at a time.
juce::File productFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillmoor/Thudwork");
}
juce::File factoryFolder() { return productFolder().getChildFile ("Presets/Factory"); }

const std::vector<thud::FactoryPreset>& table() { return thud::kitDescription().factoryPresets; }

// Gives the value in the parameter's own units, not 0 to 1. The ID has to exist, because an
// unknown one yields a null pointer that is dereferenced here.
float value (KitProcessor& p, const char* id) { return p.getParameters().getRawParameterValue (id)->load(); }

// getDefaultValue() is normalised to 0 to 1, so it is converted back to real units to be
// comparable with value().
float defaultOf (KitProcessor& p, const char* id)
{
    auto* param = p.getParameters().getParameter (id);
    return param->convertFrom0to1 (param->getDefaultValue());
}

// The host-facing setter takes 0 to 1, hence the conversion first; callers pass real units such as
// 90.
void set (KitProcessor& p, const char* id, float realValue)
{
    auto* param = p.getParameters().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (realValue));
}

class FactoryPresetTest : public testing::Test
{
protected:
    // The whole product folder goes, not just the factory presets, so each test starts as on a
    // first run. Nothing is removed afterwards; the next test's SetUp does that.
    void SetUp() override { productFolder().deleteRecursively(); }
};

TEST_F (FactoryPresetTest, TableHasTwelveEntriesInMenuOrder)
{
    ASSERT_EQ (table().size(), 12u);
    EXPECT_EQ (table().front().name, "Trance Classic");
    // An empty list means every parameter stays at its default, which the tests that load this
    // entry rely on.
    EXPECT_TRUE (table().front().values.empty());
    EXPECT_EQ (table()[7].name, "808 Machine");
    EXPECT_EQ (table()[9].name, "Organic Living");
    EXPECT_EQ (table().back().name, "Breakbeat");
    // The version cases and several checks spell out 3 as a literal, so raising the version means
    // revisiting them too.
    EXPECT_EQ (thud::kitDescription().factoryVersion, 3);
}

TEST_F (FactoryPresetTest, FirstInstanceCreatesTheFolderAndTwelveCurrentFiles)
{
    // Proves that the folder found below was made by the constructor and was not left by an
    // earlier run.
    ASSERT_FALSE (productFolder().exists());
    KitProcessor p;
    ASSERT_TRUE (factoryFolder().isDirectory());
    EXPECT_EQ (factoryFolder().findChildFiles (juce::File::findFiles, false).size(), 12);

    for (const auto& entry : table())
    {
        const auto file = factoryFolder().getChildFile (entry.name + ".thpreset");
        ASSERT_TRUE (file.existsAsFile()) << entry.name;
        const auto text = file.loadFileAsString();
        // Checked on the raw text, because the parsed XML no longer shows the declaration or the
        // CRLF line ending.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << entry.name;
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << entry.name;
        EXPECT_TRUE (xml->hasTagName ("Thudwork"));
        EXPECT_EQ (xml->getStringAttribute ("factoryVersion"), "3") << entry.name;
        // One child per parameter, so values equal to the default are written as well and not left
        // implied.
        EXPECT_EQ (xml->getNumChildElements(), thud::numParameters) << entry.name;
        EXPECT_EQ (xml->getNumAttributes(), 1) << entry.name;
        EXPECT_TRUE (p.getPresetLibrary().listPresets().contains ("Factory/" + entry.name));
    }
}

// The written files start from the defaults, whatever the writing instance holds.
TEST_F (FactoryPresetTest, FilesHoldDefaultsEvenWhenTheWriterHoldsOtherValues)
{
    KitProcessor p;
    set (p, "kickTune", 90.0f);
    set (p, "hatLiving", 90.0f);
    // The constructor has already written this file at version 3. Unless it is deleted, the
    // install call would leave it alone and the changed values would never be put to the test.
    factoryFolder().getChildFile ("Trance Classic.thpreset").deleteFile();
    p.getPresetLibrary().installFactoryPresets (table(), 3);
    const auto xml = juce::parseXML (factoryFolder().getChildFile ("Trance Classic.thpreset"));
    ASSERT_NE (xml, nullptr);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "kickTune")->getDoubleAttribute ("value"), 50.0);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "hatLiving")->getDoubleAttribute ("value"), 25.0);
}

TEST_F (FactoryPresetTest, ADeletedFileComesBack)
{
    {
        // Constructing the processor is enough to write the files. The scope ends its life before
        // the deletion, so only the second instance can bring the file back.
        KitProcessor first;
    }
    const auto jungle = factoryFolder().getChildFile ("Jungle.thpreset");
    ASSERT_TRUE (jungle.deleteFile());
    KitProcessor second;
    EXPECT_TRUE (jungle.existsAsFile());
    EXPECT_EQ (juce::parseXML (jungle)->getStringAttribute ("factoryVersion"), "3");
}

// A file is rewritten unless its factoryVersion's leading digits make at least 3.
struct VersionCase
{
    const char* name;
    // Changes the parsed root element in place; the test then writes it back over the preset file.
    std::function<void (juce::XmlElement&)> edit;
    bool rewritten;
};

// The leading digits are compared as a number with 3: "2.9" counts as 2 and is rewritten, "7beta"
// counts as 7 and is kept. "12" guards against comparing as text, where it would sort before "3".
// A missing or non-numeric version counts as outdated.
const VersionCase versionCases[] = {
    { "Two", [] (juce::XmlElement& x) { x.setAttribute ("factoryVersion", "2"); }, true },
    { "Removed", [] (juce::XmlElement& x) { x.removeAttribute ("factoryVersion"); }, true },
    { "NotANumber", [] (juce::XmlElement& x) { x.setAttribute ("factoryVersion", "three"); }, true },
    { "Negative", [] (juce::XmlElement& x) { x.setAttribute ("factoryVersion", "-7"); }, true },
    { "TwoPointNine", [] (juce::XmlElement& x) { x.setAttribute ("factoryVersion", "2.9"); }, true },
    { "Three", [] (juce::XmlElement& x) { x.setAttribute ("factoryVersion", "3"); }, false },
    { "Seven", [] (juce::XmlElement& x) { x.setAttribute ("factoryVersion", "7"); }, false },
    { "SevenAndText", [] (juce::XmlElement& x) { x.setAttribute ("factoryVersion", "7beta"); }, false },
    { "Twelve", [] (juce::XmlElement& x) { x.setAttribute ("factoryVersion", "12"); }, false },
    // The root name is not what decides.
    { "OtherRootSeven", [] (juce::XmlElement& x) { x.setTagName ("Other"); x.setAttribute ("factoryVersion", "7"); }, false },
};

class FactoryVersion : public FactoryPresetTest, public testing::WithParamInterface<VersionCase>
{
};

TEST_P (FactoryVersion, DecidesWhetherTheFileIsRewritten)
{
    {
        KitProcessor first;
    }
    const auto file = factoryFolder().getChildFile ("808 Machine.thpreset");
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // User edits that a rewrite would undo.
    xml->getChildByAttribute ("id", "hatMetal")->setAttribute ("value", 3.0);
    GetParam().edit (*xml);
    ASSERT_TRUE (xml->writeTo (file));
    // Read back after the edit, so that a kept file can be compared character for character,
    // formatting included.
    const auto edited = file.loadFileAsString();

    KitProcessor second;
    const auto after = juce::parseXML (file);
    ASSERT_NE (after, nullptr);
    if (GetParam().rewritten)
    {
        EXPECT_EQ (after->getStringAttribute ("factoryVersion"), "3");
        // The edit set this to 3 and the preset's own value is 100, so the entire file was
        // replaced and not merely its version attribute.
        EXPECT_DOUBLE_EQ (after->getChildByAttribute ("id", "hatMetal")->getDoubleAttribute ("value"), 100.0);
    }
    else
    {
        EXPECT_EQ (file.loadFileAsString(), edited);
    }
}

INSTANTIATE_TEST_SUITE_P (Factory, FactoryVersion, testing::ValuesIn (versionCases),
                          [] (const testing::TestParamInfo<VersionCase>& info) { return std::string (info.param.name); });

TEST_F (FactoryPresetTest, AFactoryFolderThatCannotBeMadeLeavesThePresetsMissingQuietly)
{
    const auto presets = productFolder().getChildFile ("Presets");
    ASSERT_TRUE (presets.createDirectory());
    // A plain file now occupies the path where the directory should go, so creating the directory
    // fails.
    ASSERT_TRUE (presets.getChildFile ("Factory").replaceWithText ("in the way"));
    KitProcessor p;
    EXPECT_TRUE (presets.getChildFile ("Factory").existsAsFile());
    EXPECT_TRUE (p.getPresetLibrary().listPresets().isEmpty());
    EXPECT_FALSE (p.getPresetLibrary().loadPreset ("Factory/Jungle"));

    // Once the obstacle is gone, the next instance writes them.
    ASSERT_TRUE (presets.getChildFile ("Factory").deleteFile());
    KitProcessor next;
    EXPECT_EQ (next.getPresetLibrary().listPresets().size(), 12);
}

TEST_F (FactoryPresetTest, UnreadableFileIsRewritten)
{
    {
        KitProcessor first;
    }
    const auto file = factoryFolder().getChildFile ("Psy Tight.thpreset");
    // Text ahead of the root element makes this malformed XML, although a version of 9 can be read
    // in it. Searching the text for the version would wrongly keep the file; it has to parse
    // first.
    ASSERT_TRUE (file.replaceWithText ("factoryVersion=\"9\" <Thudwork factoryVersion=\"9\"/>"));
    ASSERT_EQ (juce::parseXML (file), nullptr);
    KitProcessor second;
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("factoryVersion"), "3");
}

TEST_F (FactoryPresetTest, WithAllTwelveCurrentANewInstanceRewritesNone)
{
    {
        KitProcessor first;
    }
    // Stamp every file with an old time; a rewrite would give it a new one.
    const juce::Time old (2001, 0, 1, 12, 0);
    // Keyed by full path, so the second listing may come back in a different order.
    std::map<juce::String, juce::String> contents;
    for (const auto& f : factoryFolder().findChildFiles (juce::File::findFiles, false))
    {
        ASSERT_TRUE (f.setLastModificationTime (old));
        contents[f.getFullPathName()] = f.loadFileAsString();
    }
    ASSERT_EQ (contents.size(), 12u);

    KitProcessor second;
    for (const auto& f : factoryFolder().findChildFiles (juce::File::findFiles, false))
    {
        // The time reveals a rewrite that produces identical text, which the content check below
        // can't see. The stamp is a whole second, so coarse file system times still compare equal.
        EXPECT_EQ (f.getLastModificationTime(), old) << f.getFileName();
        EXPECT_EQ (f.loadFileAsString(), contents[f.getFullPathName()]) << f.getFileName();
    }
    EXPECT_EQ (factoryFolder().findChildFiles (juce::File::findFiles, false).size(), 12);
}

TEST_F (FactoryPresetTest, AUserFileUnderAFactoryNameIsReplacedUnlessItIsCurrent)
{
    {
        KitProcessor first;
        // Saved after loading a factory preset: the live tree carries factoryVersion 3.
        ASSERT_TRUE (first.getPresetLibrary().loadPreset ("Factory/Jungle"));
        // Makes the saved file differ from both the Jungle and the Breakbeat table values.
        set (first, "kickTune", 33.0f);
        first.getPresetLibrary().savePreset ("Factory/Breakbeat");
    }
    const auto breakbeat = factoryFolder().getChildFile ("Breakbeat.thpreset");
    const auto saved = breakbeat.loadFileAsString();
    EXPECT_EQ (juce::parseXML (saved)->getStringAttribute ("factoryVersion"), "3");
    KitProcessor second;
    // The file stays although its contents are not Breakbeat's: being at version 3 is what counts,
    // not matching the table. Replacement of outdated files is covered by the version cases.
    EXPECT_EQ (breakbeat.loadFileAsString(), saved);
}

class FactoryEntry : public FactoryPresetTest, public testing::WithParamInterface<size_t>
{
};

// Catches a misspelt ID (it would be ignored silently) and a value off its range or step.
TEST_P (FactoryEntry, LoadsToExactlyTheTableValuesOverDefaults)
{
    KitProcessor p;
    const auto& entry = table()[GetParam()];
    // Start far from the defaults so every unlisted value must really come from the file.
    ASSERT_TRUE (p.getPresetLibrary().loadPreset ("Factory/" + table()[(GetParam() + 5) % 12].name));
    // The preset loaded just before sits five places further on, wrapping at 12: index 9 starts
    // from index 2. No entry is ever preceded by itself.
    ASSERT_TRUE (p.getPresetLibrary().loadPreset ("Factory/" + entry.name));
    EXPECT_EQ (p.getPresetLibrary().currentKey(), "Factory/" + entry.name);

    std::map<juce::String, float> listed;
    for (const auto& [id, v] : entry.values)
    {
        ASSERT_NE (p.getParameters().getParameter (id), nullptr) << id;
        // emplace doesn't overwrite, so a repeated ID returns false here instead of silently
        // replacing the first value.
        EXPECT_TRUE (listed.emplace (id, v).second) << "listed twice: " << id;
    }
    for (const auto& s : thud::parameterSpecs())
    {
        const auto it = listed.find (s.id);
        // Parameters the entry doesn't list must be back at their defaults, not at what the
        // previous preset left.
        const float expected = it != listed.end() ? it->second : defaultOf (p, s.id);
        EXPECT_EQ (value (p, s.id), expected) << entry.name << " " << s.id;
    }
}

// The end of the range is excluded, giving indices 0 to 11. It must follow the table's size, as
// must the 12 in the test body.
INSTANTIATE_TEST_SUITE_P (Factory, FactoryEntry, testing::Range<size_t> (0, 12),
                          [] (const testing::TestParamInfo<size_t>& info) {
                              // GoogleTest names can't contain spaces, so "808 Machine" becomes
                              // "808Machine". The shortened names must still differ from each
                              // other.
                              return table()[info.param].name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                  .toStdString();
                          });

TEST_F (FactoryPresetTest, TranceClassicAfterAnotherPresetRestoresEveryDefault)
{
    KitProcessor p;
    ASSERT_TRUE (p.getPresetLibrary().loadPreset ("Factory/Jungle"));
    // A mute switch is moved as well, to show that a preset load resets more than the
    // sound-shaping values.
    set (p, "kickMute", 1.0f);
    ASSERT_TRUE (p.getPresetLibrary().loadPreset ("Factory/Trance Classic"));
    for (const auto& s : thud::parameterSpecs())
        EXPECT_EQ (value (p, s.id), defaultOf (p, s.id)) << s.id;
}

TEST_F (FactoryPresetTest, EightOhEightSetsHoldAndMetal)
{
    KitProcessor p;
    // Both values are first moved away from the preset's 0 and 100, so the checks can only pass if
    // the load sets them.
    set (p, "kickHold", 200.0f);
    set (p, "hatMetal", 10.0f);
    ASSERT_TRUE (p.getPresetLibrary().loadPreset ("Factory/808 Machine"));
    EXPECT_EQ (value (p, "kickHold"), 0.0f);
    EXPECT_EQ (value (p, "hatMetal"), 100.0f);
}

TEST_F (FactoryPresetTest, OrganicLivingChangesExactlyEightValues)
{
    KitProcessor p;
    ASSERT_TRUE (p.getPresetLibrary().loadPreset ("Factory/Organic Living"));
    juce::StringArray changed;
    for (const auto& s : thud::parameterSpecs())
        if (value (p, s.id) != defaultOf (p, s.id))
            changed.add (s.id);
    // Sorted case-sensitively so the result doesn't depend on catalogue order; the expected list
    // must be kept in the same order. An entry listed in the table with its default value would
    // not appear here.
    changed.sort (false);
    EXPECT_EQ (changed, juce::StringArray ({ "clapLiving", "clapReso", "hatFizz", "hatLiving", "hatReso", "kickLiving",
                                             "openHatLiving", "snareLiving" }));
}

} // namespace
