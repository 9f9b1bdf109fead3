#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace thud
{

class NoteMap;

// Note names with sharps. The editor shows two octave numberings side by side: middle C = C3,
// and the one FL Studio users know, middle C = C5.
juce::String noteName (int note, int octaveForMiddleC);

// "C1   ·   FL C3" for note 36.
juce::String noteText (int note);

// "C1, D1, E1" for up to limit notes, then " and N more"; "(no notes)" for none.
juce::String noteListText (const std::vector<int>& notes, int limit);

// What a pad writes under its name: the Keys range for the Keys sound, else the sound's home
// note (or its lowest note) with the number of further notes, or "No notes".
juce::String noteSummary (int sound, int homeNote, const NoteMap& map);
juce::String noteSummary (int sound, int homeNote, const std::vector<int>& notes, int keysPad, int keysLow, int keysHigh);

} // namespace thud
