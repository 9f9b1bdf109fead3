// The drag tile inside the editor: mouse movements on it, the file it writes into the exports
// folder, the status line, and what it offers to the system drag (FakeSystemDrag stands in for
// the platform's drag-and-drop only; see DragTileXvfbTest for the real one).
#include "ExportTestSupport.h"
#include "export/SoundRender.h"

#include <cstring>
#include <new>

using namespace exporttest;

namespace
{

class DragTileInEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (f.editor, nullptr);
        ASSERT_NE (f.tile, nullptr);
        ASSERT_NE (f.status, nullptr);
    }

    // A press at (20, 20) of the tile, then one movement by (dx, dy), as the framework delivers
    // them. A hand takes far longer to move past the threshold than the render the press starts:
    // `waitForRender` lets it finish in between.
    void pressAndMove (int dx, int dy, bool waitForRender = true)
    {
        auto& tile = *f.tile;
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> down (20.0f, 20.0f);
        const auto now = juce::Time::getCurrentTime();
        const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
        juce::MouseEvent press (source, down, held, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tile, &tile, now, down, now, 1, false);
        tile.mouseDown (press);
        if (waitForRender)
        {
            ASSERT_TRUE (f.finishExports());
        }
        const auto to = down + juce::Point<float> ((float) dx, (float) dy);
        juce::MouseEvent drag (source, to, held, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tile, &tile, now, down, now, 1, false);
        tile.mouseDrag (drag);
    }

    void release()
    {
        auto& tile = *f.tile;
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> at (30.0f, 20.0f);
        const auto now = juce::Time::getCurrentTime();
        juce::MouseEvent up (source, at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tile, &tile, now, at, now, 1, false);
        tile.mouseUp (up);
    }

    juce::File dragFile (const juce::String& preset, const juce::String& sound)
    {
        return exportsDir().getChildFile (preset + " - " + sound + ".wav");
    }

    EditorFixture f;
    FakeSystemDrag systemDrag;
};

struct Movement
{
    int dx, dy;
};

void PrintTo (const Movement& m, std::ostream* os) { *os << "dx" << m.dx << "_dy" << m.dy; }

class ShortMovement : public DragTileInEditor, public ::testing::WithParamInterface<Movement>
{
};

TEST_P (ShortMovement, WritesNothingAndStartsNothing)
{
    const auto before = f.statusText();
    pressAndMove (GetParam().dx, GetParam().dy);
    release();
    EXPECT_EQ (exportsDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (systemDrag.offered.empty());
    EXPECT_EQ (f.statusText(), before);
    EXPECT_FALSE (f.tile->isDragging());
}

// A click, and movements whose whole-pixel distance is at most 5 (3-4-5 triangle, 5.4 rounds to 5).
INSTANTIATE_TEST_SUITE_P (Distances, ShortMovement,
                          ::testing::Values (Movement { 0, 0 }, Movement { 3, 0 }, Movement { 5, 0 }, Movement { 0, -5 },
                                             Movement { 3, 4 }, Movement { 5, 2 }));

class LongMovement : public DragTileInEditor, public ::testing::WithParamInterface<Movement>
{
};

TEST_P (LongMovement, WritesTheSoundAndOffersItAsACopy)
{
    pressAndMove (GetParam().dx, GetParam().dy);
    const auto file = dragFile ("Init", "Kick");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (f.statusText(), "Dragged " + file.getFullPathName());
    EXPECT_EQ (f.statusColour(), dimColour);

    ASSERT_EQ (systemDrag.offered.size(), 1u);
    EXPECT_EQ (systemDrag.offered[0], juce::StringArray (file.getFullPathName()));
    EXPECT_FALSE (systemDrag.canMoveFlags[0]) << "offered as a copy that must not be moved";
    EXPECT_TRUE (f.tile->isDragging());

    const auto wav = readWav (file);
    ASSERT_TRUE (wav.ok);
    EXPECT_EQ (wav.bits, 24);
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_LT (maxDifference (wav.samples, thud::renderSound (f.processor->currentValues(), 0, 44100.0, true, 12.0)), 2.0e-7f);
}

INSTANTIATE_TEST_SUITE_P (Distances, LongMovement,
                          ::testing::Values (Movement { 6, 0 }, Movement { 0, 6 }, Movement { 4, 4 }, Movement { 40, 25 }));

TEST_F (DragTileInEditor, WhileDraggingFurtherMovementsMakeNoNewFileUntilTheDragEnds)
{
    pressAndMove (10, 0);
    ASSERT_EQ (systemDrag.offered.size(), 1u);
    pressAndMove (20, 0);
    EXPECT_EQ (systemDrag.offered.size(), 1u);

    systemDrag.endCallbacks[0]();   // the system reports the end of the drag
    EXPECT_FALSE (f.tile->isDragging());
    pressAndMove (20, 0);
    EXPECT_EQ (systemDrag.offered.size(), 2u);
    release();
    EXPECT_FALSE (f.tile->isDragging());
}

// A movement past the threshold before the render is finished writes nothing and starts nothing;
// a later movement of the held button, once it is, starts the drag with the finished render.
TEST_F (DragTileInEditor, AMovementBeforeTheRenderIsReadyWaitsForTheNextOne)
{
    setParameter (*f.processor, "kickDecay", 2500.0f);   // a render that takes a while
    pressAndMove (10, 0, false);
    // The finished render reaches the message thread only through its queue, which has not run.
    const auto file = dragFile ("Init", "Kick");
    EXPECT_TRUE (systemDrag.offered.empty());
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_FALSE (f.tile->isDragging());
    ASSERT_TRUE (f.finishExports());
    pressAndMove (12, 0, false);
    ASSERT_EQ (systemDrag.offered.size(), 1u);
    EXPECT_TRUE (f.tile->isDragging());
    EXPECT_LT (maxDifference (readWav (file).samples, thud::renderSound (f.processor->currentValues(), 0, 44100.0, true, 12.0)), 2.0e-7f);
}

// A render started for settings that changed before the drag is not what the drag writes.
TEST_F (DragTileInEditor, ASettingChangedAfterThePressIsWhatTheDragWrites)
{
    pressAndMove (2, 0);   // pressed, render finished, not yet past the threshold
    setParameter (*f.processor, "kickDecay", 1200.0f);
    pressAndMove (10, 0);
    ASSERT_EQ (systemDrag.offered.size(), 1u);
    const auto file = dragFile ("Init", "Kick");
    EXPECT_LT (maxDifference (readWav (file).samples, thud::renderSound (f.processor->currentValues(), 0, 44100.0, true, 12.0)), 2.0e-7f);
}

TEST_F (DragTileInEditor, OpenHatUnderTranceClassicNamesTheFileAfterBoth)
{
    f.processor->getPresetLibrary().setCurrentKey ("Factory/Trance Classic");
    f.editor->selectSound (4);
    EXPECT_EQ (f.tile->getSoundName(), "Open Hat");
    EXPECT_EQ (f.tile->getColour(), f.processor->getDescription().sounds[4].colour);
    pressAndMove (0, 12);
    const auto file = dragFile ("Trance Classic", "Open Hat");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_EQ (systemDrag.offered.size(), 1u);
    EXPECT_EQ (systemDrag.offered[0][0], file.getFullPathName());
    EXPECT_LT (maxDifference (readWav (file).samples, thud::renderSound (f.processor->currentValues(), 4, 44100.0, true, 12.0)), 2.0e-7f);
}

TEST_F (DragTileInEditor, ASecondDragReplacesTheFileOfTheFirst)
{
    pressAndMove (10, 0);
    release();
    const auto file = dragFile ("Init", "Kick");
    const auto first = readWav (file);
    ASSERT_TRUE (first.ok);

    setParameter (*f.processor, "kickDecay", 900.0f);
    pressAndMove (10, 0);
    release();
    const auto second = readWav (file);
    ASSERT_TRUE (second.ok);
    EXPECT_NE (first.samples.getNumSamples(), second.samples.getNumSamples());
    EXPECT_LT (maxDifference (second.samples, thud::renderSound (f.processor->currentValues(), 0, 44100.0, true, 12.0)), 2.0e-7f);
    EXPECT_EQ (exportsDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (DragTileInEditor, AnUnwritableExportsFolderSaysCouldntWriteInRedAndStartsNothing)
{
    // Tests run as root, where permissions do not stop writes: a regular file takes the place of
    // the exports folder, so nothing can be created inside it.
    const auto folder = exportsDir();
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    pressAndMove (10, 0);
    const auto file = folder.getChildFile ("Init - Kick.wav");
    EXPECT_EQ (f.statusText(), "Couldn't write " + file.getFullPathName());
    EXPECT_EQ (f.statusColour(), alertColour);
    EXPECT_TRUE (systemDrag.offered.empty());
    EXPECT_FALSE (f.tile->isDragging());

    // Once the folder can be made again, the next movement of the held button tries again.
    ASSERT_TRUE (folder.deleteFile());
    pressAndMove (12, 0);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (systemDrag.offered.size(), 1u);
    EXPECT_EQ (f.statusColour(), dimColour);
}

TEST (DragTileLifetime, TheDragsEndAfterTheTileWasDestroyedTouchesNothing)
{
    // The tile lives in storage the test owns, so that after its destruction the test can see
    // whether the completion callback still writes into it (a raw pointer would clear the old
    // dragging flag there).
    FakeSystemDrag systemDrag;
    const auto file = thudtest::userHome().getChildFile ("dragged.wav");
    ASSERT_TRUE (file.replaceWithText ("a file to offer"));

    alignas (thud::DragTile) unsigned char storage[sizeof (thud::DragTile)];
    auto* tile = new (storage) thud::DragTile ([file] { return file; });
    tile->setSize (220, 76);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> down (20.0f, 20.0f), to (40.0f, 20.0f);
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
    tile->mouseDown (juce::MouseEvent (source, down, held, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, tile, tile, now, down, now, 1, false));
    tile->mouseDrag (juce::MouseEvent (source, to, held, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, tile, tile, now, down, now, 1, false));
    ASSERT_TRUE (tile->isDragging());
    ASSERT_EQ (systemDrag.endCallbacks.size(), 1u);

    tile->~DragTile();   // the editor closes while the system drag runs
    std::memset (storage, 0xA5, sizeof (storage));
    systemDrag.endCallbacks[0]();
    for (auto byte : storage)
        ASSERT_EQ (byte, 0xA5) << "the completion callback wrote into the destroyed tile";
}

TEST_F (DragTileInEditor, TheDragsEndAfterTheEditorClosedLeavesTheFile)
{
    pressAndMove (10, 0);
    ASSERT_EQ (systemDrag.endCallbacks.size(), 1u);
    f.editor.reset();   // closes the window while the system drag is still running
    systemDrag.endCallbacks[0]();
    // The dropped file must stay for the host to copy, whatever happened to the window.
    EXPECT_TRUE (readWav (dragFile ("Init", "Kick")).ok);
}

// The fill's alpha, read back from the painted editor over its opaque background.
float fillAlpha (const juce::Image& image, juce::Point<int> at, juce::Colour tint, juce::Colour background)
{
    const auto c = image.getPixelAt (at.x, at.y);
    return (float) (c.getRed() - background.getRed()) / (float) (tint.getRed() - background.getRed());
}

TEST_F (DragTileInEditor, HoverDoublesTheFillAlpha)
{
    const juce::Colour tint (f.tile->getColour());
    const juce::Colour background (0xFF14161B);
    // Inside the fill, clear of the dashed outline and of both text lines.
    const juce::Point<int> inTile (8, 36);
    const auto at = inTile + f.tile->getPosition();

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    juce::MouseEvent over (source, { 30.0f, 30.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, f.tile, f.tile, now, { 30.0f, 30.0f }, now, 0, false);

    const auto resting = f.editor->createComponentSnapshot (f.editor->getLocalBounds());
    f.tile->mouseEnter (over);
    const auto hovered = f.editor->createComponentSnapshot (f.editor->getLocalBounds());
    f.tile->mouseExit (over);
    const auto left = f.editor->createComponentSnapshot (f.editor->getLocalBounds());

    const float a0 = fillAlpha (resting, at, tint, background);
    const float a1 = fillAlpha (hovered, at, tint, background);
    EXPECT_NEAR (a0, 0.08f, 0.012f);
    EXPECT_NEAR (a1, 0.16f, 0.012f);
    EXPECT_NEAR (fillAlpha (left, at, tint, background), a0, 0.005f);
}

} // namespace
