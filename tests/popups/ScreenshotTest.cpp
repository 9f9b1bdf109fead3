// Pictures of every popup, the preset menu and the two preset dialogs as they appear on screen,
// written to build/test-artefacts/popups for people to look at. Each test also checks a few
// pixels, so a popup that paints nothing (or the wrong background) fails here.
#include "PopupTestSupport.h"

#include "editor/KitEditor.h"
#include "editor/NotesPopup.h"
#include "pages/PresetBar.h"
#include "pages/ToggleListPopup.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <set>

using namespace thud;
using popuptest::pump;
using popuptest::pumpUntil;

namespace
{
using popuptest::topDesktopComponent;

// Samples every second pixel of every second row, about a quarter of the picture: 280 x 243 gives
// 140 x 122 samples. The result can only be too low, never too high, and an image with no pixels
// gives 0.
int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

class Screenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from here with the editor still null. TearDown runs even so, which is
        // why it may do nothing that needs an editor.
        if (! thudtest::hasDisplay())
            GTEST_SKIP() << "needs an X display";
        // Taken before the editor's window exists and held until the fixture is destroyed.
        displayLock = std::make_unique<popuptest::DisplayLock>();
        editor = std::make_unique<KitEditor> (processor);
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pump (100);
        editor->toFront (true);   // takes the X focus: the framework closes menus of a process without it
        pump (50);
    }

    void TearDown() override
    {
        // The editor goes while the processor and the lock are still alive; the messages its
        // window leaves behind are then handled before the display is given up.
        editor.reset();
        pump (50);
    }

    // triggerClick only posts a message, so the box appears once messages are pumped. Returns null
    // if none came up in time, which callers must check. A box still closing would be taken for
    // the new one, so wait for the old one to go before opening another.
    juce::CallOutBox* open (juce::Button& b)
    {
        b.triggerClick();
        pumpUntil ([] { return topDesktopComponent<juce::CallOutBox>() != nullptr; });
        pump (150);   // the box fades in
        return topDesktopComponent<juce::CallOutBox>();
    }

    // Checks the file as read back from disk, not the component. An ASSERT in here leaves only
    // this helper, so the calling test goes on and still closes its popup.
    void expectPicture (juce::Component& c, const juce::String& name, int minColours = 8)
    {
        const auto file = popuptest::saveSnapshot (c, name);
        ASSERT_TRUE (file.existsAsFile()) << name;
        EXPECT_GT (file.getSize(), 1000) << name;
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << name;
        // Equal widths mean the picture was saved at scale 1.
        EXPECT_EQ (image.getWidth(), c.getWidth());
        EXPECT_GE (distinctColours (image), minColours) << name << " looks blank";
    }

    std::unique_ptr<popuptest::DisplayLock> displayLock;   // released last
    // Declared before the editor, which is built on it, so that it is destroyed after it.
    KitProcessor processor;
    std::unique_ptr<KitEditor> editor;
};
} // namespace

TEST_F (Screenshots, OutputsPopup)
{
    // Two outputs are switched on before the popup opens, so that the picture shows ticked and
    // unticked boxes together.
    processor.getParameters().getParameter ("snareOwnOut")->setValueNotifyingHost (1.0f);
    processor.getParameters().getParameter ("reverbOwnOut")->setValueNotifyingHost (1.0f);
    auto* box = open (editor->getOutputsButton());
    ASSERT_NE (box, nullptr);
    expectPicture (*box, "outputs-popup");
    box->dismiss();
}

TEST_F (Screenshots, NotesPopup)
{
    auto& map = processor.getNoteMap();
    map.setKeysPad (2);
    // Nine notes, 60 to 68, get the same entry before the popup is built.
    for (int n = 60; n < 69; ++n)
        map.setNote (n, 4, 0, 0);
    auto* box = open (editor->getNotesButton());
    // The call-out box holds the popup as its first child. A missing box becomes a null popup
    // here, so one assertion covers both.
    auto* popup = box != nullptr ? dynamic_cast<NotesPopup*> (box->getChildComponent (0)) : nullptr;
    ASSERT_NE (popup, nullptr);
    popup->row (1).learn.triggerClick();
    pump (150);
    expectPicture (*box, "notes-popup");
    // Its own background is the palette's panel colour.
    const auto image = popup->createComponentSnapshot (popup->getLocalBounds(), true, 1.0f);
    // At scale 1 image pixels are popup coordinates. A pixel outside an image reads as
    // transparent, so the second point also requires a popup of at least 576 x 401.
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colour (0xFF1C1F26));
    EXPECT_EQ (image.getPixelAt (575, 400), juce::Colour (0xFF1C1F26));
    box->dismiss();
}

TEST_F (Screenshots, LivingTargetsPopups)
{
    const std::pair<const char*, const char*> wanted[] = { { "kickLiving", "living-targets-kick" },
                                                           { "clapLiving", "living-targets-clap" },
                                                           { "openHatLiving", "living-targets-open-hat" } };
    // One kick target is off, so that its picture has an unticked box too.
    processor.getParameters().getParameter ("kickLivEnv")->setValueNotifyingHost (0.0f);
    for (const auto& [id, name] : wanted)
    {
        // The button is looked up by parameter ID over all sound pages, so the test does not
        // depend on where a page places it. Items without a parameter have a null ID and are
        // passed over.
        for (int p = 0; p < editor->getNumSoundPages(); ++p)
            for (const auto& item : editor->getSoundPage (p).getItems())
                if (item->definition.parameterId != nullptr && juce::String (item->definition.parameterId) == id)
                {
                    // Selects the sound that belongs to page p before the button is clicked; if
                    // several share the page, the last stays selected.
                    for (int s = 0; s < (int) processor.getDescription().sounds.size(); ++s)
                        if (processor.getDescription().sounds[(size_t) s].pageIndex == p)
                            editor->selectSound (s);
                    auto* box = open (*item->button);
                    ASSERT_NE (box, nullptr) << id;
                    expectPicture (*box, name);
                    // dismiss() finishes later, on the message loop. The safe pointer turns null
                    // when the box is deleted, and only then can the next open() not find this
                    // one.
                    juce::Component::SafePointer<juce::Component> safe (box);
                    box->dismiss();
                    ASSERT_TRUE (pumpUntil ([&] { return safe == nullptr; }));
                }
    }
}

TEST_F (Screenshots, PresetMenuAndDialogs)
{
    auto& library = processor.getPresetLibrary();
    // A slash in a key makes a folder: "My Kit" is at the top level, "Live/Deep/Sub" lies two
    // folders down.
    for (auto key : { "My Kit", "Live/Room", "Live/Tight", "Live/Deep/Sub" })
        library.savePreset (key);
    library.setCurrentKey ("Live/Tight");
    auto& bar = editor->getPresetBar();
    bar.refreshName();
    pump (50);
    expectPicture (*editor, "editor-with-preset-bar");

    bar.getPresetButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return topDesktopComponent<juce::Component> ([] (juce::Component& c) { return c.getName() == "menu"; }) != nullptr; }));
    pump (150);
    auto* menu = topDesktopComponent<juce::Component> ([] (juce::Component& c) { return c.getName() == "menu"; });
    ASSERT_NE (menu, nullptr);
    expectPicture (*menu, "preset-menu", 4);

    // With a real pointer on the X display, hovering a folder opens its submenu; the screen grab
    // then shows both levels. Needs xdotool and ImageMagick's import.
    juce::ChildProcess probe;
    // The second command runs only if the first succeeds, so "import" in the output proves that
    // both tools exist. Without them only the hover picture is left out.
    if (probe.start ("sh -c \"command -v xdotool && command -v import\"") && probe.readAllProcessOutput().contains ("import"))
    {
        const auto menuArea = menu->getScreenBounds();
        // Rows: Factory, Live/Deep, Live, My Kit; the third opens the "Live" submenu with "Tight" ticked.
        const int rowHeight = (menuArea.getHeight() - 8) / 4;
        // Aims at the middle of the third row, past a 4 pixel border. A menu 104 high has rows of
        // (104 - 8) / 4 = 24, so the point is 4 + 48 + 12 = 64 below its top.
        const auto point = juce::Point<int> (menuArea.getX() + 30, menuArea.getY() + 4 + rowHeight * 2 + rowHeight / 2);
        // The pointer stays there only while xdotool is connected, so it waits while we grab.
        juce::ChildProcess move;
        move.start (juce::StringArray { "xdotool", "mousemove", juce::String (point.x), juce::String (point.y), "sleep", "3" });
        pump (700);
        const auto grab = thudtest::artefactFolder ("popups").getChildFile ("preset-menu-screen.png");
        // A picture from an earlier run would satisfy the check below.
        grab.deleteFile();
        // Starts at the menu's top-left corner and is wide enough to take in a submenu opening to
        // the right.
        const auto area = menuArea.withWidth (600).withHeight (200);
        juce::ChildProcess shot;
        shot.start (juce::StringArray { "import", "-window", "root", "-crop",
                                        juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                                            + juce::String (area.getX()) + "+" + juce::String (area.getY()),
                                        grab.getFullPathName() });
        shot.waitForProcessToFinish (10000);
        move.waitForProcessToFinish (5000);
        EXPECT_TRUE (grab.existsAsFile());
    }
    // Closing is asynchronous as well; the menu has to be gone before the dialogs are opened.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([] { return topDesktopComponent<juce::Component> ([] (juce::Component& c) { return c.getName() == "menu"; }) == nullptr; }));

    bar.getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return topDesktopComponent<juce::AlertWindow>() != nullptr; }));
    pump (100);
    auto* save = topDesktopComponent<juce::AlertWindow>();
    expectPicture (*save, "save-dialog");
    // The dialogs are found by type alone, so the save dialog must really be deleted before the
    // delete dialog is looked for.
    juce::Component::SafePointer<juce::Component> safeSave (save);
    save->exitModalState (0);
    ASSERT_TRUE (pumpUntil ([&] { return safeSave == nullptr; }));

    bar.getDeleteButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return topDesktopComponent<juce::AlertWindow>() != nullptr; }));
    pump (100);
    auto* del = topDesktopComponent<juce::AlertWindow>();
    expectPicture (*del, "delete-dialog");
    juce::Component::SafePointer<juce::Component> safeDelete (del);
    del->exitModalState (0);
    ASSERT_TRUE (pumpUntil ([&] { return safeDelete == nullptr; }));
}
