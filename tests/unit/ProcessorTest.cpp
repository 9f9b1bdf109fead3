// The processor's block algorithm: sample-accurate MIDI, mutes, pads, learn and Keys through
// MIDI, own-output routing, the output gain ramp and the soft clipper, and bad MIDI.
#include "PluginEntry.h"
#include "engine/OutputStage.h"
#include "processor/KitProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace thud;

namespace
{
constexpr double rate = 48000.0;

// A processor prepared at 48 kHz whose kick is the same on every hit (Living 0, no click, no
// attack), so two processors with different random seeds give identical kicks.
struct Rig
{
    explicit Rig (int blockSize = 512, bool prepareNow = true) : block (blockSize)
    {
        set ("kickAttack", 0.0f);
        set ("kickClick", 0.0f);
        set ("kickLiving", 0.0f);
        if (prepareNow)
            prepare();
    }

    void prepare()
    {
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
    }

    void set (const char* id, float real)
    {
        auto* p = processor.getParameters().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (real));
    }

    juce::AudioBuffer<float> run (juce::MidiBuffer& midi, int n = -1)
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), n < 0 ? block : n);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.7f, buffer.getNumSamples());   // must be cleared
        processor.processBlock (buffer, midi);
        return buffer;
    }

    juce::AudioBuffer<float> run (int n = -1)
    {
        juce::MidiBuffer none;
        return run (none, n);
    }

    KitProcessor processor;
    int block;
};

juce::MidiBuffer notes (std::initializer_list<std::pair<int, int>> noteAndPosition, int channel = 10, int velocity = 100)
{
    juce::MidiBuffer midi;
    for (auto [note, position] : noteAndPosition)
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), position);
    return midi;
}

int firstNonZero (const juce::AudioBuffer<float>& b, int channel)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (b.getSample (channel, i) != 0.0f)
            return i;
    return -1;
}

int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return i;
    return -1;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    return a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples()
           && firstDifference (a, b) < 0;
}

float peak (const juce::AudioBuffer<float>& b, int channel, int from = 0, int to = -1)
{
    if (to < 0)
        to = b.getNumSamples();
    return b.getMagnitude (channel, from, to - from);
}

// Note-ons at 10 and 200: the first kick starts at sample 10 exactly, the second changes the
// output from sample 200 on and not before.
TEST (ProcessorMidi, HitsStartAtTheirSamplePositions)
{
    Rig one, two;
    auto a = notes ({ { 36, 10 }, { 36, 200 } });
    auto b = notes ({ { 36, 10 } });
    const auto withBoth = one.run (a);
    const auto withFirst = two.run (b);
    EXPECT_EQ (firstNonZero (withBoth, 0), 10);
    EXPECT_EQ (firstDifference (withBoth, withFirst), 200);
    EXPECT_EQ (one.processor.hitCount (0), 2u);
    EXPECT_EQ (two.processor.hitCount (0), 1u);
    EXPECT_EQ (withBoth.getNumChannels(), 14);
}

class ProcessorChannels : public testing::TestWithParam<int> {};

TEST_P (ProcessorChannels, AnyMidiChannelPlays)
{
    Rig rig;
    auto midi = notes ({ { 36, 64 } }, GetParam());
    const auto out = rig.run (midi);
    EXPECT_EQ (firstNonZero (out, 0), 64);
    EXPECT_EQ (rig.processor.hitCount (0), 1u);
}

INSTANTIATE_TEST_SUITE_P (AllSixteen, ProcessorChannels, testing::Range (1, 17));

// Events beyond the block are played at its end (so the hit is heard from the next block's
// first sample); events before the render position are played at the render position.
TEST (ProcessorMidi, LateEventsPlayAtTheBlockEndEarlyOnesAtTheRenderPosition)
{
    Rig late, reference, early;
    auto past = notes ({ { 36, 600 } });
    const auto first = late.run (past);
    EXPECT_EQ (peak (first, 0), 0.0f);
    EXPECT_EQ (late.processor.hitCount (0), 1u);

    reference.run();
    auto atZero = notes ({ { 36, 0 } });
    EXPECT_TRUE (identical (late.run(), reference.run (atZero)));

    juce::MidiBuffer negative;
    negative.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), -40);
    Rig zero;
    auto z = notes ({ { 36, 0 } });
    EXPECT_TRUE (identical (early.run (negative), zero.run (z)));
}

TEST (ProcessorMidi, VelocityZeroIsANoteOffAndVelocityScalesTheLevel)
{
    Rig silent, soft, loud;
    auto zero = notes ({ { 36, 0 } }, 1, 0);
    EXPECT_EQ (peak (silent.run (zero), 0), 0.0f);
    EXPECT_EQ (silent.processor.hitCount (0), 0u);

    soft.set ("velocity", 100.0f);
    loud.set ("velocity", 100.0f);
    auto softNote = notes ({ { 36, 0 } }, 1, 32);
    auto loudNote = notes ({ { 36, 0 } }, 1, 127);
    const float ratio = peak (soft.run (softNote), 0) / peak (loud.run (loudNote), 0);
    EXPECT_NEAR (ratio, std::pow (32.0f / 127.0f, 1.5f), 1.0e-3f);   // v^1.5 at full sensitivity
}

// Controllers 123 and 120 on every channel split the block and send note-offs, which drums
// ignore: the output is the same as without them, and nothing else is played.
TEST (ProcessorMidi, AllNotesOffSplitsButChangesNothingAudible)
{
    Rig plain, flooded;
    auto a = notes ({ { 36, 5 }, { 36, 300 } });
    auto b = notes ({ { 36, 5 }, { 36, 300 } });
    for (int ch = 1; ch <= 16; ++ch)
        for (int pos : { 0, 5, 6, 100, 299, 300, 511, 700 })
        {
            b.addEvent (juce::MidiMessage::allNotesOff (ch), pos);
            b.addEvent (juce::MidiMessage::allSoundOff (ch), pos);
            b.addEvent (juce::MidiMessage::controllerEvent (ch, 121, 0), pos);   // other controllers: ignored
        }
    EXPECT_TRUE (identical (plain.run (a), flooded.run (b)));
    EXPECT_TRUE (identical (plain.run(), flooded.run()));
    EXPECT_EQ (flooded.processor.hitCount (0), 2u);
}

// Raw bytes that no well-behaved sender makes: note numbers 128 and up, short messages, system
// messages. None plays, learns or renders anything.
TEST (ProcessorMidi, MalformedAndOutOfRangeMessagesPlayNothing)
{
    Rig rig;
    rig.processor.getNoteMap().setLearnPad (1);
    const auto version = rig.processor.getNoteMap().version();
    const std::vector<std::vector<juce::uint8>> messages {
        { 0x90, 200, 100 }, { 0x99, 128, 127 }, { 0x90, 255, 255 }, { 0x80, 130, 0 },
        { 0x90 }, { 0x9A, 36 },                          // too short: no velocity means a note-off
        { 0xF0, 0x7E, 0x90, 36, 100, 0xF7 },             // note-on bytes inside a system exclusive
        { 0xFF, 0x2F, 0x00 }, { 0xF8 }, { 0xFE }, { 0xE0, 0x00, 0x40 }, { 0xA0, 36, 100 },
        { 0xC0, 36 }, { 0xD0, 100 }, { 36, 100 },        // a data byte where a status should be
        { 123, 0 }, { 0xB5, 123 },                       // running-status and short all-notes-off
    };
    juce::MidiBuffer midi;
    int pos = 0;
    for (const auto& m : messages)
        midi.addEvent (m.data(), (int) m.size(), pos += 7);
    const auto out = rig.run (midi);
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        EXPECT_EQ (peak (out, ch), 0.0f) << ch;
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ (rig.processor.hitCount (s), 0u) << s;
    EXPECT_EQ (rig.processor.getNoteMap().version(), version);
    NoteMap fresh;
    fresh.resetToDefaults();
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (rig.processor.getNoteMap().entry (note), fresh.entry (note)) << "note " << note;
}

// A velocity byte above 127 is clamped to full velocity.
TEST (ProcessorMidi, OverlongVelocityIsClamped)
{
    Rig raw, normal;
    const juce::uint8 bytes[] = { 0x90, 36, 0xFF };
    juce::MidiBuffer a;
    a.addEvent (bytes, 3, 0);
    auto b = notes ({ { 36, 0 } }, 1, 127);
    EXPECT_TRUE (identical (raw.run (a), normal.run (b)));
}

TEST (ProcessorMutes, MutedNoteIsSilentButThePadStillPlays)
{
    Rig rig;
    rig.set ("kickMute", 1.0f);
    auto midi = notes ({ { 36, 0 } });
    EXPECT_EQ (peak (rig.run (midi), 0), 0.0f);
    EXPECT_EQ (rig.processor.hitCount (0), 0u);

    rig.processor.requestPadHit (0);
    const auto out = rig.run();
    EXPECT_EQ (firstNonZero (out, 0), 0);
    EXPECT_EQ (rig.processor.hitCount (0), 1u);
}

// Switching the mute on while the kick rings fades it out in 10 ms (silent after 641 samples);
// switching it off again does not bring it back.
TEST (ProcessorMutes, MuteFadesTheRingingKick)
{
    Rig rig;
    auto midi = notes ({ { 36, 0 } });
    rig.run (midi);
    rig.set ("kickMute", 1.0f);
    const auto faded = rig.run (1024);
    EXPECT_GT (peak (faded, 0, 0, 64), 0.05f);
    EXPECT_EQ (peak (faded, 0, 645, 1024), 0.0f);
    rig.set ("kickMute", 0.0f);
    EXPECT_EQ (peak (rig.run(), 0), 0.0f);
}

TEST (ProcessorPads, PadHitsAreTakenOnceAndReleasesAreHarmless)
{
    Rig rig;
    rig.processor.requestPadHit (0);
    rig.processor.requestPadHit (0);   // two requests before a block are one hit
    rig.processor.requestPadHit (31);  // beyond the sounds: ignored
    rig.processor.requestPadRelease (0);
    rig.processor.requestPadRelease (17);
    rig.run();
    EXPECT_EQ (rig.processor.hitCount (0), 1u);
    rig.run();
    EXPECT_EQ (rig.processor.hitCount (0), 1u);
    EXPECT_EQ (rig.processor.hitCount (99), 0u);
}

// Learn through MIDI: a note-on moves the note to the learning sound and plays that sound.
TEST (ProcessorLearn, NoteOnLearnsAndPlaysTheLearnedSound)
{
    Rig rig;
    auto& map = rig.processor.getNoteMap();
    map.setLearnPad (2);
    const auto v = map.version();
    auto zero = notes ({ { 36, 0 } }, 3, 0);
    rig.run (zero);
    EXPECT_EQ (map.lookup (36).pad, 0);   // velocity 0 learns nothing
    auto on = notes ({ { 36, 10 } }, 3, 100);
    rig.run (on);
    EXPECT_EQ (map.lookup (36).pad, 2);
    EXPECT_EQ (map.version(), v + 1);
    EXPECT_EQ (rig.processor.hitCount (2), 1u);
    EXPECT_EQ (rig.processor.hitCount (0), 0u);
    EXPECT_EQ (map.learnPad(), 2);        // still learning
}

// Keys mode through MIDI, with the range given high-to-low: note 72 plays the kick an octave up
// (100 Hz with kickTune 50 and no sweep); note 38, outside, plays what the map says.
TEST (ProcessorKeys, KeysModePlaysTheKickInTune)
{
    Rig rig (9600);
    rig.set ("kickPitch", 0.0f);
    rig.set ("kickHold", 300.0f);
    auto& map = rig.processor.getNoteMap();
    map.setKeysPad (0);
    map.setKeysLow (84);
    map.setKeysHigh (60);
    map.setKeysRoot (60);
    auto midi = notes ({ { 72, 0 }, { 38, 5000 } });
    const auto out = rig.run (midi);
    EXPECT_EQ (rig.processor.hitCount (0), 1u);
    EXPECT_EQ (rig.processor.hitCount (1), 1u);

    int crossings = 0;
    double first = -1, last = -1;
    for (int i = 1; i < 4800; ++i)
    {
        const float x0 = out.getSample (0, i - 1), x1 = out.getSample (0, i);
        if (x0 < 0.0f && x1 >= 0.0f)
        {
            const double t = i - 1 + (double) -x0 / ((double) x1 - x0);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    ASSERT_GT (crossings, 5);
    EXPECT_NEAR ((crossings - 1) * rate / (last - first), 100.0, 0.05);
}

// Own outputs: with kickOwnOut on and bus 1 enabled the kick is on channels 2 and 3 only; with
// the host disabling bus 1 it is back on the main output.
TEST (ProcessorRouting, KickOwnOutputFollowsTheHostsBusState)
{
    Rig rig;
    rig.set ("kickOwnOut", 1.0f);
    auto midi = notes ({ { 36, 0 } });
    const auto own = rig.run (midi);
    EXPECT_EQ (peak (own, 0), 0.0f);
    EXPECT_EQ (peak (own, 1), 0.0f);
    EXPECT_GT (peak (own, 2), 0.1f);
    EXPECT_GT (peak (own, 3), 0.1f);
    EXPECT_TRUE (rig.processor.ownOutputActive (0));

    auto layout = rig.processor.getBusesLayout();
    layout.outputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (rig.processor.setBusesLayout (layout));
    rig.prepare();
    EXPECT_FALSE (rig.processor.ownOutputActive (0));
    EXPECT_EQ (rig.processor.getTotalNumOutputChannels(), 12);
    auto again = notes ({ { 36, 0 } });
    const auto main = rig.run (again);
    EXPECT_GT (peak (main, 0), 0.1f);
    EXPECT_GT (peak (main, 1), 0.1f);
    for (int ch = 2; ch < main.getNumChannels(); ++ch)
        EXPECT_EQ (peak (main, ch), 0.0f) << ch;
}

TEST (ProcessorRouting, ReverbOwnOutputTakesOnlyTheReturn)
{
    Rig rig (8192);
    rig.set ("kickSpace", 100.0f);
    rig.set ("reverbOwnOut", 1.0f);
    auto midi = notes ({ { 36, 0 } });
    const auto out = rig.run (midi);
    EXPECT_GT (peak (out, 12), 0.001f);
    EXPECT_GT (peak (out, 0), 0.1f);   // the dry kick stays on the main output
    for (int ch = 2; ch < 12; ++ch)
        EXPECT_EQ (peak (out, ch), 0.0f) << ch;

    // The same hit without the own output: main = dry + return.
    Rig both (8192);
    both.set ("kickSpace", 100.0f);
    auto m2 = notes ({ { 36, 0 } });
    const auto mixed = both.run (m2);
    EXPECT_EQ (peak (mixed, 12), 0.0f);
    EXPECT_NE (peak (mixed, 0, 2000, 8192), peak (out, 0, 2000, 8192));
}

struct ChannelCase
{
    int sound, numChannels;
    bool disableBus1;
    int expected;
};

class OwnOutputChannel : public testing::TestWithParam<ChannelCase> {};

TEST_P (OwnOutputChannel, IsTheBusesFirstChannelOrMinusOne)
{
    const auto& c = GetParam();
    KitProcessor p;
    if (c.disableBus1)
    {
        auto layout = p.getBusesLayout();
        layout.outputBuses.getReference (1) = juce::AudioChannelSet::disabled();
        ASSERT_TRUE (p.setBusesLayout (layout));
    }
    EXPECT_EQ (p.ownOutputChannel (c.sound, c.numChannels), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, OwnOutputChannel, testing::Values (
    ChannelCase { 0, 14, false, 2 }, ChannelCase { 1, 14, false, 4 }, ChannelCase { 4, 14, false, 10 },
    ChannelCase { 5, 14, false, 12 }, ChannelCase { 6, 14, false, -1 }, ChannelCase { -1, 14, false, -1 },
    ChannelCase { 0, 3, false, -1 },  // channels 2 and 3 are not both in a 3-channel buffer
    ChannelCase { 0, 4, false, 2 }, ChannelCase { 5, 13, false, -1 },
    ChannelCase { 0, 12, true, -1 }, ChannelCase { 1, 12, true, 2 }, ChannelCase { 5, 12, true, 10 }));

TEST (ProcessorLayout, MainStereoOthersStereoOrDisabled)
{
    KitProcessor p;
    auto layout = p.getBusesLayout();
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout));
    auto mono = layout;
    mono.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (p.checkBusesLayoutSupported (mono));
    auto noMain = layout;
    noMain.outputBuses.getReference (0) = juce::AudioChannelSet::disabled();
    EXPECT_FALSE (p.checkBusesLayoutSupported (noMain));
    auto monoKick = layout;
    monoKick.outputBuses.getReference (1) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (p.checkBusesLayoutSupported (monoKick));
    auto allOff = layout;
    for (int i = 1; i < allOff.outputBuses.size(); ++i)
        allOff.outputBuses.getReference (i) = juce::AudioChannelSet::disabled();
    EXPECT_TRUE (p.checkBusesLayoutSupported (allOff));
    EXPECT_EQ (p.getBusCount (true), 0);
    ASSERT_EQ (p.getBusCount (false), 7);
    const char* names[] = { "Main", "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Reverb" };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (p.getBus (false, i)->getName(), names[i]);
    EXPECT_EQ (KitProcessor::busName (0), "Kick");
    EXPECT_EQ (KitProcessor::busName (4), "Open Hat");
    EXPECT_EQ (KitProcessor::busName (5), "Reverb");
}

// The soft clipper: unchanged up to 0.8, then 0.8 + h tanh((|x| - 0.8) / h) with h = 0.2.
struct ClipCase
{
    float in, out, tolerance;
};

class SoftClip : public testing::TestWithParam<ClipCase> {};

TEST_P (SoftClip, MatchesTheKneeFormula)
{
    const auto& c = GetParam();
    EXPECT_NEAR (thud::softClip (c.in), c.out, c.tolerance) << c.in;
}

INSTANTIATE_TEST_SUITE_P (Cases, SoftClip, testing::Values (
    ClipCase { 2.0f, 0.9999975f, 2.0e-7f },     // 0.8 + 0.2 tanh(6)
    ClipCase { 1.0f, 0.9523188f, 2.0e-7f },     // 0.8 + 0.2 tanh(1)
    ClipCase { -2.0f, -0.9999975f, 2.0e-7f },
    ClipCase { -1.0f, -0.9523188f, 2.0e-7f },
    ClipCase { 0.5f, 0.5f, 0.0f },
    ClipCase { -0.8f, -0.8f, 0.0f },
    ClipCase { 0.8f, 0.8f, 0.0f },
    ClipCase { 0.9f, 0.8924234f, 2.0e-7f },     // 0.8 + 0.2 tanh(0.5)
    ClipCase { 0.0f, 0.0f, 0.0f }));

TEST (SoftClip, IsMonotonicAndBounded)
{
    float previous = thud::softClip (-10.0f);
    for (float x = -10.0f; x <= 10.0f; x += 0.001f)
    {
        const float y = thud::softClip (x);
        ASSERT_GE (y, previous) << x;
        ASSERT_LE (std::abs (y), 1.0f) << x;
        previous = y;
    }
}

// The output gain: a change starts a 50 ms (2400-sample) linear ramp, one step per sample for
// all channels; after prepare the gain starts at its target.
TEST (OutputGain, RampsOverFiftyMillisecondsAfterAChange)
{
    Rig reference, changed;
    changed.set ("kickHold", 300.0f);
    reference.set ("kickHold", 300.0f);
    changed.set ("output", -6.0f);   // after prepare: ramps
    const float target = std::pow (10.0f, -6.0f / 20.0f);

    auto ma = notes ({ { 36, 0 } }), mb = notes ({ { 36, 0 } });
    std::vector<float> ref, out;
    for (int b = 0; b < 8; ++b)
    {
        const auto x = reference.run (ma), y = changed.run (mb);
        ma.clear();
        mb.clear();
        for (int i = 0; i < 512; ++i)
        {
            ref.push_back (x.getSample (0, i));
            out.push_back (y.getSample (0, i));
            ASSERT_EQ (y.getSample (0, i), y.getSample (1, i));
        }
    }
    int checked = 0;
    for (size_t i = 0; i < ref.size(); ++i)
    {
        if (std::abs (ref[i]) < 1.0e-3f)
            continue;
        const float expectedGain = i < 2400 ? 1.0f + (target - 1.0f) * (float) (i + 1) / 2400.0f : target;
        ASSERT_NEAR (out[i] / ref[i], expectedGain, 1.0e-4f) << "sample " << i;
        ++checked;
    }
    EXPECT_GT (checked, 3000);
}

TEST (OutputGain, NoRampAfterPrepare)
{
    Rig reference, quiet (512, false);
    quiet.set ("output", -6.0f);
    quiet.prepare();
    const float target = std::pow (10.0f, -6.0f / 20.0f);
    auto ma = notes ({ { 36, 0 } }), mb = notes ({ { 36, 0 } });
    const auto x = reference.run (ma), y = quiet.run (mb);
    int checked = 0;
    for (int i = 0; i < 512; ++i)
        if (std::abs (x.getSample (0, i)) > 1.0e-3f)
        {
            ASSERT_NEAR (y.getSample (0, i) / x.getSample (0, i), target, 1.0e-5f) << i;
            ++checked;
        }
    EXPECT_GT (checked, 400);
}

// Loud sums go through the clipper on every channel, own outputs included.
TEST (OutputGain, EveryChannelIsClipped)
{
    Rig rig;
    rig.set ("kickLevel", 6.0f);
    rig.set ("output", 6.0f);
    rig.prepare();
    rig.set ("kickOwnOut", 1.0f);
    juce::MidiBuffer midi;
    for (int i = 0; i < 6; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), i);
    const auto out = rig.run (midi);
    EXPECT_GT (peak (out, 2), 0.8f);
    EXPECT_LE (peak (out, 2), 1.0f);
}

TEST (ProcessorIdentity, WhatTheHostAsks)
{
    KitProcessor p;
    EXPECT_EQ (p.getName(), "Thudwork");
    EXPECT_EQ (p.getTailLengthSeconds(), 4.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "Thudwork");
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 14);
}

// The copy a renderer on another thread works from: real units, in ParamIndex order, and a
// switch left between on and off by a host as the 0 or 1 it plays as.
TEST (ProcessorValues, CurrentValuesAreTheRealUnitsInCatalogueOrder)
{
    Rig rig;
    rig.set ("kickTune", 81.3f);
    rig.set ("snareType", 4.0f);
    rig.set ("output", -7.5f);
    rig.processor.getParameters().getParameter ("hatChoke")->setValueNotifyingHost (0.3f);
    rig.processor.getParameters().getParameter ("kickMute")->setValueNotifyingHost (0.7f);

    const auto values = rig.processor.currentValues();
    EXPECT_NEAR (values[(size_t) ParamIndex::kickTune], 81.3f, 1.0e-3f);
    EXPECT_EQ (values[(size_t) ParamIndex::snareType], 4.0f);
    EXPECT_NEAR (values[(size_t) ParamIndex::output], -7.5f, 1.0e-4f);
    EXPECT_EQ (values[(size_t) ParamIndex::hatChoke], 0.0f);
    EXPECT_EQ (values[(size_t) ParamIndex::kickMute], 1.0f);
    // Everything else as a fresh instance has it: the catalogue's defaults.
    EXPECT_EQ (values[(size_t) ParamIndex::kickAttack], 0.0f);   // the rig's own setting
    EXPECT_NEAR (values[(size_t) ParamIndex::kickDecay], 380.0f, 1.0e-3f);
    EXPECT_EQ (values[(size_t) ParamIndex::openHatLivEnv], 1.0f);
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (values[(size_t) i], rig.processor.getParameters().getRawParameterValue (parameterSpecs()[(size_t) i].id)->load())
            << parameterSpecs()[(size_t) i].id;
}

// The one program keeps its name and stays the current one whatever a host asks of it.
TEST (ProcessorIdentity, ProgramChangesAndRenamesDoNothing)
{
    Rig rig;
    auto& p = rig.processor;
    rig.set ("kickDecay", 900.0f);
    p.setCurrentProgram (0);
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Thudwork");
    EXPECT_FLOAT_EQ (p.getParameters().getRawParameterValue ("kickDecay")->load(), 900.0f);
}

// The plug-in the host creates comes with its editor; the processor alone (for tools and the
// renderers) has none.
TEST (ProcessorIdentity, TheEntryPointMakesAProcessorWithItsEditor)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    ASSERT_NE (dynamic_cast<KitProcessor*> (plugin.get()), nullptr);
    EXPECT_TRUE (plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->processor, plugin.get());
    plugin->editorBeingDeleted (editor.get());   // as a host's wrapper does before deleting it
    editor.reset();

    KitProcessor bare;
    EXPECT_FALSE (bare.hasEditor());
}

// Degenerate buffers: a block of no samples still plays its notes (at position 0, heard from
// the next block); a buffer without a stereo main output cannot be rendered into, but its pad
// hits are still taken.
TEST (ProcessorBuffers, EmptyAndNarrowBuffersAreHarmless)
{
    Rig rig;
    juce::AudioBuffer<float> none (14, 0);
    auto midi = notes ({ { 36, 0 } });
    rig.processor.processBlock (none, midi);
    EXPECT_EQ (rig.processor.hitCount (0), 1u);
    juce::AudioBuffer<float> mono (1, 64);
    rig.processor.requestPadHit (0);
    rig.processor.processBlock (mono, midi);
    EXPECT_EQ (rig.processor.hitCount (0), 2u);
    const auto later = rig.run();
    EXPECT_GT (peak (later, 0), 0.0f);   // the pad hit went on sounding
}
} // namespace

namespace
{
// A host can set a parameter to NaN (the framework's clamp lets it through). Whatever the
// parameter, the block stays finite and the kit still sounds: the engine plays that parameter's
// default instead of computing with NaN or casting it to an index.
class NanParameter : public testing::TestWithParam<int> {};

TEST_P (NanParameter, KeepsTheOutputFiniteAndSounding)
{
    Rig rig;
    const auto* id = parameterSpecs()[(size_t) GetParam()].id;
    auto* p = rig.processor.getParameters().getParameter (id);
    ASSERT_NE (p, nullptr);
    // What the VST3 wrapper does with a host's value (the framework's range asserts on it).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        const thudtest::ScopedAllowedAssertions rangeChecksExpectNoNan;
        p->setValue (nan);
        p->sendValueChangedMessageToListeners (nan);
    }
    // Floats and switches keep the NaN; a choice turns it into some index of its own.
    if (parameterSpecs()[(size_t) GetParam()].kind != ParamKind::choice)
    {
        ASSERT_TRUE (std::isnan (rig.processor.getParameters().getRawParameterValue (id)->load())) << id;
    }

    auto midi = notes ({ { 36, 0 }, { 38, 64 }, { 39, 128 }, { 42, 192 }, { 46, 256 } });
    float loudest = 0.0f;
    for (int b = 0; b < 8; ++b)
    {
        const auto out = b == 0 ? rig.run (midi) : rig.run();
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << id << " block " << b << " channel " << ch;
        loudest = std::max (loudest, peak (out, 0));
    }
    EXPECT_GT (loudest, 0.01f) << id;
}

INSTANTIATE_TEST_SUITE_P (EveryParameter, NanParameter, testing::Range (0, numParameters),
                          [] (const testing::TestParamInfo<int>& info) {
                              return std::string (parameterSpecs()[(size_t) info.param].id);
                          });
} // namespace
