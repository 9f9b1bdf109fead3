#include "processor/KitProcessor.h"

#include "editor/KitEditor.h"

#include <cmath>

namespace thud
{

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
      parameters (*this, nullptr, juce::Identifier (description->productName.removeCharacters (" ")),
                  description->parameterLayout()),
      presets (parameters, description->productName, description->presetExtension)
{
    for (auto& c : hitCounts)
        c.store (0);

    // Two instances get different random sequences.
    const auto seed = (uint64_t) juce::Time::currentTimeMillis();
    engine = description->engineFactory (seed);

    outputGain.setCurrentAndTargetValue (1.0f);

    outputParam = parameters.getRawParameterValue ("output");
    for (size_t i = 0; i < description->sounds.size(); ++i)
    {
        muteParams[i] = parameters.getRawParameterValue (description->sounds[i].muteId);
        ownOutParams[i] = parameters.getRawParameterValue (description->sounds[i].ownOutId);
    }
    ownOutParams[(size_t) reverbOutputIndex] = parameters.getRawParameterValue ("reverbOwnOut");

    presets.installFactoryPresets (description->factoryPresets, description->factoryVersion);

    noteMap.resetToDefaults();
    noteMap.loadUserDefault();
}

KitProcessor::~KitProcessor() = default;

const juce::String KitProcessor::getName() const { return description->productName; }

double KitProcessor::getTailLengthSeconds() const { return description->tailSeconds; }

juce::AudioProcessorEditor* KitProcessor::createEditor() { return new KitEditor (*this); }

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
    currentSampleRate = sampleRate;
    engine->prepare (sampleRate);
    outputGain.reset ((int) std::floor (sampleRate * 0.05));
    outputGain.setCurrentAndTargetValue (outputGainTarget());
}

float KitProcessor::softClip (float x) noexcept
{
    constexpr float knee = 0.8f;
    constexpr float headroom = 1.0f - knee;
    const float a = std::abs (x);
    if (a <= knee)
        return x;
    // In single precision tanh rounds to exactly 1 above about 9, which would put the knee's
    // output at full scale for inputs above 2.6; the largest float below 1 keeps it under.
    constexpr float belowFullScale = 0.99999994f;
    const float y = std::min (knee + headroom * std::tanh ((a - knee) / headroom), belowFullScale);
    return x < 0.0f ? -y : y;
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

std::array<float, numParameters> KitProcessor::currentValues() const
{
    std::array<float, numParameters> values {};
    const auto& specs = parameterSpecs();
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto* value = parameters.getRawParameterValue (specs[i].id);
        values[i] = value != nullptr ? value->load (std::memory_order_relaxed) : specs[i].defaultValue;
    }
    return values;
}

void KitProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    const int c = buffer.getNumChannels();
    const int soundCount = (int) description->sounds.size();

    engine->updateParameters (parameters);

    double bpm = 120.0;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto tempo = position->getBpm())
                if (*tempo > 20.0)
                    bpm = *tempo;
    engine->setTempo (bpm);

    if (! buffer.hasBeenCleared())
        buffer.clear();

    for (int i = 0; i < soundCount; ++i)
    {
        muted[(size_t) i] = muteParams[(size_t) i]->load (std::memory_order_relaxed) > 0.5f;
        if (muted[(size_t) i] && ! wasMuted[(size_t) i])
            engine->stopSound (i);
        wasMuted[(size_t) i] = muted[(size_t) i];
    }

    const uint32_t hits = pendingPadHits.exchange (0);
    for (int i = 0; i < soundCount; ++i)
        if ((hits >> i) & 1u)
        {
            engine->trigger (i, 0, 0.9f, true, 0.0f);
            hitCounts[(size_t) i].fetch_add (1);
        }

    const uint32_t releases = pendingPadReleases.exchange (0);
    for (int i = 0; i < 32; ++i)
        if ((releases >> i) & 1u)
            engine->noteOff (i);

    // Without a stereo main output there is nowhere to render. A block of no samples still
    // goes through the MIDI below, so its notes are played (at position 0).
    if (c < 2)
        return;

    OutputRouting routing;
    float* const* channels = buffer.getArrayOfWritePointers();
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

    int written = 0;
    auto renderUpTo = [&] (int position) {
        const int p = position < written ? written : std::min (position, n);
        if (p > written)
            engine->render (routing.advancedBy (written), p - written);
        written = p;
    };

    for (const auto event : midi)
    {
        const auto* data = event.data;
        if (event.numBytes < 1)
            continue;
        const int status = data[0] & 0xF0;

        if (status == 0xB0 && event.numBytes >= 2 && (data[1] == 123 || data[1] == 120))
        {
            renderUpTo (event.samplePosition);
            for (int i = 0; i < soundCount; ++i)
                engine->noteOff (i);
            continue;
        }

        if ((status != 0x80 && status != 0x90) || event.numBytes < 2)
            continue;

        const int note = data[1];
        const int velocity = event.numBytes >= 3 ? data[2] : 0;
        const bool isNoteOn = status == 0x90 && velocity > 0;

        if (isNoteOn && note < 128)
            noteMap.learnNote (note);

        const auto hit = noteMap.lookup (note);
        if (hit.pad < 0 || hit.pad >= soundCount)
            continue;

        renderUpTo (event.samplePosition);

        if (isNoteOn)
        {
            if (! muted[(size_t) hit.pad])
            {
                engine->trigger (hit.pad, hit.variant, (float) velocity / 127.0f, true, (float) hit.semitones);
                hitCounts[(size_t) hit.pad].fetch_add (1);
            }
        }
        else
        {
            engine->noteOff (hit.pad);
        }
    }
    renderUpTo (n);

    // One smoother step per sample, shared by every channel; worked in short stretches so each
    // channel is walked contiguously.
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
            for (int i = 0; i < m; ++i)
                x[i] = softClip (x[i] * gains[i]);
        }
    }
}

} // namespace thud

// The framework's plug-in client asks for this to make a new instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new thud::KitProcessor();
}
