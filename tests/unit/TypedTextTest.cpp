// Typed text means what it says: a parameter's own value text reads back as the value it shows,
// and the unit forms a musician types (kHz, seconds, note names, "Open", "off") give what they
// mean. Everything goes through the tree's real parameter objects, the path a host's text box
// and the editor's knobs take (getValueForText).
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace thud;

namespace
{
class TypedText : public testing::Test
{
protected:
    KitProcessor processor;

    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.getParameters().getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }

    // The real value the parameter holds after the text is typed into it.
    float typed (juce::RangedAudioParameter& p, const juce::String& text)
    {
        return p.convertFrom0to1 (p.getValueForText (text));
    }
};

// Every legal value of every parameter, shown and typed back. Texts that show the value exactly
// give it back exactly; a kHz text (one decimal of a kHz) gives a value within 50 Hz that shows
// the same text; "Open" gives the maximum. A rule that drops a unit's multiple, reads a sign
// wrongly or misses a word would fail here for whole ranges of values.
TEST_F (TypedText, EveryValuesOwnTextReadsBackAsThatValue)
{
    long checked = 0;
    for (const auto& row : parameterSpecs())
    {
        SCOPED_TRACE (row.id);
        auto& p = param (row.id);
        const auto& range = p.getNormalisableRange();
        const int steps = (int) std::lround ((range.end - range.start) / range.interval);
        ASSERT_GE (steps, 1);
        int failures = 0;   // a few per parameter tell the fault; thousands would bury it
        for (int k = 0; k <= steps && failures < 5; ++k)
        {
            const float v = range.snapToLegalValue (range.start + (float) k * range.interval);
            const auto text = p.getText (p.convertTo0to1 (v), 0);
            const float back = typed (p, text);
            ++checked;
            bool ok;
            if (text == "Open")
                ok = v >= row.maximum - 1.0f && back == row.maximum;
            else if (text.endsWith (" kHz"))
                ok = std::abs (back - v) <= 50.0f && p.getText (p.convertTo0to1 (back), 0) == text;
            else
                ok = std::abs (back - v) <= 1.0e-4f * std::max (1.0f, std::abs (v));
            if (! ok)
            {
                ++failures;
                ADD_FAILURE() << row.id << ": " << v << " shows \"" << text << "\", which reads back as " << back;
            }
        }
    }
    EXPECT_GT (checked, 50000);   // all steps of all 89 parameters, not a handful
}

struct TypedCase
{
    const char* id;
    const char* text;
    float expected;   // real units after the parameter's own snapping
};

void PrintTo (const TypedCase& c, std::ostream* os) { *os << c.id << " \"" << c.text << "\""; }

class MusicianTypes : public testing::TestWithParam<TypedCase>
{
protected:
    KitProcessor processor;
};

TEST_P (MusicianTypes, TheValueMeant)
{
    const auto& c = GetParam();
    auto* p = processor.getParameters().getParameter (c.id);
    ASSERT_NE (p, nullptr) << c.id;
    EXPECT_NEAR (p->convertFrom0to1 (p->getValueForText (juce::CharPointer_UTF8 (c.text))), c.expected, 1.0e-3f)
        << c.id << " \"" << c.text << "\"";
}

// The note frequencies are 440 * 2^((n - 69) / 12), snapped to the knob's 0.1 Hz: G1 (31)
// 48.999 -> 49.0, A#1 (34) 58.270 -> 58.3, B0 (23) 30.868 -> 30.9, C2 (36) 65.406 -> 65.4.
INSTANTIATE_TEST_SUITE_P (Forms, MusicianTypes, testing::Values (
    TypedCase { "kickClickTone", "4.5 kHz", 4500.0f },
    TypedCase { "kickClickTone", "4500 Hz", 4500.0f },
    TypedCase { "kickClickTone", "4.5kHz", 4500.0f },
    TypedCase { "kickClickTone", "  4.5   KHZ ", 4500.0f },
    TypedCase { "kickClickTone", "4.5 k", 4500.0f },
    TypedCase { "kickClickTone", "4,5 kHz", 4500.0f },
    TypedCase { "kickClickTone", "4500", 4500.0f },
    TypedCase { "kickClickTone", "4.5", 500.0f },        // a plain number is hertz, clamped
    TypedCase { "clapTone", "1 khz", 1000.0f },
    TypedCase { "clapTone", "999 Hz", 999.0f },
    TypedCase { "hatCutoff", "7.25 kHz", 7250.0f },
    TypedCase { "kickDecay", "1.2 s", 1200.0f },
    TypedCase { "kickDecay", "1.2s", 1200.0f },
    TypedCase { "kickDecay", "0.5 S", 500.0f },
    TypedCase { "kickDecay", "380 ms", 380.0f },
    TypedCase { "kickDecay", "380", 380.0f },
    TypedCase { "kickAttack", "0.3 ms", 0.3f },
    TypedCase { "kickAttack", ".5", 0.5f },
    TypedCase { "kickLevel", "-6 dB", -6.0f },
    TypedCase { "kickLevel", "-6db", -6.0f },
    TypedCase { "kickLevel", "+3 dB", 3.0f },
    TypedCase { "kickLevel", "- 6", -6.0f },
    TypedCase { "kickLevel", "-60 dB", -24.0f },         // clamped to the range
    TypedCase { "snareTune", "+3 st", 3.0f },
    TypedCase { "snareTune", "-3.0 st", -3.0f },
    TypedCase { "snareTune", "+1.5st", 1.5f },
    TypedCase { "hatPitch", "-12", -12.0f },
    TypedCase { "snareTone", "+20 %", 20.0f },
    TypedCase { "snareTone", "-20%", -20.0f },
    TypedCase { "kickPunch", "50 %", 50.0f },
    TypedCase { "clapBursts", "5", 5.0f },
    TypedCase { "kickTune", "G1", 49.0f },
    TypedCase { "kickTune", "g1", 49.0f },
    TypedCase { "kickTune", "A1", 55.0f },
    TypedCase { "kickTune", "A#1", 58.3f },
    TypedCase { "kickTune", "Bb1", 58.3f },
    TypedCase { "kickTune", "B0", 30.9f },
    TypedCase { "kickTune", "C2", 65.4f },
    TypedCase { "kickTune", "C9", 120.0f },              // far above the range: its top
    TypedCase { "kickTune", "50 Hz", 50.0f },
    TypedCase { "kickTune", "52.3", 52.3f },
    TypedCase { "kickTune", "50.0 Hz  G1", 50.0f },      // its own text: the number wins
    TypedCase { "kickTone", "Open", 20000.0f },
    TypedCase { "kickTone", "open", 20000.0f },
    TypedCase { "kickTone", "off", 20000.0f },           // the filter out of the way
    TypedCase { "kickTone", "19.5 kHz", 19500.0f },
    TypedCase { "kickTone", "9 kHz", 9000.0f },
    TypedCase { "kickTone", "20 kHz", 19998.0f },        // a number stays a frequency: "20.0 kHz"
    TypedCase { "hatTone", "25000", 19998.0f },
    TypedCase { "hatTone", " OPEN ", 20000.0f },
    TypedCase { "reverbGate", "off", 0.0f },
    TypedCase { "reverbGate", "Off", 0.0f },
    TypedCase { "reverbGate", "250 ms", 250.0f },
    TypedCase { "reverbGate", "0.25 s", 250.0f },
    TypedCase { "hatChoke", "off", 0.0f },
    TypedCase { "hatChoke", "On", 1.0f },
    TypedCase { "hatChoke", "0", 0.0f },
    TypedCase { "kickMute", "ON", 1.0f },
    TypedCase { "kickMute", " yes ", 1.0f },
    TypedCase { "kickMute", "1", 1.0f },
    TypedCase { "kickLivPitch", "false", 0.0f },
    TypedCase { "kickClickType", "pulse", 2.0f },
    TypedCase { "kickClickType", "Tick", 1.0f },
    TypedCase { "kickClickType", " NOISE", 0.0f },
    TypedCase { "snareType", "808", 1.0f },              // a name, not an index
    TypedCase { "snareType", "synthwave", 4.0f },
    TypedCase { "snareType", "RIM", 3.0f },
    TypedCase { "snareType", "Tight", 5.0f }),
    [] (const testing::TestParamInfo<TypedCase>& info) {
        return std::string (info.param.id) + "_" + std::to_string (info.index);
    });

// A knob's text box reads typed text through the same rule: the slider the editor attaches to a
// parameter, given the text the knob itself shows for another value.
TEST_F (TypedText, AnAttachedKnobsTextBoxReadsTheUnits)
{
    juce::Slider knob;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.getParameters(), "kickDecay", knob);
    EXPECT_NEAR (knob.getValueFromText ("1.2 s"), 1200.0, 1.0e-3);
    EXPECT_EQ (knob.getTextFromValue (1200.0), "1200 ms");
    EXPECT_NEAR (knob.getValueFromText (knob.getTextFromValue (1200.0)), 1200.0, 1.0e-3);
}

// Text that is no value at all still gives a defined, legal value (never NaN, never outside
// the range), whatever the parameter.
TEST_F (TypedText, NonsenseGivesALegalValue)
{
    const char* nonsense[] = { "", " ", "abc", "kHz", "-", "+", ".", "1e400", "nan", "inf", "--5", "G", "H2",
                               "99999999999999999999999999999999999999999999", "\xe2\x88\x92\x36 dB" /* a typographic minus */ };
    for (const auto& row : parameterSpecs())
    {
        auto& p = param (row.id);
        const auto& range = p.getNormalisableRange();
        for (const auto* text : nonsense)
        {
            const float n = p.getValueForText (juce::CharPointer_UTF8 (text));
            ASSERT_TRUE (std::isfinite (n)) << row.id << " \"" << text << "\"";
            const float v = p.convertFrom0to1 (n);
            EXPECT_GE (v, range.start) << row.id << " \"" << text << "\"";
            EXPECT_LE (v, range.end) << row.id << " \"" << text << "\"";
        }
    }
}
} // namespace
