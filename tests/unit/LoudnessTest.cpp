// Every sound as loud at 48, 88.2, 96 and 192 kHz as at 44.1 kHz, and at 44.1 kHz exactly the
// sound of the unscaled noise sources.
//
// Loudness here is the RMS over a hit of what can be heard: the band below 20 kHz, measured with
// a Fourier transform of the hit, the same band at every rate. Above 20 kHz a higher rate carries
// content that 44.1 kHz cannot hold (a high-passed fizz reaches up to half the rate), which adds
// to a plain RMS but not to what anyone hears; the plain RMS is printed beside it.
#include "definition/KitDescription.h"
#include "engine/DrumEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <vector>

using namespace thud;

namespace
{
constexpr double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
constexpr int numRates = 5;
// Hits per measurement: enough draws of the noise that a sound's RMS is known to about a tenth of
// a decibel. The kick is nearly all deterministic and the open hat's hits are long.
constexpr int hitsOf[] = { 3, 20, 20, 20, 10 };
constexpr double audibleHz = 20000.0;

const char* const soundNames[] = { "kick", "snare", "clap", "closed hat", "open hat" };

ParameterSnapshot settingsOf (const char* presetName)
{
    std::array<float, numParameters> values;
    const auto& specs = parameterSpecs();
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = specs[i].defaultValue;

    bool found = false;
    for (const auto& preset : kitDescription().factoryPresets)
        if (preset.name == presetName)
        {
            found = true;
            for (const auto& [id, v] : preset.values)
                for (size_t i = 0; i < values.size(); ++i)
                    if (juce::String (id) == specs[i].id)
                        values[i] = v;
        }
    EXPECT_TRUE (found) << presetName;

    auto s = ParameterSnapshot::fromValues (values);
    s.kickLiving = s.snareLiving = s.clapLiving = s.hatLiving = s.openHatLiving = 0.0f;
    return s;
}

// Hits of one sound, one after the other, each rendered until the engine falls silent; the
// reverb off. The engine's generator runs on from hit to hit, so every hit is a new draw of the
// noise.
enum class Noise { scaled, unscaled, silent };

std::vector<std::vector<float>> renderHits (const ParameterSnapshot& s, int sound, double rate,
                                            Noise noise, double* secondsPerHit = nullptr)
{
    DrumEngine e (24301);
    e.prepare (rate);
    if (noise == Noise::unscaled)
        e.setNoiseGains (NoiseGains::unity());
    if (noise == Noise::silent)
        e.setNoiseGains (NoiseGains::uniform (0.0f));
    e.setSnapshot (s);
    e.reverbBus.enabled = 0;

    std::vector<std::vector<float>> out;
    const int maxSamples = (int) (4.0 * rate);
    for (int h = 0; h < hitsOf[sound]; ++h)
    {
        e.trigger (sound, 0, 1.0f, false, 0.0f);
        std::vector<float> l ((size_t) maxSamples), r ((size_t) maxSamples);
        int done = 0;
        while (done < maxSamples)
        {
            e.renderMix (l.data() + done, r.data() + done, 64);
            done += 64;
            if (! e.isActive())
                break;
        }
        l.resize ((size_t) done);
        r.resize ((size_t) done);
        if (secondsPerHit != nullptr && h == 0)
            *secondsPerHit = done / rate;
        out.push_back (std::move (l));
        out.push_back (std::move (r));
    }
    return out;
}

// Energy (sum of squares) of x below `hz`, from its discrete Fourier transform (Parseval). An
// in-place radix-2 transform on separate real and imaginary arrays.
double energyBelow (const std::vector<float>& x, double rate, double hz)
{
    size_t n = 1;
    while (n < x.size())
        n <<= 1;
    std::vector<double> re (n, 0.0), im (n, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        re[i] = x[i];

    for (size_t i = 1, j = 0; i < n; ++i)   // bit-reversed order
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }
    std::vector<double> cosTable (n / 2), sinTable (n / 2);
    for (size_t k = 0; k < n / 2; ++k)
    {
        cosTable[k] = std::cos (-2.0 * M_PI * (double) k / (double) n);
        sinTable[k] = std::sin (-2.0 * M_PI * (double) k / (double) n);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const size_t half = len / 2, stride = n / len;
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < half; ++k)
            {
                const double wr = cosTable[k * stride], wi = sinTable[k * stride];
                const size_t p = i + k, q = p + half;
                const double vr = re[q] * wr - im[q] * wi, vi = re[q] * wi + im[q] * wr;
                re[q] = re[p] - vr;
                im[q] = im[p] - vi;
                re[p] += vr;
                im[p] += vi;
            }
    }

    double e = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        const double f = (double) std::min (k, n - k) * rate / (double) n;
        if (f < hz)
            e += re[k] * re[k] + im[k] * im[k];
    }
    return e / (double) n;
}

// Energies per second of the hits over the length of one hit at 44.1 kHz (so that every
// rate is measured over the same time), audible and plain.
struct Energy
{
    double audible = 0.0, plain = 0.0;
};

Energy energyOf (const std::vector<std::vector<float>>& channels, double rate, double seconds, bool withAudible = true)
{
    Energy e;
    for (const auto& x : channels)
    {
        double plain = 0.0;
        for (float v : x)
            plain += (double) v * v;
        e.plain += plain;
        if (withAudible && plain > 0.0)
            e.audible += energyBelow (x, rate, audibleHz);
    }
    const double perSecond = 1.0 / (rate * seconds * (double) channels.size());
    e.audible *= perSecond;
    e.plain *= perSecond;
    return e;
}

double db (double energy) { return 10.0 * std::log10 (energy); }

struct LoudnessCase
{
    const char* preset;   // "Trance Classic" holds the defaults
    int sound;
};

void PrintTo (const LoudnessCase& c, std::ostream* os) { *os << c.preset << ", " << soundNames[c.sound]; }

class LoudnessAcrossRates : public testing::TestWithParam<LoudnessCase> {};

// RMS over a hit (dBFS) at every rate: printed as plain RMS with the noise unscaled (as it was)
// and scaled, then the audible RMS that the bound applies to. The
// deterministic parts (the kick's body and tick or pulse, the snare's body, the hats' metal) are
// rendered alone too, with the noise silenced: they are not scaled, and where they themselves
// change with the rate (the hats' band-limited squares pass more through the hat filters at
// high rates) the sound's noise is held to the bound instead of the whole sound.
TEST_P (LoudnessAcrossRates, WithinHalfADecibelOfFortyFourPointOneKilohertz)
{
    const auto& c = GetParam();
    const auto s = settingsOf (c.preset);

    double seconds = 0.0;
    Energy scaled[numRates], unscaled[numRates], deterministic[numRates];
    for (int r = 0; r < numRates; ++r)
    {
        double hitSeconds = 0.0;
        const auto a = renderHits (s, c.sound, rates[r], Noise::scaled, &hitSeconds);
        if (r == 0)
            seconds = hitSeconds;
        scaled[r] = energyOf (a, rates[r], seconds);
        unscaled[r] = energyOf (renderHits (s, c.sound, rates[r], Noise::unscaled), rates[r], seconds, false);
        deterministic[r] = energyOf (renderHits (s, c.sound, rates[r], Noise::silent), rates[r], seconds);
    }

    std::ostringstream row;
    row << std::fixed << std::setprecision (2) << "[ loudness ] " << std::setw (22) << std::left << c.preset
        << std::setw (11) << soundNames[c.sound] << std::right;
    for (int r = 0; r < numRates; ++r)
        row << " | " << std::setw (6) << db (unscaled[r].plain) << " > " << std::setw (6) << db (scaled[r].plain) << " ("
            << std::setw (6) << db (scaled[r].audible) << ")";
    std::cout << row.str() << "\n";

    // Noise and deterministic parts are independent, so their energies add.
    const double noise0 = scaled[0].audible - deterministic[0].audible;
    const bool hasNoise = noise0 > 1.0e-3 * scaled[0].audible;
    for (int r = 1; r < numRates; ++r)
    {
        const double deterministicShift = db (deterministic[r].audible) - db (deterministic[0].audible);
        const bool deterministicSteady = deterministic[0].audible == 0.0 || std::abs (deterministicShift) < 0.25;
        if (deterministicSteady)
        {
            EXPECT_NEAR (db (scaled[r].audible), db (scaled[0].audible), 0.5)
                << soundNames[c.sound] << " at " << rates[r] << " Hz against 44.1 kHz";
        }
        else
        {
            std::cout << "[ loudness ]   " << soundNames[c.sound] << " at " << rates[r] << " Hz: its deterministic part (not scaled) moves by "
                      << deterministicShift << " dB\n";
        }
        if (hasNoise)
        {
            EXPECT_NEAR (db (scaled[r].audible - deterministic[r].audible), db (noise0), 0.5)
                << soundNames[c.sound] << "'s noise at " << rates[r] << " Hz against 44.1 kHz";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Table, LoudnessAcrossRates, testing::ValuesIn ([] {
                              std::vector<LoudnessCase> cases;
                              for (const char* preset : { "Trance Classic", "Trance Hard Rolling", "909 Machine",
                                                          "Synthwave Night Drive" })
                                  for (int sound = 0; sound < 5; ++sound)
                                      cases.push_back ({ preset, sound });
                              return cases;
                          }()),
                          [] (const auto& info) {
                              auto name = juce::String (info.param.preset).removeCharacters (" ") + "_"
                                          + juce::String (soundNames[info.param.sound]).removeCharacters (" ");
                              return name.toStdString();
                          });

// At 44.1 kHz the scaled sources are the unscaled ones, bit for bit, for every sound of every
// factory preset: the gain there is exactly 1, and multiplying by it changes nothing.
TEST (LoudnessAtFortyFourPointOne, EverySoundOfEveryFactoryPresetBitIdenticalToTheUnscaledNoise)
{
    const auto g = NoiseGains::forRate (44100.0);
    for (float gain : { g.kick, g.snare, g.clap, g.fizz })
        EXPECT_EQ (gain, 1.0f);
    for (float hp = 100.0f; hp < 30000.0f; hp *= 1.07f)
        for (float lp = 100.0f; lp < 30000.0f; lp *= 1.09f)
            ASSERT_EQ (g.hat (hp, lp), 1.0f) << hp << " " << lp;
    for (const auto& preset : kitDescription().factoryPresets)
        for (int sound = 0; sound < 5; ++sound)
        {
            const auto s = settingsOf (preset.name.toRawUTF8());
            const auto a = renderHits (s, sound, 44100.0, Noise::scaled);
            const auto b = renderHits (s, sound, 44100.0, Noise::unscaled);
            ASSERT_EQ (a.size(), b.size());
            for (size_t ch = 0; ch < a.size(); ++ch)
            {
                ASSERT_EQ (a[ch].size(), b[ch].size()) << preset.name << " " << soundNames[sound];
                ASSERT_EQ (std::memcmp (a[ch].data(), b[ch].data(), a[ch].size() * sizeof (float)), 0)
                    << preset.name << " " << soundNames[sound];
            }
        }
}

// The scaling touches only the noise: a sound without any (a kick with its tick click, a hat of
// pure metal with no fizz and no width, whose side channel holds the only noise) is the same at
// a high rate with and without it.
TEST (LoudnessAtOtherRates, DeterministicPartsUnchanged)
{
    auto s = settingsOf ("Trance Classic");
    s.kickClickType = 1;   // tick
    s.hatMetal = 1.0f;
    s.hatFizz = 0.0f;
    s.hatWidth = 0.0f;
    for (int sound : { 0, 3 })
    {
        const auto a = renderHits (s, sound, 96000.0, Noise::scaled);
        const auto b = renderHits (s, sound, 96000.0, Noise::unscaled);
        ASSERT_EQ (a.size(), b.size());
        for (size_t ch = 0; ch < a.size(); ++ch)
        {
            ASSERT_EQ (a[ch].size(), b[ch].size());
            EXPECT_GT (*std::max_element (a[ch].begin(), a[ch].end()), 0.01f);
            EXPECT_EQ (std::memcmp (a[ch].data(), b[ch].data(), a[ch].size() * sizeof (float)), 0) << soundNames[sound];
        }
    }

    // And the noise does move: the clap at 96 kHz is louder by the gain than unscaled.
    const auto a = renderHits (s, 2, 96000.0, Noise::scaled);
    const auto b = renderHits (s, 2, 96000.0, Noise::unscaled);
    double ea = 0.0, eb = 0.0;
    for (size_t ch = 0; ch < a.size(); ++ch)
        for (size_t i = 0; i < a[ch].size(); ++i)
        {
            ea += (double) a[ch][i] * a[ch][i];
            eb += (double) b[ch][i] * b[ch][i];
        }
    EXPECT_NEAR (10.0 * std::log10 (ea / eb), 20.0 * std::log10 (NoiseGains::forRate (96000.0).clap), 0.01);
    EXPECT_GT (NoiseGains::forRate (96000.0).clap, 1.4f);
}

} // namespace
