/*
 * Turns note numbers and a sound's key assignments into the short texts shown on pads, in tooltips
 * and in the notes popup. All of them are built on one function that names a single note in a
 * given octave numbering.
 */
#include "editor/NoteTexts.h"

#include "processor/NoteMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace thud
{

// Numbers outside 0-127 give an empty text.
juce::String noteName (int note, int octaveForMiddleC)
{
    if (note < 0 || note > 127)
        return {};
    return juce::MidiMessage::getMidiNoteName (note, true, true, octaveForMiddleC);
}

juce::String noteText (int note)
{
    return noteName (note, 3) + juce::String (juce::CharPointer_UTF8 ("   \xc2\xb7   FL ")) + noteName (note, 5);
}

juce::String noteListText (const std::vector<int>& notes, int limit)
{
    if (notes.empty())
        return "(no notes)";
    const int count = (int) notes.size();
    // Ten notes with a limit of 6 give six names and "and 4 more".
    const int shown = std::max (0, std::min (limit, count));
    juce::StringArray names;
    for (int i = 0; i < shown; ++i)
        names.add (noteName (notes[(size_t) i], 3));
    auto text = names.joinIntoString (", ");
    if (count > limit)
        text << " and " << (count - limit) << " more";
    return text;
}

juce::String noteSummary (int sound, int homeNote, const std::vector<int>& notes, int keysPad, int keysLow, int keysHigh)
{
    // The ends are sorted, so a range set upside down still reads from low to high.
    if (sound == keysPad)
        return "Keys " + noteName (std::min (keysLow, keysHigh), 3) + " - " + noteName (std::max (keysLow, keysHigh), 3);
    if (notes.empty())
        return "No notes";
    const bool hasHome = std::find (notes.begin(), notes.end(), homeNote) != notes.end();
    // Notes 40, 36 and 43 with home note 36 show C1 and "+2"; without 36 among them, the lowest
    // stands in.
    const int shown = hasHome ? homeNote : *std::min_element (notes.begin(), notes.end());
    auto text = noteText (shown);
    if (notes.size() > 1)
        text << "   +" << (int) (notes.size() - 1);
    return text;
}

juce::String noteSummary (int sound, int homeNote, const NoteMap& map)
{
    return noteSummary (sound, homeNote, map.notesForPad (sound), map.keysPad(), map.keysLow(), map.keysHigh());
}

} // namespace thud
