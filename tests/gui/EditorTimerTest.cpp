// The editor's 33 ms poll of the processor: flashes, badges, note texts, header buttons and the
// parameter signature that decides when the wave view is rendered again.
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
using thud::KitEditor;

struct EditorTimer : testing::Test
{
    thudtest::PreparedKit kit;
    std::unique_ptr<KitEditor> editor;
    int repaints = 0;

    void open()
    {
        editor = std::make_unique<KitEditor> (kit.processor);
        editor->stopTimer();   // the test ticks by hand
        editor->setVisible (true);
    }

    void countRepaints()
    {
        editor->setCachedComponentImage (new thudtest::RepaintCounter (repaints));
        repaints = 0;   // installing the counter repaints once
    }

    void hit (int sound)
    {
        kit.processor.requestPadHit (sound);
        kit.processBlock();
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->setCachedComponentImage (nullptr);
    }
};

TEST_F (EditorTimer, OpeningWithEarlierHitsFlashesNothing)
{
    hit (0);
    hit (3);
    ASSERT_GT (kit.processor.hitCount (0), 0u);
    open();
    editor->timerCallback();
    for (int i = 0; i < editor->getNumPads(); ++i)
        EXPECT_EQ (editor->getPad (i).flash, 0.0f) << "pad " << i;

    hit (3);
    editor->timerCallback();
    EXPECT_EQ (editor->getPad (3).flash, 1.0f);
    EXPECT_EQ (editor->getPad (0).flash, 0.0f);
}

TEST_F (EditorTimer, FlashFadesOverTenTicksAndRestartsOnAHit)
{
    open();
    hit (1);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->getPad (1).flash, 1.0f);
    for (int t = 0; t < 4; ++t)
        editor->timerCallback();
    EXPECT_NEAR (editor->getPad (1).flash, 0.6f, 1.0e-5f);

    hit (1);   // while still fading
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->getPad (1).flash, 1.0f);

    for (int t = 0; t < 10; ++t)
        editor->timerCallback();
    EXPECT_EQ (editor->getPad (1).flash, 0.0f);

    // Once faded, a tick leaves the pad alone.
    countRepaints();
    editor->timerCallback();
    EXPECT_EQ (repaints, 0);
}

TEST_F (EditorTimer, OnlyTheReverbsOwnOutputLightsOutputsButNoPad)
{
    open();
    editor->timerCallback();
    EXPECT_FALSE (editor->getOutputsButton().getToggleState());

    kit.setParameter ("reverbOwnOut", 1.0f);
    editor->timerCallback();
    EXPECT_TRUE (editor->getOutputsButton().getToggleState());
    for (int i = 0; i < editor->getNumPads(); ++i)
        EXPECT_FALSE (editor->getPad (i).ownOut) << "pad " << i;

    kit.setParameter ("reverbOwnOut", 0.0f);
    kit.setParameter ("openHatOwnOut", 1.0f);
    editor->timerCallback();
    EXPECT_TRUE (editor->getOutputsButton().getToggleState());
    EXPECT_TRUE (editor->getPad (4).ownOut);

    kit.setParameter ("openHatOwnOut", 0.0f);
    editor->timerCallback();
    EXPECT_FALSE (editor->getOutputsButton().getToggleState());
}

TEST_F (EditorTimer, OwnOutputWithTheHostsBusOffShowsTheWarning)
{
    open();
    kit.setParameter ("snareOwnOut", 1.0f);
    ASSERT_TRUE (kit.processor.getBus (false, 2)->enable (false));
    editor->timerCallback();
    EXPECT_TRUE (editor->getPad (1).ownOut);
    EXPECT_FALSE (editor->getPad (1).busActive);   // paints "OUT OFF IN DAW" in red
    const auto warned = thudtest::snapshot (editor->getPad (1));

    ASSERT_TRUE (kit.processor.getBus (false, 2)->enable (true));
    countRepaints();
    editor->timerCallback();
    EXPECT_TRUE (editor->getPad (1).busActive);    // now "OWN OUT" in the pad's colour
    EXPECT_GT (repaints, 0);
    const auto fine = thudtest::snapshot (editor->getPad (1));

    auto reds = [] (const juce::Image& image) {
        int n = 0;
        for (int y = 14; y < 28; ++y)
            for (int x = 10; x < 110; ++x)
                n += image.getPixelAt (x, y).getARGB() == thud::palette::alert ? 1 : 0;
        return n;
    };
    EXPECT_GT (reds (warned), 5);
    EXPECT_EQ (reds (fine), 0);
}

// Host automation arrives on another thread; the next tick sees it.
// A host that sets a parameter to NaN changes the view once; the ticks after it render nothing.
TEST_F (EditorTimer, NanParameterRendersOnceThenIdles)
{
    open();
    editor->timerCallback();
    const int rebuilds = editor->getWaveView().rebuildCount();

    auto* decay = kit.processor.getParameters().getParameter ("kickDecay");
    {
        const thudtest::ScopedAllowedAssertions rangeChecksExpectNoNan;
        decay->setValue (std::numeric_limits<float>::quiet_NaN());
    }
    editor->timerCallback();
    EXPECT_EQ (editor->getWaveView().rebuildCount(), rebuilds + 1);
    for (int t = 0; t < 5; ++t)
        editor->timerCallback();
    EXPECT_EQ (editor->getWaveView().rebuildCount(), rebuilds + 1);
}

TEST_F (EditorTimer, ParameterChangeFromAnotherThreadIsSeenWithinOneTick)
{
    open();
    editor->timerCallback();
    const int rebuilds = editor->getWaveView().rebuildCount();
    EXPECT_EQ (rebuilds, 1);   // the first tick always builds the view

    std::thread automation ([this] {
        auto* decay = kit.processor.getParameters().getParameter ("kickDecay");
        decay->setValueNotifyingHost (0.9f);
        auto* own = kit.processor.getParameters().getParameter ("kickOwnOut");
        own->setValueNotifyingHost (1.0f);
    });
    automation.join();

    editor->timerCallback();
    EXPECT_EQ (editor->getWaveView().rebuildCount(), rebuilds + 1);
    EXPECT_TRUE (editor->getPad (0).ownOut);

    // A "change" that leaves every normalised value as it was renders nothing.
    std::thread same ([this] { kit.processor.getParameters().getParameter ("kickDecay")->setValueNotifyingHost (0.9f); });
    same.join();
    editor->timerCallback();
    EXPECT_EQ (editor->getWaveView().rebuildCount(), rebuilds + 1);
}

// A selection asks for a render; a resize only bins the finished one again.
TEST_F (EditorTimer, SelectionRendersTheWaveViewAndAResizeDoesNot)
{
    open();
    editor->timerCallback();
    const int rebuilds = editor->getWaveView().rebuildCount();

    editor->selectSound (2);
    editor->timerCallback();
    EXPECT_EQ (editor->getWaveView().rebuildCount(), rebuilds + 1);

    editor->resized();
    editor->timerCallback();
    EXPECT_EQ (editor->getWaveView().rebuildCount(), rebuilds + 1);
}

TEST_F (EditorTimer, IdleTickRepaintsAndRendersNothing)
{
    hit (0);
    open();
    editor->timerCallback();   // fills in the note texts and builds the view
    countRepaints();
    const int rebuilds = editor->getWaveView().rebuildCount();

    for (int t = 0; t < 5; ++t)
        editor->timerCallback();
    EXPECT_EQ (repaints, 0);
    EXPECT_EQ (editor->getWaveView().rebuildCount(), rebuilds);

    // The counter does see a real change.
    hit (2);
    editor->timerCallback();
    EXPECT_GT (repaints, 0);
    EXPECT_EQ (editor->getWaveView().rebuildCount(), rebuilds);   // a hit changes no parameter
}

TEST_F (EditorTimer, NoteMapChangesReachThePads)
{
    open();
    editor->timerCallback();
    EXPECT_FALSE (editor->getNotesButton().getToggleState());
    EXPECT_EQ (editor->getPad (0).summary, thud::noteText (36) + "   +1");

    auto& map = kit.processor.getNoteMap();
    map.setKeysPad (0);
    map.setKeysLow (60);
    map.setKeysHigh (36);
    map.setLearnPad (3);
    countRepaints();
    editor->timerCallback();
    EXPECT_EQ (editor->getPad (0).summary, "Keys C1 - C3");
    EXPECT_TRUE (editor->getPad (3).learning);
    EXPECT_FALSE (editor->getPad (0).learning);
    EXPECT_TRUE (editor->getNotesButton().getToggleState());
    EXPECT_GT (repaints, 0);

    const auto image = thudtest::snapshot (editor->getPad (3));
    int reds = 0;
    for (int y = 14; y < 28; ++y)
        for (int x = 10; x < 150; ++x)
            reds += image.getPixelAt (x, y).getARGB() == thud::palette::alert ? 1 : 0;
    EXPECT_GT (reds, 5);   // "LEARNING: PLAY NOTES"

    map.setLearnPad (-1);
    editor->timerCallback();
    EXPECT_FALSE (editor->getPad (3).learning);
}

// The running timer (not a hand-made tick) picks up a hit.
TEST_F (EditorTimer, RunningTimerFlashesAPad)
{
    editor = std::make_unique<KitEditor> (kit.processor);
    ASSERT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 33);
    hit (4);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (120);
    EXPECT_GT (editor->getPad (4).flash, 0.0f);
}

} // namespace
