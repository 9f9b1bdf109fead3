// The renderer's MIDI file reader with arbitrary bytes. It either refuses the file with a reason
// and no events, or returns channel messages of one to three bytes, in time order, at finite,
// non-negative times; and it never takes more than linear time (libFuzzer's -timeout catches
// a reader that does).
#include "MidiReader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void finding (const char* what)
{
    std::fprintf (stderr, "fuzz finding: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::vector<render::MidiFileEvent> events;
    const auto error = render::readStandardMidi (data, size, events);
    if (error.isNotEmpty())
    {
        if (! events.empty())
            finding ("a refused file returned events");
        return 0;
    }

    double last = 0.0;
    for (const auto& e : events)
    {
        if (! std::isfinite (e.seconds) || e.seconds < last)
            finding ("events out of time order or at a time that is no number");
        last = e.seconds;
        const auto& m = e.message;
        const int n = m.getRawDataSize();
        if (n < 1 || n > 3 || m.isSysEx() || m.isMetaEvent() || m.getChannel() < 1 || m.getChannel() > 16)
            finding ("an event that is not a channel message");
        for (int i = 1; i < n; ++i)
            if (m.getRawData()[i] >= 0x80)
                finding ("a data byte with its top bit set");
        if (m.getTimeStamp() != e.seconds)
            finding ("a message whose time stamp differs from its event's time");
    }
    return 0;
}
