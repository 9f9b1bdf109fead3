#include "processor/KitProcessor.h"

#include "definition/ProductInfo.h"
#include "engine/DrumEngine.h"
#include "engine/OutputStage.h"

#include <cmath>

namespace thud
{
namespace
{
// The parts of MIDI the processor reads. The channel (the status byte's low nibble) is ignored.
namespace midi
{
constexpr int statusMask = 0xF0;
constexpr int noteOff = 0x80;
constexpr int noteOn = 0x90;
constexpr int controlChange = 0xB0;
constexpr int allSoundOff = 120;   // controller numbers
constexpr int allNotesOff = 123;
constexpr int numNotes = 128;
constexpr float maximumVelocity = 127.0f;
} // namespace midi

// A host that reports no tempo, or one this low, plays at the default.
constexpr double defaultTempo = 120.0;
constexpr double lowestTempo = 20.0;

constexpr double outputGainRampSeconds = 0.05;
} // namespace

// Renders the block in the stretches between the events that split it: every call renders
// from where the last one stopped up to the position (clamped to the block), so events earlier
// than the render position play at it and events beyond the block at its end.
class KitProcessor::BlockRender
{
public:
    BlockRender (KitEngine& e, const OutputRouting& r, int n) noexcept : engine (e), routing (r), numSamples (n) {}

    void upTo (int position) noexcept
    {
        const int p = position < written ? written : std::min (position, numSamples);
        if (p > written)
            engine.render (routing.advancedBy (written), p - written);
        written = p;
    }

    void toTheEnd() noexcept { upTo (numSamples); }

private:
    KitEngine& engine;
    const OutputRouting& routing;
    const int numSamples;
    int written = 0;
};

KitProcessor::BusesProperties KitProcessor::makeBuses()
{
    BusesProperties buses;
    buses = buses.withOutput ("Main", juce::AudioChannelSet::stereo(), true);
    for (const auto& s : kitDescription().sounds)
        buses = buses.withOutput (s.name, juce::AudioChannelSet::stereo(), true);
    return buses.withOutput ("Reverb", juce::AudioChannelSet::stereo(), true);
}

KitProcessor::KitProcessor()
    : juce::AudioProcessor (makeBuses()),
      description (&kitDescription()),
      parameters (*this, nullptr, juce::Identifier (juce::String (product::productName).removeCharacters (" ")),
                  description->parameterLayout()),
      presets (parameters, product::productName, product::presetExtension)
{
    for (auto& c : hitCounts)
        c.store (0);

    // Two instances get different random sequences.
    const auto seed = (uint64_t) juce::Time::currentTimeMillis();
    engine = std::make_unique<DrumEngine> (seed);

    outputGain.setCurrentAndTargetValue (1.0f);

    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = parameters.getRawParameterValue (parameterSpecs()[i].id);
    outputParam = parameters.getRawParameterValue (spec (ParamIndex::output).id);
    for (size_t i = 0; i < description->sounds.size(); ++i)
    {
        muteParams[i] = parameters.getRawParameterValue (description->sounds[i].muteId);
        ownOutParams[i] = parameters.getRawParameterValue (description->sounds[i].ownOutId);
    }
    ownOutParams[(size_t) reverbOutputIndex] = parameters.getRawParameterValue (spec (ParamIndex::reverbOwnOut).id);

    presets.installFactoryPresets (description->factoryPresets, description->factoryVersion);

    noteMap.resetToDefaults();
    noteMap.loadUserDefault();
}

KitProcessor::~KitProcessor() = default;

const juce::String KitProcessor::getName() const { return product::productName; }

const juce::String KitProcessor::getProgramName (int) { return product::productName; }

double KitProcessor::getTailLengthSeconds() const { return description->tailSeconds; }

bool KitProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty() || layouts.outputBuses[0] != juce::AudioChannelSet::stereo())
        return false;
    if (! layouts.inputBuses.isEmpty())
        for (const auto& in : layouts.inputBuses)
            if (! in.isDisabled())
                return false;
    for (int i = 1; i < layouts.outputBuses.size(); ++i)
        if (! layouts.outputBuses[i].isDisabled() && layouts.outputBuses[i] != juce::AudioChannelSet::stereo())
            return false;
    return true;
}

float KitProcessor::outputGainTarget() const noexcept
{
    float db = outputParam->load (std::memory_order_relaxed);
    if (! std::isfinite (db))   // a NaN from the host plays at the default level
        db = spec (ParamIndex::output).defaultValue;
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

void KitProcessor::prepareToPlay (double sampleRate, int)
{
    engine->prepare (sampleRate);
    outputGain.reset ((int) std::floor (sampleRate * outputGainRampSeconds));
    outputGain.setCurrentAndTargetValue (outputGainTarget());
}

void KitProcessor::requestPadHit (int sound) noexcept
{
    if (sound >= 0 && sound < 32)
        pendingPadHits.fetch_or (1u << sound);
}

void KitProcessor::requestPadRelease (int sound) noexcept
{
    if (sound >= 0 && sound < 32)
        pendingPadReleases.fetch_or (1u << sound);
}

uint32_t KitProcessor::hitCount (int sound) const noexcept
{
    return sound >= 0 && sound < 16 ? hitCounts[(size_t) sound].load() : 0u;
}

int KitProcessor::ownOutputChannel (int sound, int numChannels) const noexcept
{
    const int bus = sound + 1;
    if (bus < 1 || bus >= getBusCount (false))
        return -1;
    const auto* b = getBus (false, bus);
    if (b == nullptr || b->getNumberOfChannels() == 0)
        return -1;
    int first = 0;
    for (int i = 0; i < bus; ++i)
        first += getBus (false, i)->getNumberOfChannels();
    return first + 1 < numChannels ? first : -1;
}

bool KitProcessor::ownOutputActive (int sound) const noexcept
{
    return ownOutputChannel (sound, getTotalNumOutputChannels()) >= 0;
}

juce::String KitProcessor::busName (int index)
{
    const auto& sounds = kitDescription().sounds;
    return index >= 0 && index < (int) sounds.size() ? sounds[(size_t) index].name : juce::String ("Reverb");
}

std::array<float, numParameters> KitProcessor::currentValues() const noexcept
{
    std::array<float, numParameters> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameterValues[i]->load (std::memory_order_relaxed);
    return values;
}

void KitProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    engine->updateParameters (parameters);
    engine->setTempo (hostTempo());

    if (! buffer.hasBeenCleared())
        buffer.clear();

    applyMutes();
    playPadRequests();

    // Without a stereo main output there is nowhere to render. A block of no samples still
    // goes through the MIDI below, so its notes are played (at position 0).
    if (buffer.getNumChannels() < 2)
        return;

    const auto routing = routeOutputs (buffer);
    BlockRender render (*engine, routing, buffer.getNumSamples());
    playMidi (midi, render);
    render.toTheEnd();

    applyOutputStage (buffer);
}

double KitProcessor::hostTempo() const
{
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto tempo = position->getBpm())
                if (*tempo > lowestTempo)
                    return *tempo;
    return defaultTempo;
}

// A sound whose mute switch has just been turned on fades out (its voices stop within 10 ms);
// turning the switch off again does not bring them back.
void KitProcessor::applyMutes() noexcept
{
    for (size_t i = 0; i < description->sounds.size(); ++i)
    {
        muted[i] = muteParams[i]->load (std::memory_order_relaxed) > 0.5f;
        if (muted[i] && ! wasMuted[i])
            engine->stopSound ((int) i);
        wasMuted[i] = muted[i];
    }
}

// The editor's pad clicks since the last block, played at its start. Pads ignore the mutes.
void KitProcessor::playPadRequests() noexcept
{
    const int soundCount = (int) description->sounds.size();
    const uint32_t hits = pendingPadHits.exchange (0);
    for (int i = 0; i < soundCount; ++i)
        if ((hits >> i) & 1u)
        {
            engine->trigger (i, 0, padVelocity, true, 0.0f);
            hitCounts[(size_t) i].fetch_add (1);
        }

    const uint32_t releases = pendingPadReleases.exchange (0);
    for (int i = 0; i < 32; ++i)
        if ((releases >> i) & 1u)
            engine->noteOff (i);
}

// Each sound (and the reverb) plays into its own output when its switch is on and the host has
// that bus enabled in this buffer, else into the main output. Several may share channels.
OutputRouting KitProcessor::routeOutputs (juce::AudioBuffer<float>& buffer) const noexcept
{
    const int c = buffer.getNumChannels();
    const int soundCount = (int) description->sounds.size();
    float* const* channels = buffer.getArrayOfWritePointers();

    OutputRouting routing;
    for (int i = 0; i < 16; ++i)
    {
        routing.left[i] = channels[0];
        routing.right[i] = channels[1];
    }
    for (int i = 0; i <= soundCount; ++i)
    {
        const bool on = ownOutParams[(size_t) i]->load (std::memory_order_relaxed) > 0.5f;
        const int k = on ? ownOutputChannel (i, c) : -1;
        float* l = channels[k >= 0 ? k : 0];
        float* r = channels[k >= 0 ? k + 1 : 1];
        if (i == soundCount)
        {
            routing.reverbLeft = l;
            routing.reverbRight = r;
        }
        else
        {
            routing.left[i] = l;
            routing.right[i] = r;
        }
    }
    return routing;
}

// The block's MIDI in buffer order. Only all-notes-off messages and notes that play something
// split the render; every other message is passed over where it lies.
void KitProcessor::playMidi (const juce::MidiBuffer& midiBuffer, BlockRender& render) noexcept
{
    const int soundCount = (int) description->sounds.size();

    for (const auto event : midiBuffer)
    {
        const auto* data = event.data;
        if (event.numBytes < 1)
            continue;
        const int status = data[0] & midi::statusMask;

        if (status == midi::controlChange && event.numBytes >= 2
            && (data[1] == midi::allNotesOff || data[1] == midi::allSoundOff))
        {
            render.upTo (event.samplePosition);
            for (int i = 0; i < soundCount; ++i)
                engine->noteOff (i);
            continue;
        }

        if ((status != midi::noteOff && status != midi::noteOn) || event.numBytes < 2)
            continue;

        const int note = data[1];
        const int velocity = event.numBytes >= 3 ? data[2] : 0;
        const bool isNoteOn = status == midi::noteOn && velocity > 0;

        if (isNoteOn && note < midi::numNotes)
            noteMap.learnNote (note);

        const auto hit = noteMap.lookup (note);
        if (hit.pad < 0 || hit.pad >= soundCount)
            continue;

        render.upTo (event.samplePosition);

        if (! isNoteOn)
            engine->noteOff (hit.pad);
        else if (! muted[(size_t) hit.pad])
        {
            engine->trigger (hit.pad, hit.variant, (float) velocity / midi::maximumVelocity, true, (float) hit.semitones);
            hitCounts[(size_t) hit.pad].fetch_add (1);
        }
    }
}

// The smoothed output gain and the soft clipper on every channel (main, own outputs and reverb
// alike). The smoother takes one step per sample, shared by every channel; the block is worked
// in short stretches so each channel is walked contiguously. A channel that holds only zeros in
// a stretch (a bus nothing plays into) keeps the zeros the block started with: the stage would
// leave them as they are.
void KitProcessor::applyOutputStage (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    const int c = buffer.getNumChannels();
    float* const* channels = buffer.getArrayOfWritePointers();

    outputGain.setTargetValue (outputGainTarget());
    constexpr int stretch = 256;
    float gains[stretch];
    for (int start = 0; start < n; start += stretch)
    {
        const int m = std::min (stretch, n - start);
        for (int i = 0; i < m; ++i)
            gains[i] = outputGain.getNextValue();
        for (int ch = 0; ch < c; ++ch)
        {
            float* x = channels[ch] + start;
            if (! isSilent (x, m))
                applyGainAndClip (x, gains, m);
        }
    }
}

} // namespace thud
