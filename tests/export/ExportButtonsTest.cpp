// The editor's "Export..." and "Export Kit..." buttons, driven as a user would, with real files in
// the test's own HOME. Only the platform file dialog is replaced (FakeChooser); the render and
// the WAV writing behind it are the shipped code.
#include "ExportTestSupport.h"
#include "export/SoundRender.h"

using namespace exporttest;

namespace
{

class ExportButtons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (f.editor, nullptr);
        ASSERT_NE (f.status, nullptr) << "no status label showing the exports folder";
        ASSERT_NE (f.exportKit, nullptr);
        ASSERT_NE (f.exportButton(), nullptr);
    }

    // Clicks a button the way the framework delivers a click, then waits for the dialog.
    void click (juce::Button& b, size_t expectedRequests)
    {
        b.triggerClick();
        ASSERT_TRUE (chooser.waitForRequest (expectedRequests)) << "no file chooser was launched";
    }

    juce::File scratch (const juce::String& name)
    {
        // Under the test process's own HOME: parallel test processes must not share folders.
        auto dir = thudtest::userHome().getChildFile ("chosen-" + name);
        dir.deleteRecursively();
        dir.createDirectory();
        return dir;
    }

    // Closes the dialog like the user, then lets the export it starts in the background finish.
    void answer (const juce::File& chosen, int index = -1)
    {
        chooser.answer (chosen, index);
        if (f.editor != nullptr)
        {
            ASSERT_TRUE (f.finishExports());
        }
    }

    EditorFixture f;
    FakeChooser chooser;
};

TEST_F (ExportButtons, SingleExportAsksWithTitleStartFilePatternAndSaveFlags)
{
    f.editor->selectSound (3);
    click (*f.exportButton(), 1);
    const auto& r = chooser.requests.front();
    EXPECT_EQ (r.title, "Export Closed Hat as WAV");
    EXPECT_EQ (r.startFile, exportsDir().getChildFile ("Init - Closed Hat.wav"));
    EXPECT_EQ (r.patterns, "*.wav");
    EXPECT_EQ (r.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                            | juce::FileBrowserComponent::warnAboutOverwriting);
}

TEST_F (ExportButtons, KitExportAsksForAFolderStartingAtTheExportsFolder)
{
    click (*f.exportKit, 1);
    const auto& r = chooser.requests.front();
    EXPECT_EQ (r.title, "Choose a folder for the kit");
    EXPECT_EQ (r.startFile, exportsDir());
    EXPECT_TRUE (r.patterns.isEmpty());
    EXPECT_EQ (r.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);
}

// Whatever extension the user types, the file written is a .wav next to it, and nothing else.
class ExtensionRule : public ExportButtons, public ::testing::WithParamInterface<const char*>
{
};

TEST_P (ExtensionRule, ChosenNameIsWrittenAsTakeDotWav)
{
    const auto dir = scratch ("extension");
    click (*f.exportButton(), 1);
    answer (dir.getChildFile (GetParam()));

    const auto written = dir.getChildFile ("take.wav");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "only take.wav may appear";
    EXPECT_EQ (f.statusText(), "Saved " + written.getFullPathName());
    EXPECT_EQ (f.statusColour(), dimColour);

    // The file holds the kick's export render: 24-bit, 44.1 kHz, stereo, the same samples.
    const auto wav = readWav (written);
    ASSERT_TRUE (wav.ok);
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.bits, 24);
    const auto render = thud::renderSound (f.processor->currentValues(), 0, 44100.0, true, 12.0);
    ASSERT_GT (render.getNumSamples(), 1024);
    EXPECT_LT (maxDifference (wav.samples, render), 2.0e-7f);
}

INSTANTIATE_TEST_SUITE_P (Names, ExtensionRule, ::testing::Values ("take", "take.aiff", "take.wav"));

TEST_F (ExportButtons, CancelledChoosersChangeNothingNotEvenTheStatusLine)
{
    const auto before = f.statusText();
    const auto colourBefore = f.statusColour();

    click (*f.exportButton(), 1);
    answer ({});
    click (*f.exportKit, 2);
    answer ({});
    // A kit folder that is not a directory counts as no choice too.
    const auto plainFile = scratch ("cancel").getChildFile ("not-a-folder");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    click (*f.exportKit, 3);
    answer (plainFile);

    EXPECT_EQ (f.statusText(), before);
    EXPECT_EQ (f.statusColour(), colourBefore);
    EXPECT_EQ (exportsDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (plainFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (ExportButtons, TwoExportsOfUnchangedSettingsAreByteIdenticalWhateverTheLiving)
{
    // Living fully on for the kick: the export plays with Living off, so this must not matter.
    setParameter (*f.processor, "kickLiving", 100.0f);
    const auto dir = scratch ("identical");
    click (*f.exportButton(), 1);
    answer (dir.getChildFile ("first"));
    click (*f.exportButton(), 2);
    answer (dir.getChildFile ("second"));

    const auto a = dir.getChildFile ("first.wav"), b = dir.getChildFile ("second.wav");
    ASSERT_TRUE (a.existsAsFile());
    ASSERT_TRUE (b.existsAsFile());
    EXPECT_GT (a.getSize(), 1000);
    EXPECT_TRUE (a.hasIdenticalContentTo (b));

    // And a changed setting does change the file, so the comparison above can fail.
    setParameter (*f.processor, "kickTune", 80.0f);
    click (*f.exportButton(), 3);
    answer (dir.getChildFile ("third"));
    EXPECT_FALSE (a.hasIdenticalContentTo (dir.getChildFile ("third.wav")));
}

TEST_F (ExportButtons, SingleExportWritesTheSoundSelectedAtTheClick)
{
    const auto dir = scratch ("selection");
    f.editor->selectSound (0);
    click (*f.exportButton(), 1);
    f.editor->selectSound (4);   // selected while the dialog is open
    answer (dir.getChildFile ("which"));
    const auto wav = readWav (dir.getChildFile ("which.wav"));
    ASSERT_TRUE (wav.ok);
    EXPECT_LT (maxDifference (wav.samples, thud::renderSound (f.processor->currentValues(), 0, 44100.0, true, 12.0)), 2.0e-7f);
}

TEST_F (ExportButtons, SingleExportThatCannotBeWrittenSaysSoInRed)
{
    // Tests run as root, where permissions do not stop writes: a regular file stands where the
    // target's folder should be, so the file cannot be created.
    const auto blocker = scratch ("blocked").getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    click (*f.exportButton(), 1);
    answer (blocker.getChildFile ("take"));
    EXPECT_EQ (f.statusText(), "Couldn't write " + blocker.getChildFile ("take.wav").getFullPathName());
    EXPECT_EQ (f.statusColour(), alertColour);
}

struct KitCase
{
    const char* preset;
    const char* base;
};

void PrintTo (const KitCase& c, std::ostream* os) { *os << c.preset; }

class KitExport : public ExportButtons, public ::testing::WithParamInterface<KitCase>
{
};

TEST_P (KitExport, WritesFiveNamedFilesAndReportsTheKit)
{
    f.processor->getPresetLibrary().setCurrentKey (GetParam().preset);
    const auto dir = scratch ("kit");
    click (*f.exportKit, 1);
    answer (dir);

    const juce::String base (GetParam().base);
    for (int i = 0; i < 5; ++i)
    {
        const auto& name = f.processor->getDescription().sounds[(size_t) i].name;
        const auto file = dir.getChildFile (base + " - " + name + ".wav");
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        const auto wav = readWav (file);
        ASSERT_TRUE (wav.ok);
        EXPECT_EQ (wav.bits, 24);
        EXPECT_LT (maxDifference (wav.samples, thud::renderSound (f.processor->currentValues(), i, 44100.0, true, 12.0)), 2.0e-7f) << name;
    }
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5);
    EXPECT_EQ (f.statusText(), "Saved the kit (5 WAVs) to " + dir.getFullPathName());
    EXPECT_EQ (f.statusColour(), dimColour);
}

INSTANTIATE_TEST_SUITE_P (Presets, KitExport,
                          ::testing::Values (KitCase { "Init", "Init" }, KitCase { "Beats/Rolling", "Rolling" },
                                             KitCase { "Trance Classic", "Trance Classic" }));

TEST_F (ExportButtons, KitExportReplacesExistingFilesWithoutAsking)
{
    const auto dir = scratch ("replace");
    const auto kick = dir.getChildFile ("Init - Kick.wav");
    ASSERT_TRUE (kick.replaceWithText ("old contents"));
    click (*f.exportKit, 1);
    answer (dir);
    EXPECT_TRUE (readWav (kick).ok);
    EXPECT_EQ (f.statusText(), "Saved the kit (5 WAVs) to " + dir.getFullPathName());
}

// Where nothing can be written. Tests run as root, where chmod does not stop writes, so the
// folder is made unwritable in ways that hold for root too.
TEST_F (ExportButtons, KitIntoAFolderWhereNothingCanBeWrittenReportsOnlyZeroInRed)
{
    // Every target name is taken by a non-empty folder: deleting it fails and so does opening it.
    const auto dir = scratch ("occupied");
    for (auto& s : f.processor->getDescription().sounds)
    {
        auto occupied = dir.getChildFile ("Init - " + s.name + ".wav");
        ASSERT_TRUE (occupied.createDirectory());
        ASSERT_TRUE (occupied.getChildFile ("keep").replaceWithText ("x"));
    }
    click (*f.exportKit, 1);
    answer (dir);
    EXPECT_EQ (f.statusText(), "Only 0 of 5 WAVs could be written to " + dir.getFullPathName());
    EXPECT_EQ (f.statusColour(), alertColour);
}

TEST_F (ExportButtons, KitIntoAFileSystemThatRefusesNewFilesReportsOnlyZero)
{
    // procfs refuses to create files for every user, root included.
    const juce::File proc ("/proc");
    if (! proc.isDirectory())
        GTEST_SKIP() << "no /proc here";
    click (*f.exportKit, 1);
    answer (proc);
    EXPECT_EQ (f.statusText(), "Only 0 of 5 WAVs could be written to /proc");
    EXPECT_EQ (f.statusColour(), alertColour);
    EXPECT_FALSE (proc.getChildFile ("Init - Kick.wav").exists());
}

TEST_F (ExportButtons, KitPartlyWrittenCountsWhatWasWrittenAndGoesOn)
{
    const auto dir = scratch ("partly");
    // The snare and the closed hat are blocked; a failure must not stop the loop.
    for (auto* name : { "Init - Snare.wav", "Init - Closed Hat.wav" })
    {
        ASSERT_TRUE (dir.getChildFile (name).createDirectory());
        ASSERT_TRUE (dir.getChildFile (name).getChildFile ("keep").replaceWithText ("x"));
    }
    click (*f.exportKit, 1);
    answer (dir);
    EXPECT_EQ (f.statusText(), "Only 3 of 5 WAVs could be written to " + dir.getFullPathName());
    EXPECT_EQ (f.statusColour(), alertColour);
    for (auto* name : { "Init - Kick.wav", "Init - Clap.wav", "Init - Open Hat.wav" })
        EXPECT_TRUE (readWav (dir.getChildFile (name)).ok) << name;
}

TEST_F (ExportButtons, ANewExportReplacesTheChooserStillOpen)
{
    const auto dir = scratch ("one-chooser");
    click (*f.exportButton(), 1);
    click (*f.exportKit, 2);
    // The first dialog was replaced: its late answer must write nothing and say nothing.
    const auto before = f.statusText();
    answer (dir.getChildFile ("late"), 0);
    EXPECT_FALSE (dir.getChildFile ("late.wav").exists());
    EXPECT_EQ (f.statusText(), before);
    // The second one still works.
    answer (dir, 1);
    EXPECT_EQ (f.statusText(), "Saved the kit (5 WAVs) to " + dir.getFullPathName());
}

// The kit export runs in the background: the answer returns at once with the progress in the
// status line, and the editor stays responsive (its timer runs) while the files are written.
TEST_F (ExportButtons, KitExportShowsProgressAndLeavesTheMessageThreadFree)
{
    setParameter (*f.processor, "kickDecay", 2500.0f);
    const auto dir = scratch ("progress");
    click (*f.exportKit, 1);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    chooser.answer (dir);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 200.0) << "the answer waited for the renders";
    EXPECT_EQ (f.statusText(), "Exporting the kit: 0 of 5 WAVs...");
    EXPECT_EQ (f.statusColour(), dimColour);

    juce::StringArray seen;
    for (int i = 0; i < 3000 && ! f.statusText().startsWith ("Saved"); ++i)
    {
        f.timer();
        pump (2);
        seen.addIfNotAlreadyThere (f.statusText());
    }
    EXPECT_EQ (f.statusText(), "Saved the kit (5 WAVs) to " + dir.getFullPathName());
    for (const auto& text : seen)
        EXPECT_TRUE (text.startsWith ("Exporting the kit: ") || text.startsWith ("Saved the kit")) << text;
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5);
}

// Closing the editor while a kit export runs stops it between two sounds, safely.
TEST_F (ExportButtons, ClosingTheEditorDuringAKitExportIsSafe)
{
    const auto dir = scratch ("closing");
    click (*f.exportKit, 1);
    chooser.answer (dir);
    f.editor.reset();
    pump (50);
    EXPECT_LE (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5);
}

TEST_F (ExportButtons, AnAnswerAfterTheEditorClosedDoesNothing)
{
    const auto dir = scratch ("closed");
    click (*f.exportButton(), 1);
    f.editor.reset();
    answer (dir.getChildFile ("after"));
    EXPECT_FALSE (dir.getChildFile ("after.wav").exists());
}

} // namespace
