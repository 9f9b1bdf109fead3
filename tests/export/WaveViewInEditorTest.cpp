// The editor's timer and the wave view: when it renders, what it shows, and screenshots of the
// whole editor with each sound selected.
#include "ExportTestSupport.h"

#include "editor/Pad.h"
#include "export/SoundRender.h"

#include <iostream>

using namespace exporttest;

namespace
{

class WaveViewInEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (f.editor, nullptr);
        ASSERT_NE (f.wave, nullptr);
        ASSERT_NE (f.tile, nullptr);
    }
    EditorFixture f;
};

TEST_F (WaveViewInEditor, TheFirstTickRendersTheKickAcrossTheViewsWidth)
{
    EXPECT_EQ (f.wave->rebuildCount(), 0);
    f.tick();
    EXPECT_EQ (f.wave->rebuildCount(), 1);
    EXPECT_EQ (f.wave->getSoundName(), "Kick");
    EXPECT_EQ (f.wave->getWidth(), 1060);
    EXPECT_EQ (f.wave->getColumns().size(), 1036u);
    EXPECT_GT (f.wave->getDryMs(), 20.0);
}

TEST_F (WaveViewInEditor, AnIdleTickRendersNothing)
{
    f.tick();
    const int after = f.wave->rebuildCount();
    for (int i = 0; i < 5; ++i)
        f.tick();
    EXPECT_EQ (f.wave->rebuildCount(), after);
}

TEST_F (WaveViewInEditor, ASelectionChangeRendersAgainThoughNoParameterChanged)
{
    f.tick();
    f.editor->selectSound (2);
    f.tick();
    EXPECT_EQ (f.wave->rebuildCount(), 2);
    EXPECT_EQ (f.wave->getSoundName(), "Clap");
    EXPECT_EQ (f.wave->getColour(), f.processor->getDescription().sounds[2].colour);
    f.tick();
    EXPECT_EQ (f.wave->rebuildCount(), 2);

    // Pressing a pad selects too, and so renders the pad's sound.
    auto& pad = f.editor->getPad (4);
    const juce::Point<float> at (10.0f, 10.0f);
    const auto now = juce::Time::getCurrentTime();
    pad.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &pad, &pad, now, at, now, 1, false));
    f.tick();
    EXPECT_EQ (f.wave->getSoundName(), "Open Hat");
}

TEST_F (WaveViewInEditor, AParameterChangeRendersOnceWithTheNewSettings)
{
    f.tick();
    const double before = f.wave->getDryMs();
    setParameter (*f.processor, "kickDecay", 1500.0f);
    f.tick();
    EXPECT_EQ (f.wave->rebuildCount(), 2);
    EXPECT_GT (f.wave->getDryMs(), before + 100.0);
    f.tick();
    EXPECT_EQ (f.wave->rebuildCount(), 2);
}

TEST_F (WaveViewInEditor, TheDragTileFollowsTheSelection)
{
    for (int s = 0; s < 5; ++s)
    {
        f.editor->selectSound (s);
        EXPECT_EQ (f.tile->getSoundName(), f.processor->getDescription().sounds[(size_t) s].name);
        EXPECT_EQ (f.tile->getColour(), f.processor->getDescription().sounds[(size_t) s].colour);
        EXPECT_EQ (f.editor->getExportButton().getButtonText(),
                   "Export " + f.processor->getDescription().sounds[(size_t) s].name + "...");
    }
}

// How many pixels of a region are close to a colour.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 40)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen())
                    + std::abs (c.getBlue() - colour.getBlue())
                < tolerance)
                ++n;
        }
    return n;
}

// How many pixels of a region are at least `amount` of the way from the background to a colour
// (and not off that line), i.e. drawn in that colour, anti-aliased or not.
int pixelsTowards (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, juce::Colour colour,
                   float amount)
{
    const float dr = (float) colour.getRed() - background.getRed(), dg = (float) colour.getGreen() - background.getGreen(),
                db = (float) colour.getBlue() - background.getBlue();
    const float length2 = dr * dr + dg * dg + db * db;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const float r = (float) c.getRed() - background.getRed(), g = (float) c.getGreen() - background.getGreen(),
                        b = (float) c.getBlue() - background.getBlue();
            const float t = (r * dr + g * dg + b * db) / length2;
            const float er = r - t * dr, eg = g - t * dg, eb = b - t * db;
            if (t >= amount && er * er + eg * eg + eb * eb < 400.0f)
                ++n;
        }
    return n;
}

class Screenshot : public WaveViewInEditor, public ::testing::WithParamInterface<int>
{
};

TEST_P (Screenshot, ShowsTheWaveTheInfoLineAndTheTileInTheSoundsColour)
{
    const int s = GetParam();
    const auto& sound = f.processor->getDescription().sounds[(size_t) s];
    f.editor->selectSound (s);
    f.tick();
    const auto image = f.editor->createComponentSnapshot (f.editor->getLocalBounds());

    auto name = sound.name.replaceCharacter (' ', '-').toLowerCase();
    const auto file = thudtest::artefactFolder ("export").getChildFile ("editor-" + juce::String (s) + "-" + name + ".png");
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // The wave in the plot (drawn at alpha 0xE6 over the panel) and the tile's dashed outline
    // are in the sound's colour; the info line is in the dim text colour.
    const juce::Colour colour (sound.colour);
    const auto waveArea = f.wave->getBounds().withTrimmedTop (24).withTrimmedBottom (34).reduced (12, 0);
    EXPECT_GT (pixelsNear (image, waveArea, colour, 60), 200) << "no wave drawn";
    // The tile: its fill is the sound's colour at 8 % over the background, its dashed outline the
    // colour itself (thin and anti-aliased, so only its cores come close).
    const auto fill = juce::Colour (0xFF14161B).interpolatedWith (colour, 0.08f);
    EXPECT_GT (pixelsNear (image, f.tile->getBounds(), fill, 12), 8000) << "tile fill not in the sound's colour";
    EXPECT_GT (pixelsTowards (image, f.tile->getBounds(), juce::Colour (0xFF14161B), colour, 0.4f), 200)
        << "tile outline not in the sound's colour";
    const auto infoArea = juce::Rectangle<int> (f.wave->getRight() - 460, f.wave->getY() + 6, 446, 14);
    EXPECT_GT (pixelsNear (image, infoArea, juce::Colour (dimColour), 60), 20) << "no info line";
}

INSTANTIATE_TEST_SUITE_P (EachSound, Screenshot, ::testing::Range (0, 5));

} // namespace

namespace
{
// The longest kick into the largest ungated reverb: a render that runs into the 10-second limit.
void applyLongestTail (thud::KitProcessor& p)
{
    for (const auto& [id, value] : std::vector<std::pair<const char*, float>> {
             { "reverbSize", 100.0f }, { "reverbReturn", 100.0f }, { "kickSpace", 100.0f },
             { "kickSubLength", 100.0f }, { "reverbGate", 0.0f } })
        setParameter (p, id, value);
    p.getParameters().getParameter ("kickDecay")->setValueNotifyingHost (0.99f);
}

// What the view must show for the processor's settings, computed the slow way: two separate
// renders handed to a view of the same width.
struct Expected
{
    explicit Expected (thud::KitProcessor& p, int width)
    {
        const auto values = p.currentValues();
        view.setSize (width, 112);
        view.showRenders (thud::renderSound (values, 0, 44100.0, true, 10.0),
                          thud::renderSound (values, 0, 44100.0, false, 10.0).getNumSamples(), "Kick", 0);
    }
    thud::WaveView view;
};

// A knob dragged for two seconds on the longest-tail settings, one change per 33 ms tick as the
// editor's timer sees it: no tick may hold the message thread for more than 5 ms (the renders
// that took 50-80 ms each ran inside the tick before), and once the hand stops the view shows the
// render of the knob's final value, not of a stale one.
TEST (WaveViewDrag, AKnobDragNeverBlocksTheMessageThreadAndEndsOnTheFinalValue)
{
    EditorFixture f;
    ASSERT_NE (f.editor, nullptr);
    applyLongestTail (*f.processor);
    f.tick();
    auto* knob = f.processor->getParameters().getParameter ("kickDecay");

    double longest = 0.0;
    const auto timed = [&]
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        f.timer();
        longest = std::max (longest, juce::Time::getMillisecondCounterHiRes() - start);
    };
    int shownDuringDrag = 0;
    for (int t = 0; t < 60; ++t)
    {
        knob->setValueNotifyingHost (0.98f - 0.002f * (float) t);
        const int before = f.wave->rebuildCount();
        timed();
        EXPECT_EQ (f.wave->rebuildCount(), before + 1);   // every change asks for a render
        shownDuringDrag += f.wave->isRenderPending() ? 0 : 1;
        juce::Thread::sleep (33);
    }
    for (int t = 0; t < 600 && f.wave->isRenderPending(); ++t)
    {
        juce::Thread::sleep (33);
        timed();
    }
    ASSERT_FALSE (f.wave->isRenderPending());
    EXPECT_LE (longest, 5.0) << "ms in one timer callback";

    const Expected expected (*f.processor, f.wave->getWidth());
    EXPECT_DOUBLE_EQ (f.wave->getDryMs(), expected.view.getDryMs());
    EXPECT_DOUBLE_EQ (f.wave->getWetMs(), expected.view.getWetMs());
    EXPECT_EQ (f.wave->getPeakDb(), expected.view.getPeakDb());
    EXPECT_EQ (f.wave->getColumns(), expected.view.getColumns());
    EXPECT_GT (f.wave->getWetMs(), 5000.0);   // the settings really are the long-tail ones
    std::cout << "longest timer callback " << longest << " ms; renders shown while dragging: " << shownDuringDrag
              << " of 60 changes\n";
}

// Until the newest render is finished the view keeps the old picture; a render requested before
// a newer one is never shown.
TEST (WaveViewDrag, TheOldPictureStaysUntilTheNewestRenderIsShown)
{
    thud::KitProcessor p;
    thud::WaveView view;
    view.setSize (1060, 112);
    ASSERT_TRUE (renderAndShow (view, p, 0));
    const auto oldColumns = view.getColumns();
    const double oldDry = view.getDryMs();

    applyLongestTail (p);
    const auto stale = p.currentValues();
    view.requestRender (stale, 0, "Kick", 0);
    setParameter (p, "kickSpace", 0.0f);   // no tail at all
    view.requestRender (p.currentValues(), 0, "Kick", 0);
    EXPECT_TRUE (view.isRenderPending());
    EXPECT_EQ (view.getColumns(), oldColumns);   // nothing is shown before the timer swaps it in
    EXPECT_EQ (view.getDryMs(), oldDry);

    for (int i = 0; i < 20000 && ! view.collectFinishedRender(); ++i)
        juce::Thread::sleep (1);
    ASSERT_FALSE (view.isRenderPending());
    EXPECT_EQ (view.getDryMs(),
               thud::renderSound (p.currentValues(), 0, 44100.0, false, 10.0).getNumSamples() * 1000.0 / 44100.0);
    EXPECT_EQ (view.getWetMs(), view.getDryMs()) << "the stale long-tail render was shown";
}

// A resize bins the finished render to the new width without rendering again.
TEST (WaveViewDrag, AResizeRebinsWithoutARender)
{
    thud::KitProcessor p;
    thud::WaveView view;
    view.setSize (1060, 112);
    ASSERT_TRUE (renderAndShow (view, p, 0));
    const int renders = view.rebuildCount();
    view.setSize (530 + 24, 112);
    EXPECT_EQ (view.rebuildCount(), renders);
    EXPECT_EQ (view.getColumns().size(), 530u);
    const Expected expected (p, 530 + 24);
    EXPECT_EQ (view.getColumns(), expected.view.getColumns());
}
} // namespace
