// The per-sound rows the engine plays from: which sounds choke which (and how fast), where each
// sound's Living amount comes from, and which bus and output pair each sound reaches. The
// expectations are the kit's documented behaviour written out by hand, not read back from the
// table, so a row with a wrong group, field or bus fails here.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace thud;
using enginetest::SplitOutput;

namespace
{
const char* const soundNames[] = { "kick", "snare", "clap", "closed hat", "open hat" };

std::unique_ptr<DrumEngine> makeEngine (const ParameterSnapshot& s)
{
    auto e = std::make_unique<DrumEngine> (3);
    e->prepare (48000.0);
    e->setSnapshot (s);
    return e;
}

// exp(-6.9 / (t * rate)) in double: the fade coefficient a choke of t seconds gives.
double fadeCoefFor (double seconds) { return std::exp (-6.9 / (seconds * 48000.0)); }

// The fade a sounding `earlier` voice is left with when `later` is hit: a kick cuts kicks in
// 4 ms; with hatChoke on, either hat cuts both hats in 8 ms; nothing else cuts anything.
double expectedFade (int earlier, int later, bool hatChoke)
{
    if (earlier == 0 && later == 0)
        return fadeCoefFor (0.004);
    const bool bothHats = (earlier == 3 || earlier == 4) && (later == 3 || later == 4);
    if (bothHats && hatChoke)
        return fadeCoefFor (0.008);
    return 1.0;
}
} // namespace

TEST (SoundRows, EveryPairChokesAsTheKitDefines)
{
    for (bool hatChoke : { false, true })
        for (int earlier = 0; earlier < numSounds; ++earlier)
            for (int later = 0; later < numSounds; ++later)
            {
                auto s = enginetest::steadySnapshot();
                s.hatChoke = hatChoke;
                auto e = makeEngine (s);
                e->trigger (earlier, 0, 1.0f, false, 0.0f);
                ASSERT_TRUE (e->voice (0).active);
                e->trigger (later, 0, 1.0f, false, 0.0f);
                EXPECT_NEAR (e->voice (0).fadeCoef, expectedFade (earlier, later, hatChoke), 2.0e-7)
                    << soundNames[earlier] << " then " << soundNames[later] << ", hat choke " << hatChoke;
                EXPECT_EQ (e->voice (1).fadeCoef, 1.0f) << "the new hit itself is never choked";
            }
}

// Each sound reads its own Living fraction, and only when the hit asks for Living.
TEST (SoundRows, EachSoundTakesItsOwnLivingAmount)
{
    auto s = enginetest::steadySnapshot();
    s.kickLiving = 0.11f;
    s.snareLiving = 0.22f;
    s.clapLiving = 0.33f;
    s.hatLiving = 0.44f;
    s.openHatLiving = 0.55f;
    const float expected[] = { 0.11f, 0.22f, 0.33f, 0.44f, 0.55f };
    auto e = makeEngine (s);
    for (int sound = 0; sound < numSounds; ++sound)
    {
        e->trigger (sound, 0, 1.0f, true, 0.0f);
        EXPECT_EQ (e->livingFraction(), expected[sound]) << soundNames[sound];
        e->trigger (sound, 0, 1.0f, false, 0.0f);
        EXPECT_EQ (e->livingFraction(), 0.0f) << soundNames[sound] << " without Living";
    }
}

// Every sound plays on its own bus, into its own output pair and nowhere else; the sounding
// mask names exactly that output.
TEST (SoundRows, EachSoundReachesOnlyItsOwnOutputPair)
{
    for (int sound = 0; sound < numSounds; ++sound)
    {
        EXPECT_EQ (DrumEngine::soundRow (soundAt (sound)).bus, sound) << soundNames[sound];
        EXPECT_EQ (indexOf (DrumEngine::soundRow (soundAt (sound)).sound), sound);

        auto s = enginetest::steadySnapshot();
        s.kickSpace = s.snareSpace = s.clapSpace = s.hatSpace = 0.0f;
        auto e = makeEngine (s);
        e->trigger (sound, 0, 1.0f, false, 0.0f);
        SplitOutput out (1024);
        e->render (out.routing(), 1024);
        for (int other = 0; other < numSounds; ++other)
        {
            const float peak = std::max (enginetest::peakOf (out.channels[(size_t) (2 * other)]),
                                         enginetest::peakOf (out.channels[(size_t) (2 * other + 1)]));
            if (other == sound)
                EXPECT_GT (peak, 0.01f) << soundNames[sound];
            else
                EXPECT_EQ (peak, 0.0f) << soundNames[sound] << " leaked into " << soundNames[other];
        }
        EXPECT_EQ (e->takeSoundingOutputs(), 1u << sound) << soundNames[sound];
    }
}

// The hit's transposition reaches the setup as an argument and is gone after it: a hit at
// +12 plays its clap band an octave up, the next one without transposition does not.
TEST (SoundRows, TranspositionReachesOnlyItsOwnHit)
{
    auto s = enginetest::steadySnapshot();
    auto up = makeEngine (s);
    up->trigger (2, 0, 1.0f, false, 12.0f);
    up->trigger (2, 0, 1.0f, false, 0.0f);
    auto plain = makeEngine (s);
    plain->trigger (2, 0, 1.0f, false, 0.0f);
    // The band-pass's g = tan(pi fc / sr) = a2 / a1 at least doubles when fc doubles; the
    // untransposed hit after it matches a fresh engine's.
    const auto g = [] (const Svf& f) { return f.a2 / f.a1; };
    EXPECT_GT (g (up->voice (0).clap.bandMid), 2.0f * g (plain->voice (0).clap.bandMid));
    EXPECT_EQ (up->voice (1).clap.bandMid.a2, plain->voice (0).clap.bandMid.a2);
    EXPECT_EQ (up->voice (1).clap.bandMid.a1, plain->voice (0).clap.bandMid.a1);
}
