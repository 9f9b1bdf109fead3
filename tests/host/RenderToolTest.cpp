// thudwork-render end to end: the built tool against the built bundle, with the temporary HOME
// the test main sets up, reading back the WAV files it writes.
#include "HostedPlugin.h"
#include "TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include "TmpfsMount.h"

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
#ifdef THUDWORK_RENDER_TOOL
const juce::File renderTool { THUDWORK_RENDER_TOOL };
#else
const juce::File renderTool;
#endif

struct ToolRun
{
    int exitCode = -1;
    juce::String errors;   // everything the tool wrote on stderr
};

// Runs the tool with the given arguments and collects its stderr and exit code. A run that
// takes longer than the timeout is killed and reported with exit code -1.
// `asUser` runs the tool through setpriv as an unprivileged user (nobody), for the cases that
// file permissions decide: root reads any file whatever its mode.
ToolRun runTool (const juce::StringArray& arguments, int timeoutMs = 120000, bool asUser = false)
{
    // stdout goes to a file so that only stderr comes back through the pipe.
    juce::StringArray command { "/bin/sh", "-c" };
    juce::StringArray quoted;
    if (asUser)
        quoted.addArray ({ "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" });
    quoted.add (renderTool.getFullPathName().quoted ('\''));
    for (const auto& a : arguments)
        quoted.add ("'" + a.replace ("'", "'\\''") + "'");
    command.add (quoted.joinIntoString (" ") + " 2>&1 1>/dev/null");

    juce::ChildProcess child;
    ToolRun run;
    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return run;
    run.errors = child.readAllProcessOutput();
    if (! child.waitForProcessToFinish (timeoutMs))
    {
        child.kill();
        return run;
    }
    run.exitCode = (int) child.getExitCode();
    return run;
}

struct Wav
{
    double sampleRate = 0.0;
    unsigned int bits = 0;
    juce::AudioBuffer<float> samples;
};

bool readWav (const juce::File& file, Wav& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels != 2)
        return false;
    wav.sampleRate = reader->sampleRate;
    wav.bits = reader->bitsPerSample;
    wav.samples.setSize (2, (int) reader->lengthInSamples);
    return reader->read (&wav.samples, 0, (int) reader->lengthInSamples, 0, true, true);
}

float peak (const Wav& w, double fromSeconds, double toSeconds)
{
    const int a = juce::jlimit (0, w.samples.getNumSamples(), (int) (fromSeconds * w.sampleRate));
    const int b = juce::jlimit (0, w.samples.getNumSamples(), (int) (toSeconds * w.sampleRate));
    if (b <= a)
        return 0.0f;
    return std::max (w.samples.getMagnitude (0, a, b - a), w.samples.getMagnitude (1, a, b - a));
}

class RenderTool : public testing::Test
{
protected:
    void SetUp() override
    {
        if (renderTool == juce::File() || ! renderTool.existsAsFile())
            GTEST_SKIP() << "thudwork-render was not built (THUDWORK_TOOLS off)";
        ASSERT_TRUE (thudtest::bundlePath().isDirectory()) << thudtest::bundlePath().getFullPathName();
        ASSERT_TRUE (work.createDirectory());
        ASSERT_TRUE (out.createDirectory());
    }

    void TearDown() override { work.deleteRecursively(); }

    juce::StringArray withPlugin (juce::StringArray args) const
    {
        args.add ("--plugin");
        args.add (thudtest::bundlePath().getFullPathName());
        return args;
    }

    juce::File work = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("render-tool-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    juce::File out = work.getChildFile ("out");
};

// ---------------------------------------------------------------------------------------------
// The built-in groove, as the tool's help describes it: two bars of sixteenths at 120 BPM.
struct SoundLine
{
    const char* bus;
    std::vector<int> steps;
    double reach;   // how long a hit may still be heard (chokes included), seconds
};

const std::vector<SoundLine>& grooveLines()
{
    static const std::vector<SoundLine> lines = {
        { "Kick", { 0, 6, 10, 16, 22, 26 }, 0.6 },
        { "Snare", { 4, 12, 20, 28 }, 0.9 },
        { "Clap", { 28 }, 10.0 },
        { "Closed Hat", { 0, 2, 4, 6, 8, 10, 12, 16, 18, 20, 22, 24, 26, 28, 30 }, 0.22 },
        { "Open Hat", { 14 }, 0.3 },   // choked by the closed hat a quarter note later
    };
    return lines;
}

constexpr double stepSeconds = 0.125;

// Depends on the snare, clap and hat voices for the rows other than the kick.
TEST_F (RenderTool, GrooveStemsHaveEnergyOnlyWhereTheirNotesAre)
{
    const auto base = out.getChildFile ("groove.wav");
    // With the hats' send off only the snare and the clap feed the reverb, so its stem must stay
    // silent until the first snare.
    const auto run = runTool (withPlugin ({ "--stems", "--set", "hatSpace=0", "-o", base.getFullPathName() }));
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    EXPECT_FALSE (base.exists()) << "with --stems the name is only the base of the stem files";

    Wav main;
    ASSERT_TRUE (readWav (out.getChildFile ("groove - Main.wav"), main));
    EXPECT_EQ (main.bits, 24u);
    EXPECT_EQ (main.sampleRate, 44100.0);
    EXPECT_EQ (peak (main, 0.0, 100.0), 0.0f) << "every own output is on, so the main output is empty";

    for (const auto& line : grooveLines())
    {
        SCOPED_TRACE (line.bus);
        Wav stem;
        ASSERT_TRUE (readWav (out.getChildFile (juce::String ("groove - ") + line.bus + ".wav"), stem));
        EXPECT_EQ (stem.samples.getNumSamples(), main.samples.getNumSamples()) << "stems must line up";

        for (int step : line.steps)
            EXPECT_GT (peak (stem, step * stepSeconds, step * stepSeconds + 0.015), 0.01f)
                << "no hit at step " << step;

        // Away from its notes a stem is silent: every 5 ms window that no note of this sound
        // can reach.
        const double length = stem.samples.getNumSamples() / stem.sampleRate;
        for (double t = 0.0; t + 0.005 < length; t += 0.005)
        {
            bool reachable = false;
            for (int step : line.steps)
            {
                const double onset = step * stepSeconds;
                reachable = reachable || (t + 0.005 > onset - 0.001 && t < onset + line.reach);
            }
            if (! reachable)
            {
                ASSERT_LT (peak (stem, t, t + 0.005), 0.001f) << "sound at " << t << " s";
            }
        }
    }

    Wav reverb;
    ASSERT_TRUE (readWav (out.getChildFile ("groove - Reverb.wav"), reverb));
    EXPECT_EQ (peak (reverb, 0.0, 0.5), 0.0f) << "nothing sends to the reverb before the first snare";
    EXPECT_GT (peak (reverb, 0.5, 100.0), 0.001f) << "the snare and the clap send to the reverb";
}

TEST_F (RenderTool, DefaultGrooveMixIsTheSumOfTheSoundsAndFindsTheBundleInHome)
{
    // No --plugin: the tool looks in ~/.vst3, as after tools/run.sh.
    const auto installed = juce::File ("~/.vst3/Thudwork.vst3");
    ASSERT_TRUE (installed.getParentDirectory().createDirectory());
    ASSERT_TRUE (thudtest::bundlePath().copyDirectoryTo (installed));

    const auto mix = out.getChildFile ("demo.wav");
    const auto run = runTool ({ "-o", mix.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    Wav wav;
    ASSERT_TRUE (readWav (mix, wav));
    EXPECT_EQ (wav.bits, 24u);
    EXPECT_GT (wav.samples.getNumSamples(), (int) (3.75 * 44100));
    EXPECT_LT (wav.samples.getNumSamples(), (int) (20.0 * 44100));
    EXPECT_LT (peak (wav, 0.0, 100.0), 1.0f);

    // The kick alone plays at 0 s, the kick and a snare at 0.5 s: both must be in the mix.
    for (const auto& line : grooveLines())
        for (int step : line.steps)
            EXPECT_GT (peak (wav, step * stepSeconds, step * stepSeconds + 0.015), 0.01f)
                << line.bus << " missing from the mix at step " << step;
    installed.deleteRecursively();
}

// ---------------------------------------------------------------------------------------------
// A MIDI file with a tempo change: 120 BPM for one bar, then 60 BPM. Kicks at ticks 0, 1920,
// 2400 and 2880 (480 per quarter) land at 0, 2, 3 and 4 seconds; a player that ignored the
// change would put the last two at 2.5 and 3 seconds.
juce::File writeTempoChangeFile (const juce::File& file)
{
    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 1920.0);
    juce::MidiMessageSequence notes;
    for (double tick : { 0.0, 1920.0, 2400.0, 2880.0 })
    {
        notes.addEvent (juce::MidiMessage::noteOn (3, 36, (juce::uint8) 120), tick);
        notes.addEvent (juce::MidiMessage::noteOff (3, 36), tick + 120.0);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (tempo);
    midi.addTrack (notes);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    midi.writeTo (stream, 1);
    return file;
}

std::vector<int> onsets (const Wav& w)
{
    // The first sample above 0.05 after at least 20 ms below 0.02 starts a hit.
    std::vector<int> found;
    const int quiet = (int) (0.02 * w.sampleRate);
    int quietRun = 0;
    bool armed = true;
    for (int i = 0; i < w.samples.getNumSamples(); ++i)
    {
        const float a = std::max (std::abs (w.samples.getSample (0, i)), std::abs (w.samples.getSample (1, i)));
        if (armed && a > 0.05f)
        {
            found.push_back (i);
            armed = false;
        }
        quietRun = a < 0.02f ? quietRun + 1 : 0;
        armed = armed || quietRun >= quiet;
    }
    return found;
}

struct TempoCase
{
    const char* rate;
    const char* block;
};

void PrintTo (const TempoCase& c, std::ostream* os) { *os << c.rate << " Hz, block " << c.block; }

class RenderToolTempo : public RenderTool, public testing::WithParamInterface<TempoCase> {};

TEST_P (RenderToolTempo, NotesLandOnTheTempoMap)
{
    const auto mid = writeTempoChangeFile (work.getChildFile ("tempo.mid"));
    const auto wavFile = out.getChildFile ("tempo.wav");
    const auto run = runTool (withPlugin ({ "--midi", mid.getFullPathName(), "-o", wavFile.getFullPathName(), "--rate",
                                            GetParam().rate, "--block", GetParam().block }));
    ASSERT_EQ (run.exitCode, 0) << run.errors;

    Wav wav;
    ASSERT_TRUE (readWav (wavFile, wav));
    const double rate = juce::String (GetParam().rate).getDoubleValue();
    EXPECT_EQ (wav.sampleRate, rate);
    const auto hits = onsets (wav);
    juce::String found;
    for (int h : hits)
        found << juce::String (h / rate, 4) << " s ";
    ASSERT_EQ (hits.size(), 4u) << "hits at " << found;
    const double expected[] = { 0.0, 2.0, 3.0, 4.0 };
    for (size_t i = 0; i < 4; ++i)
    {
        // The kick's 0.3 ms attack crosses 0.05 within a millisecond of its note.
        EXPECT_GE (hits[i], (int) (expected[i] * rate)) << "hit " << i;
        EXPECT_LE (hits[i], (int) (expected[i] * rate + 0.001 * rate)) << "hit " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, RenderToolTempo, testing::Values (TempoCase { "44100", "512" }, TempoCase { "48000", "100" },
                                                                   TempoCase { "96000", "4096" }));

// --set reaches the hosted plug-in in the parameter's own units, and from the first sample: the
// output level of -6 dB halves every sample of a noise-free kick (both renders stay below the
// clipper's knee), with no 50 ms gain ramp at the start.
TEST_F (RenderTool, SetValuesApplyInRealUnitsFromTheFirstSample)
{
    const auto mid = writeTempoChangeFile (work.getChildFile ("kicks.mid"));
    auto render = [&] (const char* output, const char* name) {
        const auto file = out.getChildFile (name);
        const auto run = runTool (withPlugin ({ "--midi", mid.getFullPathName(), "--set", "kickClickType=1", "--set",
                                                juce::String ("output=") + output, "-o", file.getFullPathName() }));
        EXPECT_EQ (run.exitCode, 0) << run.errors;
        Wav wav;
        EXPECT_TRUE (readWav (file, wav));
        return wav;
    };
    const auto unity = render ("0", "unity.wav");
    const auto lower = render ("-6", "lower.wav");
    ASSERT_GT (unity.samples.getNumSamples(), 44100);
    const int n = std::min (unity.samples.getNumSamples(), lower.samples.getNumSamples()) - 64;
    const float g = juce::Decibels::decibelsToGain (-6.0f);
    float worst = 0.0f;
    for (int i = 0; i < n; ++i)
        worst = std::max (worst, std::abs (lower.samples.getSample (0, i) - g * unity.samples.getSample (0, i)));
    EXPECT_LT (worst, 3.0e-7f);   // two 24-bit roundings
    EXPECT_GT (peak (unity, 0.0, 0.05), 0.3f);
}

// ---------------------------------------------------------------------------------------------
TEST_F (RenderTool, KitExportWritesFiveFilesNamedAfterThePreset)
{
    const auto preset = work.getChildFile ("Rolling.thpreset");
    ASSERT_TRUE (preset.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Thudwork>\r\n"
                                         "  <PARAM id=\"kickDecay\" value=\"900.0\"/>\r\n"
                                         "  <PARAM id=\"kickLiving\" value=\"100.0\"/>\r\n</Thudwork>\r\n"));
    const auto kit = out.getChildFile ("kit");
    const auto run = runTool (withPlugin ({ "--preset", preset.getFullPathName(), "--export-kit", kit.getFullPathName() }));
    ASSERT_EQ (run.exitCode, 0) << run.errors;

    for (const char* sound : { "Kick", "Snare", "Clap", "Closed Hat", "Open Hat" })
    {
        Wav wav;
        ASSERT_TRUE (readWav (kit.getChildFile (juce::String ("Rolling - ") + sound + ".wav"), wav)) << sound;
        EXPECT_EQ (wav.bits, 24u);
        EXPECT_EQ (wav.sampleRate, 44100.0);
        EXPECT_LE (wav.samples.getNumSamples(), 529200);
        EXPECT_GE (wav.samples.getNumSamples(), 442);
    }

    // The preset's longer decay reaches the kick; the trim leaves 441 samples after its last
    // audible sample.
    Wav kick;
    ASSERT_TRUE (readWav (kit.getChildFile ("Rolling - Kick.wav"), kick));
    int last = kick.samples.getNumSamples() - 1;
    while (last > 0 && std::abs (kick.samples.getSample (0, last)) <= 0.0001f && std::abs (kick.samples.getSample (1, last)) <= 0.0001f)
        --last;
    // 24-bit rounding can move the last sample above 0.0001 just under it: one sample either way.
    EXPECT_NEAR (kick.samples.getNumSamples() - (last + 1), 441, 1);
    EXPECT_GT (kick.samples.getNumSamples(), (int) (0.9 * 44100)) << "kickDecay 900 ms from the preset was not applied";
    EXPECT_GT (peak (kick, 0.0, 0.05), 0.3f);
}

// ---------------------------------------------------------------------------------------------
// Bad input: one line on stderr naming what and where, a defined exit code, and no file at all
// in the output folder (not even a temporary one).
struct BadCase
{
    const char* name;
    std::vector<std::string> args;   // "{work}" and "{out}" stand for the folders
    int exitCode;
    const char* message;             // the expected line, with the same placeholders
};

void PrintTo (const BadCase& c, std::ostream* os) { *os << c.name; }

class RenderToolBadInput : public RenderTool, public testing::WithParamInterface<BadCase> {};

TEST_P (RenderToolBadInput, FailsWithOneLineAndWritesNothing)
{
    const auto& c = GetParam();
    auto expand = [this] (const juce::String& s) {
        return s.replace ("{work}", work.getFullPathName()).replace ("{out}", out.getFullPathName());
    };

    ASSERT_TRUE (work.getChildFile ("text.mid").replaceWithText ("this is not MIDI\n"));
    const char header[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 1, (char) 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0x7f };
    ASSERT_TRUE (work.getChildFile ("cut.mid").replaceWithData (header, sizeof (header)));
    ASSERT_TRUE (work.getChildFile ("folder.mid").createDirectory());
    ASSERT_TRUE (work.getChildFile ("plain").replaceWithText ("x"));
    ASSERT_TRUE (work.getChildFile ("notxml.thpreset").replaceWithText ("<Thudwork><PARAM"));
    ASSERT_TRUE (work.getChildFile ("other.thpreset").replaceWithText ("<OtherSynth><PARAM id=\"kickTune\" value=\"50\"/></OtherSynth>"));
    ASSERT_TRUE (work.getChildFile ("unknown.thpreset").replaceWithText ("<Thudwork><PARAM id=\"kickTune\" value=\"50\"/><PARAM id=\"wobble\" value=\"1\"/></Thudwork>"));
    ASSERT_TRUE (work.getChildFile ("range.thpreset").replaceWithText ("<Thudwork><PARAM id=\"snareTune\" value=\"13\"/></Thudwork>"));

    juce::StringArray args;
    for (const auto& a : c.args)
        args.add (expand (a));
    const auto run = runTool (args);

    EXPECT_EQ (run.exitCode, c.exitCode) << run.errors;
    const auto line = run.errors.trimEnd();
    EXPECT_FALSE (line.containsChar ('\n')) << "more than one line: " << line;
    EXPECT_EQ (line, "thudwork-render: " + expand (c.message));

    juce::Array<juce::File> left;
    out.findChildFiles (left, juce::File::findFilesAndDirectories, true, "*");
    EXPECT_TRUE (left.isEmpty()) << "left behind: " << left.getFirst().getFullPathName();
}

const std::string plugin = THUDWORK_BUNDLE_PATH;

INSTANTIATE_TEST_SUITE_P (Table, RenderToolBadInput, testing::Values (
    BadCase { "MidiMissing", { "--plugin", plugin, "--midi", "{work}/none.mid", "-o", "{out}/a.wav" }, 3,
              "MIDI file not found: {work}/none.mid" },
    BadCase { "MidiIsAFolder", { "--plugin", plugin, "--midi", "{work}/folder.mid", "-o", "{out}/a.wav" }, 3,
              "MIDI file is a folder: {work}/folder.mid" },
    BadCase { "NotMidi", { "--plugin", plugin, "--midi", "{work}/text.mid", "-o", "{out}/a.wav" }, 3,
              "not a standard MIDI file: {work}/text.mid" },
    BadCase { "TruncatedMidi", { "--plugin", plugin, "--midi", "{work}/cut.mid", "-o", "{out}/a.wav" }, 3,
              "not a standard MIDI file: {work}/cut.mid" },
    BadCase { "UnknownParameter", { "--plugin", plugin, "--set", "wobble=1", "-o", "{out}/a.wav" }, 4,
              "unknown parameter ID \"wobble\": --set wobble=1" },
    BadCase { "ValueAboveRange", { "--plugin", plugin, "--set", "kickDecay=99999", "-o", "{out}/a.wav" }, 4,
              "value 99999 for kickDecay is out of range (20 to 2500): --set kickDecay=99999" },
    BadCase { "ValueBelowRange", { "--plugin", plugin, "--set", "output=-30", "-o", "{out}/a.wav" }, 4,
              "value -30 for output is out of range (-24 to 6): --set output=-30" },
    BadCase { "ChoiceNotWhole", { "--plugin", plugin, "--set", "snareType=1.5", "-o", "{out}/a.wav" }, 4,
              "value 1.5 for snareType is out of range (a whole number 0 to 5): --set snareType=1.5" },
    BadCase { "ValueNotANumber", { "--plugin", plugin, "--set", "kickTune=low", "-o", "{out}/a.wav" }, 4,
              "value \"low\" for kickTune is not a number: --set kickTune=low" },
    BadCase { "PresetMissing", { "--plugin", plugin, "--preset", "{work}/none.thpreset", "-o", "{out}/a.wav" }, 3,
              "preset file not found: {work}/none.thpreset" },
    BadCase { "PresetNotXml", { "--plugin", plugin, "--preset", "{work}/notxml.thpreset", "-o", "{out}/a.wav" }, 3,
              "preset file is not valid XML: {work}/notxml.thpreset" },
    BadCase { "PresetOfAnotherProduct", { "--plugin", plugin, "--preset", "{work}/other.thpreset", "-o", "{out}/a.wav" }, 3,
              "not a Thudwork preset (its root element is <OtherSynth>): {work}/other.thpreset" },
    BadCase { "PresetUnknownParameter", { "--plugin", plugin, "--preset", "{work}/unknown.thpreset", "-o", "{out}/a.wav" }, 4,
              "unknown parameter ID \"wobble\" in preset {work}/unknown.thpreset" },
    BadCase { "PresetValueOutOfRange", { "--plugin", plugin, "--preset", "{work}/range.thpreset", "-o", "{out}/a.wav" }, 4,
              "value 13 for snareTune is out of range (-12 to 12) in preset {work}/range.thpreset" },
    BadCase { "OutputUnderAFile", { "--plugin", plugin, "-o", "{work}/plain/a.wav" }, 5,
              "output cannot be written: {work}/plain/a.wav" },
    BadCase { "OutputFolderMissing", { "--plugin", plugin, "-o", "{work}/missing/a.wav" }, 5,
              "output cannot be written: {work}/missing/a.wav" },
    BadCase { "OutputIsAFolder", { "--plugin", plugin, "-o", "{out}" }, 5, "output is a folder, not a file: {out}" },
    BadCase { "StemsUnderAFile", { "--plugin", plugin, "--stems", "-o", "{work}/plain/a.wav" }, 5,
              "output cannot be written: {work}/plain/a - Main.wav" },
    BadCase { "KitFolderIsAFile", { "--plugin", plugin, "--export-kit", "{work}/plain" }, 5,
              "kit folder is a file: {work}/plain" },
    BadCase { "NoPlugin", { "--plugin", "{work}/none.vst3", "-o", "{out}/a.wav" }, 6,
              "no Thudwork plug-in found at {work}/none.vst3 (install it with tools/run.sh or give --plugin PATH)" },
    BadCase { "KitWithNoPlugin", { "--plugin", "{work}/none.vst3", "--export-kit", "{out}/kit" }, 6,
              "no Thudwork plug-in found at {work}/none.vst3 (install it with tools/run.sh or give --plugin PATH)" },
    BadCase { "KitFolderUnderAFile", { "--plugin", plugin, "--export-kit", "{work}/plain/kit" }, 5,
              "kit folder cannot be created: {work}/plain/kit" },
    BadCase { "NotAPlugin", { "--plugin", "{work}/folder.mid", "-o", "{out}/a.wav" }, 6,
              "not a Thudwork VST3 bundle: {work}/folder.mid" },
    BadCase { "UnknownOption", { "--plugin", plugin, "--loud", "-o", "{out}/a.wav" }, 2, "unknown option: --loud (see --help)" },
    BadCase { "BadRate", { "--plugin", plugin, "--rate", "fast", "-o", "{out}/a.wav" }, 2,
              "sample rate must be a number from 8000 to 384000: --rate fast" },
    BadCase { "NothingToWrite", { "--plugin", plugin }, 2,
              "nothing to write: give -o FILE.wav and/or --export-kit DIR (see --help)" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RenderTool, UnreadableMidiFileIsReported)
{
    const auto mid = writeTempoChangeFile (work.getChildFile ("locked.mid"));
    ASSERT_EQ (chmod (mid.getFullPathName().toRawUTF8(), 0), 0);
    // Root reads a file of mode 0 all the same, so as root the tool runs as nobody.
    const bool asUser = geteuid() == 0;
    const auto run = runTool (withPlugin ({ "--midi", mid.getFullPathName(), "-o", out.getChildFile ("a.wav").getFullPathName() }),
                              120000, asUser);
    EXPECT_EQ (run.exitCode, 3);
    EXPECT_EQ (run.errors.trimEnd(), "thudwork-render: MIDI file cannot be read: " + mid.getFullPathName());
    EXPECT_FALSE (out.getChildFile ("a.wav").exists());
}

TEST_F (RenderTool, ExistingOutputIsReplacedWholeOnSuccess)
{
    const auto file = out.getChildFile ("again.wav");
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old ", 500000)));
    const auto run = runTool (withPlugin ({ "--set", "kickLevel=-6", "-o", file.getFullPathName() }));
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    Wav wav;
    ASSERT_TRUE (readWav (file, wav));
    // The samples plus a header of a few dozen bytes; any of the old 2 MB would show.
    const auto samplesBytes = (juce::int64) wav.samples.getNumSamples() * 6;
    EXPECT_GT (file.getSize(), samplesBytes);
    EXPECT_LT (file.getSize(), samplesBytes + 512);

    juce::Array<juce::File> all;
    out.findChildFiles (all, juce::File::findFilesAndDirectories, false, "*");
    EXPECT_EQ (all.size(), 1) << "a temporary file was left behind";
}

// ---------------------------------------------------------------------------------------------
// Hostile inputs: each refused with its one line and exit code, quickly (a preset nested 100,000
// deep used to overflow the stack, "<?x y?>text" to spin for ever, a file of a quarter of a
// million attributes to take most of a minute), and nothing written.
juce::MemoryBlock textBlock (const std::string& s) { return juce::MemoryBlock (s.data(), s.size()); }

std::string repeatText (const std::string& unit, int count)
{
    std::string s;
    s.reserve (unit.size() * (size_t) count);
    for (int i = 0; i < count; ++i)
        s += unit;
    return s;
}

// A Standard MIDI File: the header's fields and the tracks' bytes as given.
juce::MemoryBlock midiBytes (int format, int trackCount, int division, const std::vector<juce::MemoryBlock>& tracks)
{
    juce::MemoryOutputStream out;
    out.write ("MThd", 4);
    out.writeIntBigEndian (6);
    out.writeShortBigEndian ((short) format);
    out.writeShortBigEndian ((short) trackCount);
    out.writeShortBigEndian ((short) division);
    for (const auto& t : tracks)
    {
        out.write ("MTrk", 4);
        out.writeIntBigEndian ((int) t.getSize());
        out.write (t.getData(), t.getSize());
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock bytes (std::initializer_list<int> list)
{
    juce::MemoryOutputStream out;
    for (int b : list)
        out.writeByte ((char) b);
    return out.getMemoryBlock();
}

juce::MemoryBlock randomBytes (size_t count, juce::int64 seed)
{
    juce::Random r (seed);
    juce::MemoryBlock m (count);
    r.fillBitsRandomly (m.getData(), m.getSize());
    return m;
}

struct HostileFile
{
    const char* name;
    const char* option;                      // --preset or --midi
    std::function<juce::MemoryBlock()> contents;
    int exitCode;
    const char* message;                     // "{file}" stands for the file's path
};

void PrintTo (const HostileFile& c, std::ostream* os) { *os << c.name; }

class RenderToolHostileInput : public RenderTool, public testing::WithParamInterface<HostileFile> {};

TEST_P (RenderToolHostileInput, IsRefusedQuicklyWithOneLineAndWritesNothing)
{
    const auto& c = GetParam();
    const auto file = work.getChildFile (juce::String (c.name) + (juce::String (c.option) == "--midi" ? ".mid" : ".thpreset"));
    const auto data = c.contents();
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));

    const auto start = std::chrono::steady_clock::now();
    const auto run = runTool (withPlugin ({ c.option, file.getFullPathName(), "-o", out.getChildFile ("a.wav").getFullPathName() }), 30000);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ (run.exitCode, c.exitCode) << run.errors;
    EXPECT_EQ (run.errors.trimEnd(), "thudwork-render: " + juce::String (c.message).replace ("{file}", file.getFullPathName()));
    // The whole run, process start included; the refusal itself is a matter of milliseconds.
    EXPECT_LT (seconds, 5.0);
    juce::Array<juce::File> left;
    out.findChildFiles (left, juce::File::findFilesAndDirectories, true, "*");
    EXPECT_TRUE (left.isEmpty()) << "left behind: " << left.getFirst().getFullPathName();
}

INSTANTIATE_TEST_SUITE_P (Table, RenderToolHostileInput, testing::Values (
    HostileFile { "PresetNested100000Deep", "--preset",
                  [] { return textBlock ("<Thudwork>" + repeatText ("<PARAM>", 100000)); }, 3,
                  "preset file is not a preset (nested more than 16 deep): {file}" },
    HostileFile { "PresetInstructionThenText", "--preset",
                  [] { return textBlock ("<Thudwork><PARAM id=\"kickTune\" value=\"50\"/><?x y?>text</Thudwork>"); }, 3,
                  "preset file is not a preset (holds a processing instruction): {file}" },
    HostileFile { "Preset100000Attributes", "--preset",
                  [] { return textBlock ("<Thudwork" + repeatText (" a=\"1\"", 100000) + "/>"); }, 3,
                  "preset file is not a preset (more than 32 attributes on one element): {file}" },
    HostileFile { "Preset250000Attributes", "--preset", [] {
                      std::string s = "<Thudwork";
                      for (int i = 0; i < 250000; ++i)
                          s += " a" + std::to_string (i) + "=\"1\"";
                      return textBlock (s + "/>"); }, 3,
                  "preset file is not a preset (larger than 1024 KB): {file}" },
    HostileFile { "PresetDocumentType", "--preset",
                  [] { return textBlock ("<!DOCTYPE t SYSTEM \"/etc/passwd\"><Thudwork/>"); }, 3,
                  "preset file is not a preset (holds a document type declaration): {file}" },
    HostileFile { "MidiWithNoTracks", "--midi", [] { return midiBytes (1, 0, 480, {}); }, 3,
                  "MIDI file has no tracks: {file}" },
    HostileFile { "MidiWithTicksPerBeat0", "--midi",
                  [] { return midiBytes (0, 1, 0, { bytes ({ 0, 0x99, 36, 100, 0, 0xff, 0x2f, 0 }) }); }, 3,
                  "MIDI file has a time division of 0: {file}" },
    HostileFile { "MidiTrackOfRandomBytes", "--midi", [] { return midiBytes (0, 1, 480, { randomBytes (4096, 7) }); }, 3,
                  "MIDI file has a broken track (track 1): {file}" },
    HostileFile { "MidiDataByteWithoutStatus", "--midi",
                  [] { return midiBytes (0, 1, 480, { bytes ({ 0, 36, 100 }) }); }, 3,
                  "MIDI file has a broken track (track 1): {file}" },
    HostileFile { "MidiFewerTracksThanItsHeaderSays", "--midi",
                  [] { return midiBytes (1, 3, 480, { bytes ({ 0, 0xff, 0x2f, 0 }) }); }, 3,
                  "not a standard MIDI file: {file}" }),
    [] (const auto& info) { return std::string (info.param.name); });

// An F7 escape (a system exclusive continuation) is a length and that many bytes; the events
// after it still play. The kicks at 1 and 2 seconds (480 ticks a quarter at 120 BPM) follow one.
TEST_F (RenderTool, EventsAfterASysexEscapeStillPlay)
{
    const auto mid = work.getChildFile ("escape.mid");
    const auto track = bytes ({ 0, 0xf7, 3, 0xf0, 0x01, 0xf7,          // escape at tick 0
                                0x87, 0x40, 0x99, 36, 120,             // 960 ticks: kick
                                0x60, 0x89, 36, 0,                     // its note-off
                                0, 0xf0, 2, 0x7e, 0xf7,                // a sysex message
                                0x86, 0x60, 0x99, 36, 120,             // 864 more: at 1920, kick
                                0x60, 0x89, 36, 0, 0, 0xff, 0x2f, 0 });
    const auto data = midiBytes (0, 1, 480, { track });
    ASSERT_TRUE (mid.replaceWithData (data.getData(), data.getSize()));

    const auto wavFile = out.getChildFile ("escape.wav");
    const auto run = runTool (withPlugin ({ "--midi", mid.getFullPathName(), "-o", wavFile.getFullPathName() }));
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    Wav wav;
    ASSERT_TRUE (readWav (wavFile, wav));
    const auto hits = onsets (wav);
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_NEAR (hits[0] / 44100.0, 1.0, 0.002);
    EXPECT_NEAR (hits[1] / 44100.0, 2.0, 0.002);
}

// A million note-ons in 4 MB, a hundred to a tick: read in linear time and rendered within 10 s
// (the framework's reader, matching note-offs for every note-on, did not finish in minutes).
TEST_F (RenderTool, AMillionNotesRenderWithinTenSeconds)
{
    juce::MemoryOutputStream track;
    const int notes[] = { 36, 38, 39, 42, 46 };
    track.writeByte (0);
    track.writeByte ((char) 0x99);
    for (int i = 0; i < 1000000; ++i)
    {
        if (i > 0)
            track.writeByte (i % 100 == 0 ? 1 : 0);   // delta time; running status from here on
        track.writeByte ((char) notes[i % 5]);
        track.writeByte (100);
    }
    for (int b : { 0, 0xff, 0x2f, 0 })
        track.writeByte ((char) b);
    const auto data = midiBytes (0, 1, 960, { track.getMemoryBlock() });
    ASSERT_GT (data.getSize(), 3000000u);
    const auto mid = work.getChildFile ("million.mid");
    ASSERT_TRUE (mid.replaceWithData (data.getData(), data.getSize()));

    const auto wavFile = out.getChildFile ("million.wav");
    const auto start = std::chrono::steady_clock::now();
    const auto run = runTool (withPlugin ({ "--midi", mid.getFullPathName(), "-o", wavFile.getFullPathName() }), 60000);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    EXPECT_LT (seconds, 10.0);

    // 9999 ticks of 0.5 / 960 s after the first chord: 5.21 s, then the tail.
    Wav wav;
    ASSERT_TRUE (readWav (wavFile, wav));
    EXPECT_GT (wav.samples.getNumSamples(), (int) (5.2 * 44100));
    EXPECT_LT (wav.samples.getNumSamples(), (int) (5.2 * 44100) + 12 * 44100);
    EXPECT_GT (peak (wav, 5.1, 5.2), 0.01f) << "the last chords are missing";
}

// ---------------------------------------------------------------------------------------------
// Outputs that exist and are not regular files are refused and left alone; as root, "-o
// /dev/null" used to replace the system's /dev/null with a WAV file.
struct NodeCase
{
    const char* name;
    std::function<int (const juce::File&)> make;   // 0 on success, else errno
    mode_t type;
};

void PrintTo (const NodeCase& c, std::ostream* os) { *os << c.name; }

int makeNode (const juce::File& f, mode_t mode, dev_t device)
{
    return ::mknod (f.getFullPathName().toRawUTF8(), mode | 0666, device) == 0 ? 0 : errno;
}

int makeSocket (const juce::File& f)
{
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return errno;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, f.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    const int result = ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0 ? 0 : errno;
    ::close (fd);
    return result;
}

class RenderToolSpecialOutput : public RenderTool, public testing::WithParamInterface<NodeCase> {};

TEST_P (RenderToolSpecialOutput, IsRefusedAndLeftUntouched)
{
    const auto& c = GetParam();
    // Short paths: a socket's path must fit in 108 bytes.
    const auto folder = juce::File ("/tmp").getChildFile ("rt-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
    ASSERT_TRUE (folder.createDirectory());
    const auto node = folder.getChildFile ("node.wav");
    const int made = c.make (node);
    ASSERT_EQ (made, 0) << "cannot make the " << c.name << " (CI runs as root): " << std::strerror (made);
    struct stat before {};
    ASSERT_EQ (::lstat (node.getFullPathName().toRawUTF8(), &before), 0);

    for (const bool viaLink : { false, true })
    {
        const auto target = viaLink ? folder.getChildFile ("link.wav") : node;
        if (viaLink)
        {
            ASSERT_TRUE (node.createSymbolicLink (target, true));
        }
        const auto run = runTool (withPlugin ({ "-o", target.getFullPathName() }), 30000);
        EXPECT_EQ (run.exitCode, 5) << run.errors;
        EXPECT_EQ (run.errors.trimEnd(), "thudwork-render: output exists and is not a regular file: " + target.getFullPathName());

        struct stat after {};
        ASSERT_EQ (::lstat (node.getFullPathName().toRawUTF8(), &after), 0);
        EXPECT_EQ (after.st_mode & S_IFMT, c.type) << "the node was replaced";
        EXPECT_EQ (after.st_ino, before.st_ino) << "the node was replaced";
        EXPECT_EQ (after.st_rdev, before.st_rdev);
    }
    // The node and the link, nothing else (no temporary file either).
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    EXPECT_EQ (names.size(), 2) << "left behind: " << names.joinIntoString (", ");

    // Into a kit folder: the one sound whose file is such a node refuses the whole kit.
    const auto kit = folder.getChildFile ("kit");
    ASSERT_TRUE (kit.createDirectory());
    ASSERT_EQ (c.make (kit.getChildFile ("Init - Clap.wav")), 0);
    const auto run = runTool (withPlugin ({ "--export-kit", kit.getFullPathName() }), 30000);
    EXPECT_EQ (run.exitCode, 5) << run.errors;
    EXPECT_EQ (run.errors.trimEnd(), "thudwork-render: output exists and is not a regular file: " + kit.getChildFile ("Init - Clap.wav").getFullPathName());
    EXPECT_EQ (kit.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    folder.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (Table, RenderToolSpecialOutput, testing::Values (
    NodeCase { "CopyOfDevNull", [] (const juce::File& f) { return makeNode (f, S_IFCHR, makedev (1, 3)); }, S_IFCHR },
    NodeCase { "CopyOfDevFull", [] (const juce::File& f) { return makeNode (f, S_IFCHR, makedev (1, 7)); }, S_IFCHR },
    NodeCase { "Fifo", [] (const juce::File& f) { return makeNode (f, S_IFIFO, 0); }, S_IFIFO },
    NodeCase { "Socket", makeSocket, S_IFSOCK }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RenderTool, ALinkToAFileIsWrittenThroughAndStaysALink)
{
    const auto real = work.getChildFile ("real.wav"), link = out.getChildFile ("link.wav");
    ASSERT_TRUE (real.replaceWithText ("old"));
    ASSERT_TRUE (real.createSymbolicLink (link, true));
    const auto run = runTool (withPlugin ({ "-o", link.getFullPathName() }));
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), real);
    Wav wav;
    ASSERT_TRUE (readWav (real, wav));
    EXPECT_GT (wav.samples.getNumSamples(), 3 * 44100);
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// ---------------------------------------------------------------------------------------------
// Ctrl-C or SIGTERM during a long render: the temporary files (and a kit folder the tool made)
// are removed and the tool exits with 128 + the signal's number.
class RenderToolInterrupt : public RenderTool, public testing::WithParamInterface<int> {};

TEST_P (RenderToolInterrupt, LeavesNothingAndExitsWithTheSignalsCode)
{
    // A note near the end of an hour: a render of many minutes of audio.
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 120), 0.0);
    notes.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 120), 480.0 * 2 * 3000);   // 3000 s
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (notes);
    const auto mid = work.getChildFile ("long.mid");
    {
        juce::FileOutputStream stream (mid);
        ASSERT_TRUE (midi.writeTo (stream, 1));
    }

    const auto wavFile = out.getChildFile ("long.wav");
    const auto kit = out.getChildFile ("kit");
    std::vector<std::string> args { renderTool.getFullPathName().toStdString(), "--plugin", thudtest::bundlePath().getFullPathName().toStdString(),
                                    "--midi", mid.getFullPathName().toStdString(), "-o", wavFile.getFullPathName().toStdString(),
                                    "--export-kit", kit.getFullPathName().toStdString(), "--quiet" };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    pid_t pid = 0;
    ASSERT_EQ (::posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);

    // Until the render has written a few megabytes into its temporary file.
    auto temporaryBytes = [&] {
        juce::int64 total = 0;
        for (const auto& f : out.findChildFiles (juce::File::findFiles, false, ".long_temp*"))
            total += f.getSize();
        return total;
    };
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (temporaryBytes() < (4 << 20) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);
    ASSERT_GE (temporaryBytes(), 4 << 20) << "the render did not get going";
    EXPECT_TRUE (kit.isDirectory()) << "every output is opened before the render starts";

    ASSERT_EQ (::kill (pid, GetParam()), 0);
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    ASSERT_TRUE (WIFEXITED (status)) << "ended by the signal itself, without cleaning up";
    EXPECT_EQ (WEXITSTATUS (status), 128 + GetParam());

    juce::Array<juce::File> left;
    out.findChildFiles (left, juce::File::findFilesAndDirectories, true, "*");
    EXPECT_TRUE (left.isEmpty()) << "left behind: " << left.getFirst().getFullPathName();
}

INSTANTIATE_TEST_SUITE_P (Signals, RenderToolInterrupt, testing::Values (SIGINT, SIGTERM),
                          [] (const auto& info) { return std::string (info.param == SIGINT ? "SIGINT" : "SIGTERM"); });

// ---------------------------------------------------------------------------------------------
// The kit plays its five sounds whatever note layout the user saved as the default: one that
// swaps kick and snare (and leaves clap and open hat unmapped) gives the same files.
// 50 ms loudness windows, and how far two such envelopes lie apart relative to the first's
// loudness.
std::vector<float> envelope (const Wav& w)
{
    std::vector<float> e;
    constexpr int window = 2205;
    for (int start = 0; start < w.samples.getNumSamples(); start += window)
    {
        const int n = std::min (window, w.samples.getNumSamples() - start);
        e.push_back (std::max (w.samples.getRMSLevel (0, start, n), w.samples.getRMSLevel (1, start, n)));
    }
    return e;
}

double envelopeDistance (const std::vector<float>& a, const std::vector<float>& b)
{
    double difference = 0.0, total = 0.0;
    for (size_t i = 0; i < std::max (a.size(), b.size()); ++i)
    {
        const double x = i < a.size() ? a[i] : 0.0, y = i < b.size() ? b[i] : 0.0;
        difference += std::abs (x - y);
        total += x;
    }
    return total > 0.0 ? difference / total : 1.0;
}

TEST_F (RenderTool, KitIgnoresTheUsersSavedNoteLayout)
{
    auto exportKit = [&] (const juce::File& folder) {
        const auto run = runTool (withPlugin ({ "--export-kit", folder.getFullPathName() }));
        EXPECT_EQ (run.exitCode, 0) << run.errors;
    };
    const auto plainKit = out.getChildFile ("plain"), swappedKit = out.getChildFile ("swapped");
    exportKit (plainKit);

    const auto layout = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Quillmoor/Thudwork/DefaultNotes.xml");
    ASSERT_TRUE (layout.getParentDirectory().createDirectory());
    ASSERT_TRUE (layout.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                         "<NOTES keysPad=\"-1\" keysLow=\"60\" keysHigh=\"84\" keysRoot=\"60\">"
                                         "<NOTE note=\"36\" pad=\"1\" variant=\"0\" semitones=\"0\"/>"
                                         "<NOTE note=\"38\" pad=\"0\" variant=\"0\" semitones=\"0\"/>"
                                         "<NOTE note=\"42\" pad=\"3\" variant=\"0\" semitones=\"0\"/></NOTES>"));
    exportKit (swappedKit);
    layout.deleteFile();

    std::vector<std::vector<float>> plainEnvelopes;
    for (const char* sound : { "Kick", "Snare", "Clap", "Closed Hat", "Open Hat" })
    {
        SCOPED_TRACE (sound);
        Wav plain, swapped;
        const auto name = juce::String ("Init - ") + sound + ".wav";
        ASSERT_TRUE (readWav (plainKit.getChildFile (name), plain));
        ASSERT_TRUE (readWav (swappedKit.getChildFile (name), swapped));
        // The hosted instance seeds its noise from the clock, so the noisy sounds differ sample
        // by sample: their loudness envelopes still match.
        const auto a = envelope (plain), b = envelope (swapped);
        EXPECT_GT (plain.samples.getNumSamples(), 2000) << "a sound of a few milliseconds: silence";
        EXPECT_GT (swapped.samples.getNumSamples(), 2000) << "a sound of a few milliseconds: silence";
        EXPECT_LT (envelopeDistance (a, b), 0.2);
        plainEnvelopes.push_back (a);
    }
    // The measure can fail: it tells the kick from the snare, the swap the saved layout used to
    // cause (and a sound replaced by 10 ms of silence fails the length check above).
    EXPECT_GT (envelopeDistance (plainEnvelopes[0], plainEnvelopes[1]), 0.3);
    EXPECT_GT (envelopeDistance (plainEnvelopes[1], plainEnvelopes[0]), 0.3);
}

// ---------------------------------------------------------------------------------------------
// A kit export on a nearly full disk writes all five files or none: here there is room for
// most of them but not all, and nothing appears.
TEST_F (RenderTool, KitOnANearlyFullDiskLeavesNothing)
{
    const auto sizing = out.getChildFile ("sizing");
    const auto first = runTool (withPlugin ({ "--export-kit", sizing.getFullPathName() }));
    ASSERT_EQ (first.exitCode, 0) << first.errors;
    juce::int64 total = 0, largest = 0;
    for (const auto& f : sizing.findChildFiles (juce::File::findFiles, false, "*.wav"))
    {
        total += f.getSize();
        largest = std::max (largest, f.getSize());
    }
    ASSERT_GT (total, 100000);

    thudtest::TmpfsMount disk (work.getChildFile ("disk"), (size_t) total * 2 + (1 << 20));
    ASSERT_TRUE (disk.ok()) << disk.error();
    // Room for all but about half of the smallest file's worth below the total.
    ASSERT_TRUE (disk.fill ((size_t) (total - 40000)));
    const auto kit = disk.root().getChildFile ("kit");
    const auto run = runTool (withPlugin ({ "--export-kit", kit.getFullPathName() }));
    EXPECT_EQ (run.exitCode, 5) << run.errors;
    EXPECT_TRUE (run.errors.startsWith ("thudwork-render: ")) << run.errors;
    EXPECT_TRUE (run.errors.contains ("(no space left on device)")) << run.errors;
    EXPECT_FALSE (run.errors.trimEnd().containsChar ('\n')) << run.errors;
    EXPECT_FALSE (kit.exists()) << "the kit folder the tool made was left";
    EXPECT_EQ (disk.root().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "only the filler may remain";

    // The same with a kit folder that exists and holds an earlier kit: the earlier files stay.
    ASSERT_TRUE (disk.root().getChildFile ("filler.bin").deleteFile());
    ASSERT_TRUE (sizing.copyDirectoryTo (kit));
    ASSERT_TRUE (disk.fill ((size_t) (total - 40000)));
    const auto again = runTool (withPlugin ({ "--set", "kickDecay=2000", "--export-kit", kit.getFullPathName() }));
    EXPECT_EQ (again.exitCode, 5) << again.errors;
    for (const auto& f : sizing.findChildFiles (juce::File::findFiles, false, "*.wav"))
    {
        juce::MemoryBlock was, now;
        ASSERT_TRUE (f.loadFileAsData (was));
        ASSERT_TRUE (kit.getChildFile (f.getFileName()).loadFileAsData (now)) << f.getFileName();
        EXPECT_TRUE (was == now) << f.getFileName() << " was changed";
    }
    EXPECT_EQ (kit.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5);
}

} // namespace
