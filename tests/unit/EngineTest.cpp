// The drum engine: voice allocation and stealing, chunked rendering, determinism, the reverb
// tail keeping the engine active, stops, the per-hit transposition, and buses that fall silent
// being zeroed once and then left out.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace thud;
using enginetest::SplitOutput;

namespace
{
std::unique_ptr<DrumEngine> makeEngine (uint64_t seed, const ParameterSnapshot& s)
{
    auto e = std::make_unique<DrumEngine> (seed);
    e->prepare (48000.0);
    e->setSnapshot (s);
    return e;
}

int activeVoices (const DrumEngine& e)
{
    int n = 0;
    for (int i = 0; i < DrumEngine::numVoices; ++i)
        n += e.voice (i).active ? 1 : 0;
    return n;
}

TEST (VoiceAllocation, FreshEngineUsesTheFirstRecord)
{
    auto e = makeEngine (1, enginetest::steadySnapshot());
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_TRUE (e->voice (0).active);
    EXPECT_EQ (e->voice (0).sound, 0);
    EXPECT_EQ (activeVoices (*e), 1);
    for (int i = 1; i < DrumEngine::numVoices; ++i)
        EXPECT_EQ (e->voice (i).sound, -1) << i;
}

// A freed record earlier in the list is reused before later free ones.
TEST (VoiceAllocation, TakesTheFirstInactiveRecord)
{
    auto e = makeEngine (1, enginetest::steadySnapshot());
    std::vector<float> l (400), r (400);
    e->trigger (0, 0, 1.0f, false, 0.0f);   // voice 0
    e->trigger (0, 0, 1.0f, false, 0.0f);   // voice 1 chokes voice 0 (4 ms fade)
    e->renderMix (l.data(), r.data(), 400);
    ASSERT_FALSE (e->voice (0).active);
    ASSERT_TRUE (e->voice (1).active);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_TRUE (e->voice (0).active);
    EXPECT_EQ (e->voice (0).age, 0);
    EXPECT_FALSE (e->voice (2).active);
}

// With all 32 sounding, the hit replaces the voice with the greatest age; when all ages are
// equal, the first record.
TEST (VoiceAllocation, ThirtyThirdHitStealsTheOldest)
{
    auto e = makeEngine (1, enginetest::steadySnapshot());
    std::vector<float> l (8), r (8);
    // Kicks 5 samples apart: each later kick chokes the earlier ones with a 4 ms fade, which
    // 32 x 5 samples (3.3 ms) do not finish.
    for (int i = 0; i < DrumEngine::numVoices; ++i)
    {
        e->trigger (0, 0, 1.0f, false, 0.0f);
        e->renderMix (l.data(), r.data(), 5);
    }
    ASSERT_EQ (activeVoices (*e), 32);
    EXPECT_EQ (e->voice (0).age, 160);
    EXPECT_EQ (e->voice (31).age, 5);

    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_EQ (e->voice (0).age, 0);        // the oldest was replaced
    EXPECT_EQ (e->voice (1).age, 155);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_EQ (e->voice (1).age, 0);        // then the next oldest
    EXPECT_EQ (activeVoices (*e), 32);
}

TEST (VoiceAllocation, EqualAgesStealTheFirstRecord)
{
    auto e = makeEngine (1, enginetest::steadySnapshot());
    for (int i = 0; i < DrumEngine::numVoices; ++i)
        e->trigger (0, 0, 1.0f, false, 0.0f);
    ASSERT_EQ (activeVoices (*e), 32);
    std::vector<float> l (3), r (3);
    e->renderMix (l.data(), r.data(), 3);   // every voice now has age 3

    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_EQ (e->voice (0).age, 0);
    for (int i = 1; i < DrumEngine::numVoices; ++i)
        EXPECT_EQ (e->voice (i).age, 3) << i;
}

TEST (VoiceAllocation, SoundOutsideTheFiveDoesNothing)
{
    auto e = makeEngine (1, enginetest::steadySnapshot());
    const auto before = e->randomState();
    for (int sound : { -1, 5, 6, 15, 1000 })
        e->trigger (sound, 0, 1.0f, true, 7.0f);
    EXPECT_EQ (activeVoices (*e), 0);
    EXPECT_EQ (e->randomState(), before);
    EXPECT_FALSE (e->isActive());
}

// Every sound takes a voice; whatever it renders stays finite.
TEST (VoiceAllocation, EverySoundTakesAVoiceAndRendersFinite)
{
    auto e = makeEngine (3, ParameterSnapshot::defaults());
    for (int sound = 0; sound < 5; ++sound)
        e->trigger (sound, 0, 1.0f, true, 0.0f);
    for (int sound = 0; sound < 5; ++sound)
        EXPECT_EQ (e->voice (sound).sound, sound);
    const auto out = enginetest::renderLeft (*e, 48000);
    for (float x : out)
        ASSERT_TRUE (std::isfinite (x));
}

// The hat choke: a new closed or open hat fades every sounding hat of both kinds in 8 ms.
TEST (Chokes, HatsChokeEachOtherWhenTheChokeIsOn)
{
    for (bool choke : { true, false })
    {
        auto s = enginetest::steadySnapshot();
        s.hatChoke = choke;
        auto e = makeEngine (1, s);
        e->trigger (4, 0, 1.0f, false, 0.0f);
        e->trigger (3, 0, 1.0f, false, 0.0f);
        const float expected = choke ? timeToCoef (0.008f, 48000.0f) : 1.0f;
        // The open hat's record keeps the choke it was given even if it has ended since.
        EXPECT_EQ (e->voice (0).fadeCoef, expected) << "choke " << choke;
        EXPECT_EQ (e->voice (1).fadeCoef, 1.0f);
    }
}

TEST (Chokes, KickChokesOnlyKicks)
{
    auto e = makeEngine (1, enginetest::steadySnapshot());
    e->trigger (0, 0, 1.0f, false, 0.0f);
    e->trigger (1, 0, 1.0f, false, 0.0f);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_EQ (e->voice (0).fadeCoef, timeToCoef (0.004f, 48000.0f));
    EXPECT_EQ (e->voice (1).fadeCoef, 1.0f);
    EXPECT_EQ (e->voice (2).fadeCoef, 1.0f);
}

TEST (Stop, StopSoundFadesOnlyThatSoundInTenMilliseconds)
{
    auto e = makeEngine (1, enginetest::steadySnapshot());
    e->trigger (0, 0, 1.0f, false, 0.0f);
    e->stopSound (1);   // no snare sounds: nothing changes
    EXPECT_EQ (e->voice (0).fadeCoef, 1.0f);
    e->stopSound (0);
    EXPECT_EQ (e->voice (0).fadeCoef, timeToCoef (0.01f, 48000.0f));
    // fade < 0.0001 after n samples: n > ln(10^4) / 6.9 * 480 = 640.7
    std::vector<float> l (700), r (700);
    e->renderMix (l.data(), r.data(), 640);
    EXPECT_TRUE (e->voice (0).active);
    e->renderMix (l.data(), r.data(), 2);
    EXPECT_FALSE (e->voice (0).active);
}

// Output in every channel is the same whether the block is rendered at once or in pieces with
// the routing advanced: the chunking is an internal matter.
// Voices render one after another over a whole chunk and share one generator, so with several
// noise voices sounding only splits on the 256-sample chunk grid keep the order of the draws.
// Off-grid splits are checked with a single voice, where the order cannot change.
struct SplitCase
{
    const char* name;
    std::vector<int> pieces;
    bool allSounds;
};

class Chunking : public testing::TestWithParam<SplitCase> {};

TEST_P (Chunking, PiecesEqualOneRender)
{
    auto s = ParameterSnapshot::defaults();   // Living on: the generator is used too
    s.kickSpace = 0.4f;                       // the reverb send and return take part
    s.reverbGate = 15.0f;                     // and so does the gate, closing inside the render
    s.kickLiving = 0.5f;

    // The reverb's shortest comb delay is over 1000 samples, so a lead-in (rendered the same way
    // by both engines) makes its tail reach the stretch under test.
    constexpr int leadIn = 2000, total = 1000;
    const int sounds = GetParam().allSounds ? 5 : 1;
    auto start = [sounds] (DrumEngine& e) {
        for (int sound = 0; sound < sounds; ++sound)
            e.trigger (sound, 0, 0.8f, true, 0.0f);
        SplitOutput discard (leadIn);
        e.render (discard.routing(), leadIn);
        e.trigger (0, 0, 1.0f, true, 0.0f);   // re-arms the gate, chokes the first kick
    };

    auto whole = makeEngine (777, s);
    start (*whole);
    SplitOutput a (total);
    whole->render (a.routing(), total);

    auto pieces = makeEngine (777, s);
    start (*pieces);
    SplitOutput b (total);
    int offset = 0;
    for (int n : GetParam().pieces)
    {
        pieces->render (b.routing (offset), n);
        offset += n;
    }
    ASSERT_EQ (offset, total);

    float energy = 0.0f;
    for (size_t ch = 0; ch < a.channels.size(); ++ch)
        for (int i = 0; i < total; ++i)
        {
            ASSERT_EQ (a.channels[ch][(size_t) i], b.channels[ch][(size_t) i]) << "channel " << ch << " sample " << i;
            energy += std::abs (a.channels[ch][(size_t) i]);
        }
    EXPECT_GT (energy, 1.0f);   // the comparison was not between two silences
    EXPECT_GT (enginetest::peakOf (a.channels[10]), 0.0f);   // the reverb returned something
    EXPECT_EQ (whole->randomState(), pieces->randomState());
}

INSTANTIATE_TEST_SUITE_P (Splits, Chunking, testing::Values (
    SplitCase { "ChunkSized", { 256, 256, 256, 232 }, true },
    SplitCase { "ChunkSizedKickOnly", { 256, 256, 256, 232 }, false },
    SplitCase { "Uneven", { 1, 255, 300, 443, 1 }, false },
    SplitCase { "Tiny", { 7, 7, 7, 979 }, false }),
    [] (const testing::TestParamInfo<SplitCase>& info) { return std::string (info.param.name); });

// Each sound lands in its own pair of the routing and nowhere else.
TEST (Routing, KickGoesOnlyToItsOwnChannels)
{
    auto s = enginetest::steadySnapshot();
    s.kickSpace = 0.0f;
    auto e = makeEngine (5, s);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    SplitOutput out (2000);
    e->render (out.routing(), 2000);
    EXPECT_GT (enginetest::peakOf (out.channels[0]), 0.1f);
    EXPECT_EQ (out.channels[0], out.channels[1]);   // mono
    for (size_t ch = 2; ch < 12; ++ch)
        EXPECT_EQ (enginetest::peakOf (out.channels[ch]), 0.0f) << ch;
}

TEST (Routing, RenderAddsIntoWhatIsThere)
{
    auto e = makeEngine (5, enginetest::pureKickSnapshot());
    e->trigger (0, 0, 1.0f, false, 0.0f);
    std::vector<float> l (500, 0.25f), r (500, 0.25f);
    OutputRouting routing;
    for (int i = 0; i < 16; ++i)
    {
        routing.left[i] = l.data();
        routing.right[i] = r.data();
    }
    routing.reverbLeft = l.data();
    routing.reverbRight = r.data();
    e->render (routing, 500);

    auto reference = makeEngine (5, enginetest::pureKickSnapshot());
    reference->trigger (0, 0, 1.0f, false, 0.0f);
    const auto alone = enginetest::renderLeft (*reference, 500);
    for (size_t i = 0; i < 500; ++i)
        ASSERT_FLOAT_EQ (l[i], 0.25f + alone[i]) << i;
}

TEST (Determinism, SameSeedSameOutputOtherSeedOtherNoise)
{
    const auto s = ParameterSnapshot::defaults();   // noise click and Living on
    auto run = [&s] (uint64_t seed) {
        auto e = makeEngine (seed, s);
        for (int sound = 0; sound < 5; ++sound)
            e->trigger (sound, 0, 1.0f, true, 0.0f);
        return enginetest::renderLeft (*e, 4000);
    };
    EXPECT_EQ (run (99), run (99));
    EXPECT_NE (run (99), run (100));
}

// After the last voice has ended the reverb tail keeps the engine active, until its chunk peak
// falls to 0.00002; with the return at 0 nothing is returned and nothing keeps it active.
TEST (Activity, ReverbTailKeepsTheEngineActive)
{
    for (float ret : { 0.6f, 0.0f })
    {
        auto s = enginetest::steadySnapshot();
        s.kickDecay = 20.0f;
        s.kickHold = 0.0f;
        s.kickSub = 0.0f;
        s.kickSpace = 1.0f;
        s.reverbReturn = ret;
        auto e = makeEngine (5, s);
        e->trigger (0, 0, 1.0f, false, 0.0f);
        std::vector<float> l (256), r (256);
        int chunks = 0;
        while (e->voice (0).active && chunks < 1000)
        {
            e->renderMix (l.data(), r.data(), 256);
            ++chunks;
        }
        ASSERT_FALSE (e->voice (0).active);
        if (ret > 0.0f)
        {
            EXPECT_TRUE (e->isActive());
            int tail = 0;
            while (e->isActive() && tail < 10000)
            {
                e->renderMix (l.data(), r.data(), 256);
                ++tail;
            }
            EXPECT_FALSE (e->isActive());
            EXPECT_GT (tail, 10);   // the tail rang on for a while
            EXPECT_LE (enginetest::peakOf (l), 0.00002f);
        }
        else
        {
            EXPECT_FALSE (e->isActive());
            EXPECT_EQ (e->reverbBus.peak, 0.0f);
        }
    }
}

TEST (Activity, ResetSilencesVoicesAndTail)
{
    auto s = enginetest::steadySnapshot();
    s.kickSpace = 1.0f;
    auto e = makeEngine (5, s);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    enginetest::renderLeft (*e, 2048);
    ASSERT_TRUE (e->isActive());
    const auto rng = e->randomState();
    e->reset();
    EXPECT_EQ (e->randomState(), rng);
    EXPECT_FALSE (e->isActive());
    EXPECT_EQ (e->reverbBus.gateGain, 1.0f);
    EXPECT_EQ (e->reverbBus.countdown, 0);
    EXPECT_EQ (enginetest::peakOf (enginetest::renderLeft (*e, 1024)), 0.0f);
}

TEST (Transposition, AppliesToItsHitOnly)
{
    auto e = makeEngine (5, enginetest::steadySnapshot());
    e->trigger (0, 0, 1.0f, false, 12.0f);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_NEAR (e->voice (0).kick.baseIncrement, 2.0f * 50.0f / 48000.0f, 1.0e-9f);
    EXPECT_NEAR (e->voice (1).kick.baseIncrement, 50.0f / 48000.0f, 1.0e-9f);
}

// The velocity factor (1 - s) + s * v^1.5 with s the velocity parameter fraction.
struct VelocityCase
{
    float sensitivity, velocity, factor;
};

class Velocity : public testing::TestWithParam<VelocityCase> {};

TEST_P (Velocity, ScalesTheLevel)
{
    const auto& c = GetParam();
    auto s = enginetest::steadySnapshot();
    s.velocity = c.sensitivity;
    auto e = makeEngine (5, s);
    e->trigger (0, 0, c.velocity, false, 0.0f);
    EXPECT_NEAR (e->voice (0).level, 0.6f * c.factor, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Cases, Velocity, testing::Values (
    VelocityCase { 0.0f, 0.1f, 1.0f },
    VelocityCase { 1.0f, 1.0f, 1.0f },
    VelocityCase { 1.0f, 0.25f, 0.125f },       // 0.25^1.5
    VelocityCase { 0.7f, 0.25f, 0.3875f },      // 0.3 + 0.7 * 0.125
    VelocityCase { 1.0f, 2.0f, 1.0f },          // clamped to 1
    VelocityCase { 1.0f, -1.0f, 0.0f }));       // clamped to 0

// The gate arms only for a hit that sends, for trunc(gate ms * 0.001 * rate) samples.
TEST (ReverbGate, OnlyHitsThatSendArmIt)
{
    auto s = enginetest::steadySnapshot();
    s.reverbGate = 200.0f;
    s.kickSpace = 0.0f;
    auto e = makeEngine (5, s);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_EQ (e->reverbBus.countdown, 0);
    s.kickSpace = 0.1f;
    e->setSnapshot (s);
    e->trigger (0, 0, 1.0f, false, 0.0f);
    EXPECT_EQ (e->reverbBus.countdown, 9600);
}

// A bus whose last voice has ended is zeroed once, over everything its last chunk wrote, and
// then neither added nor reported: its output pair stays exactly zero while another sound plays
// on, even when the next chunk is shorter than the one that wrote it.
TEST (SilentBuses, AFallenSilentBusIsZeroedOnceAndLeftOut)
{
    auto s = enginetest::pureKickSnapshot();   // a kick that rings for seconds
    s.clapSpace = 0.0f;
    auto e = makeEngine (7, s);
    e->reverbBus.enabled = 0;
    e->trigger (0, 0, 1.0f, false, 0.0f);
    e->trigger (2, 0, 1.0f, false, 0.0f);
    e->stopSound (2);

    auto clapSounding = [&e] {
        for (int i = 0; i < DrumEngine::numVoices; ++i)
            if (e->voice (i).active && e->voice (i).sound == 2)
                return true;
        return false;
    };
    SplitOutput before (DrumEngine::chunkSize);
    int chunks = 0;
    while (clapSounding() && chunks < 100)
    {
        before = SplitOutput (DrumEngine::chunkSize);
        e->render (before.routing(), DrumEngine::chunkSize);
        ++chunks;
    }
    ASSERT_FALSE (clapSounding());
    ASSERT_GT (enginetest::peakOf (before.channels[4]), 0.0f) << "the clap sounded in the last full chunk";
    EXPECT_EQ (e->takeSoundingOutputs(), (1u << 0) | (1u << 2));

    SplitOutput after (600);
    int done = 0;
    for (int n : { 100, 256, 244 })
    {
        e->render (after.routing (done), n);
        done += n;
        for (int channel : { 0, 1 })
            for (int j = 0; j < DrumEngine::chunkSize; ++j)
                ASSERT_EQ (e->busRow (2, channel)[j], 0.0f) << "clap row " << channel << " sample " << j;
    }
    EXPECT_GT (enginetest::peakOf (after.channels[0]), 0.1f);
    for (size_t ch = 2; ch < 12; ++ch)
        EXPECT_EQ (enginetest::peakOf (after.channels[ch]), 0.0f) << ch;
    EXPECT_EQ (e->takeSoundingOutputs(), 1u << 0);
}

// A bus that sounds again after falling silent starts from a clean row: the new hit renders
// exactly as it does on a fresh engine whose generator is where this one's is.
TEST (SilentBuses, ASoundReturningAfterSilenceCarriesNothingOver)
{
    auto s = enginetest::steadySnapshot();
    s.clapSpace = 0.0f;
    auto e = makeEngine (9, s);
    e->reverbBus.enabled = 0;
    e->trigger (2, 0, 1.0f, false, 0.0f);
    SplitOutput first (24000);
    e->render (first.routing(), 24000);
    ASSERT_EQ (activeVoices (*e), 0);
    SplitOutput gap (100);
    e->render (gap.routing(), 100);

    auto fresh = makeEngine (e->randomState(), s);
    fresh->reverbBus.enabled = 0;
    SplitOutput again (2048), reference (2048);
    e->trigger (2, 0, 1.0f, false, 0.0f);
    fresh->trigger (2, 0, 1.0f, false, 0.0f);
    e->render (again.routing(), 2048);
    fresh->render (reference.routing(), 2048);
    EXPECT_GT (enginetest::peakOf (again.channels[4]), 0.01f);
    EXPECT_EQ (again.channels, reference.channels);
}

// The reverb's bit is set while its return is above zero and clear once the engine is idle, so
// an idle engine reports no output at all and adds nothing.
TEST (SilentBuses, SoundingOutputsNameTheReverbOnlyWhileItReturns)
{
    auto s = enginetest::steadySnapshot();
    s.snareSpace = 0.5f;
    auto e = makeEngine (11, s);
    EXPECT_EQ (e->takeSoundingOutputs(), 0u);
    e->trigger (1, 0, 1.0f, false, 0.0f);
    SplitOutput out (4096);
    e->render (out.routing(), 4096);
    EXPECT_EQ (e->takeSoundingOutputs(), (1u << 1) | (1u << reverbOutputIndex));
    EXPECT_EQ (e->takeSoundingOutputs(), 0u) << "taking the bits starts collecting anew";

    e->reset();
    SplitOutput idle (1024);
    e->render (idle.routing(), 1024);
    EXPECT_EQ (e->takeSoundingOutputs(), 0u);
    for (const auto& channel : idle.channels)
        EXPECT_EQ (enginetest::peakOf (channel), 0.0f);
}
} // namespace
