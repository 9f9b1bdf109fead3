/*
 * Renders one hit of a sound to a stereo buffer faster than real time and writes buffers as 24-bit
 * WAV files. The engine is prepared, triggered and released, then run in blocks until it falls
 * silent or the time limit is reached; gain, soft clipping and trimming follow on the finished
 * samples. Writing goes through replaceFile, which supplies the stream.
 */
#include "export/OfflineRender.h"

#include "definition/FileOutput.h"
#include "definition/ProductInfo.h"
#include "engine/KitEngine.h"
#include "engine/OutputStage.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace thud
{
namespace
{
// Also the step at which the end of the sound is noticed, as the engine is asked only between
// blocks.
constexpr int renderBlock = 512;
} // namespace

juce::AudioBuffer<float> renderOffline (KitEngine& engine, int sound, double sampleRate, float outputDb,
                                        double maxSeconds)
{
    engine.prepare (sampleRate);
    engine.trigger (sound, 0, 1.0f, false, 0.0f);
    engine.noteOff (sound);

    // At 44.1 kHz and 12 seconds the limit is 529200 samples and the minimum 882, so the earliest
    // stop is after two blocks, at 1024. A negative duration gives an empty result.
    const int total = std::max (0, (int) (sampleRate * maxSeconds));
    const int minimum = (int) (sampleRate * 0.02);
    juce::AudioBuffer<float> result (2, total);
    result.clear();

    float* left = result.getWritePointer (0);
    float* right = result.getWritePointer (1);
    int pos = 0;
    while (pos < total)
    {
        const int n = std::min (renderBlock, total - pos);
        engine.renderMix (left + pos, right + pos, n);
        pos += n;
        if (! engine.isActive() && pos > minimum)
            break;
    }

    // Applied before trimming, so the audible threshold is measured on the final level and not on
    // the engine's raw output.
    const float gain = juce::Decibels::decibelsToGain (outputDb);
    for (int ch = 0; ch < 2; ++ch)
    {
        float* x = result.getWritePointer (ch);
        for (int i = 0; i < pos; ++i)
            x[i] = softClip (gain * x[i]);
    }

    const int length = trimAndFade (result, pos, sampleRate);
    // Keeps the first samples and reuses the existing allocation, so shortening the buffer does
    // not copy the audio.
    result.setSize (2, length, true, false, true);
    return result;
}

bool writeWav (const juce::AudioBuffer<float>& buffer, const juce::File& file, double sampleRate)
{
    juce::String error;
    return writeWav (buffer, file, sampleRate, error);
}

bool writeWav (const juce::AudioBuffer<float>& buffer, const juce::File& file, double sampleRate, juce::String& error)
{

    return replaceFile (
        file,
        [&] (juce::OutputStream& out)
        {
            // The writer deletes the stream it is given, but `out` belongs to replaceFile; this
            // wrapper is what the writer may own. Until release is called, the unique pointer
            // still frees it if no writer could be created.
            auto forward = std::make_unique<ForwardingStream> (out);
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (forward.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
            if (writer == nullptr)
                return false;
            forward.release();   // the writer owns it now
            const bool samplesWritten = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
            writer.reset();      // writes the final header; a failure there sticks to the stream
            return samplesWritten;
        },
        error);
}

juce::File exportsFolder()
{
    auto folder = product::userDocumentsFolder().getChildFile ("Exports");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

} // namespace thud
