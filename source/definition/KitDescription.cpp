#include "definition/KitDescription.h"

#include "definition/ProductInfo.h"

#include "engine/DrumEngine.h"

#include <atomic>

namespace thud
{
namespace
{
std::atomic<int> buildCount { 0 };

KitDescription buildDescription()
{
    ++buildCount;
    KitDescription d;
    d.productName = product::productName;
    d.presetExtension = product::presetExtension;
    d.soundWord = "drum";

    d.sounds = {
        { "Kick", 0xFFFF5E8A, 36, "kickMute", "kickOwnOut", 0 },
        { "Snare", 0xFFFF9F43, 38, "snareMute", "snareOwnOut", 1 },
        { "Clap", 0xFFFFD166, 39, "clapMute", "clapOwnOut", 2 },
        { "Closed Hat", 0xFF39C6F4, 42, "closedHatMute", "closedHatOwnOut", 3 },
        { "Open Hat", 0xFF4BE3B0, 46, "openHatMute", "openHatOwnOut", 3 },
    };

    // General MIDI percussion notes.
    d.defaultNotes = {
        { 35, 0, 0, 0 }, { 36, 0, 0, 0 },
        { 37, 1, 0, 0 }, { 38, 1, 0, 0 }, { 40, 1, 0, 0 },
        { 39, 2, 0, 0 },
        { 42, 3, 0, 0 }, { 44, 3, 0, 0 },
        { 46, 4, 0, 0 },
    };

    d.pages = { makeKickPage(), makeSnarePage(), makeClapPage(), makeHatsPage() };
    for (size_t i = 0; i < d.pages.size(); ++i)
        d.pages[i].accentColour = d.sounds[i].colour;

    d.parameterLayout = [] { return createParameterLayout(); };
    d.engineFactory = [] (uint64_t seed) -> std::unique_ptr<KitEngine> { return std::make_unique<DrumEngine> (seed); };

    d.factoryPresets = makeFactoryPresets();
    d.factoryVersion = 3;
    d.padColumns = 5;
    d.tailSeconds = 4.0;
    return d;
}
} // namespace

const KitDescription& kitDescription()
{
    static const KitDescription description = buildDescription();
    return description;
}

int kitDescriptionBuildCount() { return buildCount.load(); }

} // namespace thud
