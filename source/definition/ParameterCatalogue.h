#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace thud
{

// Position of every parameter in the host's list. The order is a contract with every saved
// project and every host automation lane: append only, never reorder.
enum class ParamIndex : int
{
    kickTune, kickPitch, kickPitchTime, kickPitchCurve, kickAttack, kickHold, kickDecay,
    kickPunch, kickSub, kickSubLength, kickClick, kickClickType, kickClickTone, kickClickLength,
    kickDrive, kickTone, kickLevel, kickSpace, kickLiving, kickLivPitch, kickLivEnv, kickLivClick,
    snareType, snareTune, snareSnap, snareTone, snareBody, snareDecay, snareWidth, snareLevel,
    snareSpace, snareLiving, snareLivPitch, snareLivTone, snareLivEnv,
    clapBursts, clapSpread, clapTone, clapReso, clapDecay, clapWidth, clapLevel, clapSpace,
    clapLiving, clapLivTiming, clapLivTone, clapLivReso, clapLivEnv,
    hatMetal, hatPitch, hatFizz, hatCutoff, hatReso, hatTone, hatAttackTone, hatAttack,
    hatClosedDecay, hatOpenDecay, hatChoke, hatWidth, hatClosedLevel, hatOpenLevel, hatSpace,
    hatLiving, hatLivFilter, hatLivReso, hatLivPitch, hatLivEnv,
    reverbSize, reverbGate, reverbReturn, velocity, output,
    kickMute, snareMute, clapMute, closedHatMute, openHatMute,
    kickOwnOut, snareOwnOut, clapOwnOut, closedHatOwnOut, openHatOwnOut, reverbOwnOut,
    openHatLiving, openHatLivFilter, openHatLivReso, openHatLivPitch, openHatLivEnv,
    count
};

constexpr int numParameters = static_cast<int> (ParamIndex::count);
static_assert (numParameters == 89);

enum class ParamKind { floating, choice, toggle };

// How a value turns into the text a host or the editor shows.
enum class TextRule { number, tune, frequency, gate, choice, toggle };

struct ParamSpec
{
    const char* id;
    const char* name;
    ParamKind kind;
    float minimum = 0.0f, maximum = 1.0f, step = 1.0f, skew = 1.0f, defaultValue = 0.0f;
    const char* unit = "";
    TextRule rule = TextRule::number;
    int decimals = 0;
    bool isSigned = false;
    const char* openText = nullptr;   // "Open" for the frequency knobs that can switch off their filter
};

// The catalogue, in host order.
const std::array<ParamSpec, numParameters>& parameterSpecs();

inline const ParamSpec& spec (ParamIndex i) { return parameterSpecs()[(size_t) i]; }
inline const char* paramId (ParamIndex i) { return spec (i).id; }

// Index of an ID, or -1 for an ID the catalogue does not know.
int findParameter (juce::StringRef id);

// The choice texts of the two choice parameters.
const juce::StringArray& kickClickTypeChoices();
const juce::StringArray& snareTypeChoices();

// Value-to-text rules. Texts are never shortened to a host's maximum length.
juce::String numberText (float value, int decimals, bool isSigned, const juce::String& unit);
juce::String tuneText (float hz);
juce::String frequencyText (float hz, float maximum, const char* openText);
juce::String gateText (float ms);
juce::String valueText (const ParamSpec& spec, float value);

// The framework's note name with sharps and octave numbering where note 60 is "C4"; empty
// outside 0 to 127.
juce::String midiNoteName (int note);

// The four adders the layout is built from; each appends one parameter with version hint 1.
void addFloat (juce::AudioProcessorValueTreeState::ParameterLayout&, const juce::String& id,
               const juce::String& name, float minimum, float maximum, float step, float skew,
               float defaultValue, const juce::String& unit, int decimals, bool isSigned);
void addFrequency (juce::AudioProcessorValueTreeState::ParameterLayout&, const juce::String& id,
                   const juce::String& name, float minimum, float maximum, float defaultValue,
                   float skew, const char* openText = nullptr);
void addChoice (juce::AudioProcessorValueTreeState::ParameterLayout&, const juce::String& id,
                const juce::String& name, const juce::StringArray& choices);
void addSwitch (juce::AudioProcessorValueTreeState::ParameterLayout&, const juce::String& id,
                const juce::String& name, bool defaultValue);

// A new layout holding all 89 parameters in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace thud
