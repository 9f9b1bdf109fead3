// The processor's offline render of one hit, for the exports and the wave view. It sits apart
// from the processor's audio code because it leans on the export room's renderer.
#include "processor/KitProcessor.h"

#include "engine/DrumEngine.h"
#include "export/OfflineRender.h"

namespace thud
{

juce::AudioBuffer<float> KitProcessor::renderSound (int sound, double sampleRate, bool withReverb, double maxSeconds)
{
    auto offline = std::make_unique<DrumEngine> (offlineRenderSeed);
    offline->updateParameters (parameters);
    offline->reverbBus.enabled = withReverb ? 1 : 0;
    const float outputDb = outputParam->load (std::memory_order_relaxed);
    return renderOffline (*offline, sound, sampleRate, outputDb, maxSeconds);
}

} // namespace thud
