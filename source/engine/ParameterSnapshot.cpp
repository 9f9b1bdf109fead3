#include "engine/ParameterSnapshot.h"

#include <cmath>

namespace thud
{

ParameterSnapshot ParameterSnapshot::fromValues (const std::array<float, numParameters>& values) noexcept
{
    using P = ParamIndex;
    // A host can hand over a NaN (the framework's range clamp lets it through); the engine then
    // plays the parameter's default rather than producing NaN audio or casting NaN to an index.
    auto v = [&values] (P p) {
        const float x = values[(size_t) p];
        return std::isfinite (x) ? x : spec (p).defaultValue;
    };
    auto frac = [&v] (P p) { return v (p) / 100.0f; };
    auto on = [&v] (P p) { return v (p) > 0.5f; };
    auto index = [&v] (P p) { return (int) v (p); };

    ParameterSnapshot s {};
    s.kickTune = v (P::kickTune);
    s.kickPitch = v (P::kickPitch);
    s.kickPitchTime = v (P::kickPitchTime);
    s.kickPitchCurve = frac (P::kickPitchCurve);
    s.kickAttack = v (P::kickAttack);
    s.kickHold = v (P::kickHold);
    s.kickDecay = v (P::kickDecay);
    s.kickPunch = frac (P::kickPunch);
    s.kickSub = frac (P::kickSub);
    s.kickSubLength = v (P::kickSubLength);
    s.kickClick = frac (P::kickClick);
    s.kickClickTone = v (P::kickClickTone);
    s.kickClickLength = v (P::kickClickLength);
    s.kickClickType = index (P::kickClickType);
    s.kickDrive = frac (P::kickDrive);
    s.kickTone = v (P::kickTone);
    s.kickLevel = v (P::kickLevel);
    s.kickSpace = frac (P::kickSpace);
    s.kickLiving = frac (P::kickLiving);
    s.kickLivPitch = on (P::kickLivPitch);
    s.kickLivEnv = on (P::kickLivEnv);
    s.kickLivClick = on (P::kickLivClick);

    s.snareType = index (P::snareType);
    s.snareTune = v (P::snareTune);
    s.snareSnap = frac (P::snareSnap);
    s.snareTone = frac (P::snareTone);
    s.snareBody = v (P::snareBody);
    s.snareDecay = v (P::snareDecay);
    s.snareWidth = frac (P::snareWidth);
    s.snareLevel = v (P::snareLevel);
    s.snareSpace = frac (P::snareSpace);
    s.snareLiving = frac (P::snareLiving);
    s.snareLivPitch = on (P::snareLivPitch);
    s.snareLivTone = on (P::snareLivTone);
    s.snareLivEnv = on (P::snareLivEnv);

    s.clapBursts = (int) std::nearbyint (v (P::clapBursts));   // ties to even
    s.clapSpread = v (P::clapSpread);
    s.clapTone = v (P::clapTone);
    s.clapReso = frac (P::clapReso);
    s.clapDecay = v (P::clapDecay);
    s.clapWidth = frac (P::clapWidth);
    s.clapLevel = v (P::clapLevel);
    s.clapSpace = frac (P::clapSpace);
    s.clapLiving = frac (P::clapLiving);
    s.clapLivTiming = on (P::clapLivTiming);
    s.clapLivTone = on (P::clapLivTone);
    s.clapLivReso = on (P::clapLivReso);
    s.clapLivEnv = on (P::clapLivEnv);

    s.hatMetal = frac (P::hatMetal);
    s.hatPitch = v (P::hatPitch);
    s.hatFizz = frac (P::hatFizz);
    s.hatCutoff = v (P::hatCutoff);
    s.hatReso = frac (P::hatReso);
    s.hatTone = v (P::hatTone);
    s.hatAttackTone = frac (P::hatAttackTone);
    s.hatAttack = v (P::hatAttack);
    s.hatClosedDecay = v (P::hatClosedDecay);
    s.hatOpenDecay = v (P::hatOpenDecay);
    s.hatChoke = on (P::hatChoke);
    s.hatWidth = frac (P::hatWidth);
    s.hatClosedLevel = v (P::hatClosedLevel);
    s.hatOpenLevel = v (P::hatOpenLevel);
    s.hatSpace = frac (P::hatSpace);
    s.hatLiving = frac (P::hatLiving);
    s.hatLivFilter = on (P::hatLivFilter);
    s.hatLivReso = on (P::hatLivReso);
    s.hatLivPitch = on (P::hatLivPitch);
    s.hatLivEnv = on (P::hatLivEnv);
    s.openHatLiving = frac (P::openHatLiving);
    s.openHatLivFilter = on (P::openHatLivFilter);
    s.openHatLivReso = on (P::openHatLivReso);
    s.openHatLivPitch = on (P::openHatLivPitch);
    s.openHatLivEnv = on (P::openHatLivEnv);

    s.reverbSize = frac (P::reverbSize);
    s.reverbGate = v (P::reverbGate);
    s.reverbReturn = frac (P::reverbReturn);
    s.velocity = frac (P::velocity);
    s.output = v (P::output);
    s.kickMute = on (P::kickMute);
    s.snareMute = on (P::snareMute);
    s.clapMute = on (P::clapMute);
    s.closedHatMute = on (P::closedHatMute);
    s.openHatMute = on (P::openHatMute);
    s.kickOwnOut = on (P::kickOwnOut);
    s.snareOwnOut = on (P::snareOwnOut);
    s.clapOwnOut = on (P::clapOwnOut);
    s.closedHatOwnOut = on (P::closedHatOwnOut);
    s.openHatOwnOut = on (P::openHatOwnOut);
    s.reverbOwnOut = on (P::reverbOwnOut);
    return s;
}

ParameterSnapshot ParameterSnapshot::defaults() noexcept
{
    std::array<float, numParameters> values {};
    const auto& specs = parameterSpecs();
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = specs[i].defaultValue;
    return fromValues (values);
}

} // namespace thud
