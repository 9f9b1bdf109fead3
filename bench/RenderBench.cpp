// Cost of the offline render of one hit at default settings (the wave view renders two of these,
// reverb on and off, after every parameter change; the exports render one per sound), and of the
// shared reverb per sample.
#include "engine/ParameterSnapshot.h"
#include "export/SoundRender.h"
#include "engine/ReverbBus.h"
#include "processor/KitProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

namespace
{
void renderSound (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const int sound = (int) state.range (0);
    const bool withReverb = state.range (1) != 0;
    thud::KitProcessor processor;

    int length = 0;
    for (auto _ : state)
    {
        const auto result = thud::renderSound (processor.currentValues(), sound, 44100.0, withReverb, 12.0);
        length = result.getNumSamples();
        benchmark::DoNotOptimize (result.getReadPointer (0));
    }
    state.counters["samples"] = length;
    state.SetLabel ((thud::KitProcessor::busName (sound) + (withReverb ? ", reverb on" : ", reverb off")).toStdString());
}

void reverbPerSample (benchmark::State& state)
{
    constexpr int chunk = 256;
    thud::ReverbBus bus;
    bus.prepare (44100.0);
    const auto snapshot = thud::ParameterSnapshot::defaults();

    float noiseLeft[chunk], noiseRight[chunk];
    juce::Random random (24301);
    for (int i = 0; i < chunk; ++i)
    {
        noiseLeft[i] = random.nextFloat() * 0.2f - 0.1f;
        noiseRight[i] = random.nextFloat() * 0.2f - 0.1f;
    }

    float sendLeft[chunk], sendRight[chunk], outLeft[chunk] {}, outRight[chunk] {};
    for (auto _ : state)
    {
        // The bus works in place on the send, so every chunk starts from the same input.
        std::memcpy (sendLeft, noiseLeft, sizeof (sendLeft));
        std::memcpy (sendRight, noiseRight, sizeof (sendRight));
        bus.process (sendLeft, sendRight, chunk, snapshot, outLeft, outRight);
        benchmark::DoNotOptimize (outLeft);
        benchmark::ClobberMemory();
        std::fill (outLeft, outLeft + chunk, 0.0f);
        std::fill (outRight, outRight + chunk, 0.0f);
    }
    state.SetItemsProcessed (state.iterations() * chunk);
}
} // namespace

BENCHMARK (renderSound)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (reverbPerSample);
