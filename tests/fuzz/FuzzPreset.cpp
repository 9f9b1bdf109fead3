// Preset loading with arbitrary file contents: the input is written as a preset file in the
// (temporary) preset folder and loaded by key. A failed load changes nothing; a successful one
// leaves every parameter valid and the live tree without a note map.
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = thudfuzz::processor();
    auto& library = p.getPresetLibrary();
    static const juce::File file = library.presetFolder().getChildFile ("Fuzz/Input.thpreset");
    static const bool folderMade = file.getParentDirectory().createDirectory();
    if (! folderMade || ! file.replaceWithData (data, size))
    {
        std::fprintf (stderr, "cannot write the preset file\n");
        std::abort();
    }

    library.setCurrentKey ("Before");
    const auto before = thudfuzz::stateOf (p);

    if (! library.loadPreset ("Fuzz/Input"))
    {
        if (thudfuzz::stateOf (p) != before || library.currentKey() != "Before")
        {
            std::fprintf (stderr, "fuzz finding: a failed load changed the instance\n");
            std::abort();
        }
        return 0;
    }

    if (library.currentKey() != "Fuzz/Input")
    {
        std::fprintf (stderr, "fuzz finding: a load did not make its key current\n");
        std::abort();
    }
    thudfuzz::checkInvariants (p);
    return 0;
}
