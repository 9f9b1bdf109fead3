#pragma once

namespace thud
{

// The kit's sounds. Their order is their index everywhere: engine buses, pads, output pairs,
// note-map entries and saved states all count in it, so new sounds go at the end.
enum class Sound
{
    kick,
    snare,
    clap,
    closedHat,
    openHat
};

// The one count of sounds: the last one's index plus one.
constexpr int numSounds = static_cast<int> (Sound::openHat) + 1;

// Where outputs are concerned, the index after the last sound stands for the reverb return.
constexpr int reverbOutputIndex = numSounds;

constexpr int indexOf (Sound s) noexcept { return static_cast<int> (s); }

// True for an index that names a sound; anything else is never played.
constexpr bool isSoundIndex (int index) noexcept { return index >= 0 && index < numSounds; }

// The sound with that index; only for indices isSoundIndex accepts.
constexpr Sound soundAt (int index) noexcept { return static_cast<Sound> (index); }

} // namespace thud
