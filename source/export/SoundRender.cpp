#include "export/SoundRender.h"

#include "engine/DrumEngine.h"
#include "engine/OutputStage.h"
#include "engine/ParameterSnapshot.h"
#include "export/OfflineRender.h"
#include "processor/KitProcessor.h"

#include <algorithm>
#include <memory>

namespace thud
{
namespace
{
// The same block as renderOffline, so both stop at the same sample.
constexpr int renderBlock = 512;

std::unique_ptr<DrumEngine> offlineEngine (const ParameterValues& values, bool withReverb)
{
    auto engine = std::make_unique<DrumEngine> (offlineRenderSeed);
    engine->setSnapshot (ParameterSnapshot::fromValues (values));
    engine->reverbBus.enabled = withReverb ? 1 : 0;
    return engine;
}

float outputDbOf (const ParameterValues& values) { return values[(size_t) ParamIndex::output]; }

bool anyVoiceActive (const DrumEngine& engine)
{
    for (int i = 0; i < DrumEngine::numVoices; ++i)
        if (engine.voice (i).active)
            return true;
    return false;
}
} // namespace

juce::AudioBuffer<float> renderSound (const ParameterValues& values, int sound, double sampleRate, bool withReverb,
                                      double maxSeconds)
{
    auto engine = offlineEngine (values, withReverb);
    return renderOffline (*engine, sound, sampleRate, outputDbOf (values), maxSeconds);
}

std::optional<WetAndDry> renderWetAndDryLength (const ParameterValues& values, int sound, double sampleRate,
                                                double maxSeconds, const std::function<bool()>& shouldStop)
{
    auto engine = offlineEngine (values, true);
    engine->prepare (sampleRate);
    engine->trigger (sound, 0, 1.0f, false, 0.0f);
    engine->noteOff (sound);

    const int total = std::max (0, (int) (sampleRate * maxSeconds));
    const int minimum = (int) (sampleRate * 0.02);
    const int tailAfterLast = (int) (sampleRate * 0.01);
    const float gain = juce::Decibels::decibelsToGain (outputDbOf (values));
    constexpr float audibleLevel = 0.0001f;   // trimAndFade's rule, applied to the dry sum as it goes

    WetAndDry result;
    result.wet.setSize (2, total);
    result.wet.clear();
    float* wetLeft = result.wet.getWritePointer (0);
    float* wetRight = result.wet.getWritePointer (1);

    // Every sound and the reverb into a bus of its own, so that the wet mix is summed in the
    // order renderMix sums it (reverb first, then the sounds 0 to 4) and the dry one without the
    // reverb: both bit for bit what the two separate renders produce.
    constexpr int buses = numSounds;
    float soundLeft[buses][renderBlock], soundRight[buses][renderBlock];
    float reverbLeft[renderBlock], reverbRight[renderBlock];
    OutputRouting routing;
    for (int s = 0; s < buses; ++s)
    {
        routing.left[s] = soundLeft[s];
        routing.right[s] = soundRight[s];
    }
    routing.reverbLeft = reverbLeft;
    routing.reverbRight = reverbRight;

    int pos = 0;
    int dryRendered = -1;     // where the dry render would have stopped, once known
    int lastDryAudible = 0;   // a silent render keeps its first sample
    while (pos < total)
    {
        const int n = std::min (renderBlock, total - pos);
        for (int s = 0; s < buses; ++s)
        {
            std::fill (soundLeft[s], soundLeft[s] + n, 0.0f);
            std::fill (soundRight[s], soundRight[s] + n, 0.0f);
        }
        std::fill (reverbLeft, reverbLeft + n, 0.0f);
        std::fill (reverbRight, reverbRight + n, 0.0f);
        engine->render (routing, n);

        for (int j = 0; j < n; ++j)
        {
            float wl = 0.0f + reverbLeft[j], wr = 0.0f + reverbRight[j];
            float dl = 0.0f, dr = 0.0f;
            for (int s = 0; s < buses; ++s)
            {
                wl += soundLeft[s][j];
                wr += soundRight[s][j];
                dl += soundLeft[s][j];
                dr += soundRight[s][j];
            }
            wetLeft[pos + j] = wl;
            wetRight[pos + j] = wr;
            if (dryRendered < 0
                && (std::abs (softClip (gain * dl)) > audibleLevel
                    || std::abs (softClip (gain * dr)) > audibleLevel))
                lastDryAudible = pos + j;
        }
        pos += n;

        // The dry render stops where no voice sounds any more; the wet one waits for the reverb.
        const bool voices = anyVoiceActive (*engine);
        if (dryRendered < 0 && ! voices && pos > minimum)
            dryRendered = pos;
        if (! engine->isActive() && pos > minimum)
            break;
        if (shouldStop != nullptr && shouldStop())
            return std::nullopt;
    }
    if (dryRendered < 0)
        dryRendered = pos;
    result.drySamples = std::min (lastDryAudible + 1 + tailAfterLast, dryRendered);

    for (int ch = 0; ch < 2; ++ch)
    {
        float* x = result.wet.getWritePointer (ch);
        for (int i = 0; i < pos; ++i)
            x[i] = softClip (gain * x[i]);
    }
    const int length = trimAndFade (result.wet, pos, sampleRate);
    result.wet.setSize (2, length, true, false, true);
    return result;
}

} // namespace thud
