// Cost of creating one plug-in instance: a host opening a big project creates many at once, and
// every creation reads (and, when they are missing or old, writes) the twelve factory presets.
#include "processor/KitProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{

juce::File factoryFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quillmoor/Thudwork/Presets/Factory");
}

// The usual case: all twelve factory files present and current, so creation only reads them.
void instanceWithFactoryFilesPresent (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    {
        thud::KitProcessor first;   // writes the files once
    }
    if (factoryFolder().findChildFiles (juce::File::findFiles, false, "*.thpreset").size() != 12)
    {
        state.SkipWithError ("factory files were not written");
        return;
    }
    for (auto _ : state)
    {
        thud::KitProcessor processor;
        benchmark::DoNotOptimize (&processor);
    }
}

// First start on a machine: the factory folder is missing and all twelve files are written.
void instanceWritingFactoryFiles (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    for (auto _ : state)
    {
        state.PauseTiming();
        factoryFolder().deleteRecursively();
        state.ResumeTiming();
        thud::KitProcessor processor;
        benchmark::DoNotOptimize (&processor);
    }
}
} // namespace

BENCHMARK (instanceWithFactoryFilesPresent)->Unit (benchmark::kMillisecond);
BENCHMARK (instanceWritingFactoryFiles)->Unit (benchmark::kMillisecond);
