#include "RenderTool.h"

#include "definition/FileOutput.h"
#include "definition/ParameterCatalogue.h"
#include "export/ExportRules.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <signal.h>
#include <unistd.h>
#include <utility>

namespace render
{
namespace
{
constexpr float silentLevel = 0.00002f;   // a block this quiet after the last event ends the render
constexpr double tailCapSeconds = 12.0;   // the longest tail after the last event, as in the exports
constexpr double kitRate = 44100.0;       // the plug-in's own exports are always 44.1 kHz
constexpr int kitBlock = 512;
const int kitNotes[] = { 36, 38, 39, 42, 46 };   // the General MIDI notes of the five sounds

juce::String dbText (float peak)
{
    return peak > 0.0f ? juce::String (juce::Decibels::gainToDecibels (peak), 1) + " dBFS" : juce::String ("-inf dBFS");
}

// A bar on stderr, drawn only once a render has taken more than a second.
class ProgressBar
{
public:
    explicit ProgressBar (bool wanted) : enabled (wanted || isatty (2) != 0) {}

    void update (double fraction, const juce::String& label)
    {
        if (! enabled)
            return;
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now - started < 1000.0 || now - lastDrawn < 100.0)
            return;
        lastDrawn = now;
        draw (fraction, label);
    }

    void finish (const juce::String& label)
    {
        if (! drawn)
            return;
        draw (1.0, label);
        std::fputc ('\n', stderr);
        std::fflush (stderr);
        drawn = false;
    }

private:
    void draw (double fraction, const juce::String& label)
    {
        constexpr int width = 30;
        const int filled = juce::jlimit (0, width, (int) std::lround (fraction * width));
        const auto bar = juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled);
        const auto line = "\rrendering " + label + " [" + bar + "] " + juce::String (juce::jlimit (0, 100, (int) (fraction * 100.0))) + "%";
        std::fputs (line.toRawUTF8(), stderr);
        std::fflush (stderr);
        drawn = true;
    }

    bool enabled;
    bool drawn = false;
    double started = juce::Time::getMillisecondCounterHiRes();
    double lastDrawn = 0.0;
};

// The temporary files being written, so that Ctrl-C or a SIGTERM during a long render removes
// them (and a kit folder the tool made) before the tool exits. Plain arrays: the handler may
// only call what is safe in a signal handler.
namespace interrupted
{
constexpr int slots = 16;
char paths[slots][PATH_MAX];
volatile std::sig_atomic_t used[slots];
char madeFolder[PATH_MAX];
volatile std::sig_atomic_t folderUsed = 0;

extern "C" void onSignal (int signal)
{
    for (int i = 0; i < slots; ++i)
        if (used[i] != 0)
            ::unlink (paths[i]);
    if (folderUsed != 0)
        ::rmdir (madeFolder);   // only when empty
    ::_exit (128 + signal);
}

void install()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    for (int s : { SIGINT, SIGTERM, SIGHUP })
        sigaction (s, &action, nullptr);
}

bool copyPath (char* to, const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    if (std::strlen (path) >= PATH_MAX)
        return false;
    std::strcpy (to, path);
    return true;
}

int remember (const juce::File& file)
{
    for (int i = 0; i < slots; ++i)
        if (used[i] == 0 && copyPath (paths[i], file))
        {
            used[i] = 1;
            return i;
        }
    return -1;
}

void forget (int& slot)
{
    if (slot >= 0)
        used[slot] = 0;
    slot = -1;
}

void rememberFolder (const juce::File& folder) { folderUsed = copyPath (madeFolder, folder) ? 1 : 0; }
void forgetFolder() { folderUsed = 0; }
} // namespace interrupted

// One stereo WAV being written: into a hidden temporary file beside the target, moved into place
// only when complete, so a failed or interrupted render leaves no partial file. A target that
// exists and is not a regular file (a device, a FIFO) is refused and left alone; a link to a
// file is written through.
struct OutputFile
{
    OutputFile (const juce::File& file, int channel) : target (file), firstChannel (channel) {}
    OutputFile (OutputFile&& other) noexcept
        : target (other.target), firstChannel (other.firstChannel), file (std::move (other.file)),
          writer (std::move (other.writer)), peak (other.peak), written (other.written), sampleRate (other.sampleRate),
          slot (std::exchange (other.slot, -1))
    {
    }
    OutputFile& operator= (OutputFile&& other) noexcept
    {
        if (this != &other)
        {
            release();
            target = other.target;
            firstChannel = other.firstChannel;
            file = std::move (other.file);
            writer = std::move (other.writer);
            peak = other.peak;
            written = other.written;
            sampleRate = other.sampleRate;
            slot = std::exchange (other.slot, -1);
        }
        return *this;
    }
    ~OutputFile() { release(); }

    void release()
    {
        writer.reset();
        file.reset();   // removes the temporary file unless it was moved into place
        interrupted::forget (slot);
    }

    juce::File target;
    int firstChannel = 0;
    std::unique_ptr<thud::ReplacingFile> file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    float peak = 0.0f;
    juce::int64 written = 0;
    double sampleRate = 44100.0;
    int slot = -1;

    Problem open (double rate)
    {
        sampleRate = rate;
        const auto path = target.getFullPathName();
        // (The framework's isDirectory also says yes for a socket.)
        const auto refusal = thud::ReplacingFile::refusalFor (target);
        if (refusal == thud::ReplacingFile::folderRefusal())
            return Problem::make (exitBadOutput, "output is a folder, not a file: " + path);
        if (refusal.isNotEmpty())
            return Problem::make (exitBadOutput, "output exists and is not a regular file: " + path);
        file = std::make_unique<thud::ReplacingFile> (target);
        if (! file->open())
            return Problem::make (exitBadOutput, "output cannot be written: " + path);
        slot = interrupted::remember (file->temporaryFile());

        auto stream = std::make_unique<thud::ForwardingStream> (file->stream());
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
        if (writer == nullptr)
            return Problem::make (exitBadOutput, "output cannot be written: " + path);
        stream.release();   // the writer owns it now
        return {};
    }

    Problem write (const juce::AudioBuffer<float>& buffer, int start, int count)
    {
        if (count <= 0)
            return {};
        const float* channels[] = { buffer.getReadPointer (firstChannel, start), buffer.getReadPointer (firstChannel + 1, start) };
        if (! writer->writeFromFloatArrays (channels, 2, count) || file->streamFailed())
            return failure ("writing failed");
        peak = std::max ({ peak, buffer.getMagnitude (firstChannel, start, count), buffer.getMagnitude (firstChannel + 1, start, count) });
        written += count;
        return {};
    }

    // Every byte out and the file closed; it still waits beside its target.
    Problem finishWriting()
    {
        writer.reset();   // writes the final header
        if (! file->finishWriting())
            return failure ("output cannot be written");
        return {};
    }

    Problem moveIntoPlace()
    {
        if (! file->moveIntoPlace())
            return failure ("output cannot be written");
        interrupted::forget (slot);
        return {};
    }

    Problem failure (const juce::String& what)
    {
        // The system's reason has run its course once the temporary file is gone: say it.
        const auto reason = file->error();
        return Problem::make (exitBadOutput, what + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String()) + ": "
                                                 + target.getFullPathName());
    }

    juce::String summary() const
    {
        return "Wrote " + target.getFullPathName() + " (" + juce::String ((double) written / sampleRate, 2) + " s, "
               + juce::String ((int) sampleRate) + " Hz, 24-bit stereo, peak " + dbText (peak) + ")";
    }
};

// ---------------------------------------------------------------------------------------------
struct Plugin
{
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    bool lv2 = false;   // loaded through the LV2 hosting: plain values, fixed ports
};

// The plug-in URI an LV2 bundle's manifest declares, or empty.
juce::String lv2PluginUri (const juce::File& bundle)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    for (int at = manifest.indexOfChar ('<'); at >= 0; at = manifest.indexOfChar (at + 1, '<'))
    {
        const auto close = manifest.indexOfChar (at, '>');
        if (close < 0)
            break;
        if (manifest.substring (close + 1).trimStart().startsWith ("a lv2:Plugin"))
            return manifest.substring (at + 1, close);
    }
    return {};
}

// A Thudwork.vst3 bundle through the framework's VST3 hosting, or a Thudwork.lv2 bundle through
// its LV2 hosting. The LV2 hosting finds a plug-in by its URI among the bundles on its search
// path: ~/.lv2, the system folders and here the given bundle's folder; a copy of the same
// plug-in installed in ~/.lv2 is found first.
Problem loadPlugin (const juce::File& bundle, double rate, int block, Plugin& plugin)
{
    const auto path = bundle.getFullPathName();
    if (! bundle.exists())
        return Problem::make (exitNoPlugin, "no Thudwork plug-in found at " + path
                                                + " (install it with tools/run.sh or give --plugin PATH)");

    plugin.lv2 = bundle.hasFileExtension ("lv2");
    juce::OwnedArray<juce::PluginDescription> found;
    if (plugin.lv2)
    {
        const auto uri = lv2PluginUri (bundle);
        if (uri.isEmpty())
            return Problem::make (exitNoPlugin, "not an LV2 bundle (no plug-in in its manifest.ttl): " + path);
        plugin.formats.addFormat (new juce::LV2PluginFormat());
        auto& format = *plugin.formats.getFormat (0);
        format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        format.findAllTypesForFile (found, uri);
    }
    else
    {
        plugin.formats.addFormat (new juce::VST3PluginFormat());
        plugin.formats.getFormat (0)->findAllTypesForFile (found, path);
    }
    const juce::PluginDescription* chosen = nullptr;
    for (auto* d : found)
        if (d->name == "Thudwork")
            chosen = d;
    if (chosen == nullptr)
        return Problem::make (exitNoPlugin, juce::String ("not a Thudwork ") + (plugin.lv2 ? "LV2" : "VST3") + " bundle: " + path);

    juce::String error;
    plugin.instance = plugin.formats.createPluginInstance (*chosen, rate, block, error);
    if (plugin.instance == nullptr)
        return Problem::make (exitNoPlugin, "the plug-in could not be loaded (" + error + "): " + path);
    plugin.instance->setNonRealtime (true);
    return {};
}

// The host sees the plug-in's parameters under VST3 IDs that the framework's client derives from
// the parameter ID strings; the LV2 hosting names them after their property URIs, which end in
// ":" and the ID.
juce::AudioProcessorParameter* hostedParameter (juce::AudioPluginInstance& p, int index)
{
    const auto vstId = (juce::uint32) parameterId (index).hashCode() & 0x7fffffffu;
    const juce::String wanted (vstId);
    const auto lv2Suffix = ":" + parameterId (index);
    for (auto* param : p.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param))
            if (hosted->getParameterID() == wanted
                || (hosted->getParameterID().startsWith ("des:") && hosted->getParameterID().endsWith (lv2Suffix)))
                return param;
    return nullptr;
}

// An LV2 host knows a parameter's plain range only and hands over the plain value; its
// normalised value is the linear position in that range.
float lv2NormalisedValue (const Assignment& a)
{
    const auto& spec = thud::parameterSpecs()[(size_t) a.index];
    return juce::jlimit (0.0f, 1.0f, (a.value - spec.minimum) / (spec.maximum - spec.minimum));
}

Problem applyAssignments (Plugin& plugin, const std::vector<Assignment>& assignments)
{
    for (const auto& a : assignments)
    {
        auto* param = hostedParameter (*plugin.instance, a.index);
        if (param == nullptr)
            return Problem::make (exitNoPlugin, "the loaded plug-in has no parameter " + parameterId (a.index)
                                                    + " (" + a.origin + ")");
        param->setValueNotifyingHost (plugin.lv2 ? lv2NormalisedValue (a) : normalisedValue (a));
    }
    return {};
}

Problem setOutputs (Plugin& plugin, bool allBuses)
{
    auto& p = *plugin.instance;
    p.releaseResources();
    // LV2 ports are fixed: every bus stays; the own-output switches alone decide what goes where.
    if (plugin.lv2)
        return p.enableAllBuses() ? Problem {} : Problem::make (exitRenderFailed, "the plug-in refused its outputs");
    auto layout = p.getBusesLayout();
    for (int i = 0; i < layout.outputBuses.size(); ++i)
        layout.outputBuses.getReference (i) = (i == 0 || allBuses) ? juce::AudioChannelSet::stereo()
                                                                   : juce::AudioChannelSet::disabled();
    if (! p.setBusesLayout (layout))
        return Problem::make (exitRenderFailed, "the plug-in refused the output layout");
    return {};
}

// Starts the plug-in afresh with the parameters in place: the values reach the plug-in with the
// first processed block, so one silent block is played, then the plug-in is prepared again,
// which clears its voices and the reverb and sets the output gain without a ramp.
void restart (Plugin& plugin, double rate, int block)
{
    auto& p = *plugin.instance;
    p.releaseResources();
    p.prepareToPlay (rate, block);
    juce::AudioBuffer<float> silence (std::max (2, p.getTotalNumOutputChannels()), block);
    juce::MidiBuffer none;
    silence.clear();
    p.processBlock (silence, none);
    p.releaseResources();
    p.prepareToPlay (rate, block);
}

bool finite (const juce::AudioBuffer<float>& b, int count)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
    {
        const float* x = b.getReadPointer (ch);
        for (int i = 0; i < count; ++i)
            if (! std::isfinite (x[i]))
                return false;
    }
    return true;
}

float blockPeak (const juce::AudioBuffer<float>& b, int count)
{
    float peak = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        peak = std::max (peak, b.getMagnitude (ch, 0, count));
    return peak;
}

// Plays the events and then the tail until a block is silent (at least 20 ms after the last
// event, at most 12 s). The part after the last event is held back and trimmed and faded by the
// export rules before it is written; the rest goes to the files as it is rendered.
Problem renderScore (Plugin& plugin, const std::vector<TimedMessage>& events, double rate, int blockSize,
                     std::vector<OutputFile>& outputs, ProgressBar& progress, const juce::String& label)
{
    auto& p = *plugin.instance;
    const int channels = p.getTotalNumOutputChannels();
    for (const auto& o : outputs)
        if (o.firstChannel + 1 >= channels)
            return Problem::make (exitRenderFailed, "the plug-in has fewer output channels than expected");

    const juce::int64 lastEvent = events.empty() ? 0 : events.back().sample;
    const auto minimumTail = (juce::int64) (rate * 0.02);
    const auto tailCap = (juce::int64) (rate * tailCapSeconds);

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::AudioBuffer<float> tail (channels, blockSize * 8);
    int tailLength = 0;
    juce::int64 tailStart = -1;
    juce::MidiBuffer midi;
    size_t next = 0;

    for (juce::int64 pos = 0;;)
    {
        midi.clear();
        for (; next < events.size() && events[next].sample < pos + blockSize; ++next)
            midi.addEvent (events[next].message, (int) (events[next].sample - pos));

        block.clear();
        p.processBlock (block, midi);
        if (! finite (block, blockSize))
            return Problem::make (exitRenderFailed, "the plug-in produced a non-finite sample near "
                                                        + juce::String ((double) pos / rate, 3) + " s of " + label);

        if (pos + blockSize <= lastEvent)
        {
            for (auto& o : outputs)
                if (auto problem = o.write (block, 0, blockSize); problem.failed())
                    return problem;
        }
        else
        {
            if (tailStart < 0)
                tailStart = pos;
            if (tailLength + blockSize > tail.getNumSamples())
                tail.setSize (channels, tail.getNumSamples() * 2, true, true, false);
            for (int ch = 0; ch < channels; ++ch)
                tail.copyFrom (ch, tailLength, block, ch, 0, blockSize);
            tailLength += blockSize;
        }
        pos += blockSize;

        const auto afterLast = pos - lastEvent;
        if ((afterLast > minimumTail && blockPeak (block, blockSize) <= silentLevel) || afterLast >= tailCap)
            break;
        progress.update ((double) pos / (double) (lastEvent + (juce::int64) rate), label);
    }

    // The cap is exact, as in the plug-in's exports (529200 samples at 44.1 kHz for one hit).
    tailLength = (int) std::min ((juce::int64) tailLength, lastEvent + tailCap - std::max ((juce::int64) 0, tailStart));
    const int keep = thud::trimAndFade (tail, tailLength, rate);
    for (auto& o : outputs)
        if (auto problem = o.write (tail, 0, keep); problem.failed())
            return problem;
    progress.finish (label);
    return {};
}

juce::File stemFile (const juce::File& output, const juce::String& busName)
{
    return output.getSiblingFile (output.getFileNameWithoutExtension() + " - " + busName + ".wav");
}

// All files finished before any replaces its target, so a failure leaves none of them.
Problem finishAll (std::vector<OutputFile>& outputs, bool quiet)
{
    for (auto& o : outputs)
        if (auto problem = o.finishWriting(); problem.failed())
            return problem;
    for (auto& o : outputs)
        if (auto problem = o.moveIntoPlace(); problem.failed())
            return problem;
    if (! quiet)
        for (const auto& o : outputs)
            std::cout << o.summary() << std::endl;
    return {};
}

// Gives the hosted instance the note map the kit's notes expect (36, 38, 39, 42, 46 for the five
// sounds, Keys off) through its own state, so the kit plays the five sounds whatever note
// layout the user has saved as the default. A state without PARAM children leaves every
// parameter as it is.
Problem useKitNoteMap (Plugin& plugin)
{
    auto& p = *plugin.instance;
    juce::MemoryBlock hostState;
    p.getStateInformation (hostState);

    juce::XmlElement ours ("Thudwork");
    auto* notes = ours.createNewChildElement ("NOTES");
    notes->setAttribute ("keysPad", -1);
    notes->setAttribute ("keysLow", 60);
    notes->setAttribute ("keysHigh", 84);
    notes->setAttribute ("keysRoot", 60);
    for (int s = 0; s < (int) std::size (kitNotes); ++s)
    {
        auto* note = notes->createNewChildElement ("NOTE");
        note->setAttribute ("note", kitNotes[s]);
        note->setAttribute ("pad", s);
        note->setAttribute ("variant", 0);
        note->setAttribute ("semitones", 0);
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (ours, block);

    // A VST3 host keeps the plug-in's block in the IComponent element of its own XML state; an
    // LV2 host keeps it as text in the plug-in's "<uri>:StateString" property of a Turtle state.
    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        auto* component = head->getChildByName ("IComponent");
        if (component == nullptr)
            return Problem::make (exitRenderFailed, "the plug-in's state could not be read");
        component->deleteAllTextElements();
        component->addTextElement (block.toBase64Encoding());
        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*head, changed);
        p.setStateInformation (changed.getData(), (int) changed.getSize());
        return {};
    }

    auto text = hostState.toString();
    const auto property = text.indexOf (":StateString>");
    const auto open = property < 0 ? -1 : text.indexOfChar (property, '"');
    const auto close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');
    if (close < 0)
        return Problem::make (exitRenderFailed, "the plug-in's state could not be read");
    text = text.replaceSection (open + 1, close - open - 1, block.toBase64Encoding());
    p.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    return {};
}

int fail (const Problem& p)
{
    std::cerr << "thudwork-render: " << p.message << std::endl;
    return p.exitCode;
}
} // namespace

int runRender (const RenderJob& job)
{
    const auto& o = job.options;
    const bool wantMix = o.output != juce::File();
    const bool wantKit = o.kitFolder != juce::File();

    // Every output is opened before anything is rendered, so an unwritable place is reported at
    // once and nothing is written anywhere.
    // A kit folder the tool made itself goes again when the run fails, so a failure leaves
    // nothing behind. Declared first, so the temporary files inside are gone when it looks.
    struct MadeFolder
    {
        juce::File folder;
        bool keep = false;
        ~MadeFolder()
        {
            interrupted::forgetFolder();
            if (! keep && folder != juce::File() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                folder.deleteFile();
        }
    } madeKitFolder;
    interrupted::install();

    std::vector<OutputFile> mixFiles, kitFiles;
    if (wantMix)
    {
        if (o.stems)
        {
            // Bus order of the plug-in: Main, the five sounds, Reverb (two channels each).
            const char* const buses[] = { "Main", "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Reverb" };
            for (int i = 0; i < 7; ++i)
                mixFiles.emplace_back (stemFile (o.output, buses[i]), 2 * i);
        }
        else
            mixFiles.emplace_back (o.output, 0);
        for (auto& f : mixFiles)
            if (auto problem = f.open (o.sampleRate); problem.failed())
                return fail (problem);
    }
    if (wantKit)
    {
        if (o.kitFolder.existsAsFile())
            return fail (Problem::make (exitBadOutput, "kit folder is a file: " + o.kitFolder.getFullPathName()));
        if (! o.kitFolder.isDirectory())
        {
            if (! o.kitFolder.createDirectory())
                return fail (Problem::make (exitBadOutput, "kit folder cannot be created: " + o.kitFolder.getFullPathName()));
            madeKitFolder.folder = o.kitFolder;
            interrupted::rememberFolder (o.kitFolder);
        }
        for (const char* sound : { "Kick", "Snare", "Clap", "Closed Hat", "Open Hat" })
            kitFiles.emplace_back (o.kitFolder.getChildFile (thud::exportFileName (job.presetName, sound)), 0);
        for (auto& f : kitFiles)
            if (auto problem = f.open (kitRate); problem.failed())
                return fail (problem);
    }

    Plugin plugin;
    if (auto problem = loadPlugin (o.plugin, o.sampleRate, o.blockSize, plugin); problem.failed())
        return fail (problem);
    if (! o.quiet)
        std::cout << "Plug-in: " << o.plugin.getFullPathName() << std::endl;

    ProgressBar progress (o.progress && ! o.quiet);

    if (wantMix)
    {
        auto assignments = job.assignments;
        if (o.stems)
            for (int index : ownOutputIndices())
                assignments.push_back ({ index, 1.0f, "--stems" });

        if (auto problem = setOutputs (plugin, o.stems); problem.failed())
            return fail (problem);
        if (auto problem = applyAssignments (plugin, assignments); problem.failed())
            return fail (problem);
        restart (plugin, o.sampleRate, o.blockSize);
        if (auto problem = renderScore (plugin, job.score.events, o.sampleRate, o.blockSize, mixFiles, progress,
                                        job.score.description);
            problem.failed())
            return fail (problem);
        if (auto problem = finishAll (mixFiles, o.quiet); problem.failed())
            return fail (problem);
    }

    if (wantKit)
    {
        // One hit per sound at velocity 1.0 with every Living amount at 0, on the main output
        // only (own outputs fall back to it), in 512-sample blocks at 44.1 kHz.
        auto assignments = job.assignments;
        for (int index : livingAmountIndices())
            assignments.push_back ({ index, 0.0f, "--export-kit" });
        if (auto problem = setOutputs (plugin, false); problem.failed())
            return fail (problem);
        if (auto problem = useKitNoteMap (plugin); problem.failed())
            return fail (problem);
        if (auto problem = applyAssignments (plugin, assignments); problem.failed())
            return fail (problem);

        // All five are rendered and written beside their targets first; only then do they
        // replace them, so a kit is written whole or not at all.
        for (size_t s = 0; s < kitFiles.size(); ++s)
        {
            restart (plugin, kitRate, kitBlock);
            const std::vector<TimedMessage> hit { { 0, juce::MidiMessage::noteOn (10, kitNotes[s], (juce::uint8) 127) },
                                                  { 0, juce::MidiMessage::noteOff (10, kitNotes[s]) } };
            std::vector<OutputFile> one;
            one.push_back (std::move (kitFiles[s]));
            const auto problem = renderScore (plugin, hit, kitRate, kitBlock, one, progress, one[0].target.getFileName());
            kitFiles[s] = std::move (one[0]);
            if (problem.failed())
                return fail (problem);
        }
        if (auto problem = finishAll (kitFiles, o.quiet); problem.failed())
            return fail (problem);
    }

    plugin.instance.reset();
    madeKitFolder.keep = true;
    return exitOk;
}

} // namespace render
