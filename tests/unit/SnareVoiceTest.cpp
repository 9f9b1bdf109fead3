// Snare voice: the six type rows, what the knobs do to them, the width, and when a hit ends.
#include "engine/DrumEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace thud;

namespace
{
constexpr int snareSound = 1;
constexpr double pi = 3.14159265358979323846;

struct Hit
{
    std::vector<float> left, right;
    int endAge = -1;   // age at which the voice ended, -1 if it still sounded at the end
};

// One hit from a fresh voice (the first record), reverb off, rendered in host-like blocks.
Hit renderHit (DrumEngine& e, int sound, int maxSamples, bool living = false)
{
    e.reset();
    e.reverbBus.enabled = 0;
    e.trigger (sound, 0, 1.0f, living, 0.0f);
    Hit h;
    h.left.assign ((size_t) maxSamples, 0.0f);
    h.right.assign ((size_t) maxSamples, 0.0f);
    for (int done = 0; done < maxSamples && e.voice (0).active;)
    {
        const int n = std::min (300, maxSamples - done);
        e.renderMix (h.left.data() + done, h.right.data() + done, n);
        done += n;
    }
    h.endAge = e.voice (0).active ? -1 : e.voice (0).age;
    return h;
}

// The frequency a designed filter was tuned to, read back from its coefficients (g = a2 / a1).
double filterHz (const Svf& f, double sr)
{
    return std::atan ((double) f.a2 / (double) f.a1) * sr / pi;
}

// The time a per-sample multiplier takes to fall by 6.9 nepers (about 60 dB).
double coefSeconds (float coef, double sr)
{
    return -6.9 / (sr * std::log ((double) coef));
}

// Magnitude of a Hann-windowed single-frequency DFT (Goertzel) of x.
double toneMagnitude (const std::vector<double>& x, double hz, double sr)
{
    const double w = 2.0 * pi * hz / sr;
    const double c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i)
    {
        const double win = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) (n - 1));
        const double s = x[i] * win + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt (s1 * s1 + s2 * s2 - c * s1 * s2);
}

// The loudest frequency between lo and hi (1 Hz grid), ignoring a band around `exclude`.
double peakHz (const std::vector<double>& x, double sr, double lo, double hi, double exclude = -1.0)
{
    double best = lo, bestMag = -1.0;
    for (double f = lo; f <= hi; f += 1.0)
    {
        if (exclude > 0.0 && std::abs (f - exclude) < 40.0)
            continue;
        const double m = toneMagnitude (x, f, sr);
        if (m > bestMag)
        {
            bestMag = m;
            best = f;
        }
    }
    return best;
}

struct TypeRow
{
    const char* name;
    float body1, body2, drop, gain1, gain2, wireFactor, highPass, lowPass, wireDecay, snap;
};

// The type table as the sound designer gave it (independent of the engine's own copy).
const TypeRow typeRows[] = {
    { "909", 185, 330, 0.6f, 0.8f, 0.45f, 1.0f, 1400, 10000, 1.0f, 0.6f },
    { "808", 238, 476, 0.25f, 0.9f, 0.5f, 0.55f, 2000, 9000, 0.8f, 0.3f },
    { "Trance", 200, 350, 0.5f, 0.15f, 0.06f, 1.15f, 2500, 13000, 1.0f, 0.35f },
    { "Rim", 455, 1700, 0.1f, 0.7f, 0.5f, 0.5f, 3500, 12000, 0.35f, 1.0f },
    { "Synthwave", 165, 290, 0.9f, 0.95f, 0.4f, 1.0f, 900, 7500, 1.1f, 0.5f },
    { "Tight", 290, 520, 0.35f, 0.7f, 0.35f, 0.9f, 2500, 14000, 0.6f, 0.8f },
};

class SnareTypeTest : public ::testing::TestWithParam<int>
{
};

// Every number of the type's row reaches the voice, scaled by the default knobs; snap trades
// body for wires (0: table body gains, wires at 0.25 of the factor; 100 %: a quarter of the
// body, wires at 1.15 of the factor).
TEST_P (SnareTypeTest, SetupUsesItsRow)
{
    const int type = GetParam();
    const auto& row = typeRows[type];
    const double sr = 48000.0;
    for (const float snap : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (snap);
        DrumEngine e (7);
        e.prepare (sr);
        auto p = ParameterSnapshot::defaults();
        p.snareType = type;
        p.snareDecay = 300.0f;
        p.snareBody = 100.0f;
        p.snareSnap = snap;
        e.setSnapshot (p);
        e.trigger (snareSound, 0, 1.0f, false, 0.0f);
        const auto& s = e.voice (0).snare;
        const float bodyScale = snap == 0.0f ? 1.0f : (snap == 1.0f ? 0.25f : 0.625f);
        const float wireScale = snap == 0.0f ? 0.25f : (snap == 1.0f ? 1.15f : 0.7f);

        EXPECT_NEAR (s.bodyIncrement1 * sr, row.body1, 1e-3 * row.body1);
        EXPECT_NEAR (s.bodyIncrement2 * sr, row.body2, 1e-3 * row.body2);
        EXPECT_FLOAT_EQ (s.drop, row.drop);
        EXPECT_FLOAT_EQ (s.bodyGain1, row.gain1 * bodyScale);
        EXPECT_FLOAT_EQ (s.bodyGain2, row.gain2 * bodyScale);
        EXPECT_FLOAT_EQ (s.wireGain, wireScale * row.wireFactor);
        EXPECT_FLOAT_EQ (s.snapGain, row.snap);
        EXPECT_NEAR (coefSeconds (s.wireCoef, sr), 0.3 * row.wireDecay, 1e-3);
        EXPECT_NEAR (coefSeconds (s.bodyCoef1, sr), 0.1, 1e-4);
        EXPECT_NEAR (coefSeconds (s.bodyCoef2, sr), 0.055, 1e-4);
        EXPECT_NEAR (coefSeconds (s.dropCoef, sr), 0.045, 1e-4);
        EXPECT_NEAR (coefSeconds (s.snapCoef, sr), 0.01, 1e-5);
        EXPECT_NEAR (filterHz (s.highPassMid, sr), row.highPass, 0.5);
        EXPECT_NEAR (filterHz (s.highPassSide, sr), row.highPass, 0.5);
        EXPECT_NEAR (filterHz (s.lowPassMid, sr), row.lowPass, 2.0);
        EXPECT_NEAR (filterHz (s.lowPassSide, sr), row.lowPass, 2.0);
        EXPECT_NEAR (1.0f / s.highPassMid.k, 0.707f, 1e-6);
    }
}

// The body is heard at the row's two frequencies: with the wires, snap and pitch drop long
// gone, the two loudest spectral peaks of the middle channel sit on them.
TEST_P (SnareTypeTest, PlaysItsBodyFrequencies)
{
    const int type = GetParam();
    const auto& row = typeRows[type];
    const double sr = 48000.0;
    DrumEngine e (11);
    e.prepare (sr);
    auto p = ParameterSnapshot::defaults();
    p.snareType = type;
    p.snareBody = 800.0f;
    p.snareDecay = 40.0f;
    p.snareSnap = 0.0f;
    e.setSnapshot (p);
    const auto hit = renderHit (e, snareSound, 48000);

    std::vector<double> mid;
    for (int i = 7200; i < 7200 + 8192; ++i)
        mid.push_back (0.5 * ((double) hit.left[(size_t) i] + hit.right[(size_t) i]));

    const double first = peakHz (mid, sr, 100.0, 2000.0);
    const double second = peakHz (mid, sr, 100.0, 2000.0, first);
    EXPECT_NEAR (first, row.body1, 1.5) << row.name;
    EXPECT_NEAR (second, row.body2, 1.5) << row.name;
}

// With no width the sides vanish exactly; with width they do not (so the check can fail).
TEST_P (SnareTypeTest, ZeroWidthGivesIdenticalChannels)
{
    for (float width : { 0.0f, 0.4f })
    {
        DrumEngine e (3);
        auto p = ParameterSnapshot::defaults();
        p.snareType = GetParam();
        p.snareWidth = width;
        e.setSnapshot (p);
        const auto hit = renderHit (e, snareSound, 24000, true);
        int differing = 0;
        for (size_t i = 0; i < hit.left.size(); ++i)
            differing += hit.left[i] != hit.right[i] ? 1 : 0;
        if (width == 0.0f)
            EXPECT_EQ (differing, 0);
        else
            EXPECT_GT (differing, 1000);
    }
}

INSTANTIATE_TEST_SUITE_P (AllTypes, SnareTypeTest, ::testing::Range (0, 6),
                          [] (const auto& info) { return std::string ("Type") + typeRows[info.param].name; });

// A type index outside the table plays the first row.
TEST (SnareVoice, UnknownTypeUsesFirstRow)
{
    DrumEngine e (1);
    auto p = ParameterSnapshot::defaults();
    p.snareType = 9;
    e.setSnapshot (p);
    e.trigger (snareSound, 0, 1.0f, false, 0.0f);
    EXPECT_NEAR (e.voice (0).snare.bodyIncrement1 * 48000.0, 185.0, 0.2);
}

// "Rim" lets its wires ring for 0.35 of the decay time: measured on the sides, which carry
// only the wires, the tail falls 40 dB in about a third of the time the "909" takes.
TEST (SnareVoice, RimWiresDecayShort)
{
    auto fortyDbTime = [] (int type) {
        DrumEngine e (5);
        auto p = ParameterSnapshot::defaults();
        p.snareType = type;
        p.snareDecay = 600.0f;
        p.snareBody = 20.0f;
        p.snareWidth = 1.0f;
        e.setSnapshot (p);
        const auto hit = renderHit (e, snareSound, 48000);
        const int window = 240;
        std::vector<double> rms;
        for (size_t start = 0; start + window <= hit.left.size(); start += window)
        {
            double sum = 0.0;
            for (size_t i = start; i < start + window; ++i)
            {
                const double side = 0.5 * ((double) hit.left[i] - hit.right[i]);
                sum += side * side;
            }
            rms.push_back (std::sqrt (sum / window));
        }
        // Reference after the filters have settled, at 10 ms.
        const double reference = rms[2];
        for (size_t w = 2; w < rms.size(); ++w)
            if (rms[w] < 0.01 * reference)
                return (double) (w * window - 2 * window) / 48000.0;
        return 1.0;
    };

    const double rim = fortyDbTime (3), full = fortyDbTime (0);
    // 40 dB of a 60 dB decay over 600 ms: 0.4 s for the "909", 0.14 s for the "Rim".
    EXPECT_NEAR (full, 0.4, 0.04);
    EXPECT_NEAR (rim, 0.14, 0.02);
    EXPECT_NEAR (rim / full, 0.35, 0.05);
}

struct EndCase
{
    int type;
    float bodyMs, decayMs;
    double expectedSeconds;   // 80 dB (the 0.0001 threshold) of the longer of body 1 and wires
};

class SnareEndTest : public ::testing::TestWithParam<EndCase>
{
};

// The voice lasts until both body oscillator 1 and the wires have faded; the second body
// oscillator (0.55 of the body time) would end it much sooner if it were waited for instead.
TEST_P (SnareEndTest, EndsWithBodyOneAndWires)
{
    const auto c = GetParam();
    DrumEngine e (2);
    auto p = ParameterSnapshot::defaults();
    p.snareType = c.type;
    p.snareBody = c.bodyMs;
    p.snareDecay = c.decayMs;
    e.setSnapshot (p);
    const auto hit = renderHit (e, snareSound, 4 * 48000);
    ASSERT_GT (hit.endAge, 0);
    EXPECT_NEAR (hit.endAge / 48000.0, c.expectedSeconds, 0.003 * c.expectedSeconds + 0.0001);
}

// 80 dB of a 60-dB-per-t decay takes t * ln (1e4) / 6.9 = 1.33482 t.
INSTANTIATE_TEST_SUITE_P (Cases, SnareEndTest,
                          ::testing::Values (EndCase { 0, 800, 40, 0.8 * 1.33482 },
                                             EndCase { 0, 20, 1500, 1.5 * 1.33482 },
                                             EndCase { 3, 800, 40, 0.8 * 1.33482 },
                                             EndCase { 3, 20, 1500, 0.35 * 1.5 * 1.33482 },
                                             EndCase { 4, 20, 1500, 1.1 * 1.5 * 1.33482 },
                                             EndCase { 5, 300, 400, 0.3 * 1.33482 }));

struct PitchCase
{
    int type;
    float tune, transpose, tone;
    double bodyRatio, highPassRatio, lowPassRatio;
};

class SnarePitchTest : public ::testing::TestWithParam<PitchCase>
{
};

// Tune and note-map transposition move body and filters together; tone moves only the
// filters, and the high-pass stops at 12 kHz.
TEST_P (SnarePitchTest, TuneTransposeAndToneScaleTheRow)
{
    const auto c = GetParam();
    const double sr = 96000.0;
    DrumEngine e (4);
    e.prepare (sr);
    auto p = ParameterSnapshot::defaults();
    const auto& row = typeRows[c.type];
    p.snareType = c.type;
    p.snareTune = c.tune;
    p.snareTone = c.tone;
    e.setSnapshot (p);
    e.trigger (snareSound, 0, 1.0f, false, c.transpose);
    const auto& s = e.voice (0).snare;
    EXPECT_NEAR (s.bodyIncrement1 * sr / row.body1, c.bodyRatio, 1e-4);
    EXPECT_NEAR (s.bodyIncrement2 * sr / row.body2, c.bodyRatio, 1e-4);
    EXPECT_NEAR (filterHz (s.highPassMid, sr) / row.highPass, c.highPassRatio, 1e-3);
    EXPECT_NEAR (filterHz (s.lowPassMid, sr) / row.lowPass, c.lowPassRatio, 1e-3);

    // The next hit without transposition is back at the row's pitch.
    e.reset();
    p.snareTune = 0.0f;
    e.setSnapshot (p);
    e.trigger (snareSound, 0, 1.0f, false, 0.0f);
    EXPECT_NEAR (e.voice (0).snare.bodyIncrement1 * sr, row.body1, 0.02);
}

INSTANTIATE_TEST_SUITE_P (Cases, SnarePitchTest,
                          ::testing::Values (PitchCase { 0, 12, 0, 0, 2.0, 2.0, 2.0 },
                                             PitchCase { 0, 0, 12, 0, 2.0, 2.0, 2.0 },
                                             PitchCase { 0, -12, 0, 0, 0.5, 0.5, 0.5 },
                                             PitchCase { 0, 0, 0, -1, 1.0, 0.353553, 0.353553 },
                                             PitchCase { 0, 0, 0, 1, 1.0, 2.828427, 2.828427 },
                                             // 3500 Hz * 2 * 2.83 passes 12 kHz; 12 kHz * 5.66 passes 0.45 * 96 kHz.
                                             PitchCase { 3, 12, 0, 1, 2.0, 12000.0 / 3500.0, 43200.0 / 12000.0 }));

} // namespace
