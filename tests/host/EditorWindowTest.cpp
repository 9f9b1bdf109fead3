// The editor as a user meets it: the built bundle loaded by a VST3 or LV2 host, its editor opened in a
// real X window, a pad clicked with a real X mouse event, the sound rendered by the next block.
#include "support/DisplayLock.h"
#include "HostedPlugin.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
bool run (const juce::StringArray& command, juce::String* output = nullptr)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return false;
    const auto text = process.readAllProcessOutput();
    if (output != nullptr)
        *output = text;
    return process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}

using DisplayLock = thudtest::DisplayLock;

void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

float mainOutputPeak (juce::AudioPluginInstance& plugin, int blockSize)
{
    juce::AudioBuffer<float> buffer (std::max (2, plugin.getTotalNumOutputChannels()), blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
    return std::max (buffer.getMagnitude (0, 0, blockSize), buffer.getMagnitude (1, 0, blockSize));
}

// The host's editor window, a plain top-level window at a known place on the screen.
struct ShownEditor
{
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    ShownEditor (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft)
        : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (topLeft);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (false);
    }

    ~ShownEditor()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }
};

class EditorWindowBothFormats : public testing::TestWithParam<thudtest::Format> {};

TEST_P (EditorWindowBothFormats, ClickingTheKickPadPlaysTheKick)
{
    if (! thudtest::hasDisplay())
        GTEST_SKIP() << "no DISPLAY: the hosted editor needs an X server";

    const DisplayLock lock;
    thudtest::HostedPlugin plugin (GetParam());
    ASSERT_TRUE (plugin) << plugin.error;
    const juce::String suffix = GetParam() == thudtest::Format::vst3 ? "" : "-lv2";
    constexpr int blockSize = 512;
    plugin->prepareToPlay (48000.0, blockSize);
    EXPECT_EQ (mainOutputPeak (*plugin, blockSize), 0.0f);

    const juce::Point<int> topLeft (60, 40);
    ShownEditor shown (*plugin, topLeft);
    ASSERT_NE (shown.editor, nullptr);
    EXPECT_EQ (shown.editor->getWidth(), 1100);
    EXPECT_EQ (shown.editor->getHeight(), 700);
    pump (1500);   // the plug-in's own window is embedded and painted

    const auto folder = thudtest::artefactFolder ("editor");
    const auto before = folder.getChildFile ("window-before-click" + suffix + ".png");
    EXPECT_TRUE (run ({ "import", "-window", "root", before.getFullPathName() }));
    EXPECT_TRUE (before.existsAsFile());

    const auto screen = shown.editor->getScreenPosition();
    auto clickAt = [&] (juce::Point<int> inEditor) {
        const auto target = screen + inEditor;
        EXPECT_TRUE (run ({ "xdotool", "mousemove", juce::String (target.x), juce::String (target.y) }));
        pump (200);
        EXPECT_TRUE (run ({ "xdotool", "click", "1" }));
        pump (400);
    };

    // The kick pad is the first one, 204 x 72 at (20, 56) inside the plug-in's window; its "M"
    // button is 22 x 20 at (174, 12) inside the pad. Clicking "M" mutes the kick and plays nothing.
    // (An LV2 host hears of the change with the next block, in the plug-in's messages.)
    auto* kickMute = plugin.parameter ("kickMute");
    ASSERT_NE (kickMute, nullptr);
    ASSERT_TRUE (kickMute->getName (64).containsIgnoreCase ("mute")) << kickMute->getName (64);
    EXPECT_LT (kickMute->getValue(), 0.5f);
    clickAt ({ 20 + 174 + 11, 56 + 12 + 10 });
    EXPECT_EQ (mainOutputPeak (*plugin, blockSize), 0.0f);
    EXPECT_GT (kickMute->getValue(), 0.5f);

    // Clicking the pad plays the kick even though it is muted: the next block carries it.
    clickAt ({ 20 + 102, 56 + 46 });
    const float peak = mainOutputPeak (*plugin, blockSize);
    EXPECT_GT (peak, 0.05f);

    pump (60);   // a tick of the editor's timer: the pad flashes
    const auto after = folder.getChildFile ("window-after-click" + suffix + ".png");
    EXPECT_TRUE (run ({ "import", "-window", "root", after.getFullPathName() }));

    // The screenshot shows the editor, not an empty window: its background colour is there.
    auto shot = juce::ImageFileFormat::loadFrom (before);
    ASSERT_TRUE (shot.isValid());
    const auto bg = shot.getPixelAt (screen.x + 8, screen.y + 300);
    EXPECT_EQ (bg.getARGB(), 0xFF14161Bu);
    const auto kickBar = shot.getPixelAt (screen.x + 20 + 100, screen.y + 56 + 9);
    EXPECT_EQ (kickBar.getARGB(), 0xFFFF5E8Au);
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorWindowBothFormats, testing::Values (thudtest::Format::vst3, thudtest::Format::lv2),
                          [] (const auto& info) { return std::string (thudtest::formatName (info.param)); });

// One hosted instance; its editor opened and closed a hundred times while the host's audio
// thread keeps rendering.
TEST (EditorWindow, OpensAndClosesAHundredTimesInOneInstance)
{
    if (! thudtest::hasDisplay())
        GTEST_SKIP() << "no DISPLAY: the hosted editor needs an X server";

    const DisplayLock lock;
    thudtest::HostedPlugin plugin;
    ASSERT_TRUE (plugin) << plugin.error;
    constexpr int blockSize = 256;
    plugin->prepareToPlay (48000.0, blockSize);

    // Host order puts the kick's decay seventh.
    auto* decay = plugin->getParameters()[6];
    ASSERT_NE (decay, nullptr);
    ASSERT_TRUE (decay->getName (64).containsIgnoreCase ("decay")) << decay->getName (64);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (std::max (2, plugin->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        while (running.load())
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    bool allOpened = true;
    for (int round = 0; round < 100; ++round)
    {
        {
            ShownEditor shown (*plugin, { 40, 40 });
            allOpened = allOpened && shown.editor != nullptr;
            pump (round % 20 == 0 ? 100 : 5);
        }
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        decay->setValueNotifyingHost ((float) (round % 5) / 5.0f);
    }
    pump (50);

    const int seen = blocks.load();
    running.store (false);
    audio.join();
    EXPECT_TRUE (allOpened);
    EXPECT_GT (seen, 100);
}
} // namespace
