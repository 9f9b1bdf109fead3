// The user's note layout (DefaultNotes.xml) with arbitrary contents, read as a new instance reads
// it. A file that is refused leaves the map exactly as it was; an accepted one leaves every note
// on a sound that exists (or none) and the Keys settings inside their ranges, and the map written
// out reads back to itself.
#include "FuzzSupport.h"

#include "processor/NoteMap.h"

#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void finding (const char* what)
{
    std::fprintf (stderr, "fuzz finding: %s\n", what);
    std::abort();
}

bool sameMap (const thud::NoteMap& a, const thud::NoteMap& b)
{
    for (int n = 0; n < 128; ++n)
        if (a.entry (n) != b.entry (n))
            return false;
    return a.keysPad() == b.keysPad() && a.keysLow() == b.keysLow() && a.keysHigh() == b.keysHigh()
           && a.keysRoot() == b.keysRoot();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    thudfuzz::processor();   // the temporary HOME and the framework
    static const juce::File file = thud::NoteMap::userDefaultFile();
    static const bool folderMade = file.getParentDirectory().createDirectory();
    if (! folderMade || ! file.replaceWithData (data, size))
    {
        // An empty input: replaceWithData removes the file, which is a case of its own.
        if (size != 0)
        {
            std::fprintf (stderr, "cannot write the note layout file\n");
            std::abort();
        }
    }

    // A map that differs from the built-in one, so a half-done load would show.
    thud::NoteMap map;
    map.resetToDefaults();
    map.setNote (100, 4, 1, -3);
    map.setKeysPad (2);
    const auto version = map.version();
    thud::NoteMap before;
    before.loadFromTree (map.toTree());

    map.loadUserDefault();
    if (map.version() == version)
    {
        if (! sameMap (map, before))
            finding ("a refused layout changed the map");
        return 0;
    }

    for (int n = 0; n < 128; ++n)
    {
        const auto m = thud::NoteMap::unpack (map.entry (n));
        if (map.entry (n) != 0 && (m.pad < 0 || m.pad >= thud::NoteMap::numPads))
            finding ("a note on a sound that does not exist");
    }
    if (map.keysPad() < -1 || map.keysPad() >= thud::NoteMap::numPads || map.keysLow() < 0 || map.keysLow() > 127
        || map.keysHigh() < 0 || map.keysHigh() > 127 || map.keysRoot() < 0 || map.keysRoot() > 127)
        finding ("Keys settings outside their ranges");

    thud::NoteMap again;
    again.loadFromTree (map.toTree());
    if (! sameMap (map, again))
        finding ("the map does not read back to itself");
    return 0;
}
