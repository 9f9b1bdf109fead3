#include "definition/KitDescription.h"

namespace thud
{

std::vector<FactoryPreset> makeFactoryPresets()
{
    return {};
}

} // namespace thud
