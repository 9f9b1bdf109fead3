#include "definition/ParameterCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace thud
{
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using R = TextRule;

// Typed text lower-cased, without white space at the ends and with each run inside as one space.
std::string tidy (const juce::String& text)
{
    std::string out;
    for (const char c : text.trim().toLowerCase().toStdString())
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            if (! out.empty() && out.back() != ' ')
                out += ' ';
        }
        else
        {
            out += c;
        }
    }
    return out;
}

bool isDigit (char c) { return c >= '0' && c <= '9'; }

// The number at the start of tidied text (a sign, digits, a decimal point or comma, digits) and
// the first word after it, which names the unit.
struct Reading
{
    bool found = false;
    double number = 0.0;
    std::string unit;
};

Reading leadingNumber (const std::string& t)
{
    Reading r;
    size_t i = 0;
    std::string digits;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
    {
        if (t[i] == '-')
            digits += '-';
        ++i;
        if (i < t.size() && t[i] == ' ')
            ++i;   // "+ 3 st"
    }
    const size_t firstDigit = i;
    while (i < t.size() && isDigit (t[i]))
        digits += t[i++];
    if (i < t.size() && (t[i] == '.' || t[i] == ',') && i + 1 < t.size() && isDigit (t[i + 1]))
    {
        digits += '.';
        ++i;
        while (i < t.size() && isDigit (t[i]))
            digits += t[i++];
    }
    if (i == firstDigit)
        return r;

    r.found = true;
    // The framework's reading is independent of the C locale a host may have set.
    r.number = juce::String (digits).getDoubleValue();
    while (i < t.size() && t[i] == ' ')
        ++i;
    const auto end = t.find (' ', i);
    r.unit = t.substr (i, end == std::string::npos ? std::string::npos : end - i);
    return r;
}

// How many of the parameter's own unit one of the typed unit is; 1 for no unit and for a unit
// of another kind, so that the number is taken in the parameter's own unit.
double unitFactor (const char* ownUnit, const std::string& typed)
{
    const std::string_view own (ownUnit);
    if (own == "Hz" && (typed == "khz" || typed == "k"))
        return 1000.0;
    if (own == "ms" && (typed == "s" || typed == "sec" || typed == "secs" || typed == "second" || typed == "seconds"))
        return 1000.0;
    return 1.0;
}

bool isWord (const std::string& t, std::initializer_list<const char*> words)
{
    for (const auto* w : words)
        if (t == w || t == juce::String (TRANS (w)).toLowerCase().toStdString())
            return true;
    return false;
}

// A note name as the tune text shows it ("G1", "A#1", "C-1"), or with a flat ("Bb0"), in hertz.
std::optional<double> noteFrequency (std::string t)
{
    t.erase (std::remove (t.begin(), t.end(), ' '), t.end());
    static const int pitchClass[] = { 9, 11, 0, 2, 4, 5, 7 };   // a to g
    if (t.size() < 2 || t[0] < 'a' || t[0] > 'g')
        return std::nullopt;
    int note = pitchClass[t[0] - 'a'];
    size_t i = 1;
    if (t[i] == '#' || (t[i] == 'b' && i + 1 < t.size()))
    {
        note += t[i] == '#' ? 1 : -1;
        ++i;
    }
    const bool negative = i < t.size() && t[i] == '-';
    if (negative)
        ++i;
    if (i >= t.size() || t.size() - i > 2)
        return std::nullopt;
    int octave = 0;
    for (; i < t.size(); ++i)
    {
        if (! isDigit (t[i]))
            return std::nullopt;
        octave = octave * 10 + (t[i] - '0');
    }
    const int midi = 12 * ((negative ? -octave : octave) + 1) + note;
    return 440.0 * std::exp2 ((midi - 69) / 12.0);
}

float readFloat (const ParamSpec& s, const std::string& t)
{
    if (s.rule == R::gate && isWord (t, { "off" }))
        return s.minimum;
    if (s.opens && (t == juce::String (openText).toLowerCase().toStdString() || isWord (t, { "off" })))
        return s.maximum;   // the filter is out of the way at the top

    double v = 0.0;   // without a number the text reads as 0, as a plain number parse does
    if (const auto hz = s.rule == R::tune ? noteFrequency (t) : std::nullopt)
        v = *hz;
    else if (const auto r = leadingNumber (t); r.found)
        v = r.number * unitFactor (s.unit, r.unit);

    // On a knob that opens at the top, a number is a frequency and stays below the open band,
    // so the "20.0 kHz" it shows just below "Open" reads back as itself; the word opens it.
    const double top = s.opens ? s.maximum - openWithinOfMaximum - s.step : s.maximum;
    return std::isfinite (v) ? (float) juce::jlimit ((double) s.minimum, top, v) : s.minimum;
}

int readChoice (const ParamSpec& s, const std::string& t)
{
    for (int i = 0; i < s.numChoices; ++i)
        if (tidy (s.choices[i]) == t)
            return i;
    // Otherwise the index as a number; text that is neither gives the first entry.
    const auto r = leadingNumber (t);
    const double index = r.found && std::isfinite (r.number) ? std::round (r.number) : 0.0;
    return (int) juce::jlimit (0.0, (double) (s.numChoices - 1), index);
}

bool readSwitch (const std::string& t)
{
    if (isWord (t, { "on", "yes", "true" }))
        return true;
    if (isWord (t, { "off", "no", "false" }))
        return false;
    const auto r = leadingNumber (t);
    return r.found && r.number > 0.5;
}
} // namespace

int findParameter (juce::StringRef id)
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
        if (std::strcmp (id.text.getAddress(), parameterTable[i].id) == 0)
            return (int) i;
    return -1;
}

juce::StringArray choiceTexts (const ParamSpec& s)
{
    juce::StringArray texts;
    for (int i = 0; i < s.numChoices; ++i)
        texts.add (s.choices[i]);
    return texts;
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

juce::String frequencyText (float hz, float maximum, bool opens)
{
    if (opens && hz >= maximum - openWithinOfMaximum)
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
        case R::frequency: return frequencyText (value, s.maximum, s.opens);
        case R::gate:      return gateText (value);
        case R::choice:    return s.choices[juce::jlimit (0, s.numChoices - 1, (int) value)];
        case R::toggle:    return value > 0.5f ? "On" : "Off";
    }
    return {};
}

float valueFromText (const ParamSpec& s, const juce::String& text)
{
    const auto t = tidy (text);
    switch (s.kind)
    {
        case ParamKind::floating: return readFloat (s, t);
        case ParamKind::choice:   return (float) readChoice (s, t);
        case ParamKind::toggle:   return readSwitch (t) ? 1.0f : 0.0f;
    }
    return s.defaultValue;
}

void addFloat (Layout& layout, const ParamSpec& s)
{
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (s.unit)
                          .withStringFromValueFunction ([s] (float v, int) { return valueText (s, v); })
                          .withValueFromStringFunction ([s] (const juce::String& t) { return valueFromText (s, t); });
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { s.id, 1 }, s.name,
                                                             juce::NormalisableRange<float> { s.minimum, s.maximum, s.step, s.skew },
                                                             s.defaultValue, attributes));
}

void addChoice (Layout& layout, const ParamSpec& s)
{
    auto attributes = juce::AudioParameterChoiceAttributes().withValueFromStringFunction (
        [s] (const juce::String& t) { return (int) valueFromText (s, t); });
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { s.id, 1 }, s.name, choiceTexts (s),
                                                              0, attributes));
}

void addSwitch (Layout& layout, const ParamSpec& s)
{
    // The framework's own on/off words, but never cut to the length a host asks for.
    auto attributes = juce::AudioParameterBoolAttributes()
                          .withStringFromValueFunction ([] (bool on, int) { return on ? TRANS ("On") : TRANS ("Off"); })
                          .withValueFromStringFunction ([s] (const juce::String& t) { return valueFromText (s, t) > 0.5f; });
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { s.id, 1 }, s.name,
                                                            s.defaultValue > 0.5f, attributes));
}

Layout createParameterLayout()
{
    Layout layout;
    for (const auto& s : parameterTable)
    {
        switch (s.kind)
        {
            case ParamKind::floating: addFloat (layout, s); break;
            case ParamKind::choice:   addChoice (layout, s); break;
            case ParamKind::toggle:   addSwitch (layout, s); break;
        }
    }
    return layout;
}

} // namespace thud
