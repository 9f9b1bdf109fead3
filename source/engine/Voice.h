#pragma once

#include "engine/ClapState.h"
#include "engine/HatState.h"
#include "engine/KickState.h"
#include "engine/NoiseGain.h"
#include "engine/ParameterSnapshot.h"
#include "engine/SignalRoutines.h"
#include "engine/SnareState.h"

#include <cstring>
#include <type_traits>

namespace thud
{

// One voice: a fixed-size record that can hold any sound's state, so triggering and stealing
// never allocate. The sound-specific part is a union of plain records; every field starts at
// zero unless the sound's setup says otherwise.
struct Voice
{
    int sound;
    bool active;
    int age;             // samples rendered since the trigger
    float level;         // linear, velocity included
    float send;          // reverb send fraction
    float width;         // 0 for a mono sound
    float fade;          // release fade, multiplied by fadeCoef every sample
    float fadeCoef;      // lowered by chokes and stops
    int attackSamples;
    int holdSamples;
    float env;
    float decayCoef;
    double phase1;       // oscillator phases in cycles
    double phase2;

    union
    {
        KickState kick;
        SnareState snare;
        ClapState clap;
        HatState hat;
    };

    void resetToStart() noexcept
    {
        std::memset (static_cast<void*> (this), 0, sizeof (Voice));
        sound = -1;
        fade = 1.0f;
        fadeCoef = 1.0f;
        env = 1.0f;
        decayCoef = 1.0f;
    }
};

static_assert (std::is_trivially_copyable_v<Voice>);

// Where one voice's samples go during a chunk: its sound's bus rows and the reverb send.
struct VoiceOutput
{
    float* left;
    float* right;
    float* sendLeft;
    float* sendRight;

    // Mid/side into left = M + S, right = M - S; the send takes the same pair after level,
    // width and fade.
    void add (int i, float mid, float side, float send) const noexcept
    {
        const float l = mid + side, r = mid - side;
        left[i] += l;
        right[i] += r;
        sendLeft[i] += l * send;
        sendRight[i] += r * send;
    }
};

// What a voice sees of its engine while it renders: the block's parameters, the random generator
// every voice shares (its draws follow the order of voices and samples) and the sample rate.
// Built by the engine for each call; the audio thread (or a renderer's thread) only.
struct VoiceContext
{
    const ParameterSnapshot& snapshot;
    Random48& rng;
    float sampleRate;
    const NoiseGains& noise;   // the noise sources' gains for the rate

    const ParameterSnapshot& params() const noexcept { return snapshot; }
    float rate() const noexcept { return sampleRate; }
    float coef (float seconds) const noexcept { return timeToCoef (seconds, sampleRate); }
    Random48& random() const noexcept { return rng; }
    const NoiseGains& noiseGains() const noexcept { return noise; }
};

// What a sound's setup sees of the hit it sets up: the context plus the hit's Living amount
// (0 for a hit without Living) and its transposition in semitones.
struct HitContext : VoiceContext
{
    float livingAmount;
    float transpose;

    float livingFraction() const noexcept { return livingAmount; }
    float transposeSemitones() const noexcept { return transpose; }

    // A Living deviation in [-amount, amount): no draw at all when the target is switched off.
    float livingDraw (bool targetOn) const noexcept { return targetOn ? rng.bipolar() * livingAmount : 0.0f; }
};

// The two entry points of a sound: its setup when a hit starts, and its per-sample synthesis
// for up to numSamples samples of a chunk, stopping as soon as the voice ends.
using SetupFunction = void (*) (Voice& v, const HitContext& hit) noexcept;
using RenderFunction = void (*) (Voice& v, const VoiceContext& context, const VoiceOutput& out, int numSamples) noexcept;

} // namespace thud
