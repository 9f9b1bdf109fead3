/*
 * Turns the bytes of a Standard MIDI File held in memory into one list of channel messages timed
 * in seconds. readStandardMidi checks the header, then walks the chunks and hands each track to
 * readTrack, which appends to event and tempo lists shared by the tracks and numbered by one
 * running counter. Both lists are sorted only once the tracks are in, since the conversion from
 * ticks to seconds walks them side by side. An empty string means success, any other says why the
 * file was refused, and the result stays empty then.
 */
#include "MidiReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace render
{
namespace
{
// A cursor over bytes it does not own. pos must never pass size, or left() would wrap round to a
// huge number. A copy shares the bytes but moves on its own.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    size_t left() const { return size - pos; }

    // Big-endian; with too few bytes left, neither v nor pos changes.
    bool u32 (uint32_t& v)
    {
        if (left() < 4)
            return false;
        v = (uint32_t) data[pos] << 24 | (uint32_t) data[pos + 1] << 16 | (uint32_t) data[pos + 2] << 8 | data[pos + 3];
        pos += 4;
        return true;
    }

    bool u16 (uint16_t& v)
    {
        if (left() < 2)
            return false;
        v = (uint16_t) (data[pos] << 8 | data[pos + 1]);
        pos += 2;
        return true;
    }

    // A variable-length quantity: at most four bytes, as the file format allows.
    bool vlq (uint32_t& v)
    {
        v = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (left() < 1)
                return false;
            const uint8_t b = data[pos++];
            // Seven bits per byte, high bits first: 0x81 0x48 gives (1 << 7) | 0x48 = 200.
            v = (v << 7) | (b & 0x7fu);
            if ((b & 0x80) == 0)
                return true;
        }
        return false;
    }
};

struct TickEvent
{
    int64_t tick;
    uint32_t track;
    uint8_t rank;    // 0 for a note-off, 1 otherwise: the order at one tick within a track
    uint32_t order;  // position in the file, for a stable order
    uint8_t bytes[3];
    uint8_t length;
};

// Holds no track number: changes from all tracks form one tempo map.
struct TempoChange
{
    int64_t tick;
    uint32_t order;
    uint32_t microsecondsPerQuarter;
};

// Reads one track's events; false when its bytes are not a sequence of well-formed events.
bool readTrack (Reader r, uint32_t track, std::vector<TickEvent>& events, std::vector<TempoChange>& tempi,
                uint32_t& order, bool& zeroTempo)
{
    int64_t tick = 0;
    uint8_t running = 0;
    while (r.left() > 0)
    {
        uint32_t delta = 0;
        if (! r.vlq (delta) || r.left() < 1)
            return false;
        // Deltas add up to an absolute tick, which is what lets events of different tracks be
        // compared.
        tick += delta;

        // The byte is only peeked at: under running status it is already the first data byte and
        // must stay unread for the loop below.
        uint8_t status = r.data[r.pos];
        if (status & 0x80)
            ++r.pos;
        else if (running != 0)
            status = running;
        else
            return false;   // a data byte with no status before it

        if (status == 0xff)
        {
            running = 0;
            uint32_t length = 0;
            if (r.left() < 1)
                return false;
            const uint8_t type = r.data[r.pos++];
            if (! r.vlq (length) || length > r.left())
                return false;
            if (type == 0x51 && length == 3)
            {
                // Big-endian microseconds per quarter note: 07 A1 20 is 500000, or 120 BPM.
                const uint32_t us = (uint32_t) r.data[r.pos] << 16 | (uint32_t) r.data[r.pos + 1] << 8 | r.data[r.pos + 2];
                zeroTempo = zeroTempo || us == 0;
                tempi.push_back ({ tick, order++, us });
            }
            r.pos += length;
            if (type == 0x2f)
                return true;   // end of track: what follows is not read
            continue;
        }
        if (status == 0xf0 || status == 0xf7)
        {
            // A system exclusive message or an escape: a length and that many bytes, read past
            // whole, so the events after it are read as they stand.
            running = 0;
            uint32_t length = 0;
            if (! r.vlq (length) || length > r.left())
                return false;
            r.pos += length;
            continue;
        }
        if (status >= 0xf0)
            return false;   // system common and real-time messages have no place in a file

        running = status;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
        // messages two.
        const uint8_t count = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
        if (r.left() < count)
            return false;
        TickEvent e {};
        e.tick = tick;
        e.track = track;
        e.order = order++;
        e.bytes[0] = status;
        for (uint8_t i = 0; i < count; ++i)
        {
            const uint8_t b = r.data[r.pos++];
            if (b & 0x80)
                return false;
            e.bytes[1 + i] = b;
        }
        e.length = (uint8_t) (1 + count);
        const uint8_t kind = status & 0xf0;
        // A note-on with velocity 0 counts as a note-off, so a note repeated at the same tick is
        // released before it is struck again.
        e.rank = kind == 0x80 || (kind == 0x90 && e.bytes[2] == 0) ? 0 : 1;
        events.push_back (e);
    }
    return true;
}
} // namespace

juce::String readStandardMidi (const void* bytes, size_t size, std::vector<MidiFileEvent>& result)
{
    result.clear();
    Reader r { static_cast<const uint8_t*> (bytes), size };

    uint32_t headerLength = 0;
    uint16_t format = 0, trackCount = 0, division = 0;
    if (size < 14 || std::memcmp (r.data, "MThd", 4) != 0)
        return notAMidiFile();
    r.pos = 4;
    if (! r.u32 (headerLength) || headerLength < 6 || headerLength > r.left())
        return notAMidiFile();
    // A header longer than six bytes is allowed and its extra bytes are skipped. The length check
    // above also guarantees that the three reads below succeed.
    const size_t afterHeader = r.pos + headerLength;
    r.u16 (format);
    r.u16 (trackCount);
    r.u16 (division);
    r.pos = afterHeader;
    if (format > 2)
        return "an unknown format (" + juce::String (format) + ")";
    if (trackCount == 0)
        return "no tracks";
    if (division == 0)
        return "a time division of 0";

    double secondsPerTick = 0.0;   // for SMPTE time; 0 for a tempo map
    if (division & 0x8000)
    {
        // The high byte is the negated frame rate: 0xE728 gives 25 fps and 40 ticks per frame, so
        // a tick lasts 1 ms.
        const int fps = -(int) (int8_t) (division >> 8);
        const int perFrame = division & 0xff;
        const double rate = fps == 24 ? 24.0 : fps == 25 ? 25.0 : fps == 29 ? 30000.0 / 1001.0 : fps == 30 ? 30.0 : 0.0;
        if (rate == 0.0 || perFrame == 0)
            return "an unknown SMPTE time division";
        secondsPerTick = 1.0 / (rate * perFrame);
    }

    std::vector<TickEvent> events;
    std::vector<TempoChange> tempi;
    uint32_t order = 0, tracks = 0;
    bool zeroTempo = false;
    while (r.left() >= 8 && tracks < trackCount)
    {
        const size_t chunk = r.pos;
        uint32_t length = 0;
        r.pos += 4;
        r.u32 (length);
        if (length > r.left())
            return notAMidiFile();
        if (std::memcmp (r.data + chunk, "MTrk", 4) == 0)
        {
            // Bounded to this chunk, so a malformed event cannot read into the next one.
            Reader track { r.data + r.pos, length };
            if (! readTrack (track, tracks, events, tempi, order, zeroTempo))
                return "a broken track (track " + juce::String (tracks + 1) + ")";
            ++tracks;
        }
        r.pos += length;   // chunks of other kinds are read past, as the format asks
    }
    if (tracks == 0)
        return r.left() == 0 ? juce::String ("no tracks") : juce::String (notAMidiFile());
    if (tracks < trackCount)
        return notAMidiFile();   // cut short
    // SMPTE time ignores the tempo map, so a zero tempo matters only without it.
    if (zeroTempo && secondsPerTick == 0.0)
        return "a tempo of 0";

    // order is unique to each event, so the result is fully determined although std::sort is not
    // stable.
    std::sort (events.begin(), events.end(), [] (const TickEvent& a, const TickEvent& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        if (a.track != b.track)
            return a.track < b.track;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.order < b.order;
    });
    std::sort (tempi.begin(), tempi.end(), [] (const TempoChange& a, const TempoChange& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    // One walk through the events and the tempo map together: 120 BPM until the first change.
    result.reserve (events.size());
    double anchorSeconds = 0.0, perTick = secondsPerTick > 0.0 ? secondsPerTick : 0.5 / division;
    int64_t anchorTick = 0;
    size_t nextTempo = 0;
    for (const auto& e : events)
    {
        // The anchor is the latest tempo change reached. With division 480 and a change to 1000000
        // at tick 960, the anchor becomes 1.0 s and an event at tick 1440 falls at 2.0 s.
        if (secondsPerTick == 0.0)
            for (; nextTempo < tempi.size() && tempi[nextTempo].tick <= e.tick; ++nextTempo)
            {
                anchorSeconds += (double) (tempi[nextTempo].tick - anchorTick) * perTick;
                anchorTick = tempi[nextTempo].tick;
                perTick = tempi[nextTempo].microsecondsPerQuarter * 1.0e-6 / division;
            }
        const double seconds = anchorSeconds + (double) (e.tick - anchorTick) * perTick;
        result.push_back ({ seconds, juce::MidiMessage (e.bytes, e.length, seconds) });
    }
    return {};
}

} // namespace render
