// The export buttons with the framework's own file dialog (no platform dialog helper is
// installed here, so juce::FileChooser shows its built-in FileChooserDialogBox): nothing is
// replaced, the test types a name and presses Save like a user. Skipped without a display.
#include "ExportTestSupport.h"

using namespace exporttest;

namespace
{

// Picks the dialog boxes out of the desktop's top-level windows by type. The pointers are borrowed
// and a box may be deleted once messages run, so wait conditions ask again on each try.
std::vector<juce::FileChooserDialogBox*> openDialogs()
{
    std::vector<juce::FileChooserDialogBox*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            found.push_back (box);
    return found;
}

// Tries the condition up to 100 times with 20 ms of message dispatch in between, about two seconds
// in all; the dispatching is what lets clicks and dialogs progress. The condition is evaluated
// again on return, so it must be repeatable.
bool waitFor (const std::function<bool()>& condition)
{
    for (int i = 0; i < 100 && ! condition(); ++i)
        pump (20);
    return condition();
}

class RealChooser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! thudtest::hasDisplay())
            GTEST_SKIP() << "the framework's dialog needs a display";
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "a platform dialog helper is installed; its window cannot be driven here";
        lock = std::make_unique<DisplayLock>();
        f = std::make_unique<EditorFixture>();
        ASSERT_NE (f->editor, nullptr);
    }

    void TearDown() override
    {
        // The editor goes before the lock so that its dialogs can close while the display is still
        // held. TearDown also runs after a skip in SetUp, when both pointers are null and the
        // resets do nothing.
        f.reset();
        pump (50);   // let the closed dialogs leave the desktop before the display is handed on
        lock.reset();
    }

    std::unique_ptr<DisplayLock> lock;
    std::unique_ptr<EditorFixture> f;
};

TEST_F (RealChooser, TypingTakeAndPressingSaveWritesTakeDotWav)
{
    f->editor->getExportButton().triggerClick();
    ASSERT_TRUE (waitFor ([] { return openDialogs().size() == 1; }));
    auto* box = openDialogs().front();
    EXPECT_EQ (box->getName(), "Export Kick as WAV");

    auto* browser = findChild<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), exportsDir());
    // Typed without an extension: the export has to add .wav itself for the file below to appear.
    browser->setFileName ("take");
    auto* save = findButton (*box, "Save");
    ASSERT_NE (save, nullptr);
    save->triggerClick();

    const auto file = exportsDir().getChildFile ("take.wav");
    ASSERT_TRUE (waitFor ([&] { return file.existsAsFile(); }));
    EXPECT_TRUE (waitFor ([] { return openDialogs().empty(); }));
    EXPECT_EQ (f->statusText(), "Saved " + file.getFullPathName());
    EXPECT_TRUE (readWav (file).ok);
}

TEST_F (RealChooser, ANewExportClosesTheDialogStillOpenAndClosingTheEditorClosesTheLast)
{
    f->editor->getExportButton().triggerClick();
    ASSERT_TRUE (waitFor ([] { return openDialogs().size() == 1; }));
    f->editor->getExportKitButton().triggerClick();
    // One open dialog is already true of the first export's box, so the name is needed to tell
    // that it was replaced.
    ASSERT_TRUE (waitFor ([] { return openDialogs().size() == 1 && openDialogs().front()->getName() == "Choose a folder for the kit"; }));
    EXPECT_EQ (openDialogs().size(), 1u);

    f->editor.reset();
    EXPECT_TRUE (waitFor ([] { return openDialogs().empty(); }));
    EXPECT_EQ (exportsDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

} // namespace
