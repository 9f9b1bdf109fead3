#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "export/ExportRules.h"

namespace thud
{

class KitEngine;

// Offline renders of one hit and the WAV files made from them. Used by the exports, the drag
// tile and the wave view on the message thread, each render with an engine of its own, so the
// live engine is never touched.

// The random seed every offline render starts from, so two renders of the same settings match.
constexpr uint64_t offlineRenderSeed = 24301;   // 0x5EED

// Renders one hit of `sound` on `engine` (which the caller has given its parameters and reverb
// switch): velocity 1.0, Living off, in 512-sample blocks until the engine falls silent (after
// at least 20 ms) or `maxSeconds` is reached. The output level and the soft knee are applied,
// the result is trimmed 10 ms after its last audible sample and ends with a 64-sample fade.
// Always two channels, every sample below 1.0 in magnitude.
juce::AudioBuffer<float> renderOffline (KitEngine& engine, int sound, double sampleRate, float outputDb,
                                        double maxSeconds);

// Writes the buffer as integer PCM, 24 bits, as many channels as the buffer has. True when the
// whole file was written and is in place; otherwise the file that was there is left untouched
// (no partial file appears) and `error` says why ("no space left on device").
bool writeWav (const juce::AudioBuffer<float>& buffer, const juce::File& file, double sampleRate);
bool writeWav (const juce::AudioBuffer<float>& buffer, const juce::File& file, double sampleRate, juce::String& error);

// Documents/Quillmoor/Thudwork/Exports, created (with its parents) when missing. A failure to
// create it shows up later, when writing into it fails.
juce::File exportsFolder();

// exportFileName and the trim and fade that end every render are in ExportRules.h.

} // namespace thud
