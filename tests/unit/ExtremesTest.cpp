// Every sound with each of its parameters at its minimum and at its maximum (the others at
// their defaults), at every supported rate: the output stays finite, the voice ends within
// the time its envelopes allow (never rings forever), and the clipped mix stays in range.
#include "engine/DrumEngine.h"
#include "engine/OutputStage.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace thud;

namespace
{
struct ExtremeCase
{
    int sound;
    int parameter;   // index into the catalogue
    bool maximum;
};

const char* soundNames[] = { "Kick", "Snare", "Clap", "ClosedHat", "OpenHat" };

bool startsWith (const char* s, const char* prefix)
{
    return std::strncmp (s, prefix, std::strlen (prefix)) == 0;
}

// The parameters a sound reads: its own prefix, the hats sharing "hat", the open hat also its
// "openHat" Living controls; mute and own-output switches are the processor's, not the voice's.
bool belongsTo (const char* id, int sound)
{
    const juce::String s (id);
    if (s.endsWith ("Mute") || s.endsWith ("OwnOut"))
        return false;
    switch (sound)
    {
        case 0: return startsWith (id, "kick");
        case 1: return startsWith (id, "snare");
        case 2: return startsWith (id, "clap");
        case 3: return startsWith (id, "hat");
        default: return startsWith (id, "hat") || startsWith (id, "openHat");
    }
}

std::vector<ExtremeCase> allCases()
{
    std::vector<ExtremeCase> cases;
    const auto& specs = parameterSpecs();
    for (int sound = 0; sound < 5; ++sound)
        for (int i = 0; i < (int) specs.size(); ++i)
            if (belongsTo (specs[(size_t) i].id, sound))
                for (bool maximum : { false, true })
                    cases.push_back ({ sound, i, maximum });
    return cases;
}

// Longest life the envelopes allow, in seconds: 80 dB (the end threshold) of each 60 dB time,
// Living stretching times by up to 2^0.4 (2^0.6 for hats), plus a little slack.
double longestLife (const ParameterSnapshot& p, int sound)
{
    const double eighty = std::log (1.0e4) / 6.9;
    auto t = [] (double ms) { return std::max (ms * 0.001, 0.0005); };
    const double e4 = std::exp2 (0.4), e6 = std::exp2 (0.6);
    double life = 0.0;
    switch (sound)
    {
        case 0:
            life = (p.kickAttack + p.kickHold) * 0.001
                   + eighty * std::max ({ t (p.kickDecay) * e4, p.kickSub > 0.0f ? t (p.kickSubLength) * e4 : 0.0,
                                          t (p.kickClickLength) });
            break;
        case 1: life = eighty * e4 * std::max (t (p.snareBody), 1.1 * t (p.snareDecay)); break;
        case 2:
        {
            const double lastBurst = 5 * 1.35 * p.clapSpread * 0.001;
            life = lastBurst + eighty * std::max (t (p.clapDecay) * e4, t (2.5 * p.clapSpread));
            break;
        }
        default:
        {
            const double decay = t (sound == 3 ? p.hatClosedDecay : p.hatOpenDecay) * e6;
            life = p.hatAttack * 0.001 + eighty * (p.hatFizz > 0.0f ? 1.5 * decay : decay);
            break;
        }
    }
    return life + 0.005;
}

// The shortest life: the main decay at its shortest Living stretch still lasts 60 dB.
double shortestLife (const ParameterSnapshot& p, int sound)
{
    switch (sound)
    {
        case 0: return 0.5 * p.kickDecay * 0.001;
        case 1: return 0.5 * p.snareBody * 0.001;
        case 2: return 0.5 * p.clapDecay * 0.001;
        default: return 0.5 * (sound == 3 ? p.hatClosedDecay : p.hatOpenDecay) * 0.001;
    }
}

class ExtremesTest : public ::testing::TestWithParam<ExtremeCase>
{
};

TEST_P (ExtremesTest, FiniteEndsAndStaysInRange)
{
    const auto c = GetParam();
    const auto& spec = parameterSpecs()[(size_t) c.parameter];
    std::array<float, numParameters> values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameterSpecs()[i].defaultValue;
    values[(size_t) c.parameter] = c.maximum ? spec.maximum : spec.minimum;
    const auto p = ParameterSnapshot::fromValues (values);

    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (juce::String (rate).toStdString() + " Hz");
        DrumEngine e (1);
        e.prepare (rate);
        e.setSnapshot (p);
        e.trigger (c.sound, 0, 1.0f, true, 0.0f);

        const int limit = (int) std::ceil (longestLife (p, c.sound) * rate);
        std::vector<float> l (256), r (256);
        bool finite = true;
        float peak = 0.0f, clipped = 0.0f;
        int rendered = 0;
        while (e.voice (0).active && rendered <= limit + 256)
        {
            e.renderMix (l.data(), r.data(), 256);
            for (int i = 0; i < 256; ++i)
            {
                finite = finite && std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i]);
                peak = std::max ({ peak, std::abs (l[(size_t) i]), std::abs (r[(size_t) i]) });
                clipped = std::max ({ clipped, std::abs (thud::softClip (l[(size_t) i])),
                                      std::abs (thud::softClip (r[(size_t) i])) });
            }
            rendered += 256;
        }
        EXPECT_TRUE (finite);
        EXPECT_LE (clipped, 1.0f);
        EXPECT_GT (peak, 1e-4f);
        ASSERT_FALSE (e.voice (0).active) << "still sounding after " << rendered << " samples";
        EXPECT_LE (e.voice (0).age, limit);
        EXPECT_GE (e.voice (0).age, shortestLife (p, c.sound) * rate);
    }
}

INSTANTIATE_TEST_SUITE_P (AllSoundsAllParameters, ExtremesTest, ::testing::ValuesIn (allCases()),
                          [] (const auto& info) {
                              return std::string (soundNames[info.param.sound]) + "_"
                                     + parameterSpecs()[(size_t) info.param.parameter].id
                                     + (info.param.maximum ? "_Max" : "_Min");
                          });

} // namespace
