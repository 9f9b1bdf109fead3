// One wave-view rebuild (two offline renders, with and without the reverb, reduced to the
// columns of the editor's 1060-pixel view) as the editor's timer runs it on the message thread.
// While a knob is dragged there is one parameter change and one rebuild per 33 ms tick, so every
// rebuild must stay under that. Each benchmark plays such a drag: every iteration nudges the
// sound's decay knob and rebuilds. Counters: median_ms and worst_ms over the drag's rebuilds,
// and first_ms, the editor's first rebuild (cold caches, fresh allocations), kept apart.
#include "editor/WaveView.h"
#include "processor/KitProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
constexpr int dragTicks = 60;   // two seconds of dragging

const char* decayKnob (int sound)
{
    static const char* ids[] = { "kickDecay", "snareDecay", "clapDecay", "hatClosedDecay", "hatOpenDecay" };
    return ids[juce::jlimit (0, 4, sound)];
}

void applyFactoryPreset (thud::KitProcessor& processor, const thud::FactoryPreset& preset)
{
    auto& tree = processor.getParameters();
    for (const auto& [id, value] : preset.values)
        if (auto* parameter = tree.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void dragAndRebuild (benchmark::State& state, thud::KitProcessor& processor, int sound)
{
    thud::WaveView view;
    view.setSize (1060, 112);
    auto* knob = processor.getParameters().getParameter (decayKnob (sound));
    const float base = knob->getValue();
    std::vector<double> times;
    int tick = 0;
    for (auto _ : state)
    {
        // Small steps either side of the setting, as a hand on the knob gives.
        const float step = 0.002f * (float) ((tick % 2 == 0) ? 1 : -1);
        knob->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, base + step));
        ++tick;
        const auto start = std::chrono::steady_clock::now();
        view.rebuild (processor, sound);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (view.getColumns().data());
        times.push_back (std::chrono::duration<double, std::milli> (end - start).count());
    }
    if (times.size() < 2)
        return;
    state.counters["first_ms"] = times.front();
    std::vector<double> drag (times.begin() + 1, times.end());
    std::sort (drag.begin(), drag.end());
    state.counters["median_ms"] = drag[drag.size() / 2];
    state.counters["worst_ms"] = drag.back();
    state.counters["dry_ms"] = view.getDryMs();
    state.counters["wet_ms"] = view.getWetMs();
}

void waveViewRebuildDefaults (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    thud::KitProcessor processor;
    dragAndRebuild (state, processor, (int) state.range (0));
}

// The factory preset and sound whose wet render is the longest: the costliest rebuild the
// factory sounds offer.
void waveViewRebuildHeaviestFactoryPreset (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    thud::KitProcessor processor;
    const auto& presets = processor.getDescription().factoryPresets;
    if (presets.empty())
    {
        state.SkipWithError ("no factory presets in this build");
        for (auto _ : state) {}
        return;
    }

    size_t heaviest = 0;
    int heaviestSound = 0, longest = -1;
    for (size_t p = 0; p < presets.size(); ++p)
    {
        thud::KitProcessor probe;
        applyFactoryPreset (probe, presets[p]);
        for (int s = 0; s < thud::numSounds; ++s)
        {
            const int n = probe.renderSound (s, 44100.0, true, 10.0).getNumSamples();
            if (n > longest)
            {
                longest = n;
                heaviest = p;
                heaviestSound = s;
            }
        }
    }
    applyFactoryPreset (processor, presets[heaviest]);
    state.SetLabel ((presets[heaviest].name + " / " + processor.getDescription().sounds[(size_t) heaviestSound].name).toStdString());
    dragAndRebuild (state, processor, heaviestSound);
}

// Beyond the factory sounds: the longest kick into the largest ungated reverb, whose tail runs
// into the 10-second limit. The upper bound of a rebuild.
void waveViewRebuildLongestTail (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    thud::KitProcessor processor;
    auto& tree = processor.getParameters();
    for (const char* id : { "reverbSize", "reverbReturn", "kickSpace", "kickDecay", "kickSubLength" })
        if (auto* parameter = tree.getParameter (id))
            parameter->setValueNotifyingHost (juce::String (id) == "kickDecay" ? 0.99f : 1.0f);
    if (auto* gate = tree.getParameter ("reverbGate"))
        gate->setValueNotifyingHost (0.0f);
    dragAndRebuild (state, processor, 0);
}
} // namespace

BENCHMARK (waveViewRebuildDefaults)->DenseRange (0, 4)->ArgName ("sound")->Iterations (dragTicks)->Unit (benchmark::kMillisecond);
BENCHMARK (waveViewRebuildHeaviestFactoryPreset)->Iterations (dragTicks)->Unit (benchmark::kMillisecond);
BENCHMARK (waveViewRebuildLongestTail)->Iterations (dragTicks)->Unit (benchmark::kMillisecond);
