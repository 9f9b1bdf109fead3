// The catalogue as a processor's parameter tree holds it: legal steps, clamping, the mapping
// between normalised and real values, defaults, and the one shared kit description.
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

using namespace thud;

namespace
{
// One processor per test; parameters are reached by ID through its tree.
class TreeFixture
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

    float stored (const char* id) { return processor.getParameters().getRawParameterValue (id)->load(); }
};

// A host sends n = ((v - min) / (max - min))^skew for some v, possibly between steps; the tree
// must then hold v snapped to min + k * step. The normalised value is worked out here, apart
// from the framework's range, so a wrong skew direction or step shows.
struct SnapCase
{
    const char* id;
    double minimum, maximum, skew;
    double sent;       // the real value the host had in mind
    float stored;      // what the tree must hold
};

class HostValue : public testing::TestWithParam<SnapCase>, protected TreeFixture {};

TEST_P (HostValue, IsSnappedToTheNearestLegalStep)
{
    const auto& c = GetParam();
    auto& p = param (c.id);
    const double n = std::pow ((c.sent - c.minimum) / (c.maximum - c.minimum), c.skew);
    p.setValueNotifyingHost ((float) n);
    EXPECT_NEAR (stored (c.id), c.stored, 1.0e-4f) << c.id << " sent " << c.sent;
}

INSTANTIATE_TEST_SUITE_P (Floats, HostValue, testing::Values (
    SnapCase { "kickTune", 30, 120, 0.6, 50.04, 50.0f },
    SnapCase { "kickTune", 30, 120, 0.6, 50.06, 50.1f },
    SnapCase { "kickTune", 30, 120, 0.6, 119.97, 120.0f },
    SnapCase { "kickPitch", 0, 72, 1.0, 35.6, 36.0f },
    SnapCase { "kickPitchTime", 5, 400, 0.5, 70.4, 70.0f },
    SnapCase { "kickAttack", 0, 30, 0.5, 0.26, 0.3f },
    SnapCase { "kickAttack", 0, 30, 0.5, 0.04, 0.0f },
    SnapCase { "kickDecay", 20, 2500, 0.4, 380.7, 381.0f },
    SnapCase { "kickClickTone", 500, 16000, 0.3, 4500.3, 4500.0f },
    SnapCase { "kickClickLength", 1, 40, 1.0, 6.2, 6.0f },
    SnapCase { "kickClickLength", 1, 40, 1.0, 6.3, 6.5f },
    SnapCase { "kickTone", 200, 20000, 0.3, 19499.4, 19499.0f },
    SnapCase { "clapSpread", 4, 25, 1.0, 10.74, 10.5f },
    SnapCase { "snareTune", -12, 12, 1.0, 1.54, 1.5f },
    SnapCase { "snareTune", -12, 12, 1.0, -0.04, 0.0f },
    SnapCase { "hatCutoff", 1000, 16000, 0.4, 7000.6, 7001.0f },
    SnapCase { "reverbGate", 0, 600, 1.0, 0.4, 0.0f },
    SnapCase { "output", -24, 6, 1.0, -6.04, -6.0f },
    SnapCase { "output", -24, 6, 1.0, 6.0, 6.0f }));

// Values outside the range, whether sent normalised or as real units, end at the nearer end.
struct ClampCase
{
    const char* id;
    float real;
    float stored;
};

class RealValue : public testing::TestWithParam<ClampCase>, protected TreeFixture {};

TEST_P (RealValue, IsClampedAndSnapped)
{
    const auto& c = GetParam();
    auto& p = param (c.id);
    p.setValueNotifyingHost (p.convertTo0to1 (c.real));
    EXPECT_NEAR (stored (c.id), c.stored, 1.0e-4f);
    // Typed text goes through the same clamp and snap, in the parameter's own unit.
    p.setValueNotifyingHost (p.getValueForText (juce::String (c.real)));
    EXPECT_NEAR (stored (c.id), c.stored, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Floats, RealValue, testing::Values (
    ClampCase { "kickTune", 10.0f, 30.0f },
    ClampCase { "kickTune", 500.0f, 120.0f },
    ClampCase { "kickLevel", -40.0f, -24.0f },
    ClampCase { "kickLevel", 9.0f, 6.0f },
    ClampCase { "clapBursts", 1.0f, 2.0f },
    ClampCase { "clapBursts", 4.4f, 4.0f },
    ClampCase { "clapBursts", 99.0f, 6.0f },
    ClampCase { "hatPitch", -13.0f, -12.0f },
    ClampCase { "kickClickTone", 4.5f, 500.0f },   // "4.5 kHz" typed is 4.5 Hz, clamped
    ClampCase { "reverbGate", -5.0f, 0.0f }));

class Normalised : public testing::Test, protected TreeFixture {};

TEST_F (Normalised, OutsideZeroToOneIsClamped)
{
    auto& p = param ("kickDecay");
    p.setValueNotifyingHost (1.5f);
    EXPECT_EQ (stored ("kickDecay"), 2500.0f);
    p.setValueNotifyingHost (-0.5f);
    EXPECT_EQ (stored ("kickDecay"), 20.0f);
}

// A fresh tree holds every default of the table, each inside its range and on a legal step.
TEST (Defaults, EveryDefaultIsALegalValue)
{
    KitProcessor fresh;
    const auto& specs = parameterSpecs();
    auto& params = fresh.getParameters();
    for (const auto& s : specs)
    {
        auto* p = params.getParameter (s.id);
        ASSERT_NE (p, nullptr) << s.id;
        const float v = params.getRawParameterValue (s.id)->load();
        EXPECT_EQ (v, s.defaultValue) << s.id;
        const auto& range = p->getNormalisableRange();
        EXPECT_GE (v, range.start) << s.id;
        EXPECT_LE (v, range.end) << s.id;
        EXPECT_NEAR (range.snapToLegalValue (v), v, 1.0e-5f) << s.id;
    }
}

TEST (Defaults, TreeIsNamedAfterTheProductAndHoldsEightyNine)
{
    KitProcessor fresh;
    EXPECT_EQ (fresh.getParameters().state.getType().toString(), "Thudwork");
    const auto& all = fresh.getParameters().processor.getParameters();
    ASSERT_EQ (all.size(), 89);
    auto* first = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[0]);
    auto* last = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[88]);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (first->paramID, "kickTune");
    EXPECT_EQ (last->paramID, "openHatLivEnv");
    for (auto* p : all)
    {
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getVersionHint(), 1) << withId->paramID;
    }
}

TEST (Description, BuiltOnceAndShared)
{
    KitProcessor a, b;
    EXPECT_EQ (&a.getDescription(), &b.getDescription());
    EXPECT_EQ (kitDescriptionBuildCount(), 1);
    const auto& d = kitDescription();
    ASSERT_EQ (d.sounds.size(), 5u);
    const char* names[] = { "Kick", "Snare", "Clap", "Closed Hat", "Open Hat" };
    const int pages[] = { 0, 1, 2, 3, 3 };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (d.sounds[i].name, names[i]);
        EXPECT_EQ (d.sounds[i].pageIndex, pages[i]);
        EXPECT_GE (findParameter (d.sounds[i].muteId), 0);
        EXPECT_GE (findParameter (d.sounds[i].ownOutId), 0);
    }
    EXPECT_EQ (d.pages.size(), 4u);
    EXPECT_EQ (d.tailSeconds, 4.0);
    EXPECT_EQ (d.padColumns, 5);
    EXPECT_EQ (d.factoryVersion, 3);
    EXPECT_EQ (d.productName, "Thudwork");
    EXPECT_EQ (d.presetExtension, ".thpreset");
}

// The host's text for a value is the catalogue's rule, through the tree's own parameter.
struct TreeTextCase
{
    const char* id;
    float real;
    const char* text;
};

class TreeText : public testing::TestWithParam<TreeTextCase>, protected TreeFixture {};

TEST_P (TreeText, ParameterShowsTheRule)
{
    const auto& c = GetParam();
    auto& p = param (c.id);
    EXPECT_EQ (p.getText (p.convertTo0to1 (c.real), 2), juce::String (c.text)) << c.id;   // never shortened
}

INSTANTIATE_TEST_SUITE_P (Cases, TreeText, testing::Values (
    TreeTextCase { "kickTune", 50.0f, "50.0 Hz  G1" },
    TreeTextCase { "kickTone", 20000.0f, "Open" },
    TreeTextCase { "kickDecay", 2500.0f, "2500 ms" },
    TreeTextCase { "reverbGate", 0.0f, "Off" },
    TreeTextCase { "snareTone", 20.0f, "+20 %" },
    TreeTextCase { "clapBursts", 4.0f, "4" },
    TreeTextCase { "kickClickType", 1.0f, "Tick" },
    TreeTextCase { "snareType", 4.0f, "Synthwave" },
    TreeTextCase { "hatChoke", 1.0f, "On" },
    TreeTextCase { "kickMute", 0.0f, "Off" },          // not cut to the two characters asked for
    TreeTextCase { "hatClosedDecay", 400.0f, "400 ms" }));
} // namespace
