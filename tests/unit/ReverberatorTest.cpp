// The reverberator against the framework's juce::Reverb, which serves as the oracle: the same
// samples bit for bit over every factory preset's reverb settings and their glides, its sleep
// once the tail has gone, and how it wakes.
#include "definition/KitDescription.h"
#include "engine/DrumEngine.h"
#include "engine/Reverberator.h"
#include "export/OfflineRender.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

using namespace thud;

namespace
{
// The settings the reverb bus gives its reverberator, for a `reverbSize` fraction.
template <typename P>
P busSettings (float sizeFraction)
{
    P s;
    s.roomSize = 0.3f + 0.68f * sizeFraction;
    s.damping = 0.45f;
    s.wetLevel = 0.33f;
    s.dryLevel = 0.0f;
    s.width = 1.0f;
    s.freezeMode = 0.0f;
    return s;
}

ParameterSnapshot presetSnapshot (const FactoryPreset& preset)
{
    std::array<float, numParameters> values;
    const auto& specs = parameterSpecs();
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i] = specs[i].defaultValue;
        for (const auto& [id, v] : preset.values)
            if (juce::String (id) == specs[i].id)
                values[i] = v;
    }
    return ParameterSnapshot::fromValues (values);
}

// Every distinct `reverbSize` of the factory presets, in table order.
std::vector<float> factorySizes()
{
    std::vector<float> sizes;
    for (const auto& preset : kitDescription().factoryPresets)
    {
        const float s = presetSnapshot (preset).reverbSize;
        if (std::find (sizes.begin(), sizes.end(), s) == sizes.end())
            sizes.push_back (s);
    }
    return sizes;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// A drum-like send: bursts of noise under a decaying envelope, with gaps of exact silence.
struct SendSource
{
    juce::Random random { 4711 };
    int position = 0;

    void fill (float* l, float* r, int n, bool silent)
    {
        for (int i = 0; i < n; ++i, ++position)
        {
            const float env = std::exp (-0.0005f * (float) (position % 6000));
            const bool on = ! silent && (position % 6000) < 3000;
            l[i] = on ? env * (random.nextFloat() * 0.8f - 0.4f) : 0.0f;
            r[i] = on ? env * (random.nextFloat() * 0.8f - 0.4f) : 0.0f;
        }
    }
};

// Runs a reverberator and the framework's reverb side by side, chunk by chunk, with the same
// settings given before every chunk as the bus does.
struct SideBySide
{
    Reverberator ours;
    juce::Reverb theirs;
    SendSource source;
    int chunkIndex = 0;
    double sampleRate;

    explicit SideBySide (double rate) : sampleRate (rate)
    {
        // The bus gives the settings before the rate, so the glides start there.
        ours.setParameters (busSettings<Reverberator::Parameters> (0.5f));
        theirs.setParameters (busSettings<juce::Reverb::Parameters> (0.5f));
        ours.setSampleRate (rate);
        theirs.setSampleRate (rate);
    }

    // Returns the number of samples that differ in their bits.
    int run (float sizeFraction, int numSamples, bool silent, std::vector<float>* oursOut = nullptr,
             std::vector<float>* theirsOut = nullptr)
    {
        // Odd chunk lengths as well as the engine's 256, so wraps fall anywhere in a chunk.
        static constexpr int lengths[] = { 256, 1, 97, 256, 255, 13, 256, 200 };
        int differing = 0;
        for (int done = 0; done < numSamples;)
        {
            const int n = std::min (lengths[chunkIndex++ % 8], numSamples - done);
            float l1[256], r1[256], l2[256], r2[256];
            source.fill (l1, r1, n, silent);
            std::copy (l1, l1 + n, l2);
            std::copy (r1, r1 + n, r2);
            ours.setParameters (busSettings<Reverberator::Parameters> (sizeFraction));
            theirs.setParameters (busSettings<juce::Reverb::Parameters> (sizeFraction));
            const bool wasAsleep = ours.isAsleep();
            ours.processStereo (l1, r1, n);
            theirs.processStereo (l2, r2, n);
            for (int i = 0; i < n; ++i)
                differing += (sameBits (l1[i], l2[i]) ? 0 : 1) + (sameBits (r1[i], r2[i]) ? 0 : 1);
            if (oursOut != nullptr)
                for (int i = 0; i < n; ++i)
                    oursOut->push_back (std::max (std::abs (l1[i]), std::abs (r1[i])));
            if (theirsOut != nullptr)
                for (int i = 0; i < n; ++i)
                    theirsOut->push_back (std::max (std::abs (l2[i]), std::abs (r2[i])));
            // What sleeping drops is the residue the framework's reverb keeps: clearing its lines
            // at the same moment must leave the two identical from then on.
            if (! wasAsleep && ours.isAsleep() && clearTheirsOnSleep)
                theirs.reset();
            done += n;
        }
        return differing;
    }

    bool clearTheirsOnSleep = false;
};

class ReverberatorRate : public testing::TestWithParam<double> {};

// Every factory room size in turn on one pair of reverbs, each held for a while and then left for
// the next, so each glide between two presets' settings runs as well as the steady state; both
// with input and with the tail ringing out. The processor runs with denormals flushed, so this
// does as well.
TEST_P (ReverberatorRate, BitIdenticalToTheFrameworkOverEveryFactoryPresetsSettings)
{
    const juce::ScopedNoDenormals noDenormals;
    const double rate = GetParam();
    SideBySide pair (rate);
    pair.ours.setSleepAllowed (false);

    const auto sizes = factorySizes();
    ASSERT_GE (sizes.size(), 3u) << "the factory presets should span several room sizes";
    long samples = 0;
    for (float size : sizes)
    {
        const int steady = (int) (0.3 * rate);
        EXPECT_EQ (pair.run (size, steady, false), 0) << "size " << size << " at " << rate;
        EXPECT_EQ (pair.run (size, steady / 3, true), 0) << "tail, size " << size << " at " << rate;
        samples += steady + steady / 3;
    }
    // Back and forth between the extremes within a glide: a new target mid-ramp.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (pair.run (k % 2 == 0 ? 0.0f : 1.0f, (int) (0.004 * rate), false), 0);
    std::cout << "[ reverb   ] " << sizes.size() << " factory room sizes, " << samples
              << " stereo samples at " << rate << " Hz: bit-identical\n";
}

// The same with denormals allowed, as an offline render on a thread of its own may run.
TEST_P (ReverberatorRate, BitIdenticalToTheFrameworkWithDenormalsAllowed)
{
    SideBySide pair (GetParam());
    pair.ours.setSleepAllowed (false);
    for (float size : factorySizes())
    {
        EXPECT_EQ (pair.run (size, 4000, false), 0);
        EXPECT_EQ (pair.run (size, 4000, true), 0);
    }
}

// The tail falls asleep for every factory room size, even the largest at the highest rate, where
// the residue the rounding keeps alive is largest.
TEST_P (ReverberatorRate, FallsAsleepWhenTheTailHasGoneAtEveryFactorySize)
{
    const juce::ScopedNoDenormals noDenormals;
    const double rate = GetParam();
    for (float size : { 0.0f, 0.5f, 1.0f })
    {
        SideBySide pair (rate);
        pair.run (size, (int) (0.5 * rate), false);
        ASSERT_FALSE (pair.ours.isAsleep());
        int silentSamples = 0;
        while (! pair.ours.isAsleep() && silentSamples < 30 * (int) rate)
        {
            pair.run (size, 256, true);
            silentSamples += 256;
        }
        ASSERT_TRUE (pair.ours.isAsleep()) << "size " << size << " at " << rate << " never slept";
        EXPECT_EQ (pair.ours.largestStoredValue(), 0.0f);
        std::cout << "[ reverb   ] size " << size << " at " << rate << " Hz asleep "
                  << silentSamples / rate << " s after its input stopped\n";
    }
}

// Asleep and woken, bit for bit the framework's reverb whose lines were cleared at the moment
// ours fell asleep: the glides moved on in their sleep exactly as they would have (a size change
// arrives while it sleeps), and a single non-zero sample wakes it.
TEST_P (ReverberatorRate, WakesBitIdenticalToTheFrameworkClearedWhenItSlept)
{
    const juce::ScopedNoDenormals noDenormals;
    const double rate = GetParam();
    SideBySide pair (rate);
    pair.clearTheirsOnSleep = true;

    int sleeps = 0;
    for (float size : factorySizes())
    {
        EXPECT_EQ (pair.run (size, (int) (0.2 * rate), false), 0);
        int waited = 0;
        while (! pair.ours.isAsleep() && waited < 20 * (int) rate)
        {
            EXPECT_EQ (pair.run (size, 256, true), 0);
            waited += 256;
        }
        ASSERT_TRUE (pair.ours.isAsleep());
        ++sleeps;
        // A new size while asleep: the glides run in the sleep.
        EXPECT_EQ (pair.run (1.0f - size, 300, true), 0);
        ASSERT_TRUE (pair.ours.isAsleep());
    }

    // One lone sample wakes it, and its echo comes out of both.
    float l[256] {}, r[256] {}, l2[256] {}, r2[256] {};
    l[10] = l2[10] = 0.5f;
    pair.ours.processStereo (l, r, 256);
    pair.theirs.processStereo (l2, r2, 256);
    EXPECT_FALSE (pair.ours.isAsleep());
    std::vector<float> a, b;
    EXPECT_EQ (pair.run (0.5f, (int) (0.2 * rate), true, &a, &b), 0);
    EXPECT_GT (*std::max_element (a.begin(), a.end()), 1.0e-3f);
    EXPECT_GE (sleeps, 3);
}

// Against the framework's reverb that never sleeps and so keeps its residue: the difference is
// that residue, which the sleep threshold bounds. Not bit-identical and not within 1e-7: the
// framework's own rounding never lets its tail fall that low.
TEST_P (ReverberatorRate, WakesWithinTheDroppedResidueOfOneThatNeverSlept)
{
    const juce::ScopedNoDenormals noDenormals;
    const double rate = GetParam();
    SideBySide pair (rate);
    float worstResidue = 0.0f, worstAfterWake = 0.0f;
    for (float size : factorySizes())
    {
        pair.run (size, (int) (0.3 * rate), false);
        int waited = 0;
        while (! pair.ours.isAsleep() && waited < 20 * (int) rate)
        {
            pair.run (size, 256, true);
            waited += 256;
        }
        ASSERT_TRUE (pair.ours.isAsleep());

        // Asleep: ours is silent, theirs hums with its residue.
        std::vector<float> a, b;
        pair.run (size, (int) (0.5 * rate), true, &a, &b);
        EXPECT_EQ (*std::max_element (a.begin(), a.end()), 0.0f);
        worstResidue = std::max (worstResidue, *std::max_element (b.begin(), b.end()));

        // Woken by the next hits: the same reverb but for the residue ours dropped.
        std::vector<float> wakeOurs, wakeTheirs;
        for (int k = 0; k < 8; ++k)
        {
            float l1[256], r1[256], l2[256], r2[256];
            pair.source.fill (l1, r1, 256, false);
            std::copy (l1, l1 + 256, l2);
            std::copy (r1, r1 + 256, r2);
            pair.ours.setParameters (busSettings<Reverberator::Parameters> (size));
            pair.theirs.setParameters (busSettings<juce::Reverb::Parameters> (size));
            pair.ours.processStereo (l1, r1, 256);
            pair.theirs.processStereo (l2, r2, 256);
            for (int i = 0; i < 256; ++i)
                worstAfterWake = std::max ({ worstAfterWake, std::abs (l1[i] - l2[i]), std::abs (r1[i] - r2[i]) });
        }
    }
    std::cout << "[ reverb   ] at " << rate << " Hz the never-sleeping reverb's residue peaks at " << worstResidue
              << "; after waking ours differs from it by at most " << worstAfterWake << "\n";
    EXPECT_GT (worstResidue, 0.0f);
    // The residue stays under the bound the threshold gives (12 stored values' worth).
    EXPECT_LT (worstResidue, 12.0f * Reverberator::sleepThreshold);
    EXPECT_LT (worstAfterWake, 12.0f * Reverberator::sleepThreshold);
}

INSTANTIATE_TEST_SUITE_P (Rates, ReverberatorRate, testing::Values (44100.0, 48000.0, 96000.0, 192000.0),
                          [] (const auto& info) { return std::to_string ((int) info.param); });

// ---------------------------------------------------------------------------------------------
// Through the engine.

// An engine left alone after a hit goes to sleep; its gate keeps its time while it sleeps, and
// the next hit sounds through the return again at once.
TEST (ReverbBusSleep, IdleEngineSleepsAndTheGateKeepsItsTime)
{
    const juce::ScopedNoDenormals noDenormals;
    auto s = ParameterSnapshot::defaults();
    s.kickLiving = 0.0f;
    s.kickSpace = 0.5f;
    s.reverbGate = 300.0f;

    DrumEngine sleeping (7), awake (7);
    awake.reverbBus.reverb.setSleepAllowed (false);
    for (auto* e : { &sleeping, &awake })
    {
        e->prepare (48000.0);
        e->setSnapshot (s);
    }

    std::vector<float> a (512), b (512), c (512), d (512);
    auto renderBoth = [&] {
        std::fill (a.begin(), a.end(), 0.0f);
        std::fill (b.begin(), b.end(), 0.0f);
        std::fill (c.begin(), c.end(), 0.0f);
        std::fill (d.begin(), d.end(), 0.0f);
        sleeping.renderMix (a.data(), b.data(), 512);
        awake.renderMix (c.data(), d.data(), 512);
    };

    bool slept = false;
    float gateDifference = 0.0f, mixDifference = 0.0f;
    for (int hit = 0; hit < 3; ++hit)
    {
        sleeping.trigger (0, 0, 1.0f, false, 0.0f);
        awake.trigger (0, 0, 1.0f, false, 0.0f);
        // The gate closes after 300 ms and cuts the tail, so the reverb sleeps soon after.
        for (int block = 0; block < 94 * 4; ++block)
        {
            renderBoth();
            slept = slept || sleeping.reverbBus.reverb.isAsleep();
            gateDifference = std::max (gateDifference, std::abs (sleeping.reverbBus.gateGain - awake.reverbBus.gateGain));
            EXPECT_EQ (sleeping.reverbBus.countdown, awake.reverbBus.countdown);
            for (size_t i = 0; i < a.size(); ++i)
                mixDifference = std::max ({ mixDifference, std::abs (a[i] - c[i]), std::abs (b[i] - d[i]) });
        }
        ASSERT_TRUE (sleeping.reverbBus.reverb.isAsleep()) << "after hit " << hit;
        EXPECT_EQ (sleeping.reverbBus.peak, 0.0f);
        EXPECT_FALSE (sleeping.isActive());
    }
    EXPECT_TRUE (slept);
    EXPECT_EQ (gateDifference, 0.0f) << "the gate's gain drifted while the reverb slept";
    EXPECT_LT (mixDifference, 12.0f * Reverberator::sleepThreshold);
}

// Every offline render (exports, the wave view) of every factory preset ends before the reverb
// falls asleep, so the sleep changes none of their samples.
TEST (ReverbBusSleep, OfflineRendersOfEveryFactoryPresetUnchanged)
{
    int compared = 0;
    for (const auto& preset : kitDescription().factoryPresets)
    {
        auto s = presetSnapshot (preset);
        s.kickLiving = s.snareLiving = s.clapLiving = s.hatLiving = s.openHatLiving = 0.0f;
        for (int sound = 0; sound < 5; ++sound)
        {
            DrumEngine sleeping (24301), awake (24301);
            awake.reverbBus.reverb.setSleepAllowed (false);
            sleeping.setSnapshot (s);
            awake.setSnapshot (s);
            const auto x = renderOffline (sleeping, sound, 44100.0, 0.0f, 12.0);
            const auto y = renderOffline (awake, sound, 44100.0, 0.0f, 12.0);
            ASSERT_EQ (x.getNumSamples(), y.getNumSamples()) << preset.name << " sound " << sound;
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (std::memcmp (x.getReadPointer (ch), y.getReadPointer (ch), sizeof (float) * (size_t) x.getNumSamples()), 0)
                    << preset.name << " sound " << sound;
            ++compared;
        }
    }
    EXPECT_EQ (compared, 5 * (int) kitDescription().factoryPresets.size());
}

} // namespace
