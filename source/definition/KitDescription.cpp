/*
 * Assembles the kit's fixed data in one object: sounds, default notes, pages, presets and a
 * function that makes the parameter layout. The first kitDescription() call runs
 * buildDescription(), which also raises the counter; later calls return the same object, and
 * reading the counter builds nothing. Sounds, notes and pages refer to each other by position, so
 * reordering one list means renumbering the others.
 */
#include "definition/KitDescription.h"

#include "definition/ProductInfo.h"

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

    using P = ParamIndex;
    d.sounds = {
        { "Kick", 0xFFFF5E8A, 36, spec (P::kickMute).id, spec (P::kickOwnOut).id, 0 },
        { "Snare", 0xFFFF9F43, 38, spec (P::snareMute).id, spec (P::snareOwnOut).id, 1 },
        { "Clap", 0xFFFFD166, 39, spec (P::clapMute).id, spec (P::clapOwnOut).id, 2 },
        { "Closed Hat", 0xFF39C6F4, 42, spec (P::closedHatMute).id, spec (P::closedHatOwnOut).id, 3 },
        { "Open Hat", 0xFF4BE3B0, 46, spec (P::openHatMute).id, spec (P::openHatOwnOut).id, 3 },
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
    // Page i takes the colour of sound i, so the first four sounds must stay in page order. Open
    // Hat, at index 4, is not reached: the hats page gets Closed Hat's 0xFF39C6F4.
    for (size_t i = 0; i < d.pages.size(); ++i)
        d.pages[i].accentColour = d.sounds[i].colour;

    d.parameterLayout = [] { return createParameterLayout(); };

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
