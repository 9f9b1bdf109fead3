// Cost of one process-block call with a steady groove, at 48 kHz.
#include "processor/KitProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{

void processBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const int blockSize = (int) state.range (0);
    thud::KitProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);   // all seven stereo buses enabled: 14 channels
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (14, blockSize);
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
    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (processBlock)->Arg (64)->Arg (512);
