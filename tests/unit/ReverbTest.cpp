// The shared reverb: gate timing, sends, return level, its settings and where its output goes.
#include "engine/DrumEngine.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace thud;

namespace
{
constexpr double rate = 48000.0;
constexpr int samplesPerMs = 48;

// One engine with its dry sounds and the reverb return kept apart, so the return can be
// inspected on its own.
struct SplitRender
{
    DrumEngine engine { 1234 };
    std::vector<float> dryL, dryR, wetL, wetR;
    std::vector<float> gatePerMs;   // the gate gain at the end of every millisecond

    explicit SplitRender (const ParameterSnapshot& s)
    {
        engine.prepare (rate);
        engine.setSnapshot (s);
    }

    // Renders `ms` milliseconds, 1 ms at a time, triggering `sound` at the given times.
    void run (int ms, int sound, const std::vector<int>& hitTimesMs)
    {
        const size_t n = (size_t) ms * samplesPerMs;
        for (auto* v : { &dryL, &dryR, &wetL, &wetR })
            v->assign (n, 0.0f);
        gatePerMs.clear();

        for (int t = 0; t < ms; ++t)
        {
            for (int h : hitTimesMs)
                if (h == t)
                    engine.trigger (sound, 0, 1.0f, false, 0.0f);

            const size_t at = (size_t) t * samplesPerMs;
            OutputRouting r;
            for (int i = 0; i < 16; ++i)
            {
                r.left[i] = dryL.data() + at;
                r.right[i] = dryR.data() + at;
            }
            r.reverbLeft = wetL.data() + at;
            r.reverbRight = wetR.data() + at;
            engine.render (r, samplesPerMs);
            gatePerMs.push_back (engine.reverbBus.gateGain);
        }
    }

    float wetPeak (int fromMs, int toMs) const
    {
        float peak = 0.0f;
        for (size_t i = (size_t) fromMs * samplesPerMs; i < (size_t) toMs * samplesPerMs && i < wetL.size(); ++i)
            peak = std::max (peak, std::max (std::abs (wetL[i]), std::abs (wetR[i])));
        return peak;
    }
};

ParameterSnapshot withSpace (float kickSpace)
{
    auto s = ParameterSnapshot::defaults();
    s.kickSpace = kickSpace;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Gate timing. Each row: the gate time, the sound and its hits, and the span in which the return
// must be fully open and the time by which it must have closed.
struct GateCase
{
    const char* name;
    float gateMs;
    int sound;
    std::vector<int> hitsMs;
    int openUntilMs;     // gate gain >= 0.99 from the first hit up to here
    int closedByMs;      // gate gain <= 0.02 from here on (-1: never closes)
};

void PrintTo (const GateCase& c, std::ostream* os) { *os << c.name; }

class ReverbGate : public testing::TestWithParam<GateCase> {};

TEST_P (ReverbGate, OpensAndClosesOnTime)
{
    const auto& c = GetParam();
    auto s = withSpace (0.5f);
    s.reverbGate = c.gateMs;
    SplitRender r (s);
    r.run (800, c.sound, c.hitsMs);

    const int first = c.hitsMs.empty() ? 0 : c.hitsMs.front() + 2;   // 1 ms to open
    for (int t = first; t < c.openUntilMs; ++t)
        ASSERT_GE (r.gatePerMs[(size_t) t], 0.99f) << "closed too early at " << t << " ms";

    if (c.closedByMs < 0)
    {
        for (int t = 0; t < 800; ++t)
            ASSERT_GE (r.gatePerMs[(size_t) t], 0.999f) << "gate acted at " << t << " ms with the gate off";
        // A gate that is off must not cut the tail: the return is still audible at the end.
        EXPECT_GT (r.wetPeak (600, 800), 1.0e-4f);
    }
    else
    {
        for (int t = c.closedByMs; t < 800; ++t)
            ASSERT_LE (r.gatePerMs[(size_t) t], 0.02f) << "still open at " << t << " ms";

        // The output follows the gate: against the same hits with the gate off, what is left
        // after closing is no more than the gate's gain.
        auto open = s;
        open.reverbGate = 0.0f;
        SplitRender reference (open);
        reference.run (800, c.sound, c.hitsMs);
        EXPECT_GT (reference.wetPeak (c.closedByMs, 800), 1.0e-3f);
        EXPECT_LE (r.wetPeak (c.closedByMs, 800), 0.02f * reference.wetPeak (c.closedByMs, 800));
    }
}

// A 30 ms one-pole falls below 0.02 in 4 time constants (117 ms); the rows allow 120 ms.
INSTANTIATE_TEST_SUITE_P (Table, ReverbGate, testing::Values (
    GateCase { "OffKick", 0.0f, 0, { 0 }, 800, -1 },
    GateCase { "OffBelowOneMs", 0.9f, 0, { 0 }, 800, -1 },
    GateCase { "OneMsKick", 1.0f, 0, { 0 }, 0, 125 },
    GateCase { "TwoHundredMsOneKick", 200.0f, 0, { 0 }, 198, 322 },
    GateCase { "TwoHundredMsKicks150Apart", 200.0f, 0, { 0, 150 }, 348, 472 },
    // The snare arms the gate through its own send, so a snare that sent nothing would fail here.
    GateCase { "TwoHundredMsSnares150Apart", 200.0f, 1, { 0, 150 }, 348, 472 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ReverbGateOn, FreshEngineClosesOverThirtyMilliseconds)
{
    auto s = withSpace (0.5f);
    s.reverbGate = 100.0f;
    SplitRender r (s);
    r.run (200, 0, {});
    // One 30 ms time constant from a start gain of 1: e^-1.
    EXPECT_NEAR (r.gatePerMs[29], std::exp (-1.0f), 0.02f);
    EXPECT_LT (r.gatePerMs[150], 0.01f);
}

TEST (ReverbGateOn, OneMillisecondGateCutsTheTailThatTheOpenGateKeeps)
{
    // Catches a gate that only scales the level without closing: with 1 ms the tail 200 ms on
    // is gone, with the gate off it is clearly there.
    auto gated = withSpace (0.8f);
    gated.reverbGate = 1.0f;
    auto open = withSpace (0.8f);
    open.reverbGate = 0.0f;
    SplitRender a (gated), b (open);
    a.run (400, 0, { 0 });
    b.run (400, 0, { 0 });
    // 199 ms after closing began the 30 ms release is at e^(-199/30), about 0.0013.
    EXPECT_LT (a.wetPeak (200, 400), 0.003f * b.wetPeak (200, 400));
    EXPECT_GT (b.wetPeak (200, 400), 1.0e-3f);
}

// ---------------------------------------------------------------------------------------------
// Sends: Space 0 sends nothing and does not arm the gate.
TEST (ReverbSend, SpaceZeroSendsNothingAndDoesNotArmTheGate)
{
    auto s = withSpace (0.0f);
    s.reverbGate = 300.0f;
    SplitRender r (s);
    r.run (400, 0, { 0 });
    for (float x : r.wetL) ASSERT_EQ (x, 0.0f);
    for (float x : r.wetR) ASSERT_EQ (x, 0.0f);
    // Armed, the gate would stay open for 300 ms; unarmed it closes from its start value.
    EXPECT_LT (r.gatePerMs[150], 0.01f);
    EXPECT_EQ (r.engine.reverbBus.countdown, 0);

    float dry = 0.0f;
    for (float x : r.dryL) dry = std::max (dry, std::abs (x));
    EXPECT_GT (dry, 0.1f) << "the kick itself must still sound";
}

// ---------------------------------------------------------------------------------------------
// Return level: 0 silences the reverb and lets the engine report silence once the voices end.
struct ReturnCase
{
    float reverbReturn;
    bool wetSilent;
};

void PrintTo (const ReturnCase& c, std::ostream* os) { *os << "return " << c.reverbReturn; }

class ReverbReturn : public testing::TestWithParam<ReturnCase> {};

TEST_P (ReverbReturn, SilencesAndEndsActivity)
{
    const auto& c = GetParam();
    auto s = withSpace (1.0f);
    s.reverbReturn = c.reverbReturn;
    SplitRender r (s);
    r.run (1500, 0, { 0 });

    ASSERT_FALSE (r.engine.voice (0).active) << "the kick should have ended within 1.5 s";
    if (c.wetSilent)
    {
        EXPECT_EQ (r.wetPeak (0, 1500), 0.0f);
        EXPECT_EQ (r.engine.reverbBus.peak, 0.0f);
        EXPECT_FALSE (r.engine.isActive());
    }
    else
    {
        // The tail outlives the voice and keeps the engine active.
        EXPECT_GT (r.wetPeak (1400, 1500), 0.00002f);
        EXPECT_TRUE (r.engine.isActive());
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ReverbReturn, testing::Values (ReturnCase { 0.0f, true }, ReturnCase { 0.6f, false },
                                                                ReturnCase { 1.0f, false }));

TEST (ReverbReturnLevel, ScalesTheOutputLinearly)
{
    auto half = withSpace (1.0f);
    half.reverbReturn = 0.5f;
    auto full = withSpace (1.0f);
    full.reverbReturn = 1.0f;
    SplitRender a (half), b (full);
    a.run (300, 0, { 0 });
    b.run (300, 0, { 0 });
    float worst = 0.0f;
    for (size_t i = 0; i < a.wetL.size(); ++i)
        worst = std::max (worst, std::abs (a.wetL[i] * 2.0f - b.wetL[i]));
    EXPECT_LT (worst, 1.0e-6f);
    EXPECT_GT (b.wetPeak (0, 300), 1.0e-3f);
}

// ---------------------------------------------------------------------------------------------
// Settings handed to the framework's reverb in every chunk.
struct SizeCase
{
    float sizeFraction;
    float roomSize;
};

void PrintTo (const SizeCase& c, std::ostream* os) { *os << "size " << c.sizeFraction; }

class ReverbSize : public testing::TestWithParam<SizeCase> {};

TEST_P (ReverbSize, MapsToRoomSize)
{
    auto s = withSpace (0.5f);
    s.reverbSize = GetParam().sizeFraction;
    SplitRender r (s);
    r.run (2, 0, { 0 });
    const auto& p = r.engine.reverbBus.reverb.getParameters();
    EXPECT_NEAR (p.roomSize, GetParam().roomSize, 1.0e-6f);
    EXPECT_FLOAT_EQ (p.damping, 0.45f);
    EXPECT_FLOAT_EQ (p.wetLevel, 0.33f);
    EXPECT_FLOAT_EQ (p.dryLevel, 0.0f);
    EXPECT_FLOAT_EQ (p.width, 1.0f);
    EXPECT_FLOAT_EQ (p.freezeMode, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Table, ReverbSize, testing::Values (SizeCase { 0.0f, 0.3f }, SizeCase { 0.5f, 0.64f },
                                                              SizeCase { 1.0f, 0.98f }));

TEST (ReverbSizeChange, TakesEffectInTheNextChunk)
{
    // The hit's sound is fixed at trigger, but the reverb reads its settings every chunk.
    auto s = withSpace (0.5f);
    s.reverbSize = 0.0f;
    SplitRender r (s);
    r.run (10, 0, { 0 });
    s.reverbSize = 1.0f;
    r.engine.setSnapshot (s);
    r.run (10, 0, {});
    EXPECT_NEAR (r.engine.reverbBus.reverb.getParameters().roomSize, 0.98f, 1.0e-6f);
}

TEST (ReverbStart, FreshEngineReturnsNoDrySend)
{
    // The reverb's shortest comb delays its input by about 25 ms, so anything in the return
    // before that is the send leaking through as dry signal. Every offline render starts on a
    // fresh engine, so this must hold from the very first chunk.
    for (double r : { 44100.0, 48000.0, 96000.0 })
    {
        DrumEngine engine (99);
        engine.prepare (r);
        auto s = withSpace (1.0f);
        s.reverbReturn = 1.0f;
        engine.setSnapshot (s);
        engine.trigger (0, 0, 1.0f, false, 0.0f);
        const int n = (int) (0.02 * r);
        std::vector<float> dryL ((size_t) n), dryR ((size_t) n), wetL ((size_t) n), wetR ((size_t) n);
        OutputRouting routing;
        for (int i = 0; i < 16; ++i)
        {
            routing.left[i] = dryL.data();
            routing.right[i] = dryR.data();
        }
        routing.reverbLeft = wetL.data();
        routing.reverbRight = wetR.data();
        engine.render (routing, n);
        float wet = 0.0f, dry = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            wet = std::max (wet, std::max (std::abs (wetL[(size_t) i]), std::abs (wetR[(size_t) i])));
            dry = std::max (dry, std::abs (dryL[(size_t) i]));
        }
        EXPECT_GT (dry, 0.1f);
        EXPECT_EQ (wet, 0.0f) << "dry send in the reverb return at " << r << " Hz";
    }
}

TEST (ReverbEnable, DisabledBusNeitherProcessesNorMixes)
{
    SplitRender r (withSpace (1.0f));
    r.engine.reverbBus.enabled = 0;
    r.run (300, 0, { 0 });
    EXPECT_EQ (r.wetPeak (0, 300), 0.0f);
    EXPECT_EQ (r.engine.reverbBus.peak, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Routing through the processor: with `reverbOwnOut` on and the "Reverb" bus enabled the return
// appears only there, and the dry kick stays on the main output.
struct RouteCase
{
    const char* name;
    bool ownOut;
    bool busEnabled;
    bool reverbOnOwnBus;
};

void PrintTo (const RouteCase& c, std::ostream* os) { *os << c.name; }

class ReverbRouting : public testing::TestWithParam<RouteCase> {};

void setReal (KitProcessor& p, const char* id, float value)
{
    auto* param = p.getParameters().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Renders one kick at velocity 100 for 0.5 s; returns every channel.
juce::AudioBuffer<float> playKick (KitProcessor& p, float kickSpace, bool ownOut)
{
    setReal (p, "kickClickType", 1.0f);   // the tick click: no noise, so two instances match
    setReal (p, "kickLevel", -6.0f);      // stays below the clipper's knee, so outputs add up
    setReal (p, "kickSpace", kickSpace);
    setReal (p, "reverbOwnOut", ownOut ? 1.0f : 0.0f);
    p.prepareToPlay (rate, 512);

    const int channels = p.getTotalNumOutputChannels();
    const int total = (int) rate / 2;
    juce::AudioBuffer<float> out (channels, total);
    juce::AudioBuffer<float> block (channels, 512);
    for (int pos = 0; pos < total; pos += 512)
    {
        juce::MidiBuffer midi;
        if (pos == 0)
            midi.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 3);
        p.processBlock (block, midi);
        const int n = std::min (512, total - pos);
        for (int ch = 0; ch < channels; ++ch)
            out.copyFrom (ch, pos, block, ch, 0, n);
    }
    return out;
}

float channelPeak (const juce::AudioBuffer<float>& b, int ch)
{
    return b.getMagnitude (ch, 0, b.getNumSamples());
}

TEST_P (ReverbRouting, ReturnGoesWhereTheSwitchAndTheHostSay)
{
    const auto& c = GetParam();
    KitProcessor withReverb;
    if (! c.busEnabled)
    {
        auto layout = withReverb.getBusesLayout();
        layout.outputBuses.getReference (6) = juce::AudioChannelSet::disabled();
        ASSERT_TRUE (withReverb.setBusesLayout (layout));
    }
    const auto out = playKick (withReverb, 60.0f, c.ownOut);

    // The same kick with no send: the dry signal alone.
    KitProcessor dryOnly;
    if (! c.busEnabled)
    {
        auto layout = dryOnly.getBusesLayout();
        layout.outputBuses.getReference (6) = juce::AudioChannelSet::disabled();
        ASSERT_TRUE (dryOnly.setBusesLayout (layout));
    }
    const auto dry = playKick (dryOnly, 0.0f, c.ownOut);

    const int channels = out.getNumChannels();
    ASSERT_EQ (channels, c.busEnabled ? 14 : 12);
    for (int ch = 2; ch < 12; ++ch)
        EXPECT_EQ (channelPeak (out, ch), 0.0f) << "channel " << ch << " belongs to a sound's own output";

    // Main minus the dry kick is what the reverb added to the main output.
    float reverbOnMain = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            reverbOnMain = std::max (reverbOnMain, std::abs (out.getSample (ch, i) - dry.getSample (ch, i)));
    EXPECT_GT (channelPeak (dry, 0), 0.1f);

    if (c.reverbOnOwnBus)
    {
        EXPECT_LT (reverbOnMain, 1.0e-6f) << "the reverb leaked into the main output";
        EXPECT_GT (channelPeak (out, 12), 1.0e-3f);
        EXPECT_GT (channelPeak (out, 13), 1.0e-3f);
    }
    else
    {
        EXPECT_GT (reverbOnMain, 1.0e-3f) << "the reverb should have been added to the main output";
        if (channels == 14)
        {
            EXPECT_EQ (channelPeak (out, 12), 0.0f);
            EXPECT_EQ (channelPeak (out, 13), 0.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ReverbRouting, testing::Values (
    RouteCase { "OwnOutOnBusEnabled", true, true, true },
    RouteCase { "OwnOutOnBusDisabled", true, false, false },
    RouteCase { "OwnOutOff", false, true, false }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
