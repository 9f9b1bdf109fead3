// Cost of one process-block call at 48 kHz with all seven stereo buses enabled (14 channels):
// with a steady groove, and idle (no notes at all), the state most instances in a session are
// in most of the time. "core" is the fraction of one core the calls take in real time.
#include "processor/KitProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int channels = 14;

void realTimeCounter (benchmark::State& state, int blockSize)
{
    const double seconds = (double) (state.iterations() * blockSize) / rate;
    state.counters["core"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void processBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const int blockSize = (int) state.range (0);
    thud::KitProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    const int notes[] = { 36, 38, 42, 46, 39 };
    int64_t samples = 0;
    int step = 0;
    for (auto _ : state)
    {
        midi.clear();
        // A hit every 16th note at 174 BPM (about 4138 samples), rotating through the sounds.
        if ((samples / 4138) != ((samples + blockSize) / 4138))
            midi.addEvent (juce::MidiMessage::noteOn (10, notes[step++ % 5], (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        samples += blockSize;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    realTimeCounter (state, blockSize);
}

// No notes: after the first block has settled, the engine has nothing to play and every
// channel stays silent. The host hands over the same buffer each time, as hosts do.
void idleProcessBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    constexpr int blockSize = 512;
    thud::KitProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    realTimeCounter (state, blockSize);
}
} // namespace

BENCHMARK (processBlock)->Arg (64)->Arg (512);
BENCHMARK (idleProcessBlock);
