// The drag tile with the real system drag: the editor is shown on the X display and a real
// pointer (driven by xdotool) presses on the tile and moves, so the framework's mouse source,
// peer and X drag-and-drop run exactly as in a host. Skipped without a display or xdotool.
#include "ExportTestSupport.h"

#include "editor/EditorSettings.h"

#include <cstdlib>

namespace exporttest
{
bool xdndSelectionOwned();
void clearXdndSelection();
} // namespace exporttest

using namespace exporttest;

namespace
{

bool xdotool (const juce::String& arguments)
{
    return std::system (("xdotool " + arguments + " >/dev/null 2>&1").toRawUTF8()) == 0;
}

TEST (DragTileOnXvfb, ARealDragWritesTheFileAndStartsTheSystemDrag)
{
    if (! thudtest::hasDisplay() || std::system ("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and xdotool";

    const DisplayLock lock;
    clearXdndSelection();
    ASSERT_FALSE (xdndSelectionOwned());

    EditorFixture f;
    ASSERT_NE (f.tile, nullptr);
    f.editor->setTopLeftPosition (40, 40);
    f.editor->addToDesktop (0);
    f.editor->setVisible (true);
    for (int i = 0; i < 50 && ! f.editor->isShowing(); ++i)
        pump (20);
    pump (200);

    const auto centre = f.tile->getScreenBounds().getCentre();
    ASSERT_TRUE (xdotool ("mousemove " + juce::String (centre.x) + " " + juce::String (centre.y)));
    pump (100);
    ASSERT_TRUE (xdotool ("mousedown 1"));
    pump (100);
    // Small steps first: within 5 pixels nothing may happen.
    ASSERT_TRUE (xdotool ("mousemove " + juce::String (centre.x + 4) + " " + juce::String (centre.y)));
    pump (100);
    EXPECT_FALSE (f.tile->isDragging());
    EXPECT_FALSE (exportsDir().getChildFile ("Init - Kick.wav").exists());

    for (int dx = 10; dx <= 40; dx += 10)
    {
        xdotool ("mousemove " + juce::String (centre.x + dx) + " " + juce::String (centre.y + dx / 4));
        pump (60);
    }

    const auto file = exportsDir().getChildFile ("Init - Kick.wav");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (f.statusText(), "Dragged " + file.getFullPathName());
    EXPECT_TRUE (f.tile->isDragging());
    EXPECT_TRUE (xdndSelectionOwned()) << "the framework did not start an X drag-and-drop";

    xdotool ("mouseup 1");
    for (int i = 0; i < 20 && f.tile->isDragging(); ++i)
        pump (50);
    EXPECT_FALSE (f.tile->isDragging()) << "the end of the drag was not reported back";
    f.editor->removeFromDesktop();
}

} // namespace

namespace
{
// At 200 % the threshold still counts logical pixels: 8 pixels of real pointer travel are 4 of
// the tile's own and start nothing; 14 are 7 and start the drag.
TEST (DragTileOnXvfb, TheThresholdCountsLogicalPixelsAt200Percent)
{
    if (! thudtest::hasDisplay() || std::system ("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and xdotool";

    const DisplayLock lock;
    clearXdndSelection();
    EditorFixture f;
    ASSERT_NE (f.tile, nullptr);
    f.editor->setScale (2.0);
    // The 2200 x 1400 window placed so that its tile is on a 1600 x 1000 display.
    f.editor->setTopLeftPosition (-1000, -600);
    f.editor->addToDesktop (0);
    f.editor->setVisible (true);
    for (int i = 0; i < 50 && ! f.editor->isShowing(); ++i)
        pump (20);
    pump (200);

    const auto centre = f.tile->getScreenBounds().getCentre();
    ASSERT_EQ (f.tile->getScreenBounds().getWidth(), 440);
    ASSERT_TRUE (xdotool ("mousemove " + juce::String (centre.x) + " " + juce::String (centre.y)));
    pump (100);
    ASSERT_TRUE (xdotool ("mousedown 1"));
    ASSERT_TRUE (f.finishExports());   // the render the press starts
    ASSERT_TRUE (xdotool ("mousemove " + juce::String (centre.x + 8) + " " + juce::String (centre.y)));
    pump (150);
    EXPECT_FALSE (f.tile->isDragging()) << "8 screen pixels are 4 logical ones, within the threshold";
    EXPECT_FALSE (exportsDir().getChildFile ("Init - Kick.wav").exists());

    ASSERT_TRUE (xdotool ("mousemove " + juce::String (centre.x + 14) + " " + juce::String (centre.y)));
    pump (150);
    EXPECT_TRUE (f.tile->isDragging()) << "14 screen pixels are 7 logical ones, past the threshold";
    EXPECT_TRUE (exportsDir().getChildFile ("Init - Kick.wav").existsAsFile());

    xdotool ("mouseup 1");
    for (int i = 0; i < 20 && f.tile->isDragging(); ++i)
        pump (50);
    f.editor->removeFromDesktop();
    f.editor.reset();
    thud::editorSettings::file().deleteFile();
}
} // namespace
