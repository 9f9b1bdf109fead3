#pragma once

// The parts of the export rules that need nothing but the framework's core and audio buffers,
// so the command-line renderer (built against a separate copy of the framework) applies exactly
// the same ones.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace thud
{

// "<preset> - <sound>.wav", where <preset> is the part of the preset name after its last "/",
// made a legal file name, and the whole name stays within 128 characters.
inline juce::String exportFileName (const juce::String& presetName, const juce::String& soundName)
{
    const auto base = presetName.contains ("/") ? presetName.fromLastOccurrenceOf ("/", false, false) : presetName;

    // The legal-name rule alone would cut a long name at 128 characters keeping only ".wav",
    // which drops the sound name and makes the five files of a kit export overwrite each other.
    // Shortening the preset part instead keeps the names apart and still within 128 characters.
    constexpr int maxLength = 128;
    const auto tail = juce::File::createLegalFileName (" - " + soundName + ".wav");
    auto head = juce::File::createLegalFileName (base);
    if (head.length() + tail.length() > maxLength)
        head = head.substring (0, std::max (0, maxLength - tail.length()));
    return head + tail;
}

// The end of an offline render: everything after 10 ms past the last sample above 0.0001 in any
// channel goes, and the last 64 samples (fewer in a shorter render) fade to 1/64. `rendered` is
// how many samples at the start of the buffer hold the render; returns the length to keep.
inline int trimAndFade (juce::AudioBuffer<float>& buffer, int rendered, double sampleRate)
{
    constexpr float audibleLevel = 0.0001f;   // -80 dB
    constexpr int fadeSamples = 64;
    const int channels = buffer.getNumChannels();

    auto audibleAt = [&] (int i) {
        for (int ch = 0; ch < channels; ++ch)
            if (std::abs (buffer.getSample (ch, i)) > audibleLevel)
                return true;
        return false;
    };
    int last = rendered - 1;
    while (last > 0 && ! audibleAt (last))
        --last;
    last = std::max (last, 0);   // a silent render keeps its first sample

    const int length = std::min (last + 1 + (int) (sampleRate * 0.01), rendered);
    const int t = std::min (length, fadeSamples);
    for (int ch = 0; ch < channels; ++ch)
    {
        float* x = buffer.getWritePointer (ch) + (length - t);
        for (int k = 0; k < t; ++k)
            x[k] *= 1.0f - (float) k / (float) t;
    }
    return length;
}

} // namespace thud
