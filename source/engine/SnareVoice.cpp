#include "engine/SnareVoice.h"

#include "engine/DrumEngine.h"

namespace thud
{

void setupSnare (Voice& v, DrumEngine& e) noexcept
{
    juce::ignoreUnused (e);
    v.level = 0.0f;
    v.send = 0.0f;
}

void renderSnare (Voice& v, DrumEngine&, const VoiceOutput&, int) noexcept
{
    v.active = false;
}

} // namespace thud
