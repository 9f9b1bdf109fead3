// Writes a dump of renders that a sound-preserving change must leave bit-identical: for the
// default kit and every factory preset, each sound's offline render (fixed seed, 44.1 kHz, the
// exports' path) and the groove played on an engine with a fixed seed at 44.1 and 48 kHz.
//
// The dump is a sequence of records: a name line, a sample count, then the raw float samples of
// every channel. The program compiles against the current tree and the revisions before the
// engine and render interfaces were reorganised, so the comparison can span that change.
#include "definition/KitDescription.h"
#include "engine/DrumEngine.h"
#include "processor/KitProcessor.h"

#if __has_include("export/SoundRender.h")
 #include "export/SoundRender.h"
 // Set when the newer header exists. It decides which of the two calls in renderOneSound is
 // compiled.
 #define THUD_HAS_SOUND_RENDER 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace
{

// Writes records to a file that main opens and closes; the struct itself does not release it.
struct Dump
{
    std::FILE* file = nullptr;

    void record (const juce::String& name, const std::vector<std::vector<float>>& channels)
    {
        // The length is taken from the first channel, so all channels of a record must be equally
        // long. readDump multiplies the two counts to know how many floats follow.
        const auto samples = channels.empty() ? (size_t) 0 : channels.front().size();
        std::fprintf (file, "%s\n%zu %zu\n", name.toRawUTF8(), channels.size(), samples);
        for (const auto& c : channels)
            std::fwrite (c.data(), sizeof (float), c.size(), file);
        // The raw samples have no terminator of their own. readDump expects this newline and then
        // takes the next line as a name.
        std::fputc ('\n', file);
    }
};

std::vector<std::vector<float>> channelsOf (const juce::AudioBuffer<float>& b)
{
    std::vector<std::vector<float>> out;
    for (int c = 0; c < b.getNumChannels(); ++c)
        out.emplace_back (b.getReadPointer (c), b.getReadPointer (c) + b.getNumSamples());
    return out;
}

juce::AudioBuffer<float> renderOneSound (thud::KitProcessor& kit, int sound)
{
#ifdef THUD_HAS_SOUND_RENDER
    // Both branches pass the same rate, flag and final number, so dumps from either interface can
    // be compared.
    return thud::renderSound (kit.currentValues(), sound, 44100.0, true, 12.0);
#else
    return kit.renderSound (sound, 44100.0, true, 12.0);
#endif
}

void triggerOn (thud::DrumEngine& engine, int sound, float velocity)
{
    engine.trigger (sound, 0, velocity, true, 0.0f);
}

// The renderer's built-in groove: two bars of sixteenths at 120 BPM, x accented, o soft.
std::vector<std::vector<float>> renderGroove (juce::AudioProcessorValueTreeState& tree, double rate)
{
    // The rows are indexed by sound number and the columns by step. Each row needs all 32
    // characters, since the loop below reads them without a length check.
    static const char* lines[] = {
        "x.....x...x.....x.....x...x.....",   // kick
        "....x.......x.......x.......x...",   // snare
        "............................x...",   // clap
        "x.o.x.o.x.o.x...x.o.x.o.x.o.x.o.",   // closed hat
        "..............x.................",   // open hat
    };
    // At 48 kHz a step is exactly 6000 samples. At 44.1 kHz it is 5512.5, rounded to 5513, and
    // every later step starts at a multiple of that.
    const int stepSamples = (int) std::llround (rate * 60.0 / 120.0 / 4.0);
    // Two more seconds let the last hits and the reverb ring out.
    const int total = stepSamples * 32 + (int) (rate * 2.0);

    // A new engine with the same seed for every call keeps one groove from depending on those
    // rendered before it.
    thud::DrumEngine engine (0x5EEDull);
    engine.prepare (rate);
    engine.updateParameters (tree);

    // Ten channels for the five sounds and two for the reverb. The routing keeps raw pointers into
    // these vectors, so they must not be resized before the last render call.
    std::vector<std::vector<float>> channels (12, std::vector<float> ((size_t) total, 0.0f));
    thud::OutputRouting routing;
    for (int s = 0; s < 5; ++s)
    {
        routing.left[s] = channels[(size_t) (2 * s)].data();
        routing.right[s] = channels[(size_t) (2 * s + 1)].data();
    }
    routing.reverbLeft = channels[10].data();
    routing.reverbRight = channels[11].data();

    int done = 0;
    // Each round first renders up to the step's start and then triggers, which puts hits exactly
    // on the step. Step 0 has nothing to render, and the extra round at 32 renders the last step
    // and the tail.
    for (int step = 0; step <= 32; ++step)
    {
        const int until = step < 32 ? step * stepSamples : total;
        if (until > done)
        {
            engine.render (routing.advancedBy (done), until - done);
            done = until;
        }
        if (step == 32)
            break;
        for (int s = 0; s < 5; ++s)
            if (lines[s][step] != '.')
                triggerOn (engine, s, lines[s][step] == 'x' ? 112.0f / 127.0f : 72.0f / 127.0f);
    }
    return channels;
}

struct Record
{
    std::string name;
    std::vector<float> samples;
};

bool readDump (const char* path, std::vector<Record>& records)
{
    // The file is closed on every return path, including the early ones for a malformed dump.
    std::unique_ptr<std::FILE, int (*) (std::FILE*)> f (std::fopen (path, "rb"), &std::fclose);
    if (f == nullptr)
        return false;
    char line[512];
    while (std::fgets (line, sizeof (line), f.get()) != nullptr)
    {
        Record r;
        r.name = juce::String (line).trimEnd().toStdString();
        size_t numChannels = 0, numSamples = 0;
        // Exactly one newline is consumed after the counts. Letting fscanf skip white space
        // instead could swallow the first sample bytes when they happen to look like blanks.
        if (std::fscanf (f.get(), "%zu %zu", &numChannels, &numSamples) != 2 || std::fgetc (f.get()) != '\n')
            return false;
        r.samples.resize (numChannels * numSamples);
        if (std::fread (r.samples.data(), sizeof (float), r.samples.size(), f.get()) != r.samples.size()
            || std::fgetc (f.get()) != '\n')
            return false;
        records.push_back (std::move (r));
    }
    return true;
}

// Prints one line per record and returns 0 only when every record is bit-identical.
int compareDumps (const char* before, const char* after)
{
    std::vector<Record> a, b;
    if (! readDump (before, a) || ! readDump (after, b))
    {
        std::fprintf (stderr, "thudwork-render-check: unreadable dump\n");
        return 3;
    }
    int differing = 0;
    // Records are paired by position up to the longer list. One that is missing in the middle
    // therefore also makes those after it differ by name.
    for (size_t i = 0; i < std::max (a.size(), b.size()); ++i)
    {
        if (i >= a.size() || i >= b.size() || a[i].name != b[i].name || a[i].samples.size() != b[i].samples.size())
        {
            std::printf ("DIFFERENT  %s: length or name differs\n", (i < b.size() ? b[i] : a[i]).name.c_str());
            ++differing;
            continue;
        }
        // Compares bits, not values: 0.0 against -0.0 counts as different although the maximum
        // difference printed is 0.
        const bool same = std::memcmp (a[i].samples.data(), b[i].samples.data(), a[i].samples.size() * sizeof (float)) == 0;
        double maxDiff = 0.0;
        for (size_t k = 0; k < a[i].samples.size(); ++k)
            maxDiff = std::max (maxDiff, (double) std::abs (a[i].samples[k] - b[i].samples[k]));
        std::printf ("%s  %s (%zu samples%s)\n", same ? "identical" : "DIFFERENT", a[i].name.c_str(),
                     a[i].samples.size(), same ? "" : juce::String (", max difference " + juce::String (maxDiff)).toRawUTF8());
        differing += same ? 0 : 1;
    }
    std::printf ("%zu records, %d different\n", std::max (a.size(), b.size()), differing);
    return differing == 0 ? 0 : 1;
}

} // namespace

// Exit codes: 0 for success or identical dumps, 1 for differing records, 2 for wrong usage, 3 for
// an unreadable dump or a preset that does not load, 5 when the output cannot be opened.
int main (int argc, char** argv)
{
    if (argc == 4 && juce::String (argv[1]) == "--compare")
        return compareDumps (argv[2], argv[3]);
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: thudwork-render-check OUTPUT\n       thudwork-render-check --compare BEFORE AFTER\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI framework;
    Dump dump { std::fopen (argv[1], "wb") };
    if (dump.file == nullptr)
    {
        std::fprintf (stderr, "thudwork-render-check: cannot write %s\n", argv[1]);
        return 5;
    }

    // One kit serves all rounds. The entry for the defaults loads nothing and uses the kit as
    // constructed, so it has to come before the presets, which change that same kit.
    auto kit = std::make_unique<thud::KitProcessor>();
    juce::StringArray kits { "" };
    for (const auto& preset : thud::kitDescription().factoryPresets)
        kits.add ("Factory/" + preset.name);

    for (const auto& key : kits)
    {
        if (key.isNotEmpty() && ! kit->getPresetLibrary().loadPreset (key))
        {
            std::fprintf (stderr, "thudwork-render-check: cannot load %s\n", key.toRawUTF8());
            return 3;
        }
        const auto name = key.isEmpty() ? juce::String ("defaults") : key;
        for (int sound = 0; sound < 5; ++sound)
            dump.record (name + " / sound " + juce::String (sound), channelsOf (renderOneSound (*kit, sound)));
        // With the five single sounds this makes seven records per kit, written in a fixed order
        // that the comparison relies on.
        for (const double rate : { 44100.0, 48000.0 })
            dump.record (name + " / groove " + juce::String (rate), renderGroove (kit->getParameters(), rate));
    }
    std::fclose (dump.file);
    std::printf ("%d kits rendered\n", kits.size());
    return 0;
}
