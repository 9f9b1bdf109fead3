// Value-to-text rules as hosts and the editor show them.
#include "definition/ParameterCatalogue.h"

#include <gtest/gtest.h>

using namespace thud;

namespace
{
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
    ASSERT_GE (index, 0) << c.id;
    EXPECT_EQ (valueText (parameterSpecs()[(size_t) index], c.value), juce::String (c.expected)) << c.id << " " << c.value;
}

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
    TextCase { "kickMute", 0.0f, "Off" }),
    [] (const testing::TestParamInfo<TextCase>& info) {
        return std::string (info.param.id) + "_" + std::to_string (info.index);
    });
} // namespace
