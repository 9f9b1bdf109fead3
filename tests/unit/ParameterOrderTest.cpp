// The three orders that must agree: the `ParamIndex` enumerators the code names parameters by,
// the catalogue rows, and the parameters a host sees in the processor's tree. A parameter
// inserted in one of them and not the others would make the engine, the saved state or a host's
// automation lane read the wrong parameter.
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

using namespace thud;

namespace
{
struct Enumerator
{
    ParamIndex index;
    const char* name;
};

// Every enumerator with its own name, spelled by the compiler.
constexpr Enumerator enumerators[] = {
#define THUD_ENUMERATOR_NAME(key, name, description) { ParamIndex::key, #key },
    THUD_PARAMETERS (THUD_ENUMERATOR_NAME, THUD_ENUMERATOR_NAME)
#undef THUD_ENUMERATOR_NAME
};

TEST (ParameterOrder, EnumCatalogueAndHostListAgree)
{
    KitProcessor processor;
    auto& tree = processor.getParameters();
    const auto& hostList = tree.processor.getParameters();
    ASSERT_EQ (hostList.size(), numParameters);
    ASSERT_EQ (std::size (enumerators), (size_t) numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = parameterSpecs()[(size_t) i];
        SCOPED_TRACE (row.id);
        auto* host = dynamic_cast<juce::RangedAudioParameter*> (hostList[i]);
        ASSERT_NE (host, nullptr);
        EXPECT_EQ (host->getParameterIndex(), i);
        EXPECT_EQ (host->paramID, juce::String (row.id));
        EXPECT_EQ (host->getName (100), juce::String (row.name));

        EXPECT_EQ ((int) enumerators[i].index, i);
        EXPECT_STREQ (enumerators[i].name, row.id);
        EXPECT_EQ (&spec (enumerators[i].index), &row);
        EXPECT_EQ (findParameter (row.id), i);
        EXPECT_EQ (tree.getParameter (row.id), hostList[i]);
    }
}

// The kind and range the host sees are the row's, so a row moved without its description shows.
TEST (ParameterOrder, HostParametersHaveTheirRowsKindAndRange)
{
    KitProcessor processor;
    const auto& hostList = processor.getParameters().processor.getParameters();
    ASSERT_EQ (hostList.size(), numParameters);
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = parameterSpecs()[(size_t) i];
        SCOPED_TRACE (row.id);
        auto* host = dynamic_cast<juce::RangedAudioParameter*> (hostList[i]);
        ASSERT_NE (host, nullptr);
        switch (row.kind)
        {
            case ParamKind::floating:
            {
                auto* f = dynamic_cast<juce::AudioParameterFloat*> (host);
                ASSERT_NE (f, nullptr);
                EXPECT_EQ (f->range.start, row.minimum);
                EXPECT_EQ (f->range.end, row.maximum);
                EXPECT_EQ (f->range.interval, row.step);
                EXPECT_EQ (f->range.skew, row.skew);
                EXPECT_EQ (f->getLabel(), juce::String (row.unit));
                break;
            }
            case ParamKind::choice:
            {
                auto* c = dynamic_cast<juce::AudioParameterChoice*> (host);
                ASSERT_NE (c, nullptr);
                ASSERT_EQ (c->choices.size(), row.numChoices);
                for (int k = 0; k < row.numChoices; ++k)
                    EXPECT_EQ (c->choices[k], juce::String (row.choices[k]));
                break;
            }
            case ParamKind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (host), nullptr);
                break;
        }
    }
}

// The snare's type names and its rows of numbers are one table; the choice shows its names in
// its order.
TEST (ParameterOrder, SnareTypeChoicesAreTheSnareTableInOrder)
{
    const char* expected[] = { "909", "808", "Trance", "Rim", "Synthwave", "Tight" };
    const auto& row = spec (ParamIndex::snareType);
    ASSERT_EQ (row.numChoices, numSnareTypes);
    ASSERT_EQ (row.numChoices, (int) std::size (expected));
    for (int k = 0; k < row.numChoices; ++k)
    {
        EXPECT_STREQ (row.choices[k], expected[k]);
        EXPECT_STREQ (snareTypes[k].name, expected[k]);
    }
}
} // namespace
