#pragma once

#include "definition/ParameterTable.h"
#include "definition/SnareTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <stdexcept>
#include <string_view>

namespace thud
{

// Position of every parameter in the host's list, one enumerator per row of ParameterTable.h.
enum class ParamIndex : int
{
#define THUD_ENUMERATOR(key, name, description) key,
    THUD_PARAMETERS (THUD_ENUMERATOR, THUD_ENUMERATOR)
#undef THUD_ENUMERATOR
    count
};

constexpr int numParameters = static_cast<int> (ParamIndex::count);
static_assert (numParameters == 89);

enum class ParamKind { floating, choice, toggle };

// How a value turns into the text a host or the editor shows, and typed text back into a value.
enum class TextRule { number, tune, frequency, gate, choice, toggle };

// A frequency knob that can switch its filter off shows this word within 1 Hz of its maximum
// (its top two steps), and the word typed in sets the maximum. The kick's low-pass is bypassed
// exactly where its knob says "Open" (see opensAt), so the text never hides a running filter.
inline constexpr const char* openText = "Open";
inline constexpr float openWithinOfMaximum = 1.0f;

inline constexpr std::array<const char*, 3> kickClickTypeNames { { "Noise", "Tick", "Pulse" } };

struct ParamSpec
{
    const char* id = nullptr;
    const char* name = nullptr;
    ParamKind kind = ParamKind::floating;
    float minimum = 0.0f, maximum = 1.0f, step = 1.0f, skew = 1.0f, defaultValue = 0.0f;
    const char* unit = "";
    TextRule rule = TextRule::number;
    int decimals = 0;
    bool isSigned = false;
    bool opens = false;                    // a frequency that shows openText at the top
    const char* const* choices = nullptr;  // a choice's texts, in index order
    int numChoices = 0;

    constexpr ParamSpec signedText() const { auto s = *this; s.isSigned = true; return s; }
    constexpr ParamSpec opensAtTop() const { auto s = *this; s.opens = true; return s; }
    constexpr ParamSpec named (const char* newId, const char* newName) const
    {
        auto s = *this;
        s.id = newId;
        s.name = newName;
        return s;
    }
};

// The builders the table's rows are written with. Number texts show one decimal exactly when the
// step is finer than 1, so the text always tells neighbouring steps apart.
constexpr ParamSpec number (float mn, float mx, float step, float skew, float def, const char* unit)
{
    ParamSpec s;
    s.minimum = mn;
    s.maximum = mx;
    s.step = step;
    s.skew = skew;
    s.defaultValue = def;
    s.unit = unit;
    s.decimals = step < 1.0f ? 1 : 0;
    return s;
}

constexpr ParamSpec tune (float mn, float mx, float step, float skew, float def)
{
    auto s = number (mn, mx, step, skew, def, "Hz");
    s.rule = TextRule::tune;
    return s;
}

constexpr ParamSpec frequency (float mn, float mx, float skew, float def)
{
    auto s = number (mn, mx, 1.0f, skew, def, "Hz");
    s.rule = TextRule::frequency;
    return s;
}

constexpr ParamSpec gate (float mn, float mx, float def)
{
    auto s = number (mn, mx, 1.0f, 1.0f, def, "ms");
    s.rule = TextRule::gate;
    return s;
}

template <size_t N>
constexpr ParamSpec choice (const std::array<const char*, N>& names)
{
    ParamSpec s;
    s.kind = ParamKind::choice;
    s.maximum = (float) (N - 1);
    s.rule = TextRule::choice;
    s.choices = names.data();
    s.numChoices = (int) N;
    return s;
}

constexpr ParamSpec toggle (bool def)
{
    ParamSpec s;
    s.kind = ParamKind::toggle;
    s.defaultValue = def ? 1.0f : 0.0f;
    s.rule = TextRule::toggle;
    return s;
}

// The catalogue, in host order.
inline constexpr std::array<ParamSpec, numParameters> parameterTable { {
#define THUD_ROW(key, name, description) (description).named (#key, name),
    THUD_PARAMETERS (THUD_ROW, THUD_ROW)
#undef THUD_ROW
} };

namespace detail
{
constexpr bool sameText (const char* a, const char* b) { return std::string_view (a) == std::string_view (b); }
} // namespace detail

// Every enumerator names the row at its position (a row dropped from the array would leave an
// empty one at the end, which this catches too).
#define THUD_CHECK_ROW(key, name, description) \
    static_assert (detail::sameText (parameterTable[(size_t) ParamIndex::key].id, #key));
THUD_PARAMETERS (THUD_CHECK_ROW, THUD_CHECK_ROW)
#undef THUD_CHECK_ROW

inline const std::array<ParamSpec, numParameters>& parameterSpecs() { return parameterTable; }

constexpr const ParamSpec& spec (ParamIndex i) { return parameterTable[(size_t) i]; }

// The value from which a knob that opens shows openText and its filter is off.
constexpr float opensAt (ParamIndex i) { return spec (i).maximum - openWithinOfMaximum; }

// Index of an ID, or -1 for an ID the catalogue does not know.
int findParameter (juce::StringRef id);

// The index of a choice text; used in constant expressions, an unknown text stops the build.
constexpr int choiceIndex (ParamIndex p, std::string_view text)
{
    const auto& s = spec (p);
    for (int i = 0; i < s.numChoices; ++i)
        if (std::string_view (s.choices[i]) == text)
            return i;
    throw std::invalid_argument ("no such choice");
}

// A choice's texts as the framework's list.
juce::StringArray choiceTexts (const ParamSpec&);

// Value-to-text rules. Texts are never shortened to a host's maximum length.
juce::String numberText (float value, int decimals, bool isSigned, const juce::String& unit);
juce::String tuneText (float hz);
juce::String frequencyText (float hz, float maximum, bool opens);
juce::String gateText (float ms);
juce::String valueText (const ParamSpec& spec, float value);

// Text-to-value: reads the forms the value texts use (the units and their multiples, note names
// on the tune knob, the "Off", "Open" and on/off words, choice texts, a leading sign), ignoring
// case and spacing, and otherwise the plain number in the parameter's own unit. The result is in
// real units (a choice as its index, a switch as 0 or 1) and inside the range; the framework
// snaps it to a legal step.
float valueFromText (const ParamSpec& spec, const juce::String& text);

// The framework's note name with sharps and octave numbering where note 60 is "C4"; empty
// outside 0 to 127.
juce::String midiNoteName (int note);

// The adders the layout is built from; each appends one parameter with version hint 1 whose text
// and typed-text rules are those of its catalogue row.
void addFloat (juce::AudioProcessorValueTreeState::ParameterLayout&, const ParamSpec&);
void addChoice (juce::AudioProcessorValueTreeState::ParameterLayout&, const ParamSpec&);
void addSwitch (juce::AudioProcessorValueTreeState::ParameterLayout&, const ParamSpec&);

// A new layout holding all 89 parameters in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace thud
