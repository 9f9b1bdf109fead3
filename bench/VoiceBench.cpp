// Cost of the drum voices at 48 kHz: per voice-sample for each sound, 32 simultaneous voices
// of the costliest settings, and a dense groove through the whole engine with the reverb.
// The real-time figures ("core") are the fraction of one core the rendering takes.
#include "engine/DrumEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using thud::DrumEngine;
using thud::ParameterSnapshot;

constexpr double rate = 48000.0;
constexpr int block = 256;

std::unique_ptr<DrumEngine> makeEngine (const ParameterSnapshot& p, uint64_t seed = 1)
{
    auto e = std::make_unique<DrumEngine> (seed);
    e->prepare (rate);
    e->setSnapshot (p);
    return e;
}

void realTimeCounters (benchmark::State& state, int64_t samples, int64_t voiceSamples)
{
    const double seconds = (double) samples / rate;
    state.counters["core"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (voiceSamples > 0)
        state.counters["perVoiceSample"] =
            benchmark::Counter ((double) voiceSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One voice of one sound at default settings with Living on, retriggered whenever it ends;
// the reverb is off so only the voice is measured. perVoiceSample is in seconds.
void perSound (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int sound = (int) state.range (0);
    auto e = makeEngine (ParameterSnapshot::defaults());
    e->reverbBus.enabled = 0;
    std::vector<float> l (block), r (block);
    int64_t samples = 0, voiceSamples = 0;
    for (auto _ : state)
    {
        if (! e->voice (0).active)
        {
            e->reset();
            e->trigger (sound, 0, 1.0f, true, 0.0f);
        }
        const int before = e->voice (0).age;
        e->renderMix (l.data(), r.data(), block);
        voiceSamples += e->voice (0).age - before;
        samples += block;
        benchmark::DoNotOptimize (l.data());
    }
    realTimeCounters (state, samples, voiceSamples);
}

// 32 open hats with fizz, full resonance and full attack tone (sweep and boost), all sounding
// at once; every `interval` samples all 32 are hit anew (each hit steals the oldest voice), so
// with 1024 the filter sweep is live nearly all the time.
void thirtyTwoHats (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int interval = (int) state.range (0);
    auto p = ParameterSnapshot::defaults();
    p.hatFizz = 1.0f;
    p.hatReso = 1.0f;
    p.hatAttackTone = 1.0f;
    p.hatOpenDecay = 2000.0f;
    p.hatChoke = false;
    auto e = makeEngine (p);
    e->reverbBus.enabled = 0;
    std::vector<float> l (block), r (block);
    int64_t samples = 0;
    for (auto _ : state)
    {
        if (samples % interval == 0)
            for (int i = 0; i < DrumEngine::numVoices; ++i)
                e->trigger (4, 0, 1.0f, true, 0.0f);
        e->renderMix (l.data(), r.data(), block);
        samples += block;
        benchmark::DoNotOptimize (l.data());
    }
    realTimeCounters (state, samples, samples * DrumEngine::numVoices);
}

// 32 kicks with the longest sweep, full drive, the pulse click at its longest and the tone
// filter on. A kick chokes the ringing ones, so one engine never holds 32 kicks for long: each
// kick gets an engine of its own (which also charges 32 times the frame's per-chunk work).
void thirtyTwoKicks (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int interval = (int) state.range (0);
    auto p = ParameterSnapshot::defaults();
    p.kickPitch = 72.0f;
    p.kickPitchTime = 400.0f;
    p.kickDrive = 1.0f;
    p.kickClickType = 2;
    p.kickClickLength = 40.0f;
    p.kickTone = 5000.0f;
    p.kickDecay = 2500.0f;
    p.kickLiving = 0.5f;
    std::vector<std::unique_ptr<DrumEngine>> engines;
    for (int i = 0; i < DrumEngine::numVoices; ++i)
    {
        engines.push_back (makeEngine (p, (uint64_t) i + 1));
        engines.back()->reverbBus.enabled = 0;
    }
    std::vector<float> l (block), r (block);
    int64_t samples = 0;
    for (auto _ : state)
    {
        for (auto& e : engines)
        {
            if (samples % interval == 0)
                e->trigger (0, 0, 1.0f, true, 0.0f);
            e->renderMix (l.data(), r.data(), block);
        }
        samples += block;
        benchmark::DoNotOptimize (l.data());
    }
    realTimeCounters (state, samples, samples * DrumEngine::numVoices);
}

// The frame's own per-chunk work (clearing and adding the bus rows) of 32 idle engines: the
// part of thirtyTwoKicks that one engine holding all 32 kicks would pay only once.
void thirtyTwoIdleEngines (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    std::vector<std::unique_ptr<DrumEngine>> engines;
    for (int i = 0; i < DrumEngine::numVoices; ++i)
    {
        engines.push_back (makeEngine (ParameterSnapshot::defaults(), (uint64_t) i + 1));
        engines.back()->reverbBus.enabled = 0;
    }
    std::vector<float> l (block), r (block);
    int64_t samples = 0;
    for (auto _ : state)
    {
        for (auto& e : engines)
            e->renderMix (l.data(), r.data(), block);
        samples += block;
        benchmark::DoNotOptimize (l.data());
    }
    realTimeCounters (state, samples, 0);
}

// A dense drum-and-bass groove: 16ths at 174 BPM with all five sounds, Living on for every
// sound, the reverb on with the default sends, rendered in 256-sample blocks with each hit at
// its exact sample.
void groove (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    auto p = ParameterSnapshot::defaults();
    p.kickLiving = p.snareLiving = p.clapLiving = p.hatLiving = p.openHatLiving = 0.3f;
    p.kickSpace = 0.1f;
    p.reverbGate = 0.0f;
    auto e = makeEngine (p);

    // Per 16th step: bit 0 kick, 1 snare, 2 clap, 3 closed hat, 4 open hat.
    const int pattern[16] = { 0b01001, 0b01000, 0b10000, 0b01001, 0b00111, 0b01000, 0b10000, 0b00010,
                              0b01000, 0b01001, 0b10001, 0b01000, 0b00111, 0b01000, 0b10000, 0b01010 };
    const double stepSamples = 60.0 / 174.0 / 4.0 * rate;   // about 4138

    std::vector<float> l (block), r (block);
    thud::OutputRouting routing;
    for (int i = 0; i < 16; ++i)
    {
        routing.left[i] = l.data();
        routing.right[i] = r.data();
    }
    routing.reverbLeft = l.data();
    routing.reverbRight = r.data();

    int64_t samples = 0, step = 0;
    for (auto _ : state)
    {
        std::fill (l.begin(), l.end(), 0.0f);
        std::fill (r.begin(), r.end(), 0.0f);
        int done = 0;
        while (done < block)
        {
            const auto nextHit = (int64_t) ((double) step * stepSamples);
            const int untilHit = (int) std::min<int64_t> (block - done, nextHit - (samples + done));
            if (untilHit > 0)
            {
                e->render (routing.advancedBy (done), untilHit);
                done += untilHit;
                continue;
            }
            for (int s = 0; s < 5; ++s)
                if ((pattern[step % 16] >> s) & 1)
                    e->trigger (s, 0, 0.6f + 0.1f * (float) (step % 4), true, 0.0f);
            ++step;
        }
        samples += block;
        benchmark::DoNotOptimize (l.data());
    }
    realTimeCounters (state, samples, 0);
}

} // namespace

// On a shared machine the fastest of several repetitions is the figure least disturbed by
// other work: run with --benchmark_repetitions=N to get it as "_min".
double fastest (const std::vector<double>& v)
{
    return *std::min_element (v.begin(), v.end());
}

BENCHMARK (perSound)->ArgName ("sound")->DenseRange (0, 4)->ComputeStatistics ("min", fastest);
BENCHMARK (thirtyTwoHats)->ArgName ("interval")->Arg (1024)->Arg (48128)->ComputeStatistics ("min", fastest);
BENCHMARK (thirtyTwoKicks)->ArgName ("interval")->Arg (19200)->Arg (96000)->ComputeStatistics ("min", fastest);
BENCHMARK (thirtyTwoIdleEngines)->ComputeStatistics ("min", fastest);
BENCHMARK (groove)->ComputeStatistics ("min", fastest);
