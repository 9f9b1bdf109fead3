// Two engines with the same seed, rate, snapshot and calls must give the same samples, bit
// for bit, for every sound: the noise, the Living draws and the hat phases all come from the
// engine's own generator, in an order the render loop fixes.
#include "engine/DrumEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

using namespace thud;

namespace
{
struct Take
{
    std::vector<float> channels[4];   // the sound's bus left/right, reverb left/right
};

// A busy little pattern of one sound: overlapping hits with different velocities and
// transpositions, odd block sizes, a stop, and for the hats the other hat (and its choke).
Take play (uint64_t seed, int sound, double rate)
{
    DrumEngine e (seed);
    e.prepare (rate);
    auto p = ParameterSnapshot::defaults();
    p.kickLiving = p.snareLiving = p.clapLiving = p.hatLiving = p.openHatLiving = 0.6f;
    p.kickSpace = 0.3f;
    p.reverbGate = 120.0f;
    e.setSnapshot (p);

    const int total = (int) (1.5 * rate);
    Take t;
    for (auto& c : t.channels)
        c.assign ((size_t) total, 0.0f);
    OutputRouting routing;
    for (int i = 0; i < 16; ++i)
    {
        routing.left[i] = t.channels[0].data();
        routing.right[i] = t.channels[1].data();
    }
    routing.reverbLeft = t.channels[2].data();
    routing.reverbRight = t.channels[3].data();

    const int blocks[] = { 97, 256, 1000, 33, 512, 1 };
    int done = 0, block = 0, hit = 0;
    while (done < total)
    {
        if (block % 7 == 0)
        {
            const int s = sound >= 3 && hit % 3 == 2 ? 7 - sound : sound;   // 3 <-> 4
            e.trigger (s, 0, 0.4f + 0.15f * (float) (hit % 4), true, (float) (hit % 3) * 5.0f - 5.0f);
            ++hit;
        }
        if (block == 40)
            e.stopSound (sound);
        const int n = std::min (blocks[block % 6], total - done);
        e.render (routing.advancedBy (done), n);
        done += n;
        ++block;
    }
    return t;
}

bool identical (const Take& a, const Take& b)
{
    for (int c = 0; c < 4; ++c)
        if (std::memcmp (a.channels[c].data(), b.channels[c].data(), sizeof (float) * a.channels[c].size()) != 0)
            return false;
    return true;
}

class DeterminismTest : public ::testing::TestWithParam<std::tuple<int, double>>
{
};

TEST_P (DeterminismTest, SameSeedSameCallsSameSamples)
{
    const auto [sound, rate] = GetParam();
    const auto a = play (20260101, sound, rate);
    const auto b = play (20260101, sound, rate);
    EXPECT_TRUE (identical (a, b));

    float peak = 0.0f;
    for (float x : a.channels[0])
        peak = std::max (peak, std::abs (x));
    EXPECT_GT (peak, 0.01f);

    // Another seed gives other Living draws and other noise, so the comparison can fail.
    EXPECT_FALSE (identical (a, play (20260102, sound, rate)));
}

// However the samples are cut into render calls, the voices give the same output: a voice's
// state carries over from one call to the next in full.
TEST_P (DeterminismTest, BlockSizesDoNotChangeTheSamples)
{
    const auto [sound, rate] = GetParam();
    auto render = [sound = sound, rate = rate] (int blockSize) {
        DrumEngine e (5150);
        e.prepare (rate);
        auto p = ParameterSnapshot::defaults();
        p.hatOpenDecay = 300.0f;
        e.setSnapshot (p);
        e.trigger (sound, 0, 0.9f, true, 2.0f);
        const int total = (int) (0.4 * rate);
        std::vector<float> l ((size_t) total, 0.0f), r ((size_t) total, 0.0f);
        OutputRouting routing;
        for (int i = 0; i < 16; ++i)
        {
            routing.left[i] = l.data();
            routing.right[i] = r.data();
        }
        routing.reverbLeft = l.data();
        routing.reverbRight = r.data();
        for (int done = 0; done < total; done += blockSize)
            e.render (routing.advancedBy (done), std::min (blockSize, total - done));
        l.insert (l.end(), r.begin(), r.end());
        return l;
    };
    const auto whole = render (100000);
    EXPECT_EQ (render (1), whole);
    EXPECT_EQ (render (37), whole);
    EXPECT_EQ (render (256), whole);
}

std::string caseName (const ::testing::TestParamInfo<std::tuple<int, double>>& info)
{
    static const char* const names[] = { "Kick", "Snare", "Clap", "ClosedHat", "OpenHat" };
    return std::string (names[std::get<0> (info.param)]) + "_" + std::to_string ((int) std::get<1> (info.param));
}

INSTANTIATE_TEST_SUITE_P (AllSoundsAndRates, DeterminismTest,
                          ::testing::Combine (::testing::Range (0, 5), ::testing::Values (44100.0, 48000.0, 96000.0)),
                          caseName);

} // namespace
