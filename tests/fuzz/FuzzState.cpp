// Set-state with arbitrary bytes. A block that set-state must reject leaves the instance exactly
// as it was (its next state block is byte for byte the same); an accepted one leaves it valid.
#include "FuzzSupport.h"

#include "processor/PluginState.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = thudfuzz::processor();
    const int count = (int) std::min<size_t> (size, 1u << 24);

    const auto before = thudfuzz::stateOf (p);
    const auto key = p.getPresetLibrary().currentKey();
    const auto notesVersion = p.getNoteMap().version();

    p.setStateInformation (data, count);

    if (thud::readStateBlock (data, count, "Thudwork") == nullptr)
    {
        if (thudfuzz::stateOf (p) != before || p.getPresetLibrary().currentKey() != key
            || p.getNoteMap().version() != notesVersion)
        {
            std::fprintf (stderr, "fuzz finding: a rejected block changed the instance\n");
            std::abort();
        }
        return 0;
    }

    thudfuzz::checkInvariants (p);
    return 0;
}
