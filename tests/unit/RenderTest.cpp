// The offline render of one hit, the WAV writer, the exports folder and the export file names.
#include "engine/DrumEngine.h"
#include "export/SoundRender.h"
#include "export/OfflineRender.h"
#include "engine/OutputStage.h"
#include "processor/KitProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace thud;

namespace
{
constexpr double exportRate = 44100.0;
constexpr int capSamples = 529200;   // 12 s at 44.1 kHz

const char* const soundNames[] = { "Kick", "Snare", "Clap", "Closed Hat", "Open Hat" };

void setReal (KitProcessor& p, const char* id, float value)
{
    auto* param = p.getParameters().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

int lastAudible (const juce::AudioBuffer<float>& b)
{
    for (int i = b.getNumSamples() - 1; i >= 0; --i)
        if (std::abs (b.getSample (0, i)) > 0.0001f || std::abs (b.getSample (1, i)) > 0.0001f)
            return i;
    return -1;
}

float peakOf (const juce::AudioBuffer<float>& b)
{
    return std::max (b.getMagnitude (0, 0, b.getNumSamples()), b.getMagnitude (1, 0, b.getNumSamples()));
}

// Plays the live engine for a while with Living on, so a render that borrowed the live engine
// or its random state would come out different.
void playLive (KitProcessor& p)
{
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (p.getTotalNumOutputChannels(), 512);
    for (int i = 0; i < 40; ++i)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (10, 36 + (i % 11), (juce::uint8) (60 + i)), i * 7);
        p.processBlock (block, midi);
    }
}

// ---------------------------------------------------------------------------------------------
// Determinism: the fixed seed, velocity 1.0 and Living off make two renders of the same settings
// identical, whatever the Living knobs say and whatever the live engine did in between.
struct LivingCase
{
    const char* name;
    float amount;        // every sound's Living amount, per cent
    bool targetsOn;      // every Living target switch
};

void PrintTo (const LivingCase& c, std::ostream* os) { *os << c.name; }

class RenderDeterminism : public testing::TestWithParam<std::tuple<int, LivingCase>> {};

void applyLiving (KitProcessor& p, const LivingCase& c)
{
    for (const auto& s : parameterSpecs())
    {
        const juce::String id (s.id);
        if (id.endsWith ("Living"))
            setReal (p, s.id, c.amount);
        else if (id.contains ("Liv"))
            setReal (p, s.id, c.targetsOn ? 1.0f : 0.0f);
    }
}

TEST_P (RenderDeterminism, TwoRendersAreBitIdentical)
{
    const int sound = std::get<0> (GetParam());
    const auto& c = std::get<1> (GetParam());

    KitProcessor first;
    applyLiving (first, c);
    const auto a = thud::renderSound (first.currentValues(), sound, exportRate, true, 12.0);
    playLive (first);
    const auto b = thud::renderSound (first.currentValues(), sound, exportRate, true, 12.0);
    EXPECT_TRUE (identical (a, b)) << "a second render on the same processor differs";

    // Another instance has another live seed; the render must not depend on it.
    KitProcessor second;
    applyLiving (second, c);
    EXPECT_TRUE (identical (a, thud::renderSound (second.currentValues(), sound, exportRate, true, 12.0)))
        << "a render on another instance differs";

    // With Living off the amount cannot matter: the same switches with amount 0 give the same.
    KitProcessor none;
    applyLiving (none, { "", 0.0f, c.targetsOn });
    EXPECT_TRUE (identical (a, thud::renderSound (none.currentValues(), sound, exportRate, true, 12.0)))
        << "the Living amount changed a render that plays with Living off";

    EXPECT_GT (a.getNumSamples(), 441);
}

INSTANTIATE_TEST_SUITE_P (Table, RenderDeterminism,
    testing::Combine (testing::Range (0, 5),
                      testing::Values (LivingCase { "Zero", 0.0f, true }, LivingCase { "Half", 50.0f, true },
                                       LivingCase { "FullTargetsOff", 100.0f, false },
                                       LivingCase { "Full", 100.0f, true })),
    [] (const auto& info) {
        return juce::String (soundNames[std::get<0> (info.param)]).removeCharacters (" ").toStdString()
               + std::get<1> (info.param).name;
    });

// ---------------------------------------------------------------------------------------------
// The 12 s cap: a tail still audible at 12 s is cut at exactly 529200 samples, and the last 64
// samples are the uncut render faded by 1, 1 - 1/64, ..., 1/64.
TEST (RenderCap, LongTailIsCutAtTwelveSecondsWithTheFade)
{
    KitProcessor p;
    setReal (p, "kickSpace", 100.0f);
    setReal (p, "reverbSize", 100.0f);
    setReal (p, "reverbReturn", 100.0f);
    setReal (p, "reverbGate", 0.0f);
    setReal (p, "kickLevel", 6.0f);
    setReal (p, "output", 6.0f);
    setReal (p, "kickDecay", 2500.0f);
    setReal (p, "kickSubLength", 3000.0f);

    const auto cut = thud::renderSound (p.currentValues(), 0, exportRate, true, 12.0);
    const auto longer = thud::renderSound (p.currentValues(), 0, exportRate, true, 20.0);
    ASSERT_GT (lastAudible (longer), capSamples) << "the test sound must outlast 12 s";
    ASSERT_EQ (cut.getNumSamples(), capSamples);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < capSamples - 64; i += 97)
            ASSERT_EQ (cut.getSample (ch, i), longer.getSample (ch, i)) << "sample " << i;
        for (int k = 0; k < 64; ++k)
        {
            const int i = capSamples - 64 + k;
            const float expected = longer.getSample (ch, i) * (1.0f - (float) k / 64.0f);
            ASSERT_EQ (cut.getSample (ch, i), expected) << "fade sample " << k;
        }
    }
    EXPECT_GT (std::abs (longer.getSample (0, capSamples - 1)), 0.0001f);
}

struct CapCase
{
    double rate;
    double seconds;
    int samples;
};

void PrintTo (const CapCase& c, std::ostream* os) { *os << c.rate << " Hz, " << c.seconds << " s"; }

class RenderCapLength : public testing::TestWithParam<CapCase> {};

TEST_P (RenderCapLength, IsTheIntegerPartOfRateTimesSeconds)
{
    KitProcessor p;
    setReal (p, "kickDecay", 2500.0f);
    const auto& c = GetParam();
    EXPECT_EQ (thud::renderSound (p.currentValues(), 0, c.rate, false, c.seconds).getNumSamples(), c.samples);
}

// Short caps on a long kick: the cut falls inside the sound in every row.
INSTANTIATE_TEST_SUITE_P (Table, RenderCapLength, testing::Values (CapCase { 44100.0, 0.1, 4410 },
                                                                   CapCase { 44100.0, 0.0123, 542 },
                                                                   CapCase { 48000.0, 0.25, 12000 },
                                                                   CapCase { 96000.0, 0.01, 960 }));

// ---------------------------------------------------------------------------------------------
// A hot sound: the output gain pushes it far over full scale, the knee keeps it below 1.0.
struct HotCase
{
    int sound;
    const char* levelId;
};

void PrintTo (const HotCase& c, std::ostream* os) { *os << c.levelId; }

class RenderHot : public testing::TestWithParam<HotCase> {};

TEST_P (RenderHot, NeverReachesFullScale)
{
    const auto& c = GetParam();
    KitProcessor p;
    setReal (p, c.levelId, 6.0f);
    setReal (p, "output", 6.0f);
    setReal (p, "kickDrive", 100.0f);
    const auto r = thud::renderSound (p.currentValues(), c.sound, exportRate, true, 12.0);
    const float peak = peakOf (r);
    EXPECT_LT (peak, 1.0f);
    EXPECT_GT (peak, 0.8f) << "the sound was not hot enough to reach the knee";
}

TEST (RenderHotClip, KneeStaysBelowOneForAnyInput)
{
    // tanh in single precision rounds to 1 for large arguments; the knee must still stay under.
    for (float x : { 1.0f, 2.0f, 2.7f, 10.0f, 1000.0f, 1.0e30f })
    {
        EXPECT_LT (thud::softClip (x), 1.0f) << x;
        EXPECT_GT (thud::softClip (-x), -1.0f) << x;
    }
}

// Rows 1 to 4 depend on the snare, clap and hat voices.
INSTANTIATE_TEST_SUITE_P (Table, RenderHot, testing::Values (HotCase { 0, "kickLevel" }, HotCase { 1, "snareLevel" },
                                                             HotCase { 2, "clapLevel" }, HotCase { 3, "hatClosedLevel" },
                                                             HotCase { 4, "hatOpenLevel" }),
                          [] (const auto& info) { return std::string (info.param.levelId); });

TEST (RenderGain, OutputLevelScalesTheRender)
{
    KitProcessor p;
    setReal (p, "kickLevel", -12.0f);   // far below the knee at both output levels
    const auto unity = thud::renderSound (p.currentValues(), 0, exportRate, false, 12.0);
    setReal (p, "output", -6.0f);
    const auto lower = thud::renderSound (p.currentValues(), 0, exportRate, false, 12.0);
    const float g = juce::Decibels::decibelsToGain (-6.0f);
    const int n = std::min (unity.getNumSamples(), lower.getNumSamples()) - 64;
    ASSERT_GT (n, 1000);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (lower.getSample (0, i), unity.getSample (0, i) * g, 1.0e-6f) << i;
}

// ---------------------------------------------------------------------------------------------
// Trim: 10 ms (441 samples at 44.1 kHz) stay after the last sample above 0.0001, and the render
// stops well before the cap once the engine is silent.
class RenderTrim : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P (RenderTrim, LeavesTenMillisecondsAfterTheLastAudibleSample)
{
    const int sound = std::get<0> (GetParam());
    KitProcessor p;
    setReal (p, "kickSpace", 30.0f);
    const auto r = thud::renderSound (p.currentValues(), sound, exportRate, std::get<1> (GetParam()), 12.0);
    const int last = lastAudible (r);
    ASSERT_GT (last, 100) << "the sound is silent";
    EXPECT_EQ (r.getNumSamples() - (last + 1), 441);
    EXPECT_LT (r.getNumSamples(), capSamples);
    EXPECT_EQ (r.getNumChannels(), 2);
    // The fade ends on 1/64 of the sample that was there.
    EXPECT_LT (std::abs (r.getSample (0, r.getNumSamples() - 1)), 0.0001f / 32.0f);
}

// Rows for sounds 1 to 4 depend on their voices.
INSTANTIATE_TEST_SUITE_P (Table, RenderTrim, testing::Combine (testing::Range (0, 5), testing::Bool()),
                          [] (const auto& info) {
                              return juce::String (soundNames[std::get<0> (info.param)]).removeCharacters (" ").toStdString()
                                     + (std::get<1> (info.param) ? "ReverbOn" : "ReverbOff");
                          });

struct SilentCase
{
    double rate;
    int samples;
};

void PrintTo (const SilentCase& c, std::ostream* os) { *os << c.rate << " Hz"; }

class RenderSilent : public testing::TestWithParam<SilentCase> {};

TEST_P (RenderSilent, KeepsOneSamplePlusTenMilliseconds)
{
    // A sound index the engine does not play: the render is silent, the last audible index
    // counts as 0, and at least 20 ms are rendered before the silence can stop it.
    DrumEngine engine (offlineRenderSeed);
    const auto r = renderOffline (engine, 7, GetParam().rate, 0.0f, 12.0);
    EXPECT_EQ (r.getNumSamples(), GetParam().samples);
    EXPECT_EQ (peakOf (r), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Table, RenderSilent, testing::Values (SilentCase { 44100.0, 442 }, SilentCase { 48000.0, 481 },
                                                                SilentCase { 96000.0, 961 }));

TEST (RenderReverbFlag, ReverbOffIgnoresTheSend)
{
    // Off, the shared reverb is neither processed nor mixed in, so the send makes no difference.
    KitProcessor p;
    setReal (p, "kickSpace", 80.0f);
    const auto off = thud::renderSound (p.currentValues(), 0, exportRate, false, 12.0);
    const auto on = thud::renderSound (p.currentValues(), 0, exportRate, true, 12.0);
    setReal (p, "kickSpace", 0.0f);
    const auto dry = thud::renderSound (p.currentValues(), 0, exportRate, true, 12.0);
    EXPECT_TRUE (identical (off, dry));
    EXPECT_GT (on.getNumSamples(), off.getNumSamples() + 4410) << "the reverb tail should make it longer";
}

TEST (RenderRouting, CapturesTheSoundWhateverItsOwnOutputSwitch)
{
    KitProcessor p;
    const auto main = thud::renderSound (p.currentValues(), 0, exportRate, true, 12.0);
    setReal (p, "kickOwnOut", 1.0f);
    setReal (p, "reverbOwnOut", 1.0f);
    EXPECT_TRUE (identical (main, thud::renderSound (p.currentValues(), 0, exportRate, true, 12.0)));
}

// ---------------------------------------------------------------------------------------------
// The WAV file as a reader sees it: 24-bit integer PCM, 44.1 kHz, stereo, the render's samples
// within one 24-bit step.
TEST (WavFile, ReadsBackAsTwentyFourBitStereoEqualToTheRender)
{
    KitProcessor p;
    setReal (p, "kickLevel", 6.0f);
    setReal (p, "output", 6.0f);   // hot, so values near full scale are checked too
    const auto r = thud::renderSound (p.currentValues(), 0, exportRate, true, 12.0);
    const auto file = juce::File ("~/render-test.wav");
    ASSERT_TRUE (writeWav (r, file, exportRate));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_FALSE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) r.getNumSamples());

    juce::AudioBuffer<float> back (2, r.getNumSamples());
    ASSERT_TRUE (reader->read (&back, 0, r.getNumSamples(), 0, true, true));
    const float step = 1.0f / 8388608.0f;
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < r.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (back.getSample (ch, i) - r.getSample (ch, i)));
    EXPECT_LE (worst, step);
    EXPECT_GT (peakOf (back), 0.8f);
    reader.reset();
    file.deleteFile();
}

TEST (WavFile, ReplacesAnExistingLargerFile)
{
    const auto file = juce::File ("~/render-replace.wav");
    juce::MemoryBlock junk (100000, true);
    ASSERT_TRUE (file.replaceWithData (junk.getData(), junk.getSize()));
    juce::AudioBuffer<float> b (2, 100);
    b.clear();
    ASSERT_TRUE (writeWav (b, file, exportRate));
    // A 44-byte header and 100 frames of 6 bytes; stale bytes of the old file would show here.
    EXPECT_LT (file.getSize(), 1000);
    EXPECT_GE (file.getSize(), 600);
    file.deleteFile();
}

TEST (WavFile, UnwritablePlacesReturnFalse)
{
    juce::AudioBuffer<float> b (2, 100);
    b.clear();
    const auto tmp = juce::File ("~");   // the test process has a HOME of its own
    const auto notAFolder = tmp.getChildFile ("render-plain-file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    EXPECT_FALSE (writeWav (b, notAFolder.getChildFile ("out.wav"), exportRate));
    EXPECT_FALSE (writeWav (b, tmp.getChildFile ("no-such-folder").getChildFile ("out.wav"), exportRate));
    EXPECT_FALSE (tmp.getChildFile ("no-such-folder").exists());
    notAFolder.deleteFile();
}

// ---------------------------------------------------------------------------------------------
TEST (ExportsFolder, IsUnderTheDocumentsFolderAndExists)
{
    const auto expected = juce::File ("~/Documents/Quillmoor/Thudwork/Exports");
    ASSERT_FALSE (expected.exists());
    const auto folder = exportsFolder();
    EXPECT_EQ (folder, expected);
    EXPECT_TRUE (folder.isDirectory());
}

struct NameCase
{
    const char* preset;
    const char* sound;
    const char* expected;
};

void PrintTo (const NameCase& c, std::ostream* os) { *os << "\"" << c.preset << "\" + " << c.sound; }

class ExportFileName : public testing::TestWithParam<NameCase> {};

TEST_P (ExportFileName, FollowsTheRule)
{
    const auto& c = GetParam();
    EXPECT_EQ (exportFileName (juce::String::fromUTF8 (c.preset), c.sound), juce::String::fromUTF8 (c.expected));
}

INSTANTIATE_TEST_SUITE_P (Table, ExportFileName, testing::Values (
    NameCase { "Beats/Rolling", "Kick", "Rolling - Kick.wav" },
    NameCase { "Trance Classic", "Kick", "Trance Classic - Kick.wav" },
    NameCase { "Factory/808 Machine", "Closed Hat", "808 Machine - Closed Hat.wav" },
    NameCase { "Drums/Live/Tight", "Open Hat", "Tight - Open Hat.wav" },
    NameCase { "Init", "Snare", "Init - Snare.wav" },
    NameCase { "Deep.Low", "Clap", "Deep.Low - Clap.wav" },
    NameCase { "A\"B#C@D,E;F:G<H>I*J^K|L?M\\N", "Kick", "ABCDEFGHIJKLMN - Kick.wav" },
    NameCase { "Folder/Who? Me: \"yes\"", "Snare", "Who Me yes - Snare.wav" },
    NameCase { "Ends with slash/", "Kick", " - Kick.wav" },
    NameCase { "Grüße", "Kick", "Grüße - Kick.wav" }));

class LongExportFileName : public testing::TestWithParam<int> {};

TEST_P (LongExportFileName, StaysWithin128CharactersAndKeepsTheSoundApart)
{
    const int length = GetParam();
    const auto preset = "Folder/" + juce::String::repeatedString ("x", length);
    juce::StringArray names;
    for (const auto* sound : soundNames)
    {
        const auto name = exportFileName (preset, sound);
        EXPECT_LE (name.length(), 128) << name;
        EXPECT_TRUE (name.endsWith (juce::String (" - ") + sound + ".wav")) << name;
        EXPECT_TRUE (name.startsWith ("xxxx")) << name;
        names.addIfNotAlreadyThere (name);
    }
    EXPECT_EQ (names.size(), 5) << "two sounds of a kit would overwrite each other";
}

// 117 x's plus " - Kick.wav" is exactly 128; longer names are shortened in the preset part.
INSTANTIATE_TEST_SUITE_P (Table, LongExportFileName, testing::Values (100, 117, 118, 128, 129, 300));

TEST (ExportFileNameLength, ShortNamesAreNotShortened)
{
    const auto name = exportFileName (juce::String::repeatedString ("y", 117), "Kick");
    EXPECT_EQ (name.length(), 128);
    EXPECT_EQ (name, juce::String::repeatedString ("y", 117) + " - Kick.wav");
}

} // namespace
