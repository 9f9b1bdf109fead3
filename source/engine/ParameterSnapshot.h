#pragma once

#include "definition/ParameterCatalogue.h"

#include <array>

namespace thud
{

// One block's parameter values in engine units: per cent as fractions, switches as bools,
// choices as indices, everything else in its real unit (Hz, ms, semitones, dB).
struct ParameterSnapshot
{
    float kickTune, kickPitch, kickPitchTime, kickPitchCurve, kickAttack, kickHold, kickDecay;
    float kickPunch, kickSub, kickSubLength, kickClick, kickClickTone, kickClickLength;
    int kickClickType;
    float kickDrive, kickTone, kickLevel, kickSpace, kickLiving;
    bool kickLivPitch, kickLivEnv, kickLivClick;

    int snareType;
    float snareTune, snareSnap, snareTone, snareBody, snareDecay, snareWidth, snareLevel;
    float snareSpace, snareLiving;
    bool snareLivPitch, snareLivTone, snareLivEnv;

    int clapBursts;
    float clapSpread, clapTone, clapReso, clapDecay, clapWidth, clapLevel, clapSpace, clapLiving;
    bool clapLivTiming, clapLivTone, clapLivReso, clapLivEnv;

    float hatMetal, hatPitch, hatFizz, hatCutoff, hatReso, hatTone, hatAttackTone, hatAttack;
    float hatClosedDecay, hatOpenDecay;
    bool hatChoke;
    float hatWidth, hatClosedLevel, hatOpenLevel, hatSpace, hatLiving;
    bool hatLivFilter, hatLivReso, hatLivPitch, hatLivEnv;
    float openHatLiving;
    bool openHatLivFilter, openHatLivReso, openHatLivPitch, openHatLivEnv;

    float reverbSize, reverbGate, reverbReturn, velocity, output;
    bool kickMute, snareMute, clapMute, closedHatMute, openHatMute;
    bool kickOwnOut, snareOwnOut, clapOwnOut, closedHatOwnOut, openHatOwnOut, reverbOwnOut;

    // Converts values in the catalogue's real units, indexed by ParamIndex.
    static ParameterSnapshot fromValues (const std::array<float, numParameters>& values) noexcept;
    static ParameterSnapshot defaults() noexcept;
};

} // namespace thud
