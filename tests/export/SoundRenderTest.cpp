// The offline render on a copy of the parameter values: the one-pass wet render with the dry
// length against the two separate renders it replaces, and abandoning a render.
#include "ExportTestSupport.h"
#include "export/SoundRender.h"

using namespace exporttest;

namespace
{

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

void applyPreset (thud::KitProcessor& p, const thud::FactoryPreset& preset)
{
    for (const auto& [id, value] : preset.values)
        setParameter (p, id, value);
}

// Settings that stress where the two renders stop differently: the default kit, no send at all,
// a gated reverb, and a tail that runs into the 10-second limit.
struct Settings
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

const std::vector<Settings>& settingsTable()
{
    static const std::vector<Settings> table {
        { "defaults", {} },
        { "no send", { { "kickSpace", 0.0f }, { "snareSpace", 0.0f }, { "clapSpace", 0.0f }, { "hatSpace", 0.0f } } },
        { "gated reverb", { { "reverbGate", 120.0f }, { "kickSpace", 100.0f }, { "snareSpace", 100.0f } } },
        { "longest tail", { { "reverbSize", 100.0f }, { "reverbReturn", 100.0f }, { "kickSpace", 100.0f },
                            { "kickDecay", 4000.0f }, { "reverbGate", 0.0f }, { "snareSpace", 100.0f },
                            { "hatSpace", 100.0f }, { "clapSpace", 100.0f } } },
    };
    return table;
}

// The fault this catches: a one-pass render that sums the buses in another order than the mix
// (last-bit differences), stops at another block, or measures the dry length on the wet signal.
void expectOnePassMatchesTwoRenders (thud::KitProcessor& p, const juce::String& where)
{
    const auto values = p.currentValues();
    for (int s = 0; s < thud::numSounds; ++s)
    {
        const auto wet = thud::renderSound (values, s, 44100.0, true, 10.0);
        const auto dry = thud::renderSound (values, s, 44100.0, false, 10.0);
        const auto once = thud::renderWetAndDryLength (values, s, 44100.0, 10.0, nullptr);
        ASSERT_TRUE (once.has_value());
        EXPECT_TRUE (identical (once->wet, wet)) << where << ", sound " << s << ": " << once->wet.getNumSamples()
                                                << " vs " << wet.getNumSamples() << " samples";
        EXPECT_EQ (once->drySamples, dry.getNumSamples()) << where << ", sound " << s;
    }
}

TEST (SoundRender, OnePassEqualsTheWetAndDryRendersForEverySetting)
{
    for (const auto& settings : settingsTable())
    {
        thud::KitProcessor p;
        for (const auto& [id, value] : settings.values)
            setParameter (p, id, value);
        expectOnePassMatchesTwoRenders (p, settings.name);
    }
}

TEST (SoundRender, OnePassEqualsTheWetAndDryRendersForEveryFactoryPreset)
{
    const auto& presets = thud::kitDescription().factoryPresets;
    ASSERT_FALSE (presets.empty());
    for (const auto& preset : presets)
    {
        thud::KitProcessor p;
        applyPreset (p, preset);
        expectOnePassMatchesTwoRenders (p, preset.name);
    }
}

// The dry length is not simply the wet length: with a long tail the two must differ, or the
// test above could pass with a dry length taken from the wet render.
TEST (SoundRender, TheLongTailSettingsHaveADryLengthFarBelowTheWetOne)
{
    thud::KitProcessor p;
    for (const auto& [id, value] : settingsTable().back().values)
        setParameter (p, id, value);
    const auto once = thud::renderWetAndDryLength (p.currentValues(), 0, 44100.0, 10.0, nullptr);
    ASSERT_TRUE (once.has_value());
    EXPECT_GT (once->wet.getNumSamples(), 2 * once->drySamples);
}

TEST (SoundRender, ARenderAskedToStopIsAbandonedWithinABlock)
{
    thud::KitProcessor p;
    for (const auto& [id, value] : settingsTable().back().values)
        setParameter (p, id, value);
    int asked = 0;
    const auto stopped = thud::renderWetAndDryLength (p.currentValues(), 0, 44100.0, 10.0, [&] { return ++asked >= 3; });
    EXPECT_FALSE (stopped.has_value());
    EXPECT_EQ (asked, 3);   // asked once per 512-sample block, stopped at the first yes
}

// The render reads only the copy: changing the processor afterwards changes nothing.
TEST (SoundRender, RendersTheCopyNotTheProcessor)
{
    thud::KitProcessor p;
    const auto values = p.currentValues();
    const auto before = thud::renderSound (values, 0, 44100.0, true, 12.0);
    setParameter (p, "kickDecay", 3000.0f);
    EXPECT_TRUE (identical (before, thud::renderSound (values, 0, 44100.0, true, 12.0)));
    EXPECT_FALSE (identical (before, thud::renderSound (p.currentValues(), 0, 44100.0, true, 12.0)));
}

} // namespace
