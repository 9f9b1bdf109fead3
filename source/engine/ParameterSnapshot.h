#pragma once

#include "definition/ParameterCatalogue.h"

#include <array>
#include <cmath>
#include <type_traits>

namespace thud
{

// How the engine takes a parameter: per cent (the unit "%") as a fraction, value / 100, so the
// signed ones run from -1 to 1; a unitless whole-step float as a count, rounded to the nearest
// whole number; a choice as its index; a switch as on above 0.5; everything else in its real
// unit (Hz, ms, semitones, dB).
enum class EngineForm { real, fraction, count, index, flag };

constexpr EngineForm engineForm (const ParamSpec& s)
{
    if (s.kind == ParamKind::toggle)
        return EngineForm::flag;
    if (s.kind == ParamKind::choice)
        return EngineForm::index;
    if (std::string_view (s.unit) == "%")
        return EngineForm::fraction;
    if (std::string_view (s.unit).empty() && s.step == 1.0f)
        return EngineForm::count;
    return EngineForm::real;
}

template <ParamIndex p>
using EngineType = std::conditional_t<engineForm (spec (p)) == EngineForm::flag, bool,
                                      std::conditional_t<engineForm (spec (p)) == EngineForm::index
                                                             || engineForm (spec (p)) == EngineForm::count,
                                                         int, float>>;

// The engine's reading of one value in the catalogue's real units.
template <ParamIndex p>
EngineType<p> engineValue (float value) noexcept
{
    constexpr auto form = engineForm (spec (p));
    // A host can hand over a NaN (the framework's range clamp lets it through); the engine then
    // plays the parameter's default rather than producing NaN audio or casting NaN to an index.
    const float x = std::isfinite (value) ? value : spec (p).defaultValue;
    if constexpr (form == EngineForm::fraction)
        return x / 100.0f;
    else if constexpr (form == EngineForm::flag)
        return x > 0.5f;
    else if constexpr (form == EngineForm::index)
        return (int) x;
    else if constexpr (form == EngineForm::count)
        return (int) std::nearbyint (x);   // ties to even
    else
        return x;
}

// One block's parameter values in engine units, one field per parameter the engine reads, named
// after it. The processor reads the mutes, own outputs and output level itself.
struct ParameterSnapshot
{
#define THUD_SNAPSHOT_FIELD(id, name, description) EngineType<ParamIndex::id> id;
#define THUD_NOT_IN_SNAPSHOT(id, name, description)
    THUD_PARAMETERS (THUD_SNAPSHOT_FIELD, THUD_NOT_IN_SNAPSHOT)
#undef THUD_SNAPSHOT_FIELD
#undef THUD_NOT_IN_SNAPSHOT

    // Converts values in the catalogue's real units, indexed by ParamIndex.
    static ParameterSnapshot fromValues (const std::array<float, numParameters>& values) noexcept;
    static ParameterSnapshot defaults() noexcept;
};

} // namespace thud
