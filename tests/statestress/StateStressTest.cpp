// The host may save and restore the state on its own thread while audio runs. This drives both
// against a processor whose audio thread keeps rendering groove blocks, and checks that the audio
// stays finite, that every block read in the middle of it reads back, and (under
// ThreadSanitizer) that the project's code has no data race.
#include "processor/KitProcessor.h"
#include "processor/PluginState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

// ThreadSanitizer brings its own operator new, which cannot be replaced piecemeal; the
// allocation count runs in the other builds.
#if defined(__SANITIZE_THREAD__)
 #define THUDWORK_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define THUDWORK_COUNT_ALLOCATIONS 0
 #endif
#endif
#ifndef THUDWORK_COUNT_ALLOCATIONS
 #define THUDWORK_COUNT_ALLOCATIONS 1
#endif

namespace
{
thread_local bool countingThisThread = false;
std::atomic<int> markedAllocations { 0 };
} // namespace

#if THUDWORK_COUNT_ALLOCATIONS
// Allocations made by a thread while it is marked: the audio thread marks itself around each
// process-block call, which must never allocate.
namespace
{
void* allocate (std::size_t size)
{
    if (countingThisThread)
        markedAllocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

#endif

namespace
{
using namespace std::chrono_literals;

juce::MemoryBlock stateOf (thud::KitProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Two states that differ in parameters, preset name and note map.
std::pair<juce::MemoryBlock, juce::MemoryBlock> twoStates()
{
    thud::KitProcessor a;
    auto* tune = a.getParameters().getParameter ("kickTune");
    const auto first = stateOf (a);
    tune->setValueNotifyingHost (0.9f);
    a.getParameters().getParameter ("hatMetal")->setValueNotifyingHost (0.1f);
    a.getParameters().getParameter ("reverbSize")->setValueNotifyingHost (1.0f);
    a.getPresetLibrary().setCurrentKey ("Stress/Other name that is long enough not to fit in a small string");
    a.getNoteMap().setKeysPad (2);
    a.getNoteMap().setNote (36, 3, 0, 7);
    return { first, stateOf (a) };
}

TEST (StateStress, SaveAndRestoreWhileTheAudioThreadRenders)
{
    const auto [first, second] = twoStates();

    thud::KitProcessor p;
    constexpr int blockSize = 256;
    p.setRateAndBufferSizeDetails (48000.0, blockSize);   // all seven stereo buses stay enabled: 14 channels
    p.prepareToPlay (48000.0, blockSize);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, badSamples { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (14, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (64);   // reserved here, so the audio loop itself never allocates
        const int notes[] = { 36, 38, 42, 46, 39, 72 };
        int step = 0;
        while (! stop.load())
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (10, notes[step % 6], (juce::uint8) 110), (step * 37) % blockSize);
            ++step;
            countingThisThread = blocks.load() > 0;   // the first block may set things up
            p.processBlock (buffer, midi);
            countingThisThread = false;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        badSamples.fetch_add (1);
            blocks.fetch_add (1);
        }
    });

    // The host's thread: restore the two states in turn and read the state back in between.
    int restores = 0, unreadable = 0;
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < until)
    {
        const auto& block = (restores++ % 2) == 0 ? first : second;
        p.setStateInformation (block.getData(), (int) block.getSize());
        const auto saved = stateOf (p);
        if (thud::readStateBlock (saved.getData(), (int) saved.getSize(), "Thudwork") == nullptr)
            ++unreadable;
        std::this_thread::sleep_for (1ms);
    }

    // The editor's side reads the preset name at any time.
    std::thread reader ([&] {
        for (int i = 0; i < 2000; ++i)
            if (p.getPresetLibrary().currentKey().isEmpty())
                badSamples.fetch_add (1);
    });
    for (int i = 0; i < 200; ++i)
    {
        const auto& block = (i % 2) == 0 ? first : second;
        p.setStateInformation (block.getData(), (int) block.getSize());
    }
    reader.join();

    stop.store (true);
    audio.join();

    EXPECT_GT (restores, 20);
    EXPECT_GT (blocks.load(), 20);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_EQ (unreadable, 0);
    EXPECT_EQ (markedAllocations.load(), 0) << "process-block allocated while states were saved and restored";

    // After the storm the instance holds exactly the last state restored.
    p.setStateInformation (second.getData(), (int) second.getSize());
    EXPECT_EQ (stateOf (p), second);
}

} // namespace
