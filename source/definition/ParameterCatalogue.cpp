#include "definition/ParameterCatalogue.h"

#include <cmath>
#include <cstring>

namespace thud
{
namespace
{
using K = ParamKind;
using R = TextRule;

constexpr ParamSpec fl (const char* id, const char* name, float mn, float mx, float step, float skew,
                        float def, const char* unit, int decimals, bool isSigned = false)
{
    return { id, name, K::floating, mn, mx, step, skew, def, unit, R::number, decimals, isSigned, nullptr };
}

constexpr ParamSpec fq (const char* id, const char* name, float mn, float mx, float skew, float def,
                        const char* openText = nullptr)
{
    return { id, name, K::floating, mn, mx, 1.0f, skew, def, "Hz", R::frequency, 0, false, openText };
}

constexpr ParamSpec ch (const char* id, const char* name, int numChoices)
{
    return { id, name, K::choice, 0.0f, (float) (numChoices - 1), 1.0f, 1.0f, 0.0f, "", R::choice, 0, false, nullptr };
}

constexpr ParamSpec sw (const char* id, const char* name, bool def)
{
    return { id, name, K::toggle, 0.0f, 1.0f, 1.0f, 1.0f, def ? 1.0f : 0.0f, "", R::toggle, 0, false, nullptr };
}

constexpr std::array<ParamSpec, numParameters> specs {{
    { "kickTune", "Kick Tune", K::floating, 30.0f, 120.0f, 0.1f, 0.6f, 50.0f, "Hz", R::tune, 1, false, nullptr },
    fl ("kickPitch", "Kick Pitch", 0, 72, 1, 1, 36, "st", 0),
    fl ("kickPitchTime", "Kick Pitch Time", 5, 400, 1, 0.5f, 70, "ms", 0),
    fl ("kickPitchCurve", "Kick Pitch Curve", 0, 100, 1, 1, 55, "%", 0),
    fl ("kickAttack", "Kick Attack", 0, 30, 0.1f, 0.5f, 0.3f, "ms", 1),
    fl ("kickHold", "Kick Hold", 0, 300, 1, 0.5f, 40, "ms", 0),
    fl ("kickDecay", "Kick Decay", 20, 2500, 1, 0.4f, 380, "ms", 0),
    fl ("kickPunch", "Kick Punch", 0, 100, 1, 1, 30, "%", 0),
    fl ("kickSub", "Kick Sub", 0, 100, 1, 1, 35, "%", 0),
    fl ("kickSubLength", "Kick Sub Length", 50, 3000, 1, 0.4f, 500, "ms", 0),
    fl ("kickClick", "Kick Click", 0, 100, 1, 1, 40, "%", 0),
    ch ("kickClickType", "Kick Click Type", 3),
    fq ("kickClickTone", "Kick Click Tone", 500, 16000, 0.3f, 4500),
    fl ("kickClickLength", "Kick Click Length", 1, 40, 0.5f, 1, 6, "ms", 1),
    fl ("kickDrive", "Kick Drive", 0, 100, 1, 1, 25, "%", 0),
    fq ("kickTone", "Kick Tone", 200, 20000, 0.3f, 20000, "Open"),
    fl ("kickLevel", "Kick Level", -24, 6, 0.1f, 1, 0, "dB", 1),
    fl ("kickSpace", "Kick Space", 0, 100, 1, 1, 0, "%", 0),
    fl ("kickLiving", "Kick Living", 0, 100, 1, 1, 0, "%", 0),
    sw ("kickLivPitch", "Kick Living: Pitch", true),
    sw ("kickLivEnv", "Kick Living: Envelope", true),
    sw ("kickLivClick", "Kick Living: Click", true),
    ch ("snareType", "Snare Type", 6),
    fl ("snareTune", "Snare Tune", -12, 12, 0.1f, 1, 0, "st", 1, true),
    fl ("snareSnap", "Snare Snap", 0, 100, 1, 1, 50, "%", 0),
    fl ("snareTone", "Snare Tone", -100, 100, 1, 1, 0, "%", 0, true),
    fl ("snareBody", "Snare Body", 20, 800, 1, 0.5f, 150, "ms", 0),
    fl ("snareDecay", "Snare Decay", 40, 1500, 1, 0.5f, 220, "ms", 0),
    fl ("snareWidth", "Snare Width", 0, 100, 1, 1, 40, "%", 0),
    fl ("snareLevel", "Snare Level", -24, 6, 0.1f, 1, -2, "dB", 1),
    fl ("snareSpace", "Snare Space", 0, 100, 1, 1, 15, "%", 0),
    fl ("snareLiving", "Snare Living", 0, 100, 1, 1, 10, "%", 0),
    sw ("snareLivPitch", "Snare Living: Pitch", true),
    sw ("snareLivTone", "Snare Living: Tone", true),
    sw ("snareLivEnv", "Snare Living: Envelope", true),
    fl ("clapBursts", "Clap Bursts", 2, 6, 1, 1, 4, "", 0),
    fl ("clapSpread", "Clap Spread", 4, 25, 0.5f, 1, 10, "ms", 1),
    fq ("clapTone", "Clap Tone", 500, 4000, 0.5f, 1200),
    fl ("clapReso", "Clap Reso", 0, 100, 1, 1, 35, "%", 0),
    fl ("clapDecay", "Clap Decay", 50, 1500, 1, 0.5f, 280, "ms", 0),
    fl ("clapWidth", "Clap Width", 0, 100, 1, 1, 60, "%", 0),
    fl ("clapLevel", "Clap Level", -24, 6, 0.1f, 1, -2, "dB", 1),
    fl ("clapSpace", "Clap Space", 0, 100, 1, 1, 20, "%", 0),
    fl ("clapLiving", "Clap Living", 0, 100, 1, 1, 15, "%", 0),
    sw ("clapLivTiming", "Clap Living: Timing", true),
    sw ("clapLivTone", "Clap Living: Tone", true),
    sw ("clapLivReso", "Clap Living: Resonance", true),
    sw ("clapLivEnv", "Clap Living: Envelope", true),
    fl ("hatMetal", "Hat Metal", 0, 100, 1, 1, 60, "%", 0),
    fl ("hatPitch", "Hat Pitch", -12, 12, 0.1f, 1, 0, "st", 1, true),
    fl ("hatFizz", "Hat Fizz", 0, 100, 1, 1, 20, "%", 0),
    fq ("hatCutoff", "Hat Cutoff", 1000, 16000, 0.4f, 7000),
    fl ("hatReso", "Hat Reso", 0, 100, 1, 1, 20, "%", 0),
    fq ("hatTone", "Hat Tone", 2000, 20000, 0.5f, 16000, "Open"),
    fl ("hatAttackTone", "Hat Attack Tone", -100, 100, 1, 1, 20, "%", 0, true),
    fl ("hatAttack", "Hat Attack", 0, 20, 0.1f, 0.5f, 0.3f, "ms", 1),
    fl ("hatClosedDecay", "Hat Closed Decay", 10, 400, 1, 0.5f, 60, "ms", 0),
    fl ("hatOpenDecay", "Hat Open Decay", 80, 2000, 1, 0.5f, 450, "ms", 0),
    sw ("hatChoke", "Hat Choke", true),
    fl ("hatWidth", "Hat Width", 0, 100, 1, 1, 40, "%", 0),
    fl ("hatClosedLevel", "Closed Hat Level", -24, 6, 0.1f, 1, -4, "dB", 1),
    fl ("hatOpenLevel", "Open Hat Level", -24, 6, 0.1f, 1, -5, "dB", 1),
    fl ("hatSpace", "Hat Space", 0, 100, 1, 1, 10, "%", 0),
    fl ("hatLiving", "Closed Hat Living", 0, 100, 1, 1, 25, "%", 0),
    sw ("hatLivFilter", "Closed Hat Living: Cutoff", true),
    sw ("hatLivReso", "Closed Hat Living: Resonance", true),
    sw ("hatLivPitch", "Closed Hat Living: Pitch", true),
    sw ("hatLivEnv", "Closed Hat Living: Envelope", true),
    fl ("reverbSize", "Reverb Size", 0, 100, 1, 1, 50, "%", 0),
    { "reverbGate", "Reverb Gate", K::floating, 0.0f, 600.0f, 1.0f, 1.0f, 0.0f, "ms", R::gate, 0, false, nullptr },
    fl ("reverbReturn", "Reverb Return", 0, 100, 1, 1, 60, "%", 0),
    fl ("velocity", "Velocity", 0, 100, 1, 1, 70, "%", 0),
    fl ("output", "Output", -24, 6, 0.1f, 1, 0, "dB", 1),
    sw ("kickMute", "Kick Mute", false),
    sw ("snareMute", "Snare Mute", false),
    sw ("clapMute", "Clap Mute", false),
    sw ("closedHatMute", "Closed Hat Mute", false),
    sw ("openHatMute", "Open Hat Mute", false),
    sw ("kickOwnOut", "Kick Own Output", false),
    sw ("snareOwnOut", "Snare Own Output", false),
    sw ("clapOwnOut", "Clap Own Output", false),
    sw ("closedHatOwnOut", "Closed Hat Own Output", false),
    sw ("openHatOwnOut", "Open Hat Own Output", false),
    sw ("reverbOwnOut", "Reverb Own Output", false),
    fl ("openHatLiving", "Open Hat Living", 0, 100, 1, 1, 25, "%", 0),
    sw ("openHatLivFilter", "Open Hat Living: Cutoff", true),
    sw ("openHatLivReso", "Open Hat Living: Resonance", true),
    sw ("openHatLivPitch", "Open Hat Living: Pitch", true),
    sw ("openHatLivEnv", "Open Hat Living: Envelope", true),
}};

using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

juce::NormalisableRange<float> floatRange (float mn, float mx, float step, float skew)
{
    return { mn, mx, step, skew };
}

void addFloatWithText (Layout& layout, const juce::String& id, const juce::String& name,
                       juce::NormalisableRange<float> range, float defaultValue, const juce::String& unit,
                       std::function<juce::String (float, int)> toText)
{
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (unit)
                          .withStringFromValueFunction (std::move (toText));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range,
                                                             defaultValue, attributes));
}
} // namespace

const std::array<ParamSpec, numParameters>& parameterSpecs() { return specs; }

int findParameter (juce::StringRef id)
{
    for (size_t i = 0; i < specs.size(); ++i)
        if (std::strcmp (id.text.getAddress(), specs[i].id) == 0)
            return (int) i;
    return -1;
}

const juce::StringArray& kickClickTypeChoices()
{
    static const juce::StringArray choices { "Noise", "Tick", "Pulse" };
    return choices;
}

const juce::StringArray& snareTypeChoices()
{
    static const juce::StringArray choices { "909", "808", "Trance", "Rim", "Synthwave", "Tight" };
    return choices;
}

juce::String numberText (float value, int decimals, bool isSigned, const juce::String& unit)
{
    if (value == 0.0f)
        value = 0.0f; // no "-0"

    juce::String number;
    if (decimals > 0)
        number = juce::String (value, decimals);
    else if (value == std::floor (value) && std::abs (value) < 1.0e9f)
        number = juce::String ((long long) value);
    else
        number = juce::String (value);

    // A value that rounds to zero at this precision shows without a sign.
    if (number.getDoubleValue() == 0.0)
        number = number.removeCharacters ("-");
    else if (isSigned && value > 0.0f)
        number = "+" + number;

    return unit.isEmpty() ? number : number + " " + unit;
}

juce::String midiNoteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (note < 0 || note > 127)
        return {};
    return juce::String (names[note % 12]) + juce::String (note / 12 - 1);
}

juce::String tuneText (float hz)
{
    const float exact = 12.0f * std::log2 (hz / 440.0f) + 69.0f;
    const int note = std::isfinite (exact) ? (int) std::lround (exact) : -1;
    return juce::String (hz, 1) + " Hz  " + midiNoteName (note);
}

juce::String frequencyText (float hz, float maximum, const char* openText)
{
    if (openText != nullptr && hz >= maximum - 1.0f)
        return openText;
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 1) + " kHz";
    return juce::String ((long long) std::lround (hz)) + " Hz";
}

juce::String gateText (float ms)
{
    if (ms < 1.0f)
        return "Off";
    return juce::String ((long long) std::lround (ms)) + " ms";
}

juce::String valueText (const ParamSpec& s, float value)
{
    switch (s.rule)
    {
        case R::number:    return numberText (value, s.decimals, s.isSigned, s.unit);
        case R::tune:      return tuneText (value);
        case R::frequency: return frequencyText (value, s.maximum, s.openText);
        case R::gate:      return gateText (value);
        case R::choice:
        {
            const auto& choices = juce::String (s.id) == "kickClickType" ? kickClickTypeChoices() : snareTypeChoices();
            return choices[juce::jlimit (0, choices.size() - 1, (int) value)];
        }
        case R::toggle:    return value > 0.5f ? "On" : "Off";
    }
    return {};
}

void addFloat (Layout& layout, const juce::String& id, const juce::String& name, float minimum, float maximum,
               float step, float skew, float defaultValue, const juce::String& unit, int decimals, bool isSigned)
{
    addFloatWithText (layout, id, name, floatRange (minimum, maximum, step, skew), defaultValue, unit,
                      [decimals, isSigned, unit] (float v, int) { return numberText (v, decimals, isSigned, unit); });
}

void addFrequency (Layout& layout, const juce::String& id, const juce::String& name, float minimum, float maximum,
                   float defaultValue, float skew, const char* openText)
{
    addFloatWithText (layout, id, name, floatRange (minimum, maximum, 1.0f, skew), defaultValue, "Hz",
                      [maximum, openText] (float v, int) { return frequencyText (v, maximum, openText); });
}

void addChoice (Layout& layout, const juce::String& id, const juce::String& name, const juce::StringArray& choices)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, 0));
}

void addSwitch (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    // The framework's own on/off words, but never cut to the length a host asks for.
    auto attributes = juce::AudioParameterBoolAttributes().withStringFromValueFunction (
        [] (bool on, int) { return on ? TRANS ("On") : TRANS ("Off"); });
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue, attributes));
}

Layout createParameterLayout()
{
    Layout layout;
    for (const auto& s : specs)
    {
        switch (s.rule)
        {
            case R::tune:
                addFloatWithText (layout, s.id, s.name, floatRange (s.minimum, s.maximum, s.step, s.skew),
                                  s.defaultValue, s.unit, [] (float v, int) { return tuneText (v); });
                break;
            case R::gate:
                addFloatWithText (layout, s.id, s.name, floatRange (s.minimum, s.maximum, s.step, s.skew),
                                  s.defaultValue, s.unit, [] (float v, int) { return gateText (v); });
                break;
            case R::number:
                addFloat (layout, s.id, s.name, s.minimum, s.maximum, s.step, s.skew, s.defaultValue, s.unit,
                          s.decimals, s.isSigned);
                break;
            case R::frequency:
                addFrequency (layout, s.id, s.name, s.minimum, s.maximum, s.defaultValue, s.skew, s.openText);
                break;
            case R::choice:
                addChoice (layout, s.id, s.name,
                           juce::String (s.id) == "kickClickType" ? kickClickTypeChoices() : snareTypeChoices());
                break;
            case R::toggle:
                addSwitch (layout, s.id, s.name, s.defaultValue > 0.5f);
                break;
        }
    }
    return layout;
}

} // namespace thud
