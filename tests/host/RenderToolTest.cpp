// thudwork-render end to end: the built tool against the built bundle, with the temporary HOME
// the test main sets up, reading back the WAV files it writes.
#include "HostedPlugin.h"
#include "TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// Runs the tool with the given arguments and collects its stderr and exit code.
ToolRun runTool (const juce::StringArray& arguments)
{
    // stdout goes to a file so that only stderr comes back through the pipe.
    juce::StringArray command { "/bin/sh", "-c" };
    juce::StringArray quoted;
    quoted.add (renderTool.getFullPathName().quoted ('\''));
    for (const auto& a : arguments)
        quoted.add ("'" + a.replace ("'", "'\\''") + "'");
    command.add (quoted.joinIntoString (" ") + " 2>&1 1>/dev/null");

    juce::ChildProcess child;
    ToolRun run;
    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return run;
    run.errors = child.readAllProcessOutput();
    child.waitForProcessToFinish (120000);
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
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their permissions";
    const auto mid = writeTempoChangeFile (work.getChildFile ("locked.mid"));
    ASSERT_EQ (chmod (mid.getFullPathName().toRawUTF8(), 0), 0);
    const auto run = runTool (withPlugin ({ "--midi", mid.getFullPathName(), "-o", out.getChildFile ("a.wav").getFullPathName() }));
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

} // namespace
