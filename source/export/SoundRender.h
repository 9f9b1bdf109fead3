#pragma once

#include "definition/ParameterCatalogue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <optional>

namespace thud
{

// Every parameter's value in the catalogue's real units, indexed by ParamIndex: what an offline
// render needs of the processor, copied once on the message thread so that the render itself can
// run on any thread without touching the parameter tree.
using ParameterValues = std::array<float, numParameters>;

// Any thread: one hit of `sound` at velocity 1.0 with Living off, rendered on an engine of its
// own from `values` with the fixed offline seed (see renderOffline). No shared state is touched,
// so any number of renders may run at once.
juce::AudioBuffer<float> renderSound (const ParameterValues& values, int sound, double sampleRate, bool withReverb,
                                      double maxSeconds);

// The wet render (reverb on) and the length the dry render (reverb off) would have, from one
// pass: the voices do not depend on the reverb, so the dry signal is the sum of the sound buses
// alone. `wet` is sample for sample the renderSound result with the reverb on, `drySamples` the
// number of samples of renderSound with the reverb off.
struct WetAndDry
{
    juce::AudioBuffer<float> wet;
    int drySamples = 0;
};

// Any thread. `shouldStop` is asked after every block; when it answers true the render is
// abandoned and nothing is returned.
std::optional<WetAndDry> renderWetAndDryLength (const ParameterValues& values, int sound, double sampleRate,
                                                double maxSeconds, const std::function<bool()>& shouldStop);

} // namespace thud
