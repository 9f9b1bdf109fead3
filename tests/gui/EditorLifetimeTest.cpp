// Opening and closing the editor over and over while the audio thread runs. Built also under
// AddressSanitizer (a widget or attachment left behind would be used after free when the
// parameters move afterwards, and would leak) and ThreadSanitizer (the editor may share only
// atomics with the audio thread).
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST (EditorLifetime, OpensAndClosesAHundredTimesWhileAudioRuns)
{
    thudtest::PreparedKit kit;
    auto& processor = kit.processor;
    const int desktopComponents = juce::Desktop::getInstance().getNumComponents();

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        while (running.load())
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
            std::this_thread::yield();
        }
    });

    auto* decay = processor.getParameters().getParameter ("kickDecay");
    auto* mute = processor.getParameters().getParameter ("kickMute");
    const auto hitsBefore = processor.hitCount (0);
    for (int round = 0; round < 100; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        ASSERT_EQ (processor.getActiveEditor(), editor.get());
        if (round % 10 == 0)
        {
            // Let the editor's timer and the attachments' async updates run while it is open.
            dynamic_cast<thud::KitEditor&> (*editor).getPad (0).mouseDown (
                juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                  editor.get(), editor.get(), juce::Time::getCurrentTime(), {},
                                  juce::Time::getCurrentTime(), 1, false));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
        }
        // As the plug-in wrapper does when the host closes the window.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);

        // Moving the parameters after the close must reach no widget of the closed editor.
        decay->setValueNotifyingHost ((float) (round % 7) / 7.0f);
        mute->setValueNotifyingHost (0.0f);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const int blocksDuringLoop = blocks.load();
    running.store (false);
    audio.join();

    EXPECT_GT (blocksDuringLoop, 0);
    // Ten pad presses, all turned into hits by the audio thread.
    EXPECT_EQ (processor.hitCount (0) - hitsBefore, 10u);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopComponents);
}
} // namespace

namespace
{
// The editor's background renders (the wave view's, a drag's, a kit export's) still running
// when it closes: the close must stop them without a race on anything the editor owned, and
// the audio thread keeps running meanwhile (it never waits for a renderer).
TEST (EditorLifetime, ClosesWhileItsBackgroundRendersRun)
{
    thudtest::PreparedKit kit;
    auto& processor = kit.processor;
    auto& tree = processor.getParameters();
    for (const char* id : { "reverbSize", "reverbReturn", "kickSpace" })
        tree.getParameter (id)->setValueNotifyingHost (1.0f);
    tree.getParameter ("reverbGate")->setValueNotifyingHost (0.0f);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        while (running.load())
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
            std::this_thread::yield();
        }
    });

    const auto kitFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lifetime-kit");
    kitFolder.createDirectory();
    for (int round = 0; round < 12; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        auto& kitEditor = dynamic_cast<thud::KitEditor&> (*editor);
        tree.getParameter ("kickDecay")->setValueNotifyingHost ((float) (round % 5) / 5.0f);
        static_cast<juce::Timer&> (kitEditor).timerCallback();   // asks the wave view for a render
        if (round % 3 == 1)
            kitEditor.getExportActions().prepareDragRender (0);
        if (round % 3 == 2)
            kitEditor.getExportActions().finishKitExport (kitFolder);
        if (round % 2 == 0)
            juce::Thread::sleep (5 * round);   // closed at different points of the renders
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);   // results posted late find no editor
    const int blocksDuringLoop = blocks.load();
    running.store (false);
    audio.join();
    EXPECT_GT (blocksDuringLoop, 0);
    // A kit export stopped by the close leaves whole files or none, never more than the kit.
    EXPECT_LE (kitFolder.getNumberOfChildFiles (juce::File::findFiles), 5);
    kitFolder.deleteRecursively();
}
} // namespace
