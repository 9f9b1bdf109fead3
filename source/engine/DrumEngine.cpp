#include "engine/DrumEngine.h"

#include <algorithm>

namespace thud
{

void KitEngine::renderMix (float* left, float* right, int numSamples)
{
    std::fill (left, left + numSamples, 0.0f);
    std::fill (right, right + numSamples, 0.0f);
    OutputRouting routing;
    for (int i = 0; i < 16; ++i)
    {
        routing.left[i] = left;
        routing.right[i] = right;
    }
    routing.reverbLeft = left;
    routing.reverbRight = right;
    render (routing, numSamples);
}

DrumEngine::DrumEngine (uint64_t seed)
    : snapshot (ParameterSnapshot::defaults())
{
    rng.state = seed;
    for (auto& v : voices)
        v.resetToStart();
    std::fill (&busLeft[0][0], &busLeft[0][0] + numEngineSounds * chunkSize, 0.0f);
    std::fill (&busRight[0][0], &busRight[0][0] + numEngineSounds * chunkSize, 0.0f);
    std::fill (sendLeft, sendLeft + chunkSize, 0.0f);
    std::fill (sendRight, sendRight + chunkSize, 0.0f);
    reverbBus.prepare (sampleRate);
    reset();
}

void DrumEngine::prepare (double newRate)
{
    sampleRate = newRate;
    sampleRateFloat = (float) newRate;
    noise = NoiseGains::forRate (newRate);
    reverbBus.prepare (newRate);
    reset();
}

void DrumEngine::reset()
{
    for (auto& v : voices)
        v.active = false;
    reverbBus.reset();
}

void DrumEngine::updateParameters (juce::AudioProcessorValueTreeState& tree)
{
    if (resolvedTree != &tree)
    {
        const auto& specs = parameterSpecs();
        for (size_t i = 0; i < specs.size(); ++i)
            parameterValues[i] = tree.getRawParameterValue (specs[i].id);
        resolvedTree = &tree;
    }

    std::array<float, numParameters> values;
    const auto& specs = parameterSpecs();
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameterValues[i] != nullptr ? parameterValues[i]->load (std::memory_order_relaxed)
                                                  : specs[i].defaultValue;
    snapshot = ParameterSnapshot::fromValues (values);
}

void DrumEngine::trigger (int sound, int variant, float velocity, bool living, float transposeSemitones)
{
    juce::ignoreUnused (variant);
    transpose = transposeSemitones;
    if (sound < 0 || sound >= numEngineSounds)
    {
        transpose = 0.0f;
        return;
    }

    // Chokes act on what is already sounding, before the new voice is taken.
    if (sound == 0)
    {
        const float c = coef (0.004f);
        for (auto& v : voices)
            if (v.active && v.sound == 0)
                v.fadeCoef = c;
    }
    else if ((sound == 3 || sound == 4) && snapshot.hatChoke)
    {
        const float c = coef (0.008f);
        for (auto& v : voices)
            if (v.active && (v.sound == 3 || v.sound == 4))
                v.fadeCoef = c;
    }

    static constexpr float ParameterSnapshot::*livingOf[numEngineSounds] = {
        &ParameterSnapshot::kickLiving, &ParameterSnapshot::snareLiving, &ParameterSnapshot::clapLiving,
        &ParameterSnapshot::hatLiving, &ParameterSnapshot::openHatLiving
    };
    livingAmount = living ? snapshot.*livingOf[sound] : 0.0f;

    // First free voice, else the oldest (the first of equals).
    Voice* taken = nullptr;
    for (auto& v : voices)
        if (! v.active)
        {
            taken = &v;
            break;
        }
    if (taken == nullptr)
    {
        taken = &voices[0];
        for (auto& v : voices)
            if (v.age > taken->age)
                taken = &v;
    }

    Voice& v = *taken;
    v.resetToStart();
    v.active = true;
    v.sound = sound;

    switch (sound)
    {
        case 0: setupKick (v, *this); break;
        case 1: setupSnare (v, *this); break;
        case 2: setupClap (v, *this); break;
        default: setupHat (v, *this, sound == 4); break;
    }

    const float vel = juce::jlimit (0.0f, 1.0f, velocity);
    const float s = snapshot.velocity;
    v.level *= (1.0f - s) + s * std::pow (vel, 1.5f);

    if (v.send > 0.0f)
        reverbBus.arm (snapshot.reverbGate);

    transpose = 0.0f;
}

void DrumEngine::stopSound (int sound)
{
    const float c = coef (0.01f);
    for (auto& v : voices)
        if (v.active && v.sound == sound)
            v.fadeCoef = c;
}

void DrumEngine::renderVoice (Voice& v, const VoiceOutput& out, int numSamples) noexcept
{
    switch (v.sound)
    {
        case 0: renderKick (v, *this, out, numSamples); break;
        case 1: renderSnare (v, *this, out, numSamples); break;
        case 2: renderClap (v, *this, out, numSamples); break;
        case 3:
        case 4: renderHat (v, *this, out, numSamples); break;
        default: v.active = false; break;
    }
}

void DrumEngine::render (const OutputRouting& routing, int numSamples)
{
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int m = std::min (chunkSize, numSamples - start);

        for (int s = 0; s < numEngineSounds; ++s)
        {
            std::fill (busLeft[s], busLeft[s] + m, 0.0f);
            std::fill (busRight[s], busRight[s] + m, 0.0f);
        }
        std::fill (sendLeft, sendLeft + m, 0.0f);
        std::fill (sendRight, sendRight + m, 0.0f);

        for (auto& v : voices)
        {
            if (! v.active)
                continue;
            if (v.sound >= numEngineSounds || v.sound < 0)
            {
                v.active = false;
                continue;
            }
            const VoiceOutput out { busLeft[v.sound], busRight[v.sound], sendLeft, sendRight };
            renderVoice (v, out, m);
        }

        reverbBus.process (sendLeft, sendRight, m, snapshot, routing.reverbLeft + start, routing.reverbRight + start);

        for (int s = 0; s < numEngineSounds; ++s)
        {
            float* l = routing.left[s] + start;
            float* r = routing.right[s] + start;
            for (int j = 0; j < m; ++j)
            {
                l[j] += busLeft[s][j];
                r[j] += busRight[s][j];
            }
        }
    }
}

bool DrumEngine::isActive() const
{
    for (const auto& v : voices)
        if (v.active)
            return true;
    return reverbBus.peak > 0.00002f;
}

} // namespace thud
