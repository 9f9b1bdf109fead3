// The editor's size as a host meets it: the built bundles loaded through VST3 and LV2 hosting,
// the editor in a real X window. A size the host's window takes is saved with the plug-in's
// state and comes back in a new instance; a host display scale factor of 2 doubles the window.
#include "support/DisplayLock.h"
#include "HostedPlugin.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

juce::File userDefault()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quillmoor/Thudwork/Editor.xml");
}

struct Shown
{
    explicit Shown (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pump (1000);   // the plug-in's window is embedded and sized
    }
    ~Shown()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        pump (100);
    }
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

using thudtest::Format;

class HostedEditorScaleBothFormats : public ::testing::TestWithParam<Format>
{
};

TEST_P (HostedEditorScaleBothFormats, TheSizeTravelsWithTheStateIntoANewInstance)
{
    if (! thudtest::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    const thudtest::DisplayLock lock;
    userDefault().deleteFile();

    juce::MemoryBlock state;
    {
        thudtest::HostedPlugin plugin (GetParam());
        ASSERT_TRUE (plugin) << plugin.error;
        plugin->prepareToPlay (48000.0, 512);
        Shown shown (*plugin);
        ASSERT_NE (shown.editor, nullptr);
        EXPECT_EQ (shown.editor->getWidth(), 1100);
        EXPECT_EQ (shown.editor->getHeight(), 700);
        // The host resizes its window, as after a drag of its frame or of the plug-in's corner.
        shown.editor->setSize (1650, 1050);
        pump (500);
        EXPECT_EQ (shown.editor->getWidth(), 1650);
        plugin->getStateInformation (state);
    }
    // The user's default is the last size chosen, too; it must not decide the next check.
    userDefault().deleteFile();

    thudtest::HostedPlugin second (GetParam());
    ASSERT_TRUE (second) << second.error;
    second->prepareToPlay (48000.0, 512);
    second->setStateInformation (state.getData(), (int) state.getSize());
    // An LV2 host hands a restored state to the plug-in with its next block.
    juce::AudioBuffer<float> buffer (second->getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    second->processBlock (buffer, midi);
    Shown reopened (*second);
    ASSERT_NE (reopened.editor, nullptr);
    EXPECT_EQ (reopened.editor->getWidth(), 1650);
    EXPECT_EQ (reopened.editor->getHeight(), 1050);
    userDefault().deleteFile();
}

TEST_P (HostedEditorScaleBothFormats, ANewInstanceOpensAtTheUsersLastSize)
{
    if (! thudtest::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    const thudtest::DisplayLock lock;
    userDefault().deleteFile();
    {
        thudtest::HostedPlugin plugin (GetParam());
        ASSERT_TRUE (plugin) << plugin.error;
        Shown shown (*plugin);
        ASSERT_NE (shown.editor, nullptr);
        shown.editor->setSize (1375, 875);
        pump (800);   // the editor writes its default once the size rests
    }
    EXPECT_TRUE (userDefault().existsAsFile());

    thudtest::HostedPlugin fresh (GetParam());
    ASSERT_TRUE (fresh) << fresh.error;
    Shown shown (*fresh);
    ASSERT_NE (shown.editor, nullptr);
    EXPECT_EQ (shown.editor->getWidth(), 1375);
    userDefault().deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorScaleBothFormats, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (thudtest::formatName (info.param)); });

TEST (HostedEditorScale, AHostScaleFactorOfTwoDoublesTheWindow)
{
    if (! thudtest::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    const thudtest::DisplayLock lock;
    userDefault().deleteFile();
    thudtest::HostedPlugin plugin;
    ASSERT_TRUE (plugin) << plugin.error;
    Shown shown (*plugin);
    ASSERT_NE (shown.editor, nullptr);
    ASSERT_EQ (shown.editor->getWidth(), 1100);
    // What the host's window does for a display scale of 2: the VST3 content scale factor.
    shown.editor->setScaleFactor (2.0f);
    pump (800);
    ASSERT_NE (shown.editor->getPeer(), nullptr);
    EXPECT_EQ (shown.editor->getPeer()->getBounds().getWidth(), 2200);
    EXPECT_EQ (shown.editor->getPeer()->getBounds().getHeight(), 1400);
    userDefault().deleteFile();
}
} // namespace
