// The built Thudwork.vst3 and Thudwork.lv2, each loaded the way a host loads it (the framework's
// VST3 and LV2 hosting, none of the plug-in's own classes): what a host sees, and kicks played
// where a host hears them. One table of tests runs against both formats where they behave the
// same; the differences between what the two kinds of host are told are tested as such.
#include "HostedPlugin.h"
#include "definition/ParameterCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using thudtest::Format;
using thudtest::HostedPlugin;

// The host-facing contract, written out here on purpose rather than taken from the plug-in's
// catalogue: a change to any row would break saved projects and automation.
struct HostParam
{
    const char* id;
    const char* name;
    const char* label;
    const char* defaultText;
};

const HostParam hostParams[] = {
    { "kickTune", "Kick Tune", "Hz", "50.0 Hz  G1" },
    { "kickPitch", "Kick Pitch", "st", "36 st" },
    { "kickPitchTime", "Kick Pitch Time", "ms", "70 ms" },
    { "kickPitchCurve", "Kick Pitch Curve", "%", "55 %" },
    { "kickAttack", "Kick Attack", "ms", "0.3 ms" },
    { "kickHold", "Kick Hold", "ms", "40 ms" },
    { "kickDecay", "Kick Decay", "ms", "380 ms" },
    { "kickPunch", "Kick Punch", "%", "30 %" },
    { "kickSub", "Kick Sub", "%", "35 %" },
    { "kickSubLength", "Kick Sub Length", "ms", "500 ms" },
    { "kickClick", "Kick Click", "%", "40 %" },
    { "kickClickType", "Kick Click Type", "", "Noise" },
    { "kickClickTone", "Kick Click Tone", "Hz", "4.5 kHz" },
    { "kickClickLength", "Kick Click Length", "ms", "6.0 ms" },
    { "kickDrive", "Kick Drive", "%", "25 %" },
    { "kickTone", "Kick Tone", "Hz", "Open" },
    { "kickLevel", "Kick Level", "dB", "0.0 dB" },
    { "kickSpace", "Kick Space", "%", "0 %" },
    { "kickLiving", "Kick Living", "%", "0 %" },
    { "kickLivPitch", "Kick Living: Pitch", "", "On" },
    { "kickLivEnv", "Kick Living: Envelope", "", "On" },
    { "kickLivClick", "Kick Living: Click", "", "On" },
    { "snareType", "Snare Type", "", "909" },
    { "snareTune", "Snare Tune", "st", "0.0 st" },
    { "snareSnap", "Snare Snap", "%", "50 %" },
    { "snareTone", "Snare Tone", "%", "0 %" },
    { "snareBody", "Snare Body", "ms", "150 ms" },
    { "snareDecay", "Snare Decay", "ms", "220 ms" },
    { "snareWidth", "Snare Width", "%", "40 %" },
    { "snareLevel", "Snare Level", "dB", "-2.0 dB" },
    { "snareSpace", "Snare Space", "%", "15 %" },
    { "snareLiving", "Snare Living", "%", "10 %" },
    { "snareLivPitch", "Snare Living: Pitch", "", "On" },
    { "snareLivTone", "Snare Living: Tone", "", "On" },
    { "snareLivEnv", "Snare Living: Envelope", "", "On" },
    { "clapBursts", "Clap Bursts", "", "4" },
    { "clapSpread", "Clap Spread", "ms", "10.0 ms" },
    { "clapTone", "Clap Tone", "Hz", "1.2 kHz" },
    { "clapReso", "Clap Reso", "%", "35 %" },
    { "clapDecay", "Clap Decay", "ms", "280 ms" },
    { "clapWidth", "Clap Width", "%", "60 %" },
    { "clapLevel", "Clap Level", "dB", "-2.0 dB" },
    { "clapSpace", "Clap Space", "%", "20 %" },
    { "clapLiving", "Clap Living", "%", "15 %" },
    { "clapLivTiming", "Clap Living: Timing", "", "On" },
    { "clapLivTone", "Clap Living: Tone", "", "On" },
    { "clapLivReso", "Clap Living: Resonance", "", "On" },
    { "clapLivEnv", "Clap Living: Envelope", "", "On" },
    { "hatMetal", "Hat Metal", "%", "60 %" },
    { "hatPitch", "Hat Pitch", "st", "0.0 st" },
    { "hatFizz", "Hat Fizz", "%", "20 %" },
    { "hatCutoff", "Hat Cutoff", "Hz", "7.0 kHz" },
    { "hatReso", "Hat Reso", "%", "20 %" },
    { "hatTone", "Hat Tone", "Hz", "16.0 kHz" },
    { "hatAttackTone", "Hat Attack Tone", "%", "+20 %" },
    { "hatAttack", "Hat Attack", "ms", "0.3 ms" },
    { "hatClosedDecay", "Hat Closed Decay", "ms", "60 ms" },
    { "hatOpenDecay", "Hat Open Decay", "ms", "450 ms" },
    { "hatChoke", "Hat Choke", "", "On" },
    { "hatWidth", "Hat Width", "%", "40 %" },
    { "hatClosedLevel", "Closed Hat Level", "dB", "-4.0 dB" },
    { "hatOpenLevel", "Open Hat Level", "dB", "-5.0 dB" },
    { "hatSpace", "Hat Space", "%", "10 %" },
    { "hatLiving", "Closed Hat Living", "%", "25 %" },
    { "hatLivFilter", "Closed Hat Living: Cutoff", "", "On" },
    { "hatLivReso", "Closed Hat Living: Resonance", "", "On" },
    { "hatLivPitch", "Closed Hat Living: Pitch", "", "On" },
    { "hatLivEnv", "Closed Hat Living: Envelope", "", "On" },
    { "reverbSize", "Reverb Size", "%", "50 %" },
    { "reverbGate", "Reverb Gate", "ms", "Off" },
    { "reverbReturn", "Reverb Return", "%", "60 %" },
    { "velocity", "Velocity", "%", "70 %" },
    { "output", "Output", "dB", "0.0 dB" },
    { "kickMute", "Kick Mute", "", "Off" },
    { "snareMute", "Snare Mute", "", "Off" },
    { "clapMute", "Clap Mute", "", "Off" },
    { "closedHatMute", "Closed Hat Mute", "", "Off" },
    { "openHatMute", "Open Hat Mute", "", "Off" },
    { "kickOwnOut", "Kick Own Output", "", "Off" },
    { "snareOwnOut", "Snare Own Output", "", "Off" },
    { "clapOwnOut", "Clap Own Output", "", "Off" },
    { "closedHatOwnOut", "Closed Hat Own Output", "", "Off" },
    { "openHatOwnOut", "Open Hat Own Output", "", "Off" },
    { "reverbOwnOut", "Reverb Own Output", "", "Off" },
    { "openHatLiving", "Open Hat Living", "%", "25 %" },
    { "openHatLivFilter", "Open Hat Living: Cutoff", "", "On" },
    { "openHatLivReso", "Open Hat Living: Resonance", "", "On" },
    { "openHatLivPitch", "Open Hat Living: Pitch", "", "On" },
    { "openHatLivEnv", "Open Hat Living: Envelope", "", "On" },
};
static_assert (std::size (hostParams) == 89);

const auto bothFormats = testing::Values (Format::vst3, Format::lv2);
std::string formatLabel (const testing::TestParamInfo<Format>& info) { return thudtest::formatName (info.param); }

// The normalised value a host hands over for a plain value. The VST3 host uses the plug-in's
// own mapping (the skewed range); an LV2 host knows only the minimum and maximum and maps
// linearly, and the plug-in converts the plain value it receives.
float normalisedFor (Format format, const thud::ParamSpec& s, double value)
{
    const double linear = (value - s.minimum) / (s.maximum - s.minimum);
    return (float) (format == Format::vst3 ? std::pow (linear, (double) s.skew) : linear);
}

const thud::ParamSpec& specOf (const char* id)
{
    const int index = thud::findParameter (id);
    EXPECT_GE (index, 0) << id;
    return thud::parameterSpecs()[(size_t) std::max (0, index)];
}

class Hosted : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (thudtest::bundlePath (GetParam()).isDirectory()) << thudtest::bundlePath (GetParam()).getFullPathName();
        ASSERT_TRUE (plugin) << plugin.error;
    }

    HostedPlugin plugin { GetParam() };
};

// What only one kind of host is told.
template <Format format>
class HostedOnly : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (plugin) << plugin.error; }
    HostedPlugin plugin { format };
};
using HostedVST3 = HostedOnly<Format::vst3>;
using HostedLV2 = HostedOnly<Format::lv2>;

TEST_P (Hosted, IdentityAsTheHostSeesIt)
{
    const auto& d = plugin.description;
    EXPECT_EQ (d.name, "Thudwork");
    EXPECT_EQ (d.manufacturerName, "Quillmoor");
    EXPECT_EQ (d.pluginFormatName, thudtest::formatName (GetParam()));
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 14);
    EXPECT_EQ (plugin->getName(), "Thudwork");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (d.descriptiveName, "Thudwork");
        EXPECT_TRUE (d.category.contains ("Instrument")) << d.category;
        EXPECT_TRUE (d.category.contains ("Drum")) << d.category;
        EXPECT_EQ (d.version, "0.2.0");
    }
    else
    {
        EXPECT_EQ (d.fileOrIdentifier, "https://quillmoor.example/plugins/thudwork");
        EXPECT_EQ (d.fileOrIdentifier, thudtest::lv2Uri());
    }
}

TEST_P (Hosted, SevenStereoOutputsNoInputs)
{
    EXPECT_EQ (plugin->getBusCount (true), 0);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    ASSERT_EQ (plugin->getBusCount (false), 7);
    const char* names[] = { "Main", "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Reverb" };
    for (int i = 0; i < 7; ++i)
    {
        auto* bus = plugin->getBus (false, i);
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->getName(), names[i]);
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo()) << names[i];
    }
    plugin->enableAllBuses();
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 14);
}

// (LV2 has no tail length for a plug-in to report.)
TEST_F (HostedVST3, TailIsFourSeconds)
{
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 4.0, 1.0e-3);
    plugin->releaseResources();
}

// VST3: the 89 parameters in table order, each with its name, label and default text, then only
// the wrapper's own Bypass.
TEST_F (HostedVST3, ParametersInTableOrderThenBypass)
{
    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 90);
    for (int i = 0; i < 89; ++i)
    {
        const auto& expected = hostParams[i];
        auto* p = params[i];
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (hosted, nullptr) << i;
        EXPECT_EQ (hosted->getParameterID(), HostedPlugin::vst3ParameterId (expected.id)) << i << " " << expected.id;
        EXPECT_EQ (p->getName (128), expected.name) << expected.id;
        EXPECT_EQ (p->getLabel(), expected.label) << expected.id;
        EXPECT_EQ (p->getText (p->getDefaultValue(), 128), expected.defaultText) << expected.id;
        EXPECT_TRUE (p->isAutomatable()) << expected.id;
        EXPECT_EQ (plugin.parameter (expected.id), p) << expected.id;
    }
    EXPECT_EQ (params[0]->getName (128), "Kick Tune");
    EXPECT_EQ (params[88]->getName (128), "Open Hat Living: Envelope");
    EXPECT_EQ (params[89]->getName (128), "Bypass");
    EXPECT_EQ (plugin->getBypassParameter(), params[89]);
}

// LV2: the same 89 parameters, each under its ID with its name. An LV2 host is told a plain
// default, a range and, for switches and choices, the labelled values: it shows the choice and
// switch texts of the table, and for every other parameter the number it was given, which is the
// catalogue's default. (The framework's LV2 hosting lists parameters sorted by URI, so the order
// is checked on the metadata itself, by the LV2 metadata test.) There is no Bypass parameter: an
// LV2 host bypasses through the plug-in's "enabled" port,
// which the LV2 hosting shows as its bypass parameter.
TEST_F (HostedLV2, ParametersCarryNamesDefaultsAndChoiceTexts)
{
    // The 89 and the bypass the LV2 hosting makes of the plug-in's "enabled" port.
    ASSERT_EQ (plugin->getParameters().size(), 90);
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter()->getName (128), "Bypass");
    juce::StringArray hostIds;
    for (auto* p : plugin->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p); hosted != nullptr && p != plugin->getBypassParameter())
            hostIds.add (hosted->getParameterID());
    juce::StringArray expectedIds;
    for (const auto& expected : hostParams)
        expectedIds.add (HostedPlugin::lv2ParameterId (expected.id));
    hostIds.sort (false);
    expectedIds.sort (false);
    EXPECT_EQ (hostIds, expectedIds);
    for (const auto& expected : hostParams)
    {
        auto* p = plugin.parameter (expected.id);
        ASSERT_NE (p, nullptr) << expected.id;
        EXPECT_EQ (p->getName (128), expected.name) << expected.id;
        // A fresh instance shows its defaults as its current values, before anything is touched.
        EXPECT_EQ (p->getValue(), p->getDefaultValue()) << expected.id;
        const auto& s = specOf (expected.id);
        if (s.kind == thud::ParamKind::floating)
        {
            // The default as a linear position in the range the host knows.
            const double plain = s.minimum + (double) p->getDefaultValue() * (s.maximum - s.minimum);
            EXPECT_NEAR (plain, s.defaultValue, 1.0e-4 * (s.maximum - s.minimum)) << expected.id;
            EXPECT_FALSE (p->isDiscrete()) << expected.id;
        }
        else
        {
            EXPECT_EQ (p->getText (p->getDefaultValue(), 128), expected.defaultText) << expected.id;
            EXPECT_TRUE (p->isDiscrete()) << expected.id;
            EXPECT_EQ (p->isBoolean(), s.kind == thud::ParamKind::toggle) << expected.id;
            EXPECT_EQ (p->getNumSteps(), (int) (s.maximum - s.minimum) + 1) << expected.id;
        }
    }
}

// Every text a host lists for a choice, picked by that text, plays that choice: the host's value
// for the text reaches the plug-in, whose own (VST3) text for the value it now holds is the same.
TEST_P (Hosted, EveryChoicePickedByItsTextIsTheChoiceItNames)
{
    HostedPlugin reference (Format::vst3);
    ASSERT_TRUE (reference) << reference.error;
    for (const char* id : { "kickClickType", "snareType" })
    {
        auto* p = plugin.parameter (id);
        auto* own = reference.parameter (id);
        ASSERT_NE (p, nullptr) << id;
        ASSERT_NE (own, nullptr) << id;
        const auto& s = specOf (id);
        const juce::StringArray texts = thud::choiceTexts (s);
        ASSERT_EQ (texts.size(), (int) s.maximum + 1);
        // The list the host shows: an LV2 host reads the labelled values from the metadata; a
        // VST3 host asks for the text at each of the parameter's steps.
        juce::StringArray listed = p->getAllValueStrings();
        if (GetParam() == Format::vst3)
            for (int i = 0; i < p->getNumSteps(); ++i)
                listed.add (p->getText ((float) i / (float) (p->getNumSteps() - 1), 128));
        ASSERT_EQ (listed, texts) << id << ": " << listed.joinIntoString (", ");
        for (int i = 0; i < texts.size(); ++i)
        {
            const float hostValue = p->getValueForText (texts[i]);
            EXPECT_EQ (p->getText (hostValue, 128), texts[i]) << id;
            // The plain value the host sends for that text is the choice's index.
            const double plain = GetParam() == Format::vst3 ? hostValue * s.maximum
                                                            : s.minimum + hostValue * (s.maximum - s.minimum);
            EXPECT_NEAR (plain, i, 1.0e-5) << id << " " << texts[i];
            own->setValueNotifyingHost (normalisedFor (Format::vst3, s, plain));
            EXPECT_EQ (own->getCurrentValueAsText(), texts[i]) << id;
        }
    }
}

// Texts of other values, as the host asks for them with normalised values: n = ((v - min) /
// (max - min))^skew. Only a VST3 host asks the plug-in for texts.
struct TextCase
{
    const char* id;
    double minimum, maximum, skew, value;
    const char* text;
};

class HostedText : public testing::TestWithParam<TextCase>
{
protected:
    HostedPlugin& plugin() { return hosted; }
    HostedPlugin hosted;
};

TEST_P (HostedText, ValueTextsOfOtherValues)
{
    const auto& c = GetParam();
    ASSERT_TRUE (plugin()) << plugin().error;
    auto* p = plugin().parameter (c.id);
    ASSERT_NE (p, nullptr) << c.id;
    const double n = std::pow ((c.value - c.minimum) / (c.maximum - c.minimum), c.skew);
    EXPECT_EQ (p->getText ((float) n, 128), c.text) << c.id << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P (Cases, HostedText, testing::Values (
    TextCase { "kickTune", 30, 120, 0.6, 55.0, "55.0 Hz  A1" },
    TextCase { "kickTune", 30, 120, 0.6, 120.0, "120.0 Hz  B2" },
    TextCase { "kickTone", 200, 20000, 0.3, 19998.0, "20.0 kHz" },
    TextCase { "kickTone", 200, 20000, 0.3, 19999.0, "Open" },
    TextCase { "kickClickTone", 500, 16000, 0.3, 16000.0, "16.0 kHz" },
    TextCase { "clapTone", 500, 4000, 0.5, 999.0, "999 Hz" },
    TextCase { "clapTone", 500, 4000, 0.5, 1000.0, "1.0 kHz" },
    TextCase { "reverbGate", 0, 600, 1.0, 1.0, "1 ms" },
    TextCase { "reverbGate", 0, 600, 1.0, 250.0, "250 ms" },
    TextCase { "snareTune", -12, 12, 1.0, 1.5, "+1.5 st" },
    TextCase { "snareTune", -12, 12, 1.0, -3.0, "-3.0 st" },
    TextCase { "snareTone", -100, 100, 1.0, 20.0, "+20 %" },
    TextCase { "kickDecay", 20, 2500, 0.4, 2500.0, "2500 ms" },
    TextCase { "output", -24, 6, 1.0, -24.0, "-24.0 dB" },
    TextCase { "kickClickType", 0, 2, 1.0, 2.0, "Pulse" },
    TextCase { "snareType", 0, 5, 1.0, 3.0, "Rim" }));

// ---------------------------------------------------------------------------------------------
// Playing kicks through the hosted plug-in.
struct Player
{
    static constexpr int block = 512;

    explicit Player (Format f, double rate = 48000.0) : plugin (f, rate, block)
    {
        if (! plugin)
            return;
        plugin->enableAllBuses();
        plugin->prepareToPlay (rate, block);
    }

    ~Player()
    {
        if (plugin)
            plugin->releaseResources();
    }

    // A plain value, handed over the way this format's host does it.
    void set (const char* id, double value)
    {
        auto* p = plugin.parameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (normalisedFor (plugin.format, specOf (id), value));
    }

    juce::AudioBuffer<float> render (std::initializer_list<int> kickPositions = {})
    {
        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), block);
        buffer.clear();
        juce::MidiBuffer midi;
        for (int pos : kickPositions)
            midi.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 110), pos);
        plugin->processBlock (buffer, midi);
        return buffer;
    }

    // A kick that is the same on every hit and starts on its note's sample: no attack, no click,
    // no Living.
    void plainKick()
    {
        set ("kickAttack", 0.0);
        set ("kickClick", 0.0);
        set ("kickLiving", 0.0);
        render();   // parameter changes reach the plug-in with the next block
    }

    HostedPlugin plugin;
};

int firstNonZero (const juce::AudioBuffer<float>& b, int channel)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (b.getSample (channel, i) != 0.0f)
            return i;
    return -1;
}

// Index of the first sample where two renders differ in any channel, or -1.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 0;
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                return i;
    return -1;
}

class HostedPlayback : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (player.plugin) << player.plugin.error;
        player.plainKick();
    }

    Player player { GetParam() };
    static constexpr int block = Player::block;
};

TEST_P (HostedPlayback, KickOnsetsAtTheirNotesSamplePositions)
{
    const auto both = player.render ({ 10, 300 });
    EXPECT_EQ (firstNonZero (both, 0), 10);
    EXPECT_EQ (firstNonZero (both, 1), 10);
    EXPECT_GT (both.getMagnitude (0, 10, 200), 0.05f);

    // The second kick shows where the output stops following a single kick.
    Player other (GetParam());
    ASSERT_TRUE (other.plugin) << other.plugin.error;
    other.plainKick();
    const auto single = other.render ({ 10 });
    int difference = -1;
    for (int i = 0; i < block && difference < 0; ++i)
        if (both.getSample (0, i) != single.getSample (0, i))
            difference = i;
    EXPECT_EQ (difference, 300);
}

TEST_P (HostedPlayback, MutedKickIsSilent)
{
    player.set ("kickMute", 1.0);
    player.render();
    const auto out = player.render ({ 0, 100, 400 });
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        EXPECT_EQ (out.getMagnitude (ch, 0, block), 0.0f) << ch;
    player.set ("kickMute", 0.0);
    player.render();
    EXPECT_GT (player.render ({ 0 }).getMagnitude (0, 0, block), 0.05f);
}

// Own output on: channels 2 and 3 only.
TEST_P (HostedPlayback, KickOwnOutputIsItsBusOnly)
{
    player.set ("kickOwnOut", 1.0);
    player.render();
    ASSERT_EQ (player.plugin->getTotalNumOutputChannels(), 14);
    const auto own = player.render ({ 20 });
    EXPECT_EQ (own.getMagnitude (0, 0, block), 0.0f);
    EXPECT_EQ (own.getMagnitude (1, 0, block), 0.0f);
    EXPECT_EQ (firstNonZero (own, 2), 20);
    EXPECT_EQ (firstNonZero (own, 3), 20);
    for (int ch = 4; ch < 14; ++ch)
        EXPECT_EQ (own.getMagnitude (ch, 0, block), 0.0f) << ch;
}

// A VST3 host may switch a bus off: the kick's own output then falls back to Main. (An LV2
// plug-in's ports are fixed; a host leaves a port it does not use unconnected instead.)
TEST (HostedPlaybackVST3, KickOwnOutputFollowsTheHostsBus)
{
    Player player (Format::vst3);
    ASSERT_TRUE (player.plugin) << player.plugin.error;
    player.plainKick();
    player.set ("kickOwnOut", 1.0);
    player.render();
    auto& plugin = player.plugin;
    constexpr int block = Player::block;

    plugin->releaseResources();
    auto layout = plugin->getBusesLayout();
    layout.outputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    plugin->prepareToPlay (48000.0, block);
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), 12);
    player.render();
    const auto main = player.render ({ 20 });
    EXPECT_EQ (firstNonZero (main, 0), 20);
    EXPECT_EQ (firstNonZero (main, 1), 20);
    for (int ch = 2; ch < main.getNumChannels(); ++ch)
        EXPECT_EQ (main.getMagnitude (ch, 0, block), 0.0f) << ch;

    // Enabled again: the kick goes back to its own output.
    plugin->releaseResources();
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, block);
    player.render();
    const auto again = player.render ({ 20 });
    EXPECT_EQ (again.getMagnitude (0, 0, block), 0.0f);
    EXPECT_EQ (firstNonZero (again, 2), 20);
}

INSTANTIATE_TEST_SUITE_P (Formats, Hosted, bothFormats, formatLabel);
INSTANTIATE_TEST_SUITE_P (Formats, HostedPlayback, bothFormats, formatLabel);

// ---------------------------------------------------------------------------------------------
// The two formats side by side: the same settings, handed over the way each host does, play
// the same samples.
struct SameInBoth : testing::TestWithParam<double>
{
    void SetUp() override
    {
        ASSERT_TRUE (vst3.plugin) << vst3.plugin.error;
        ASSERT_TRUE (lv2.plugin) << lv2.plugin.error;
    }

    template <typename Fn>
    void both (Fn&& fn)
    {
        fn (vst3);
        fn (lv2);
    }

    Player vst3 { Format::vst3, GetParam() };
    Player lv2 { Format::lv2, GetParam() };
};

// A deterministic kick (click Tick, Living 0) picked the way each host picks it: the VST3 host
// at the choice's normalised position, the LV2 host by the text of its list. Main and the kick's
// own output, several blocks with hits inside and across them, are the same to the bit.
TEST_P (SameInBoth, DeterministicKickIsBitIdentical)
{
    both ([] (Player& p)
    {
        p.set ("kickLiving", 0.0);
        p.set ("kickClick", 80.0);
        p.set ("kickSpace", 0.0);
        auto* type = p.plugin.parameter ("kickClickType");
        ASSERT_NE (type, nullptr);
        type->setValueNotifyingHost (type->getValueForText ("Tick"));
        p.render();
    });
    const std::initializer_list<int> hits[] = { { 0 }, {}, { 17, 300 }, {}, { 511 }, {}, {}, {} };
    int audible = 0;
    for (size_t b = 0; b < std::size (hits); ++b)
    {
        const auto a = vst3.render (hits[b]);
        const auto l = lv2.render (hits[b]);
        EXPECT_EQ (firstDifference (a, l), -1) << "block " << b;
        audible += a.getMagnitude (0, 0, Player::block) > 0.01f ? 1 : 0;
    }
    EXPECT_GE (audible, 4);

    // The Tick differs from the other clicks, so the click that plays is the one that was picked.
    const auto firstKick = [this] (const char* click)
    {
        Player v (Format::vst3, GetParam());
        v.set ("kickLiving", 0.0);
        v.set ("kickClick", 80.0);
        v.set ("kickSpace", 0.0);
        auto* type = v.plugin.parameter ("kickClickType");
        type->setValueNotifyingHost (type->getValueForText (click));
        v.render();
        return v.render ({ 0 });
    };
    const auto tick = firstKick ("Tick");
    EXPECT_NE (firstDifference (tick, firstKick ("Noise")), -1);
    EXPECT_NE (firstDifference (tick, firstKick ("Pulse")), -1);
}

// An automation lane of a continuous parameter: one value per block, off the parameter's step
// grid and between steps, handed over as each host does (VST3 normalised on the plug-in's skewed
// range, LV2 plain). Kick Tune and Kick Pitch change the kick; Output scales everything.
TEST_P (SameInBoth, AutomationOfContinuousParametersSoundsTheSame)
{
    both ([] (Player& p) { p.plainKick(); });
    const double tune[] = { 30.0, 41.37, 50.0, 50.05, 50.049, 63.3333, 87.25, 119.96, 120.0 };
    const double pitch[] = { 0.0, 12.5, 12.49, 36.0, 71.51, 13.5, 72.0, 35.5, 0.4 };
    const double output[] = { 0.0, -3.333, -0.05, -23.95, 5.999, 0.15, -12.345, 1.0, 0.0 };
    int compared = 0;
    for (size_t i = 0; i < std::size (tune); ++i)
    {
        both ([&] (Player& p)
        {
            p.set ("kickTune", tune[i]);
            p.set ("kickPitch", pitch[i]);
            p.set ("output", output[i]);
        });
        const auto a = vst3.render ({ 5 });
        const auto l = lv2.render ({ 5 });
        EXPECT_EQ (firstDifference (a, l), -1) << "tune " << tune[i] << " pitch " << pitch[i] << " output " << output[i];
        compared += a.getMagnitude (0, 0, Player::block) > 0.01f ? 1 : 0;
    }
    EXPECT_EQ (compared, (int) std::size (tune));
}

INSTANTIATE_TEST_SUITE_P (Rates, SameInBoth, testing::Values (44100.0, 48000.0, 96000.0));
} // namespace
