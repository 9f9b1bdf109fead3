#include "engine/HatVoice.h"

#include "engine/DrumEngine.h"

namespace thud
{

void setupHat (Voice& v, DrumEngine& e, bool open) noexcept
{
    juce::ignoreUnused (e, open);
    v.level = 0.0f;
    v.send = 0.0f;
}

void renderHat (Voice& v, DrumEngine&, const VoiceOutput&, int) noexcept
{
    v.active = false;
}

} // namespace thud
