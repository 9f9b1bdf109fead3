// The built Thudwork.vst3, loaded the way a host loads it (the framework's VST3 hosting, none of
// the plug-in's own classes): what a host sees, and kicks played where a host hears them.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
using thudtest::HostedPlugin;

// The host-facing contract, written out here on purpose rather than taken from the plug-in's
// catalogue: a change to any row would break saved projects and automation.
struct HostParam
{
    // The plug-in's own parameter ID. The host sees a converted form of it, so tests go through
    // HostedPlugin::vst3ParameterId or HostedPlugin::parameter rather than comparing this string
    // directly.
    const char* id;
    const char* name;
    // Unit reported separately from the value text; empty for switches, choices and plain counts.
    const char* label;
    // Text the host gets for the parameter's default value. It pins both the default itself and
    // its formatting: a changed default fails here even if the formatting stays the same.
    const char* defaultText;
};

// Position counts as much as content: row i is compared with the host's parameter i, so a row
// inserted in the middle shifts every later one and fails them all.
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
// The count is written out again in ParametersInTableOrderThenBypass, as 89 rows, 90 parameters
// and the indices 88 and 89. Change them together.
static_assert (std::size (hostParams) == 89);

// Loads a fresh plug-in for each test and leaves it unprepared, so a test that needs a sample rate
// must call prepareToPlay itself.
class Hosted : public testing::Test
{
protected:
    void SetUp() override
    {
        // Checked first so that a missing bundle is reported with its path. A fatal failure here
        // makes GoogleTest skip the test body, which is why the bodies use plugin without checking
        // it again.
        ASSERT_TRUE (thudtest::bundlePath().isDirectory()) << thudtest::bundlePath().getFullPathName();
        ASSERT_TRUE (plugin) << plugin.error;
    }

    // Constructed with the fixture, so the load has already been tried when SetUp looks at the
    // result.
    HostedPlugin plugin;
};

TEST_F (Hosted, IdentityAsTheHostSeesIt)
{
    const auto& d = plugin.description;
    EXPECT_EQ (d.name, "Thudwork");
    EXPECT_EQ (d.descriptiveName, "Thudwork");
    EXPECT_EQ (d.manufacturerName, "Quillmoor");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    // The category can hold several VST3 subcategories in one string, such as "Instrument|Drum",
    // so each word is looked for separately instead of comparing the whole.
    EXPECT_TRUE (d.category.contains ("Instrument")) << d.category;
    EXPECT_TRUE (d.category.contains ("Drum")) << d.category;
    EXPECT_EQ (d.version, "0.2.0");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (plugin->getName(), "Thudwork");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_F (Hosted, SevenStereoOutputsNoInputs)
{
    EXPECT_EQ (plugin->getBusCount (true), 0);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    ASSERT_EQ (plugin->getBusCount (false), 7);
    // The order is the bus index. KickOwnOutputFollowsTheHostsBus relies on Kick being bus 1.
    const char* names[] = { "Main", "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Reverb" };
    for (int i = 0; i < 7; ++i)
    {
        auto* bus = plugin->getBus (false, i);
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->getName(), names[i]);
        // The default layout is compared, not the current one, so the result doesn't depend on
        // which buses are enabled at this moment.
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo()) << names[i];
    }
    // The total counts the channels of enabled buses only, so all are switched on first: 7 buses x
    // 2 channels = 14.
    plugin->enableAllBuses();
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 14);
}

TEST_F (Hosted, TailIsFourSeconds)
{
    // VST3 reports the tail in samples and the host divides by the sample rate, so a rate has to
    // be set first. At 48000 Hz, four seconds are 192000 samples.
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 4.0, 1.0e-3);
    plugin->releaseResources();
}

// 89 parameters in table order, each with its name, label and default text, then only the
// wrapper's own Bypass.
TEST_F (Hosted, ParametersInTableOrderThenBypass)
{
    const auto& params = plugin->getParameters();
    // 89 table rows plus Bypass. This is fatal on a mismatch because the indexing below depends on
    // the size.
    ASSERT_EQ (params.size(), 90);
    for (int i = 0; i < 89; ++i)
    {
        const auto& expected = hostParams[i];
        auto* p = params[i];
        // The parameter ID is only available on the hosted parameter type, not on the base class
        // that getParameters returns.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (hosted, nullptr) << i;
        EXPECT_EQ (hosted->getParameterID(), HostedPlugin::vst3ParameterId (expected.id)) << i << " " << expected.id;
        EXPECT_EQ (p->getName (128), expected.name) << expected.id;
        EXPECT_EQ (p->getLabel(), expected.label) << expected.id;
        EXPECT_EQ (p->getText (p->getDefaultValue(), 128), expected.defaultText) << expected.id;
        EXPECT_TRUE (p->isAutomatable()) << expected.id;
        // Looking a parameter up by the plug-in's ID must give the very object at this index; the
        // playback tests set their parameters through that lookup.
        EXPECT_EQ (plugin.parameter (expected.id), p) << expected.id;
    }
    // Literals rather than table entries, so the first and last places stay fixed even if the
    // table and the plug-in are reordered together.
    EXPECT_EQ (params[0]->getName (128), "Kick Tune");
    EXPECT_EQ (params[88]->getName (128), "Open Hat Living: Envelope");
    EXPECT_EQ (params[89]->getName (128), "Bypass");
    EXPECT_EQ (plugin->getBypassParameter(), params[89]);
}

// Texts of other values, as the host asks for them with normalised values: n = ((v - min) /
// (max - min))^skew.
struct TextCase
{
    const char* id;
    // The parameter's range and skew as the formula above uses them, then the real value to
    // convert. For kickTune at 55 Hz: (55 - 30) / (120 - 30) = 0.278, and 0.278^0.6 is about
    // 0.464, the number handed to the host parameter.
    double minimum, maximum, skew, value;
    const char* text;
};

// Each case gets its own loaded plug-in. There is no SetUp, so the test body checks the load.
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
    // The value is narrowed to float as a host would pass it, so the text has to come out right
    // after the plug-in maps that rounded number back to its range.
    EXPECT_EQ (p->getText ((float) n, 128), c.text) << c.id << " " << c.value;
}

// Many cases sit where the text changes form: 19998 Hz still reads as a frequency while 19999 Hz
// reads "Open", and 999 Hz turns into "1.0 kHz" at 1000. Choices use their index as the value:
// snareType 3 in 0 to 5 is 0.6 normalised and must read "Rim".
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
class HostedPlayback : public testing::Test
{
protected:
    // Used both for prepareToPlay and as the length of every rendered buffer, so note positions
    // must lie between 0 and 511.
    static constexpr int block = 512;

    void SetUp() override
    {
        ASSERT_TRUE (plugin) << plugin.error;
        // Done before prepareToPlay, so that the plug-in is prepared with all 14 output channels
        // in place.
        plugin->enableAllBuses();
        plugin->prepareToPlay (48000.0, block);
        // A kick that is the same on every hit and starts on its note's sample: no attack,
        // no click, no Living.
        setReal ("kickAttack", 0.0, 0, 30, 0.5);
        setReal ("kickClick", 0.0, 0, 100, 1.0);
        setReal ("kickLiving", 0.0, 0, 100, 1.0);
        render();   // parameter changes reach the plug-in with the next block
    }

    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there may be no plug-in to release.
        if (plugin)
            plugin->releaseResources();
    }

    // Sets a parameter from a real value with the same formula as TextCase, but takes the value
    // before the range. The range and skew must match the plug-in's own; nothing here checks them,
    // and a wrong one silently sets another value.
    void setReal (const char* id, double value, double minimum, double maximum, double skew)
    {
        auto* p = plugin.parameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost ((float) std::pow ((value - minimum) / (maximum - minimum), skew));
    }

    // Like setReal, this takes effect with the next block, so the tests call render() before
    // playing a note they want affected.
    void setSwitch (const char* id, bool on)
    {
        auto* p = plugin.parameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    // Processes one block with a kick at each given sample position and returns every enabled
    // output channel. The plug-in keeps its state between calls, so a kick from one call can ring
    // on into the next. Without positions it sends no notes and serves to carry parameter changes
    // in.
    juce::AudioBuffer<float> render (std::initializer_list<int> kickPositions = {})
    {
        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), block);
        // A new AudioBuffer's samples are uninitialised, so they are cleared before the plug-in
        // gets them.
        buffer.clear();
        juce::MidiBuffer midi;
        for (int pos : kickPositions)
            midi.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 110), pos);
        plugin->processBlock (buffer, midi);
        return buffer;
    }

    // Returns the index of the first sample that isn't exactly zero, or -1 for a silent channel.
    // There is no threshold, so an onset test also requires exact silence before the note.
    static int firstNonZero (const juce::AudioBuffer<float>& b, int channel)
    {
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (b.getSample (channel, i) != 0.0f)
                return i;
        return -1;
    }

    HostedPlugin plugin;
};

TEST_F (HostedPlayback, KickOnsetsAtTheirNotesSamplePositions)
{
    const auto both = render ({ 10, 300 });
    EXPECT_EQ (firstNonZero (both, 0), 10);
    EXPECT_EQ (firstNonZero (both, 1), 10);
    // Samples 10 to 209 lie wholly before the second note at 300, so this level comes from the
    // first kick alone.
    EXPECT_GT (both.getMagnitude (0, 10, 200), 0.05f);

    // The second kick shows where the output stops following a single kick.
    HostedPlugin other;
    // A second instance is needed because the fixture's plug-in has already played its kicks, and
    // what still rings there would spoil a sample-exact comparison.
    ASSERT_TRUE (other) << other.error;
    other->enableAllBuses();
    other->prepareToPlay (48000.0, block);
    // Normalised 0 is the minimum whatever the skew, so this gives the same settings as the
    // fixture's SetUp.
    for (const char* id : { "kickAttack", "kickClick", "kickLiving" })
        other.parameter (id)->setValueNotifyingHost (0.0f);
    juce::AudioBuffer<float> warm (other->getTotalNumOutputChannels(), block), single (other->getTotalNumOutputChannels(), block);
    juce::MidiBuffer none, one;
    warm.clear();
    // Matches the silent block at the end of SetUp: it carries the parameter changes in and leaves
    // both instances with the same number of blocks processed before their first note.
    other->processBlock (warm, none);
    // Sent on channel 1 where render uses channel 10, so the comparison also requires both
    // channels to play the same kick.
    one.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), 10);
    single.clear();
    other->processBlock (single, one);
    other->releaseResources();

    int firstDifference = -1;
    for (int i = 0; i < block && firstDifference < 0; ++i)
        if (both.getSample (0, i) != single.getSample (0, i))
            firstDifference = i;
    // Samples 0 to 299 must be identical in both renders and sample 300 must differ. A result of
    // -1 would mean the second kick changed nothing.
    EXPECT_EQ (firstDifference, 300);
}

TEST_F (HostedPlayback, MutedKickIsSilent)
{
    setSwitch ("kickMute", true);
    // Lets the mute arrive before any note is sent.
    render();
    const auto out = render ({ 0, 100, 400 });
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        EXPECT_EQ (out.getMagnitude (ch, 0, block), 0.0f) << ch;
    setSwitch ("kickMute", false);
    render();
    // Shows that the silence above came from the mute, since a kick is audible again once it is
    // off.
    EXPECT_GT (render ({ 0 }).getMagnitude (0, 0, block), 0.05f);
}

// Own output on and bus 1 enabled: channels 2 and 3 only. Bus 1 disabled by the host: back on Main.
TEST_F (HostedPlayback, KickOwnOutputFollowsTheHostsBus)
{
    setSwitch ("kickOwnOut", true);
    render();
    // The channel numbers below hold only with all buses enabled: Main is 0 and 1, Kick 2 and 3,
    // and so on up to Reverb at 12 and 13.
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), 14);
    const auto own = render ({ 20 });
    // Exact zero on Main: the kick is moved to its own output, not copied there.
    EXPECT_EQ (own.getMagnitude (0, 0, block), 0.0f);
    EXPECT_EQ (own.getMagnitude (1, 0, block), 0.0f);
    EXPECT_EQ (firstNonZero (own, 2), 20);
    EXPECT_EQ (firstNonZero (own, 3), 20);
    for (int ch = 4; ch < 14; ++ch)
        EXPECT_EQ (own.getMagnitude (ch, 0, block), 0.0f) << ch;

    // The bus layout is changed only while the plug-in is released, then it is prepared again.
    plugin->releaseResources();
    auto layout = plugin->getBusesLayout();
    layout.outputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    plugin->prepareToPlay (48000.0, block);
    // A disabled bus takes up no channels: 6 buses x 2 = 12. Every later bus moves down by two, so
    // channels 2 and 3 now belong to Snare.
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), 12);
    render();
    const auto main = render ({ 20 });
    // The own-output switch is still on, so the missing bus alone sends the kick to Main. An onset
    // at exactly 20 also requires that nothing of the earlier kick survives the new prepareToPlay.
    EXPECT_EQ (firstNonZero (main, 0), 20);
    EXPECT_EQ (firstNonZero (main, 1), 20);
    for (int ch = 2; ch < main.getNumChannels(); ++ch)
        EXPECT_EQ (main.getMagnitude (ch, 0, block), 0.0f) << ch;

    // Enabled again: the kick goes back to its own output.
    plugin->releaseResources();
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, block);
    render();
    const auto again = render ({ 20 });
    // With the switch untouched since the start, enabling the bus is enough to empty Main and
    // bring the kick back to channel 2.
    EXPECT_EQ (again.getMagnitude (0, 0, block), 0.0f);
    EXPECT_EQ (firstNonZero (again, 2), 20);
}
} // namespace
