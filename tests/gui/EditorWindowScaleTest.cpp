// The scaled editor in a real window on the X display, driven by a real pointer (xdotool): the
// corner resizer dragged to 150 %, then a pad clicked and a knob turned at that size; and a
// host's display scale factor of 2 making the window twice as large. Skipped without a display
// or xdotool.
#include "GuiTestSupport.h"

#include "support/DisplayLock.h"

#include "editor/EditorSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
bool xdotool (const juce::String& arguments)
{
    return std::system (("xdotool " + arguments + " >/dev/null 2>&1").toRawUTF8()) == 0;
}

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

bool moveTo (juce::Point<int> p) { return xdotool ("mousemove " + juce::String (p.x) + " " + juce::String (p.y)); }

struct EditorWindow : testing::Test
{
    void SetUp() override
    {
        if (! thudtest::hasDisplay() || std::system ("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs an X display and xdotool";
        lock = std::make_unique<thudtest::DisplayLock>();
        thud::editorSettings::file().deleteFile();
        editor = std::make_unique<thud::KitEditor> (kit.processor);
        // Up and to the left of the screen's corner, so that the window at 150 % (1650 x 1050)
        // still has its resizer and controls on a 1600 x 1000 display.
        editor->setTopLeftPosition (-100, -100);
        editor->addToDesktop (0);
        editor->setVisible (true);
        for (int i = 0; i < 50 && ! editor->isShowing(); ++i)
            pump (20);
        pump (200);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        thud::editorSettings::file().deleteFile();
        pump (50);
    }

    juce::Component* corner() const
    {
        for (auto* c : editor->getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (c) != nullptr)
                return c;
        return nullptr;
    }

    thudtest::PreparedKit kit;
    std::unique_ptr<thudtest::DisplayLock> lock;
    std::unique_ptr<thud::KitEditor> editor;
};

TEST_F (EditorWindow, TheResizerTakesItTo150PercentWherePadsAndKnobsStillWork)
{
    auto* resizer = corner();
    ASSERT_NE (resizer, nullptr) << "no corner resizer";
    ASSERT_TRUE (resizer->isShowing());

    // Grab the corner and pull it 550 x 350 pixels out, in steps as a hand does.
    const auto start = resizer->getScreenBounds().getCentre();
    ASSERT_TRUE (moveTo (start));
    pump (80);
    ASSERT_TRUE (xdotool ("mousedown 1"));
    pump (80);
    for (int step = 1; step <= 11; ++step)
    {
        moveTo (start + juce::Point<int> (50 * step, 32 * step));
        pump (40);
    }
    moveTo (start + juce::Point<int> (550, 350));
    pump (80);
    xdotool ("mouseup 1");
    pump (150);

    EXPECT_EQ (juce::roundToInt (editor->getScale() * 100.0), 150) << editor->getBounds().toString();
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1100.0 / 700.0, 0.003) << "aspect ratio";
    EXPECT_EQ (kit.processor.editorScalePercent.load(), 150);
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), editor->getWidth());

    // A click on the open hat's pad at its scaled place selects and plays it.
    auto& pad = editor->getPad (4);
    const auto hitsBefore = kit.processor.hitCount (4);
    ASSERT_TRUE (moveTo (pad.getScreenBounds().getCentre()));
    pump (60);
    ASSERT_TRUE (xdotool ("click 1"));
    pump (150);
    EXPECT_EQ (editor->getSelectedSound(), 4);
    kit.processBlock();
    EXPECT_EQ (kit.processor.hitCount (4), hitsBefore + 1);

    // Its first knob, turned by dragging upwards.
    const int page = kit.processor.getDescription().sounds[4].pageIndex;
    juce::Slider* knob = nullptr;
    for (const auto& item : editor->getSoundPage (page).getItems())
        if (item->slider != nullptr && item->slider->isShowing())
        {
            knob = item->slider.get();
            break;
        }
    ASSERT_NE (knob, nullptr);
    const double before = knob->getValue();
    const auto centre = knob->getScreenBounds().getCentre();
    ASSERT_TRUE (editor->getScreenBounds().contains (centre));
    ASSERT_TRUE (moveTo (centre));
    pump (60);
    ASSERT_TRUE (xdotool ("mousedown 1"));
    pump (60);
    for (int dy = 10; dy <= 80; dy += 10)
    {
        moveTo (centre - juce::Point<int> (0, dy));
        pump (30);
    }
    xdotool ("mouseup 1");
    pump (100);
    EXPECT_NE (knob->getValue(), before) << "the knob did not turn at 150 %";
}

// What the VST3 and LV2 wrappers put around the editor: a window that takes the size of the
// editor as it appears inside it (transform included), and passes the host's display scale
// factor on through the framework's setScaleFactor.
struct HostWindow final : juce::Component
{
    explicit HostWindow (juce::Component& editorToHold) : editor (editorToHold)
    {
        addAndMakeVisible (editor);
        follow();
    }
    void childBoundsChanged (juce::Component*) override { follow(); }
    void follow() { setSize (getLocalArea (&editor, editor.getLocalBounds()).getWidth(), getLocalArea (&editor, editor.getLocalBounds()).getHeight()); }
    juce::Component& editor;
};

TEST (EditorHostScale, AHostScaleFactorOfTwoGivesAWindowTwiceTheSize)
{
    if (! thudtest::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    const thudtest::DisplayLock lock;
    thud::editorSettings::file().deleteFile();
    thudtest::PreparedKit kit;
    // The editor writes the size the test gives it as the user's default when it closes; the
    // guard, made first and so gone last, removes it for the tests after this one.
    struct RemoveDefault { ~RemoveDefault() { thud::editorSettings::file().deleteFile(); } } removeDefault;
    thud::KitEditor editor (kit.processor);
    HostWindow window (editor);
    window.setTopLeftPosition (0, 0);
    window.addToDesktop (0);
    window.setVisible (true);
    for (int i = 0; i < 50 && ! window.isShowing(); ++i)
        pump (20);
    ASSERT_NE (window.getPeer(), nullptr);
    const auto logical = window.getPeer()->getBounds();
    EXPECT_EQ (logical.getWidth(), 1100);
    EXPECT_EQ (logical.getHeight(), 700);

    editor.setScaleFactor (2.0f);
    pump (150);
    EXPECT_EQ (window.getPeer()->getBounds().getWidth(), 2200);
    EXPECT_EQ (window.getPeer()->getBounds().getHeight(), 1400);
    EXPECT_EQ (editor.getWidth(), 1100) << "the host's factor is not the user's size";
    EXPECT_EQ (kit.processor.editorScalePercent.load(), 0);

    // A pad's place on screen doubled with it, and a hit there finds it.
    auto& pad = editor.getPad (1);
    const auto onScreen = pad.getScreenBounds();
    EXPECT_EQ (onScreen.getWidth(), 2 * pad.getWidth());
    EXPECT_EQ (window.getComponentAt (window.getLocalPoint (nullptr, onScreen.getCentre())), &pad);

    // The user's size comes on top: 150 % at a host factor of 2 is three times the logical size.
    editor.setScale (1.5);
    pump (100);
    EXPECT_EQ (window.getPeer()->getBounds().getWidth(), 3300);
    window.removeFromDesktop();
}
} // namespace
