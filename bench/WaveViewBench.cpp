// The wave view while a knob is dragged. Two figures:
// - waveRender*: one background render of the view (the wet render and the dry length from one
//   pass), which runs off the message thread. Counters median_ms and worst_ms over a drag's
//   renders, and first_ms, the first one (cold caches, fresh allocations), kept apart.
// - messageThreadStall: the editor as the user meets it, its 33 ms timer ticking for two seconds
//   while the decay knob moves a little every tick on the longest-tail settings, then until the
//   last render is shown. Counter stallMs: the longest single timer callback, in ms (the only
//   message-thread work the editor does then); swaps, the number of finished renders shown.
#include "editor/KitEditor.h"
#include "editor/WaveView.h"
#include "export/ExportActions.h"
#include "export/SoundRender.h"
#include "PluginEntry.h"
#include "processor/KitProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int dragTicks = 60;   // two seconds of dragging at the editor's 33 ms tick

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

// The longest kick into the largest ungated reverb, whose tail runs into the 10-second limit.
void applyLongestTail (thud::KitProcessor& processor)
{
    auto& tree = processor.getParameters();
    for (const char* id : { "reverbSize", "reverbReturn", "kickSpace", "kickDecay", "kickSubLength" })
        if (auto* parameter = tree.getParameter (id))
            parameter->setValueNotifyingHost (juce::String (id) == "kickDecay" ? 0.99f : 1.0f);
    if (auto* gate = tree.getParameter ("reverbGate"))
        gate->setValueNotifyingHost (0.0f);
}

// Small steps either side of the setting, as a hand on the knob gives.
void nudge (juce::RangedAudioParameter& knob, float base, int tick)
{
    const float step = 0.002f * (float) ((tick % 2 == 0) ? 1 : -1);
    knob.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, base + step));
}

void dragAndRender (benchmark::State& state, thud::KitProcessor& processor, int sound)
{
    auto* knob = processor.getParameters().getParameter (decayKnob (sound));
    const float base = knob->getValue();
    std::vector<double> times;
    int tick = 0, drySamples = 0, wetSamples = 0;
    for (auto _ : state)
    {
        nudge (*knob, base, tick++);
        const auto values = processor.currentValues();
        const auto start = std::chrono::steady_clock::now();
        auto render = thud::renderWetAndDryLength (values, sound, thud::WaveView::renderRate,
                                                   thud::WaveView::renderSeconds, nullptr);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (render->wet.getReadPointer (0));
        drySamples = render->drySamples;
        wetSamples = render->wet.getNumSamples();
        times.push_back (std::chrono::duration<double, std::milli> (end - start).count());
    }
    if (times.size() < 2)
        return;
    state.counters["first_ms"] = times.front();
    std::vector<double> drag (times.begin() + 1, times.end());
    std::sort (drag.begin(), drag.end());
    state.counters["median_ms"] = drag[drag.size() / 2];
    state.counters["worst_ms"] = drag.back();
    state.counters["dry_ms"] = drySamples * 1000.0 / thud::WaveView::renderRate;
    state.counters["wet_ms"] = wetSamples * 1000.0 / thud::WaveView::renderRate;
}

void waveRenderDefaults (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    thud::KitProcessor processor;
    dragAndRender (state, processor, (int) state.range (0));
}

// The factory preset and sound whose wet render is the longest.
void waveRenderHeaviestFactoryPreset (benchmark::State& state)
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
            const int n = thud::renderSound (probe.currentValues(), s, 44100.0, true, 10.0).getNumSamples();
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
    dragAndRender (state, processor, heaviestSound);
}

void waveRenderLongestTail (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    thud::KitProcessor processor;
    applyLongestTail (processor);
    dragAndRender (state, processor, 0);
}

// The same drag with two separate renders, the dry one (only for its length) and the wet one:
// what the single pass saves, as the ratio to waveRenderLongestTail.
void twoRendersLongestTail (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    thud::KitProcessor processor;
    applyLongestTail (processor);
    auto* knob = processor.getParameters().getParameter (decayKnob (0));
    const float base = knob->getValue();
    std::vector<double> times;
    int tick = 0;
    for (auto _ : state)
    {
        nudge (*knob, base, tick++);
        const auto values = processor.currentValues();
        const auto start = std::chrono::steady_clock::now();
        const int dry = thud::renderSound (values, 0, 44100.0, false, 10.0).getNumSamples();
        const auto wet = thud::renderSound (values, 0, 44100.0, true, 10.0);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (dry);
        benchmark::DoNotOptimize (wet.getReadPointer (0));
        times.push_back (std::chrono::duration<double, std::milli> (end - start).count());
    }
    if (times.size() < 2)
        return;
    std::vector<double> drag (times.begin() + 1, times.end());
    std::sort (drag.begin(), drag.end());
    state.counters["median_ms"] = drag[drag.size() / 2];
    state.counters["worst_ms"] = drag.back();
}

// The message thread's part of a drag on the longest-tail settings: once the render the press
// started has finished, writing it as the drag's WAV file (12 s, 24-bit stereo at most).
// Counter write_ms: the longest makeDragFile call.
void dragStartLongestTail (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    thud::KitProcessor processor;
    applyLongestTail (processor);
    thud::ExportActions actions (processor, [] (const juce::String&, bool) {});
    double longest = 0.0;
    for (auto _ : state)
    {
        actions.prepareDragRender (0);
        for (int i = 0; i < 1000 && actions.isBusy(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        const auto start = std::chrono::steady_clock::now();
        const auto file = actions.makeDragFile (0);
        const auto end = std::chrono::steady_clock::now();
        if (! file.existsAsFile())
            state.SkipWithError ("no drag file was written");
        longest = std::max (longest, std::chrono::duration<double, std::milli> (end - start).count());
    }
    state.counters["write_ms"] = longest;
}

void messageThreadStall (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    thud::KitPlugin processor;
    applyLongestTail (processor);
    auto* knob = processor.getParameters().getParameter (decayKnob (0));
    const float base = knob->getValue();

    double stall = 0.0;
    int swaps = 0;
    for (auto _ : state)
    {
        std::unique_ptr<thud::KitEditor> editor (dynamic_cast<thud::KitEditor*> (processor.createEditor()));
        auto& timer = static_cast<juce::Timer&> (*editor);
        auto& wave = editor->getWaveView();
        const auto tickAt = [start = std::chrono::steady_clock::now()] (int t)
        { return start + std::chrono::microseconds (33000 * t); };

        const auto timed = [&]
        {
            const auto a = std::chrono::steady_clock::now();
            const bool before = wave.isRenderPending();
            timer.timerCallback();
            const auto b = std::chrono::steady_clock::now();
            stall = std::max (stall, std::chrono::duration<double, std::milli> (b - a).count());
            swaps += before && ! wave.isRenderPending() ? 1 : 0;
        };

        int t = 0;
        for (; t < dragTicks; ++t)
        {
            std::this_thread::sleep_until (tickAt (t));
            nudge (*knob, base, t);
            timed();
        }
        // Until the render of the knob's last position is on screen (at most ten more seconds).
        for (; wave.isRenderPending() && t < dragTicks + 300; ++t)
        {
            std::this_thread::sleep_until (tickAt (t));
            timed();
        }
        if (wave.isRenderPending())
            state.SkipWithError ("the last render never arrived");
    }
    state.counters["stallMs"] = stall;
    state.counters["swaps"] = swaps;
}
} // namespace

BENCHMARK (waveRenderDefaults)->DenseRange (0, 4)->ArgName ("sound")->Iterations (dragTicks)->Unit (benchmark::kMillisecond);
BENCHMARK (waveRenderHeaviestFactoryPreset)->Iterations (dragTicks)->Unit (benchmark::kMillisecond);
BENCHMARK (waveRenderLongestTail)->Iterations (dragTicks)->Unit (benchmark::kMillisecond);
BENCHMARK (twoRendersLongestTail)->Iterations (dragTicks)->Unit (benchmark::kMillisecond);
BENCHMARK (dragStartLongestTail)->Iterations (10)->Unit (benchmark::kMillisecond);
BENCHMARK (messageThreadStall)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
