#pragma once

#include <array>
#include <cstddef>
#include <utility>

namespace thud
{

// One row per `snareType` choice, in choice order: the name the choice shows and the numbers the
// snare's knobs scale. The catalogue takes its choice texts from here and the snare voice its
// rows, so a type cannot gain a name without a sound or the other way round.
struct SnareType
{
    const char* name;
    float bodyHz1, bodyHz2;
    float pitchDrop;
    float bodyGain1, bodyGain2;
    float wireGainFactor;
    float highPassHz, lowPassHz;
    float wireDecayFactor;
    float snapGain;
};

inline constexpr SnareType snareTypes[] = {
    { "909", 185.0f, 330.0f, 0.6f, 0.8f, 0.45f, 1.0f, 1400.0f, 10000.0f, 1.0f, 0.6f },
    { "808", 238.0f, 476.0f, 0.25f, 0.9f, 0.5f, 0.55f, 2000.0f, 9000.0f, 0.8f, 0.3f },
    { "Trance", 200.0f, 350.0f, 0.5f, 0.15f, 0.06f, 1.15f, 2500.0f, 13000.0f, 1.0f, 0.35f },
    { "Rim", 455.0f, 1700.0f, 0.1f, 0.7f, 0.5f, 0.5f, 3500.0f, 12000.0f, 0.35f, 1.0f },
    { "Synthwave", 165.0f, 290.0f, 0.9f, 0.95f, 0.4f, 1.0f, 900.0f, 7500.0f, 1.1f, 0.5f },
    { "Tight", 290.0f, 520.0f, 0.35f, 0.7f, 0.35f, 0.9f, 2500.0f, 14000.0f, 0.6f, 0.8f },
};

inline constexpr int numSnareTypes = (int) std::size (snareTypes);

namespace detail
{
template <size_t... I>
constexpr std::array<const char*, sizeof...(I)> snareTypeNamesOf (std::index_sequence<I...>)
{
    return { { snareTypes[I].name... } };
}
} // namespace detail

// The names alone, as the catalogue's choice list.
inline constexpr auto snareTypeNames = detail::snareTypeNamesOf (std::make_index_sequence<(size_t) numSnareTypes> {});

} // namespace thud
