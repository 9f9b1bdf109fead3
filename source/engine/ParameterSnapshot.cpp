/*
 * Builds the engine-unit snapshot by expanding the catalogue's parameter list, one conversion for
 * each parameter the engine reads.
 */
#include "engine/ParameterSnapshot.h"

namespace thud
{

ParameterSnapshot ParameterSnapshot::fromValues (const std::array<float, numParameters>& values) noexcept
{
    ParameterSnapshot s {};
#define THUD_SKIP(id, name, description)
// One ParamIndex constant picks both the array slot and the conversion, so they can't disagree.
#define THUD_CONVERT(id, name, description) s.id = engineValue<ParamIndex::id> (values[(size_t) ParamIndex::id]);
    THUD_PARAMETERS (THUD_CONVERT, THUD_SKIP)
#undef THUD_CONVERT
#undef THUD_SKIP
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
