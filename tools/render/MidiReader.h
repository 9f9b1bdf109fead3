#pragma once

// A Standard MIDI File reader that takes time linear in the file's size (apart from one sort of
// the events) and refuses what is not a well-formed file instead of reading nonsense from it.
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace render
{

// A channel message of the file at its time in seconds, through the file's tempo map (or its
// SMPTE time base).
struct MidiFileEvent
{
    double seconds = 0.0;
    juce::MidiMessage message;
};

// Reads the file's channel messages (meta events and system exclusive messages are read past,
// not returned), sorted by time; at one time, the tracks in file order and within a track the
// note-offs before the other messages. Empty on success; otherwise a few words on what is wrong
// ("no tracks", "a broken track"), and `events` is left empty.
juce::String readStandardMidi (const void* data, size_t size, std::vector<MidiFileEvent>& events);

// The words readStandardMidi gives for a file that does not even start like one.
inline const char* notAMidiFile() { return "not a standard MIDI file"; }

} // namespace render
