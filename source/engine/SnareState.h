#pragma once

#include "engine/SignalRoutines.h"

namespace thud
{

// What a snare voice keeps between samples: one member of the voice record's union (Voice.h),
// apart from the snare's setup and render (SnareVoice.h) so that the record needs only this.
struct SnareState
{
    float bodyIncrement1, bodyIncrement2;   // cycles per sample
    float drop;                             // the body starts (1 + drop) times higher
    float dropEnv, dropCoef;
    float bodyGain1, bodyGain2;             // after the snap control
    float bodyEnv1, bodyCoef1;
    float bodyEnv2, bodyCoef2;
    float wireGain;                         // both noise channels
    float wireEnv, wireCoef;
    float snapGain;
    float snapEnv, snapCoef;
    Svf highPassMid, highPassSide, lowPassMid, lowPassSide;
};

} // namespace thud
