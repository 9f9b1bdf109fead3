/*
 * Builds the table of ready-made kits as plain data: a name for each, plus the parameter values
 * that set it apart from the defaults. The table is written against parameter enumerators, while
 * the result carries the parameters' string ids; a small helper translates from one to the other
 * through the catalogue's spec for each parameter. Choice parameters go through the same path as
 * continuous ones, because their labels are first turned into float indices by the constants at
 * the top. Nothing is kept between calls, and no parameter or file is touched here.
 */
#include "definition/KitDescription.h"

namespace thud
{
namespace
{
using P = ParamIndex;

// Choice labels resolved to their index in the kickClickType list, so the table can say pulse
// where it would otherwise need a bare number that breaks when the list is reordered. Being
// constexpr, each lookup is done by the compiler, and a new order is picked up by the next build.
// The cast to float is there because a preset's value list has one value type for knobs and
// choices alike.
constexpr float noise = (float) choiceIndex (P::kickClickType, "Noise");
constexpr float tick = (float) choiceIndex (P::kickClickType, "Tick");
constexpr float pulse = (float) choiceIndex (P::kickClickType, "Pulse");
// The same lookup against the snareType list. An index means something only within its own
// parameter's list, so these five belong after P::snareType and the three above after
// P::kickClickType; all are plain floats, and the compiler won't notice a mix-up. The "type"
// prefix is needed here because a C++ identifier can't begin with a digit.
constexpr float type909 = (float) choiceIndex (P::snareType, "909");
constexpr float type808 = (float) choiceIndex (P::snareType, "808");
constexpr float trance = (float) choiceIndex (P::snareType, "Trance");
constexpr float synthwave = (float) choiceIndex (P::snareType, "Synthwave");
constexpr float tight = (float) choiceIndex (P::snareType, "Tight");

// Turns one table row into a FactoryPreset, keeping the pairs in the order written. Values pass
// through unchanged, with no clamping or check against the parameter's range, so a row has to hold
// legal values itself. A parameter listed twice would be appended twice, so name each one once per
// row.
FactoryPreset preset (const char* name, std::initializer_list<std::pair<ParamIndex, float>> values)
{
    // The value list starts empty and stays so for a row written with {}, as "Trance Classic" is:
    // the loop below then has nothing to add.
    FactoryPreset p { name, {} };
    // Replaces the enumerator by the id from its spec: { P::kickTune, 52.0f } becomes the pair of
    // kickTune's id and 52.0f. The pairs are copied out here because the array behind an
    // initializer_list lives only until the end of the calling expression; keeping the list itself
    // would leave it dangling.
    for (const auto& [index, value] : values)
        p.values.emplace_back (spec (index).id, value);
    return p;
}
} // namespace

// Values in real units, a choice as its index. Anything an entry leaves out stays at its
// catalogue default in the written file, so "Trance Classic" is the default kit itself.
std::vector<FactoryPreset> makeFactoryPresets()
{
    // The result follows the order of the rows, and each call builds a new vector that the caller
    // owns. Leaving a parameter out is not the same as giving it 0.0f: "808 Machine" writes
    // kickSub as 0.0f to set it to zero, whereas "Jungle" sets kickClick and kickClickTone but no
    // kickClickType, so its click type is the default one. Likewise the two Machine rows zero the
    // Living values of snare, clap and both hats but leave kickLiving at its default. hatLiving
    // and openHatLiving are separate parameters, and every row that sets one sets the other too.
    return {
        preset ("Trance Classic", {}),
        preset ("Trance Hard Rolling",
          { { P::kickTune, 52.0f }, { P::kickPitch, 44.0f }, { P::kickPitchTime, 55.0f }, { P::kickPitchCurve, 65.0f },
            { P::kickHold, 25.0f }, { P::kickDecay, 280.0f }, { P::kickPunch, 55.0f }, { P::kickDrive, 55.0f },
            { P::kickSub, 25.0f }, { P::kickSubLength, 320.0f }, { P::kickClick, 55.0f },
            { P::kickClickType, pulse }, { P::kickClickTone, 3200.0f },
            { P::snareType, trance }, { P::snareSnap, 70.0f }, { P::snareDecay, 180.0f },
            { P::clapSpread, 8.0f }, { P::clapTone, 1400.0f }, { P::clapDecay, 220.0f },
            { P::hatCutoff, 8500.0f }, { P::hatClosedDecay, 45.0f }, { P::hatOpenDecay, 300.0f }, { P::hatFizz, 35.0f },
            { P::hatAttackTone, 45.0f } }),
        preset ("Uplifting 138",
          { { P::kickTune, 49.0f }, { P::kickPitch, 38.0f }, { P::kickPitchTime, 80.0f }, { P::kickDecay, 420.0f },
            { P::kickSub, 45.0f }, { P::kickSubLength, 650.0f }, { P::kickClick, 35.0f }, { P::kickDrive, 30.0f },
            { P::snareType, type909 }, { P::snareSpace, 35.0f }, { P::snareDecay, 260.0f },
            { P::clapSpace, 40.0f }, { P::clapDecay, 380.0f }, { P::clapWidth, 80.0f },
            { P::hatOpenDecay, 520.0f }, { P::hatFizz, 30.0f }, { P::hatWidth, 55.0f }, { P::hatSpace, 20.0f },
            { P::reverbSize, 70.0f } }),
        preset ("Psy Tight",
          { { P::kickTune, 55.0f }, { P::kickPitch, 48.0f }, { P::kickPitchTime, 25.0f }, { P::kickPitchCurve, 75.0f },
            { P::kickHold, 15.0f }, { P::kickDecay, 170.0f }, { P::kickSub, 15.0f }, { P::kickSubLength, 200.0f },
            { P::kickClick, 50.0f }, { P::kickClickType, tick }, { P::kickClickTone, 6000.0f },
            { P::kickClickLength, 3.0f }, { P::kickPunch, 45.0f }, { P::kickDrive, 40.0f },
            { P::snareType, tight }, { P::snareDecay, 140.0f }, { P::snareSpace, 10.0f },
            { P::clapBursts, 3.0f }, { P::clapSpread, 7.0f }, { P::clapDecay, 160.0f },
            { P::hatClosedDecay, 32.0f }, { P::hatOpenDecay, 220.0f }, { P::hatCutoff, 9500.0f }, { P::hatMetal, 45.0f },
            { P::hatLiving, 35.0f }, { P::openHatLiving, 35.0f } }),
        preset ("Progressive Deep",
          { { P::kickTune, 46.0f }, { P::kickPitch, 30.0f }, { P::kickPitchTime, 90.0f }, { P::kickPitchCurve, 45.0f },
            { P::kickDecay, 520.0f }, { P::kickSub, 60.0f }, { P::kickSubLength, 800.0f }, { P::kickClick, 25.0f },
            { P::kickDrive, 15.0f }, { P::kickTone, 9000.0f },
            { P::snareType, type808 }, { P::snareTone, -20.0f }, { P::snareSpace, 30.0f },
            { P::clapTone, 1000.0f }, { P::clapSpace, 35.0f }, { P::clapLiving, 30.0f },
            { P::hatAttackTone, -30.0f }, { P::hatTone, 11000.0f }, { P::hatMetal, 40.0f }, { P::hatFizz, 10.0f },
            { P::hatLiving, 40.0f }, { P::openHatLiving, 40.0f }, { P::hatAttack, 1.5f }, { P::reverbSize, 65.0f } }),
        preset ("Synthwave 84",
          { { P::kickTune, 55.0f }, { P::kickPitch, 24.0f }, { P::kickPitchTime, 90.0f }, { P::kickPitchCurve, 40.0f },
            { P::kickDecay, 300.0f }, { P::kickSub, 20.0f }, { P::kickClick, 20.0f }, { P::kickDrive, 10.0f },
            { P::kickTone, 4000.0f }, { P::kickSpace, 10.0f },
            { P::snareType, synthwave }, { P::snareSnap, 55.0f }, { P::snareBody, 180.0f },
            { P::snareDecay, 300.0f }, { P::snareSpace, 65.0f }, { P::snareWidth, 50.0f },
            { P::clapSpread, 12.0f }, { P::clapSpace, 55.0f }, { P::clapTone, 1100.0f },
            { P::hatMetal, 80.0f }, { P::hatTone, 9000.0f }, { P::hatFizz, 0.0f }, { P::hatAttackTone, 0.0f },
            { P::hatClosedDecay, 70.0f }, { P::hatOpenDecay, 380.0f },
            { P::reverbSize, 85.0f }, { P::reverbGate, 280.0f }, { P::reverbReturn, 75.0f } }),
        preset ("Synthwave Night Drive",
          { { P::kickTune, 50.0f }, { P::kickPitch, 18.0f }, { P::kickPitchTime, 120.0f }, { P::kickDecay, 450.0f },
            { P::kickSub, 40.0f }, { P::kickClick, 10.0f }, { P::kickDrive, 5.0f }, { P::kickTone, 2500.0f },
            { P::snareType, type808 }, { P::snareSnap, 40.0f }, { P::snareDecay, 380.0f }, { P::snareSpace, 70.0f },
            { P::clapSpace, 70.0f }, { P::clapDecay, 400.0f },
            { P::hatMetal, 90.0f }, { P::hatTone, 7500.0f }, { P::hatCutoff, 5500.0f }, { P::hatFizz, 0.0f },
            { P::hatClosedDecay, 90.0f }, { P::hatOpenDecay, 600.0f }, { P::hatLiving, 15.0f }, { P::openHatLiving, 15.0f },
            { P::reverbSize, 92.0f }, { P::reverbGate, 350.0f }, { P::reverbReturn, 80.0f } }),
        preset ("808 Machine",
          { { P::kickTune, 45.0f }, { P::kickPitch, 12.0f }, { P::kickPitchTime, 60.0f }, { P::kickPitchCurve, 30.0f },
            { P::kickHold, 0.0f }, { P::kickDecay, 1200.0f }, { P::kickSub, 0.0f }, { P::kickClick, 10.0f },
            { P::kickClickType, tick }, { P::kickDrive, 5.0f }, { P::kickPunch, 10.0f },
            { P::snareType, type808 }, { P::snareSpace, 5.0f },
            { P::clapBursts, 4.0f }, { P::clapSpread, 11.0f }, { P::clapSpace, 5.0f },
            { P::hatMetal, 100.0f }, { P::hatFizz, 0.0f }, { P::hatAttackTone, 0.0f },
            { P::hatLiving, 0.0f }, { P::openHatLiving, 0.0f }, { P::snareLiving, 0.0f }, { P::clapLiving, 0.0f } }),
        preset ("909 Machine",
          { { P::kickTune, 52.0f }, { P::kickPitch, 30.0f }, { P::kickPitchTime, 45.0f }, { P::kickDecay, 330.0f },
            { P::kickSub, 15.0f }, { P::kickClick, 60.0f }, { P::kickClickType, noise },
            { P::kickClickTone, 7000.0f }, { P::kickClickLength, 4.0f }, { P::kickDrive, 35.0f },
            { P::snareType, type909 }, { P::snareSnap, 65.0f },
            { P::hatMetal, 20.0f }, { P::hatFizz, 25.0f }, { P::hatCutoff, 8000.0f },
            { P::hatLiving, 0.0f }, { P::openHatLiving, 0.0f }, { P::snareLiving, 0.0f }, { P::clapLiving, 0.0f } }),
        preset ("Organic Living",
          { { P::kickLiving, 35.0f }, { P::snareLiving, 45.0f }, { P::clapLiving, 60.0f }, { P::hatLiving, 70.0f },
            { P::openHatLiving, 55.0f }, { P::hatReso, 35.0f }, { P::hatFizz, 30.0f }, { P::clapReso, 45.0f } }),
        preset ("Jungle",
          { { P::kickTune, 55.0f }, { P::kickPitch, 24.0f }, { P::kickPitchTime, 40.0f }, { P::kickPitchCurve, 60.0f },
            { P::kickHold, 10.0f }, { P::kickDecay, 220.0f }, { P::kickPunch, 50.0f }, { P::kickDrive, 35.0f },
            { P::kickSub, 20.0f }, { P::kickSubLength, 250.0f }, { P::kickClick, 45.0f }, { P::kickClickTone, 5000.0f },
            { P::kickTone, 9000.0f }, { P::kickLiving, 20.0f },
            { P::snareType, type909 }, { P::snareTune, 4.0f }, { P::snareSnap, 70.0f }, { P::snareTone, 25.0f },
            { P::snareBody, 120.0f }, { P::snareDecay, 160.0f }, { P::snareSpace, 20.0f }, { P::snareLiving, 35.0f },
            { P::clapLevel, -8.0f }, { P::clapDecay, 200.0f }, { P::clapLiving, 30.0f },
            { P::hatMetal, 30.0f }, { P::hatCutoff, 8500.0f }, { P::hatClosedDecay, 35.0f }, { P::hatOpenDecay, 300.0f },
            { P::hatFizz, 40.0f }, { P::hatAttackTone, 40.0f }, { P::hatLiving, 45.0f }, { P::openHatLiving, 40.0f },
            { P::reverbSize, 30.0f }, { P::reverbReturn, 50.0f }, { P::output, -2.0f } }),
        preset ("Breakbeat",
          { { P::kickTune, 52.0f }, { P::kickPitch, 30.0f }, { P::kickPitchTime, 55.0f }, { P::kickDecay, 330.0f },
            { P::kickPunch, 45.0f }, { P::kickDrive, 45.0f }, { P::kickSub, 30.0f }, { P::kickSubLength, 380.0f },
            { P::kickClick, 40.0f }, { P::kickClickType, pulse }, { P::kickClickTone, 3500.0f },
            { P::kickLiving, 15.0f },
            { P::snareType, type909 }, { P::snareSnap, 60.0f }, { P::snareTone, 10.0f }, { P::snareBody, 180.0f },
            { P::snareDecay, 240.0f }, { P::snareSpace, 25.0f }, { P::snareLiving, 25.0f },
            { P::clapLevel, -4.0f }, { P::clapDecay, 250.0f }, { P::clapSpace, 25.0f },
            { P::hatMetal, 20.0f }, { P::hatFizz, 30.0f }, { P::hatCutoff, 7000.0f }, { P::hatClosedDecay, 50.0f },
            { P::hatOpenDecay, 380.0f }, { P::hatLiving, 35.0f }, { P::openHatLiving, 30.0f },
            { P::reverbSize, 40.0f }, { P::output, -2.0f } }),
    };
}

} // namespace thud
