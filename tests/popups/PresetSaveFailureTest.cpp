// A preset save that the disk refuses (full, read-only, a name too long for the file system),
// driven through the bar's Save dialog as a user drives it: the bar says so in red, in the
// export area's status style, keeps showing the preset that is still current, and the file that
// was there is unchanged.
#include "PopupTestSupport.h"
#include "TmpfsMount.h"

#include "pages/DrumLookAndFeel.h"
#include "pages/PresetBar.h"
#include "presets/PresetLibrary.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <optional>

using namespace thud;
using popuptest::pump;
using popuptest::pumpUntil;
using popuptest::openDialog;
using popuptest::findButton;

namespace
{

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}

struct FailureCase
{
    const char* what;
    const char* folder;   // typed into the dialog; a tmpfs is mounted there unless "(none)"
    bool readOnly;
    bool fill;
    int nameLength;       // 0: "New"
    const char* reason;
};

void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.what; }

class PresetSaveFailure : public ::testing::TestWithParam<FailureCase>
{
protected:
    void TearDown() override
    {
        while (auto* d = openDialog())
        {
            d->exitModalState (0);
            pump (20);
        }
    }

    void save (const juce::String& folder, const juce::String& name)
    {
        bar.getSaveButton().triggerClick();
        ASSERT_TRUE (pumpUntil ([] { return openDialog() != nullptr; }, 2000));
        auto* dialog = openDialog();
        dialog->getComboBoxComponent ("folder")->setText (folder, juce::sendNotificationSync);
        dialog->getTextEditor ("name")->setText (name, true);
        juce::Component::SafePointer<juce::AlertWindow> safe (dialog);
        auto* b = findButton (*dialog, "Save");
        ASSERT_NE (b, nullptr);
        b->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return safe == nullptr; }, 2000));
    }

    // Pixels of the alert colour (within a little anti-aliasing) where the status line is.
    int redPixels()
    {
        const auto image = bar.createComponentSnapshot (bar.getLocalBounds());
        const auto area = bar.getStatusLabel().getBounds();
        const juce::Colour alert (palette::alert);
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (std::abs (c.getRed() - alert.getRed()) < 40 && std::abs (c.getGreen() - alert.getGreen()) < 40
                    && std::abs (c.getBlue() - alert.getBlue()) < 40)
                    ++count;
            }
        return count;
    }

    KitProcessor processor;
    PresetLibrary& library = processor.getPresetLibrary();
    DrumLookAndFeel look;
    PresetBar bar { &library, processor };
};

TEST_P (PresetSaveFailure, ShowsWhyInRedAndKeepsTheNameAndTheFile)
{
    SKIP_WITHOUT_DISPLAY();
    const auto& c = GetParam();
    bar.setLookAndFeel (&look);
    bar.setBounds (0, 0, 460, 28);

    const juce::String folder (c.folder);
    std::optional<thudtest::TmpfsMount> disk;
    if (folder != PresetBar::noFolderChoice)
    {
        disk.emplace (library.presetFolder().getChildFile (folder), 256 * 1024);
        ASSERT_TRUE (disk->ok()) << disk->error();
    }

    // The current preset, saved where the failing save will go (or at the top level).
    const auto oldKey = folder == PresetBar::noFolderChoice ? juce::String ("Old") : folder + "/Old";
    ASSERT_TRUE (library.savePreset (oldKey).wasOk());
    const auto oldFile = library.fileForKey (oldKey);
    const auto oldBytes = bytesOf (oldFile);
    bar.refreshName();
    if (c.fill)
    {
        ASSERT_TRUE (disk->fill());
    }
    if (c.readOnly)
    {
        ASSERT_EQ (::mount ("tmpfs", disk->root().getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }

    auto* decay = processor.getParameters().getParameter ("kickDecay");
    decay->setValueNotifyingHost (decay->convertTo0to1 (1500.0f));
    const auto name = c.nameLength > 0 ? juce::String::repeatedString ("n", c.nameLength) : juce::String ("New");
    const auto key = folder == PresetBar::noFolderChoice ? name : folder + "/" + name;
    save (folder, name);

    EXPECT_EQ (library.currentKey(), oldKey);
    EXPECT_EQ (bar.getPresetButton().getButtonText(), oldKey) << "the bar shows a name that was not saved";
    auto& status = bar.getStatusLabel();
    EXPECT_TRUE (status.isVisible());
    EXPECT_EQ (status.getText(), "Couldn't save " + key + ": " + c.reason);
    // The export area's status style: 11-point text in the alert colour.
    EXPECT_EQ (status.findColour (juce::Label::textColourId), juce::Colour (palette::alert));
    EXPECT_EQ (status.getFont().getHeight(), 11.0f);
    EXPECT_FALSE (status.getBounds().intersects (bar.getPresetButton().getBounds()));
    EXPECT_GT (redPixels(), 30) << "the failure is not drawn";
    popuptest::saveSnapshot (bar, juce::String ("preset-save-failure-") + (c.fill ? "full" : c.readOnly ? "read-only" : "long-name"));
    EXPECT_EQ (bytesOf (oldFile), oldBytes) << "the old preset file was touched";
    EXPECT_FALSE (library.fileForKey (key).existsAsFile());

    // Once the disk takes it, a save clears the message.
    if (c.readOnly)
    {
        ASSERT_EQ (::mount ("tmpfs", disk->root().getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT, nullptr), 0);
    }
    if (c.fill)
        disk->root().getChildFile ("filler.bin").deleteFile();
    save (folder, "Fine");
    EXPECT_FALSE (status.isVisible());
    EXPECT_EQ (bar.getPresetButton().getButtonText(), folder == PresetBar::noFolderChoice ? juce::String ("Fine") : folder + "/Fine");
    bar.setLookAndFeel (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Table, PresetSaveFailure,
                          ::testing::Values (FailureCase { "full disk", "Full", false, true, 0, "no space left on device" },
                                             FailureCase { "read-only folder", "Locked", true, false, 0, "read-only file system" },
                                             FailureCase { "name too long", "(none)", false, false, 300, "file name too long" }),
                          [] (const auto& info) { return popuptest::testName (info.param.what, info.index); });

} // namespace
