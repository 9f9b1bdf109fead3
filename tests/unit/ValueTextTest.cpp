// Value-to-text rules as hosts and the editor show them.
#include "definition/ParameterCatalogue.h"

#include <gtest/gtest.h>

using namespace thud;

namespace
{
// One row of the table: a parameter id, a value in that parameter's own unit and the exact text
// expected, down to the two spaces between a frequency and its note name.
struct TextCase
{
    const char* id;
    float value;
    const char* expected;
};

class ValueText : public testing::TestWithParam<TextCase> {};

TEST_P (ValueText, MatchesRule)
{
    const auto& c = GetParam();
    const int index = findParameter (c.id);
    // A negative index stands for an id that was not found. The fatal assertion leaves the test
    // here, before the cast to size_t would turn it into a huge subscript.
    ASSERT_GE (index, 0) << c.id;
    EXPECT_EQ (valueText (parameterSpecs()[(size_t) index], c.value), juce::String (c.expected)) << c.id << " " << c.value;
}

// Several rows sit in pairs on either side of a switch in the text: 999 stays in Hz while 1000
// becomes "1.0 kHz", and 19998 still reads "20.0 kHz" while 19999 reads "Open". The sign follows
// the rounded figure, so keep both the plus and the minus rows near zero.
INSTANTIATE_TEST_SUITE_P (Catalogue, ValueText, testing::Values (
    TextCase { "kickTune", 50.0f, "50.0 Hz  G1" },
    TextCase { "kickTune", 55.0f, "55.0 Hz  A1" },
    TextCase { "kickTune", 30.0f, "30.0 Hz  B0" },
    TextCase { "kickTune", 120.0f, "120.0 Hz  B2" },
    TextCase { "kickTone", 19999.0f, "Open" },
    TextCase { "kickTone", 20000.0f, "Open" },
    TextCase { "kickTone", 19998.0f, "20.0 kHz" },
    TextCase { "hatTone", 19999.0f, "Open" },
    TextCase { "hatTone", 19998.0f, "20.0 kHz" },
    TextCase { "kickClickTone", 16000.0f, "16.0 kHz" },
    TextCase { "kickClickTone", 4500.0f, "4.5 kHz" },
    TextCase { "clapTone", 1000.0f, "1.0 kHz" },
    TextCase { "clapTone", 999.0f, "999 Hz" },
    TextCase { "clapTone", 500.0f, "500 Hz" },
    TextCase { "reverbGate", 0.0f, "Off" },
    TextCase { "reverbGate", 1.0f, "1 ms" },
    TextCase { "reverbGate", 250.0f, "250 ms" },
    TextCase { "snareTune", 0.0f, "0.0 st" },
    TextCase { "snareTune", 1.5f, "+1.5 st" },
    TextCase { "snareTune", -3.0f, "-3.0 st" },
    TextCase { "snareTone", 0.0f, "0 %" },
    TextCase { "snareTone", 20.0f, "+20 %" },
    TextCase { "snareTone", -20.0f, "-20 %" },
    TextCase { "clapBursts", 4.0f, "4" },
    TextCase { "kickAttack", 0.3f, "0.3 ms" },
    TextCase { "kickLevel", -2.0f, "-2.0 dB" },
    TextCase { "kickLevel", 0.0f, "0.0 dB" },
    TextCase { "kickDecay", 380.0f, "380 ms" },
    TextCase { "kickPunch", 50.0f, "50 %" },
    TextCase { "hatPitch", 12.0f, "+12.0 st" },
    TextCase { "kickClickType", 2.0f, "Pulse" },
    TextCase { "snareType", 3.0f, "Rim" },
    TextCase { "hatChoke", 1.0f, "On" },
    TextCase { "kickMute", 0.0f, "Off" },
    TextCase { "kickDecay", 2500.0f, "2500 ms" },
    TextCase { "kickLevel", -0.04f, "0.0 dB" },       // rounds to zero: no "-0.0"
    TextCase { "snareTune", -0.04f, "0.0 st" },
    TextCase { "snareTune", 0.04f, "0.0 st" },        // and no "+0.0" either
    TextCase { "snareTone", -0.0f, "0 %" },
    TextCase { "kickClickLength", 12.0f, "12.0 ms" },
    TextCase { "hatCutoff", 16000.0f, "16.0 kHz" }),
    [] (const testing::TestParamInfo<TextCase>& info) {
        // GoogleTest needs a unique name for each row. Ids such as kickTune occur several times,
        // so the row's index is appended.
        return std::string (info.param.id) + "_" + std::to_string (info.index);
    });

struct NoteNameCase
{
    int note;
    const char* name;
};

class NoteName : public testing::TestWithParam<NoteNameCase> {};

// Sharp spelling, octave = note / 12 - 1, so that note 60 is "C4".
TEST_P (NoteName, SharpsAndOctaves)
{
    EXPECT_EQ (midiNoteName (GetParam().note), juce::String (GetParam().name)) << GetParam().note;
}

// Note 61 is 5 * 12 + 1, which gives C# in octave 5 - 1 = 4. The rows for 0 and 127 are the ends
// of the MIDI range, and -1 and 128 lie just outside it, where the name is empty.
INSTANTIATE_TEST_SUITE_P (Notes, NoteName, testing::Values (
    NoteNameCase { 60, "C4" }, NoteNameCase { 61, "C#4" }, NoteNameCase { 0, "C-1" },
    NoteNameCase { 11, "B-1" }, NoteNameCase { 12, "C0" }, NoteNameCase { 127, "G9" },
    NoteNameCase { 69, "A4" }, NoteNameCase { 70, "A#4" }, NoteNameCase { -1, "" }, NoteNameCase { 128, "" }));

// The tune text's note is round(12 log2(v / 440) + 69); outside 0 to 127 it has no name.
TEST (TuneText, NearestNoteAndNoNameOutsideTheMidiRange)
{
    EXPECT_EQ (tuneText (440.0f), "440.0 Hz  A4");
    EXPECT_EQ (tuneText (452.0f), "452.0 Hz  A4");     // +0.47 semitones rounds down
    EXPECT_EQ (tuneText (454.0f), "454.0 Hz  A#4");    // +0.54 rounds up
    EXPECT_EQ (tuneText (8.0f), "8.0 Hz  C-1");        // note -0.38 rounds to 0
    // The note works out at about -36, so the name is empty, but the two spaces after the unit
    // remain.
    EXPECT_EQ (tuneText (1.0f), "1.0 Hz  ");
    EXPECT_EQ (tuneText (20000.0f), "20000.0 Hz  ");   // note 135
}
} // namespace
