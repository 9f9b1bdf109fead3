// Note texts shown on the pads, in their tooltips and in the notes popup.
#include "editor/NoteTexts.h"
#include "processor/NoteMap.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
juce::String utf8 (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); }

struct NoteTextCase { int note; const char* expected; };
class NoteTextTable : public testing::TestWithParam<NoteTextCase> {};

// Two numberings side by side: middle C (60) is C3 and, for FL Studio users, C5.
TEST_P (NoteTextTable, ShowsBothOctaveNumberings)
{
    EXPECT_EQ (thud::noteText (GetParam().note), utf8 (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (Notes, NoteTextTable, testing::Values (
    NoteTextCase { 36, "C1   \xc2\xb7   FL C3" },
    NoteTextCase { 60, "C3   \xc2\xb7   FL C5" },
    NoteTextCase { 61, "C#3   \xc2\xb7   FL C#5" },   // sharps, never flats
    NoteTextCase { 0, "C-2   \xc2\xb7   FL C0" },
    NoteTextCase { 127, "G8   \xc2\xb7   FL G10" },
    NoteTextCase { 128, "   \xc2\xb7   FL " },         // outside the MIDI range: empty names
    NoteTextCase { -1, "   \xc2\xb7   FL " }));

struct ListCase { std::vector<int> notes; int limit; const char* expected; };
class NoteListTable : public testing::TestWithParam<ListCase> {};

TEST_P (NoteListTable, ListsUpToTheLimit)
{
    EXPECT_EQ (thud::noteListText (GetParam().notes, GetParam().limit), utf8 (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (Lists, NoteListTable, testing::Values (
    ListCase { {}, 24, "(no notes)" },
    ListCase { { 36 }, 24, "C1" },
    ListCase { { 35, 36, 38 }, 24, "B0, C1, D1" },
    ListCase { { 36, 37, 38, 39, 40, 41 }, 6, "C1, C#1, D1, D#1, E1, F1" },   // exactly the limit: no tail
    ListCase { { 36, 37, 38, 39, 40, 41, 42, 43, 44 }, 6, "C1, C#1, D1, D#1, E1, F1 and 3 more" }));

struct SummaryCase
{
    const char* name;
    std::function<void (thud::NoteMap&)> setUp;
    int sound;
    int homeNote;
    const char* expected;
};
class NoteSummaryTable : public testing::TestWithParam<SummaryCase> {};

TEST_P (NoteSummaryTable, SummarisesThePadsNotes)
{
    thud::NoteMap map;
    map.resetToDefaults();
    GetParam().setUp (map);
    EXPECT_EQ (thud::noteSummary (GetParam().sound, GetParam().homeNote, map), utf8 (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (Summaries, NoteSummaryTable, testing::Values (
    // Default layout: the kick plays on 35 and 36 and shows its home note first.
    SummaryCase { "KickDefault", [] (thud::NoteMap&) {}, 0, 36, "C1   \xc2\xb7   FL C3   +1" },
    SummaryCase { "KickHomeOnly", [] (thud::NoteMap& m) { m.clearPad (0); m.setNote (36, 0, 0, 0); }, 0, 36,
                  "C1   \xc2\xb7   FL C3" },
    // Home note not among the notes: the lowest one is shown.
    SummaryCase { "SnareWithoutHome", [] (thud::NoteMap& m) { m.clearPad (1); m.setNote (50, 1, 0, 0); m.setNote (40, 1, 0, 0); },
                  1, 38, "E1   \xc2\xb7   FL E3   +1" },
    SummaryCase { "Cleared", [] (thud::NoteMap& m) { m.clearPad (2); }, 2, 39, "No notes" },
    // Keys mode names the range low to high even when the ends were set the other way round.
    SummaryCase { "KeysSwapped", [] (thud::NoteMap& m) { m.setKeysPad (2); m.setKeysLow (72); m.setKeysHigh (48); },
                  2, 39, "Keys C2 - C4" },
    SummaryCase { "KeysOtherPad", [] (thud::NoteMap& m) { m.setKeysPad (2); }, 0, 36, "C1   \xc2\xb7   FL C3   +1" }),
    [] (const testing::TestParamInfo<SummaryCase>& info) { return std::string (info.param.name); });

} // namespace
