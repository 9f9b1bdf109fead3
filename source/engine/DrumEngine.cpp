/*
 * Turns hits into audio: a table gives each sound its setup and render functions, choke group and
 * bus. A trigger shortens the voices its group cuts, takes a voice slot and lets the row's setup
 * fill it from the current parameter snapshot. Rendering then goes chunk by chunk: voices add into
 * per-sound buses and a shared send, the reverb processes the send, and the buses are summed into
 * the routed outputs. Snapshot and random generator are shared by all voices, so parameter updates
 * belong before the triggers and rendering they should affect.
 */
#include "engine/DrumEngine.h"

#include "engine/ClapVoice.h"
#include "engine/HatVoice.h"
#include "engine/KickVoice.h"
#include "engine/SnareVoice.h"

#include <algorithm>
#include <iterator>

namespace thud
{
namespace
{
// One row per sound, in sound order.
constexpr SoundRow soundRows[] = {
    { Sound::kick, setupKick, renderKick, ChokeGroup::kick, &ParameterSnapshot::kickLiving, 0 },
    { Sound::snare, setupSnare, renderSnare, ChokeGroup::none, &ParameterSnapshot::snareLiving, 1 },
    { Sound::clap, setupClap, renderClap, ChokeGroup::none, &ParameterSnapshot::clapLiving, 2 },
    { Sound::closedHat, setupClosedHat, renderHat, ChokeGroup::hats, &ParameterSnapshot::hatLiving, 3 },
    { Sound::openHat, setupOpenHat, renderHat, ChokeGroup::hats, &ParameterSnapshot::openHatLiving, 4 },
};

// The table is indexed directly by sound number, so two swapped rows would silently play the wrong
// sound; this check turns that into a compile error.
constexpr bool rowsAreInSoundOrder()
{
    for (int i = 0; i < (int) std::size (soundRows); ++i)
        if (indexOf (soundRows[i].sound) != i || soundRows[i].bus < 0 || soundRows[i].bus >= DrumEngine::numBuses)
            return false;
    return true;
}

// The order check only walks the rows that exist, so a missing last row would pass it; the count
// is checked separately.
static_assert (std::size (soundRows) == numSounds, "one row per sound");
static_assert (rowsAreInSoundOrder(), "row i plays sound i into an existing bus");

constexpr ChokeRule kickChoke { 0.004f, nullptr };
constexpr ChokeRule hatChoke { 0.008f, &ParameterSnapshot::hatChoke };

// With mask 18 (binary 10010), bits 1 and 4 are set: the snare and open hat buses.
constexpr bool hasBit (uint32_t mask, int bit) noexcept { return ((mask >> bit) & 1u) != 0; }
} // namespace

void KitEngine::renderMix (float* left, float* right, int numSamples)
{
    // Every route points at the same two channels and render adds its buses to them, so they must
    // start at zero.
    std::fill (left, left + numSamples, 0.0f);
    std::fill (right, right + numSamples, 0.0f);
    OutputRouting routing;
    for (int i = 0; i < OutputRouting::numRoutes; ++i)
    {
        routing.left[i] = left;
        routing.right[i] = right;
    }
    routing.reverbLeft = left;
    routing.reverbRight = right;
    render (routing, numSamples);
}

const SoundRow& DrumEngine::soundRow (Sound sound) noexcept
{
    return soundRows[indexOf (sound)];
}

const ChokeRule* DrumEngine::chokeRule (ChokeGroup group) noexcept
{
    switch (group)
    {
        case ChokeGroup::kick: return &kickChoke;
        case ChokeGroup::hats: return &hatChoke;
        case ChokeGroup::none: break;
    }
    return nullptr;
}

DrumEngine::DrumEngine (uint64_t seed)
    : snapshot (ParameterSnapshot::defaults())
{
    rng.state = seed;
    for (auto& v : voices)
        v.resetToStart();
    // The bus and send arrays have no initialisers, and render clears only what the last chunk
    // wrote, which is nothing at first; without these fills the first chunk would add to garbage.
    std::fill (&busLeft[0][0], &busLeft[0][0] + numBuses * chunkSize, 0.0f);
    std::fill (&busRight[0][0], &busRight[0][0] + numBuses * chunkSize, 0.0f);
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

// Silences without a fade. The random generator is not reseeded, so later hits carry on its
// sequence, and stale bus samples are left for the next render to clear.
void DrumEngine::reset()
{
    for (auto& v : voices)
        v.active = false;
    reverbBus.reset();
}

void DrumEngine::updateParameters (juce::AudioProcessorValueTreeState& tree)
{
    // The look-up is keyed on the tree's address, so it runs on the first call and again only when
    // another tree is passed.
    if (resolvedTree != &tree)
    {
        const auto& specs = parameterSpecs();
        for (size_t i = 0; i < specs.size(); ++i)
            parameterValues[i] = tree.getRawParameterValue (specs[i].id);
        resolvedTree = &tree;
    }

    std::array<float, numParameters> values;
    const auto& specs = parameterSpecs();
    // A parameter the tree does not know has a null pointer and takes its spec's default.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameterValues[i] != nullptr ? parameterValues[i]->load (std::memory_order_relaxed)
                                                  : specs[i].defaultValue;
    snapshot = ParameterSnapshot::fromValues (values);
}

void DrumEngine::trigger (int sound, int variant, float velocity, bool living, float transposeSemitones)
{
    juce::ignoreUnused (variant);
    if (! isSoundIndex (sound))
        return;
    const SoundRow& row = soundRows[sound];

    // Chokes act on what is already sounding, before the new voice is taken.
    const ChokeRule* choke = chokeRule (row.chokeGroup);
    if (choke != nullptr && (choke->enabledBy == nullptr || snapshot.*(choke->enabledBy)))
    {
        // Only the fade changes: a choked voice stays active and keeps its slot until its render
        // function ends it.
        const float c = timeToCoef (choke->fadeSeconds, sampleRateFloat);
        for (auto& v : voices)
            if (v.active && isSoundIndex (v.sound) && soundRows[v.sound].chokeGroup == row.chokeGroup)
                v.fadeCoef = c;
    }

    // Must be set before setup, because hitContext passes this member on to the voice.
    livingAmount = living ? snapshot.*(row.livingAmount) : 0.0f;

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
        // A stolen voice is cut at once, losing whatever tail it had left.
        taken = &voices[0];
        for (auto& v : voices)
            if (v.age > taken->age)
                taken = &v;
    }

    Voice& v = *taken;
    v.resetToStart();
    v.active = true;
    v.sound = sound;
    row.setup (v, hitContext (transposeSemitones));

    const float vel = juce::jlimit (0.0f, 1.0f, velocity);
    // At sensitivity 0 velocity has no effect; at 1 the full curve applies. With s = 0.5 and vel =
    // 0.25 the curve gives 0.125, so the level is scaled by 0.5 + 0.0625 = 0.5625. This follows
    // setup, which writes the level being scaled.
    const float s = snapshot.velocity;
    v.level *= (1.0f - s) + s * std::pow (vel, 1.5f);

    if (v.send > 0.0f)
        reverbBus.arm (snapshot.reverbGate);
}

void DrumEngine::stopSound (int sound)
{
    const float c = timeToCoef (0.01f, sampleRateFloat);
    for (auto& v : voices)
        if (v.active && v.sound == sound)
            v.fadeCoef = c;
}

void DrumEngine::render (const OutputRouting& routing, int numSamples)
{
    const VoiceContext context = voiceContext();

    // A block of 600 samples runs as chunks of 256, 256 and 88.
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int m = std::min (chunkSize, numSamples - start);

        // The buses a voice plays into during this chunk. A voice of no known sound ends here.
        uint32_t sounding = 0;
        for (auto& v : voices)
        {
            if (! v.active)
                continue;
            // The render loop below indexes the table with v.sound unchecked, so unknown sounds
            // must be gone by then.
            if (isSoundIndex (v.sound))
                sounding |= 1u << soundRows[v.sound].bus;
            else
                v.active = false;
        }

        // Only rows the previous chunk wrote need clearing; a bus that fell silent is thereby
        // zeroed once and then left alone.
        for (int b = 0; b < numBuses; ++b)
        {
            std::fill (busLeft[b], busLeft[b] + busWritten[b], 0.0f);
            std::fill (busRight[b], busRight[b] + busWritten[b], 0.0f);
            busWritten[b] = hasBit (sounding, b) ? m : 0;
        }
        std::fill (sendLeft, sendLeft + sendWritten, 0.0f);
        std::fill (sendRight, sendRight + sendWritten, 0.0f);

        // Voices draw from one generator in slot order, so reordering this loop changes the noise
        // each one gets.
        for (auto& v : voices)
        {
            if (! v.active)
                continue;
            const SoundRow& row = soundRows[v.sound];
            const VoiceOutput out { busLeft[row.bus], busRight[row.bus], sendLeft, sendRight };
            row.render (v, context, out, m);
        }

        // Every sounding voice adds into the send, and the reverb works on it in place.
        reverbBus.process (sendLeft, sendRight, m, snapshot, routing.reverbLeft + start, routing.reverbRight + start);
        // An enabled reverb may leave samples in the send even with no voice sounding, so that
        // case counts as written too.
        sendWritten = (sounding != 0 || reverbBus.enabled != 0) ? m : 0;
        if (reverbBus.peak > 0.0f)
            soundingOutputs |= 1u << reverbOutputIndex;

        // A silent bus would add only zeros, which change nothing in a channel that started
        // cleared (a sum that starts at +0 never becomes -0), so it is skipped. The remaining
        // buses are added in bus order, as sums into shared channels need.
        for (int b = 0; b < numBuses; ++b)
        {
            // The mask was taken before rendering, so a voice that ended during this chunk still
            // has its last samples mixed.
            if (! hasBit (sounding, b))
                continue;
            float* l = routing.left[b] + start;
            float* r = routing.right[b] + start;
            for (int j = 0; j < m; ++j)
            {
                l[j] += busLeft[b][j];
                r[j] += busRight[b][j];
            }
        }
        soundingOutputs |= sounding;
    }
}

bool DrumEngine::isActive() const
{
    for (const auto& v : voices)
        if (v.active)
            return true;
    // With no voice left, the reverb tail keeps the engine active until its peak falls to about
    // -94 dB.
    return reverbBus.peak > 0.00002f;
}

} // namespace thud
