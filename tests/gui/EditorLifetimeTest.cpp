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
