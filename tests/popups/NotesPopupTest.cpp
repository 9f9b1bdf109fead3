// The notes popup: layout, box contents, what each control writes into the note map, learning
// (also through MIDI on the audio path) and saving the default layout.
#include "PopupTestSupport.h"

#include "editor/NotesPopup.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

using namespace thud;
using popuptest::pump;
using popuptest::pumpUntil;

namespace
{
// One component and the rectangle it must have. The part is a function, not a pointer, because the
// cases are built before there is a popup: the test body calls it with the popup it has just made.
struct RectCase
{
    const char* name;
    std::function<juce::Component& (NotesPopup&)> part;
    juce::Rectangle<int> expected;
};

// GoogleTest finds this through the namespace of RectCase, so the two must stay in the same one.
// Without it, a failing case would be printed as raw bytes.
void PrintTo (const RectCase& c, std::ostream* os) { *os << c.name << " " << c.expected.toString(); }

// Builds 32 cases: 12 single components and 4 for each of the 5 sound rows. Coordinates are
// relative to the popup. The keys line runs from 12 to 474 + 94 = 568, which leaves the same 12
// pixels free at the right of the 580 wide popup.
std::vector<RectCase> rectangleCases()
{
    std::vector<RectCase> cases {
        { "Keys sound box", [] (NotesPopup& p) -> juce::Component& { return p.keysSoundBox(); }, { 12, 60, 130, 28 } },
        { "From label", [] (NotesPopup& p) -> juce::Component& { return p.fromLabelComponent(); }, { 152, 60, 36, 28 } },
        { "From box", [] (NotesPopup& p) -> juce::Component& { return p.fromBox(); }, { 188, 60, 110, 28 } },
        { "to label", [] (NotesPopup& p) -> juce::Component& { return p.toLabelComponent(); }, { 298, 60, 22, 28 } },
        { "to box", [] (NotesPopup& p) -> juce::Component& { return p.toBox(); }, { 320, 60, 110, 28 } },
        { "Root label", [] (NotesPopup& p) -> juce::Component& { return p.rootLabelComponent(); }, { 438, 60, 36, 28 } },
        { "Root box", [] (NotesPopup& p) -> juce::Component& { return p.rootBox(); }, { 474, 60, 94, 28 } },
        { "Keys heading", [] (NotesPopup& p) -> juce::Component& { return p.keysHeadingLabel(); }, { 12, 10, 556, 20 } },
        { "notes heading", [] (NotesPopup& p) -> juce::Component& { return p.notesHeadingLabel(); }, { 12, 104, 556, 20 } },
        { "Reset button", [] (NotesPopup& p) -> juce::Component& { return p.resetButton(); }, { 12, 302, 150, 28 } },
        { "Default button", [] (NotesPopup& p) -> juce::Component& { return p.defaultButton(); }, { 170, 302, 200, 28 } },
        { "status label", [] (NotesPopup& p) -> juce::Component& { return p.statusLabel(); }, { 12, 330, 556, 22 } },
    };
    for (int i = 0; i < 5; ++i)
    {
        // Rows are 24 high and start 28 apart, so 4 pixels separate them. The last one starts at
        // 154 + 28 x 4 = 266 and ends at 290, 12 above the buttons at 302.
        const int y = 154 + 28 * i;
        // i is captured by value because the function is called long after this loop has ended.
        cases.push_back ({ "row name", [i] (NotesPopup& p) -> juce::Component& { return p.row (i).name; }, { 12, y, 110, 24 } });
        cases.push_back ({ "row notes", [i] (NotesPopup& p) -> juce::Component& { return p.row (i).notes; }, { 126, y, 312, 24 } });
        cases.push_back ({ "row Learn", [i] (NotesPopup& p) -> juce::Component& { return p.row (i).learn; }, { 442, y, 64, 24 } });
        cases.push_back ({ "row Clear", [i] (NotesPopup& p) -> juce::Component& { return p.row (i).clear; }, { 512, y, 56, 24 } });
    }
    return cases;
}

class NotesPopupLayout : public ::testing::TestWithParam<RectCase> {};

// A silent block with as many channels as the processor has outputs in total, ready for
// processBlock. The clear is needed because a new AudioBuffer holds whatever was in its memory.
juce::AudioBuffer<float> outputBuffer (KitProcessor& p, int samples)
{
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), samples);
    buffer.clear();
    return buffer;
}
} // namespace

TEST_P (NotesPopupLayout, ComponentSitsWhereTheLayoutPutsIt)
{
    // The processor is declared before the popup here and in the other tests, so it is destroyed
    // after it: the popup's destructor still ends learning in the processor's note map.
    KitProcessor processor;
    NotesPopup popup (processor);
    ASSERT_EQ (popup.getWidth(), 580);
    ASSERT_EQ (popup.getHeight(), 406);   // 266 + 28 x 5 sounds
    const auto& c = GetParam();
    auto& part = c.part (popup);
    EXPECT_EQ (part.getBounds(), c.expected) << c.name;
    // getBounds is relative to the direct parent, so the rectangle above is a position in the
    // popup only if no other component lies between.
    EXPECT_EQ (part.getParentComponent(), &popup) << c.name << " must be a child of the popup itself";
}

// The index goes into the name as well because "row name" and the other row cases occur five
// times, and GoogleTest wants every test name to be unique.
INSTANTIATE_TEST_SUITE_P (At580x406, NotesPopupLayout, ::testing::ValuesIn (rectangleCases()),
                          [] (const auto& info) { return popuptest::testName (info.param.name, info.index); });

TEST (NotesPopup, BoxItemsAndRowTexts)
{
    KitProcessor processor;
    NotesPopup popup (processor);
    auto& keys = popup.keysSoundBox();
    // Off and the five sounds. IDs start at 1 because a ComboBox uses 0 for "nothing selected", so
    // a sound's ID is its pad number plus 2: the closed hat is pad 3 and has ID 5.
    ASSERT_EQ (keys.getNumItems(), 6);
    EXPECT_EQ (keys.getItemText (0), "Off");
    EXPECT_EQ (keys.getItemId (0), 1);
    EXPECT_EQ (keys.getItemText (4), "Closed Hat");
    EXPECT_EQ (keys.getItemId (4), 5);
    // One item per MIDI note, with the note number plus 1 as its ID. Note 60 is C of octave 60 /
    // 12 - 2 = 3, and the FL name counts two octaves higher. Note 127 = 12 x 10 + 7 gives G8.
    for (auto* box : { &popup.fromBox(), &popup.toBox(), &popup.rootBox() })
    {
        ASSERT_EQ (box->getNumItems(), 128);
        EXPECT_EQ (box->getItemText (60), "C3  (FL C5)");
        EXPECT_EQ (box->getItemId (60), 61);
        EXPECT_EQ (box->getItemText (0), "C-2  (FL C0)");
        EXPECT_EQ (box->getItemText (127), "G8  (FL G10)");
    }
    // Default layout, Keys off: the boxes show 60 / 84 / 60 and are disabled.
    EXPECT_EQ (keys.getSelectedId(), 1);
    // IDs again: 61 is note 60 and 85 is note 84.
    EXPECT_EQ (popup.fromBox().getSelectedId(), 61);
    EXPECT_EQ (popup.toBox().getSelectedId(), 85);
    EXPECT_FALSE (popup.fromBox().isEnabled());
    EXPECT_EQ (popup.row (0).name.getText(), "Kick");
    // Notes 35 and 36. The row below it holds 37, 38 and 40.
    EXPECT_EQ (popup.row (0).notes.getText(), "B0, C1");
    EXPECT_EQ (popup.row (1).notes.getText(), "C#1, D1, E1");
    EXPECT_EQ (popup.row (0).name.findColour (juce::Label::textColourId), juce::Colour (0xFFFF5E8A));
    EXPECT_EQ (popup.row (4).name.findColour (juce::Label::textColourId), juce::Colour (processor.getDescription().sounds[4].colour));
    EXPECT_TRUE (popup.statusLabel().getText().isEmpty());
}

TEST (NotesPopup, NineNotesShowSixNamesAndThreeMore)
{
    KitProcessor processor;
    auto& map = processor.getNoteMap();
    // Emptied first so that the row holds exactly the nine notes 60 to 68. The first six, up to F3
    // (65), are named and the last three are only counted.
    map.clearPad (2);
    for (int n = 60; n < 69; ++n)
        map.setNote (n, 2, 0, 0);
    NotesPopup popup (processor);
    EXPECT_EQ (popup.row (2).notes.getText(), "C3, C#3, D3, D#3, E3, F3 and 3 more");
}

TEST (NotesPopup, ChoosingASoundEnablesTheRangeAndOffDisablesIt)
{
    KitProcessor processor;
    auto& map = processor.getNoteMap();
    NotesPopup popup (processor);

    // A synchronous notification runs the box's handler before the call returns, so the map can be
    // checked on the next line without running the message loop.
    popup.keysSoundBox().setSelectedId (4, juce::sendNotificationSync);   // "Clap"
    EXPECT_EQ (map.keysPad(), 2);
    // Called directly to bring the boxes up to date without waiting for the timer. The Off case
    // further down leaves this to the timer.
    popup.refresh();
    for (auto* box : { &popup.fromBox(), &popup.toBox(), &popup.rootBox() })
        EXPECT_TRUE (box->isEnabled());

    // The IDs 49, 37 and 43 stand for the notes 48, 36 and 42. A low end of 48 above a high end of
    // 36 must reach the map as chosen, neither swapped nor clamped.
    popup.fromBox().setSelectedId (49, juce::sendNotificationSync);
    popup.toBox().setSelectedId (37, juce::sendNotificationSync);    // From above to is accepted
    popup.rootBox().setSelectedId (43, juce::sendNotificationSync);
    EXPECT_EQ (map.keysLow(), 48);
    EXPECT_EQ (map.keysHigh(), 36);
    EXPECT_EQ (map.keysRoot(), 42);

    // Switching Keys off has to raise the version as well as change the pad.
    const auto before = map.version();
    popup.keysSoundBox().setSelectedId (1, juce::sendNotificationSync);   // "Off"
    EXPECT_EQ (map.keysPad(), -1);
    EXPECT_GT (map.version(), before);
    // The popup sees the change through its timer.
    ASSERT_TRUE (pumpUntil ([&] { return ! popup.fromBox().isEnabled(); }, 1000));
    EXPECT_FALSE (popup.toBox().isEnabled());
    EXPECT_FALSE (popup.rootBox().isEnabled());
    EXPECT_TRUE (popup.keysSoundBox().isEnabled());
    EXPECT_EQ (map.keysLow(), 48);   // Off keeps the range for next time
}

TEST (NotesPopup, LearnOnASecondRowMovesLearningAndTheLitButtonEndsIt)
{
    KitProcessor processor;
    auto& map = processor.getNoteMap();
    NotesPopup popup (processor);

    // triggerClick only posts the click as a message, so the map changes once the message loop
    // runs. That is why each click in these tests is followed by a wait.
    popup.row (0).learn.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return map.learnPad() == 0; }));
    EXPECT_TRUE (popup.row (0).learn.getToggleState());

    // The map holds a single learning pad, with -1 for none, so starting row 3 must take over from
    // row 0 without a stop in between.
    popup.row (3).learn.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return map.learnPad() == 3; }));
    EXPECT_FALSE (popup.row (0).learn.getToggleState());   // refreshed at once, not on the next tick
    EXPECT_TRUE (popup.row (3).learn.getToggleState());
    for (int i : { 1, 2, 4 })
        EXPECT_FALSE (popup.row (i).learn.getToggleState()) << i;

    popup.row (3).learn.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return map.learnPad() == -1; }));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (popup.row (i).learn.getToggleState()) << i;
}

TEST (NotesPopup, ClearAndResetWriteTheNoteMap)
{
    KitProcessor processor;
    auto& map = processor.getNoteMap();
    NotesPopup popup (processor);

    popup.row (1).clear.triggerClick();
    // Waiting for the text covers both the posted click and the popup's refresh, so the map can be
    // read directly afterwards.
    ASSERT_TRUE (pumpUntil ([&] { return popup.row (1).notes.getText() == "(no notes)"; }, 1000));
    EXPECT_TRUE (map.notesForPad (1).empty());
    EXPECT_EQ (map.notesForPad (0).size(), 2u);

    // Together with the cleared row 1, a Keys sound and a learning row give Reset three things to
    // undo: the notes, the Keys choice and the learning.
    map.setKeysPad (0);
    popup.row (2).learn.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return map.learnPad() == 2; }));
    popup.resetButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return popup.row (1).notes.getText() == "C#1, D1, E1"; }, 1000));
    EXPECT_EQ (map.learnPad(), -1);
    EXPECT_EQ (map.keysPad(), -1);
    EXPECT_FALSE (popup.row (2).learn.getToggleState());
    EXPECT_EQ (popup.keysSoundBox().getSelectedId(), 1);
}

TEST (NotesPopup, DestroyingThePopupEndsLearning)
{
    KitProcessor processor;
    auto& map = processor.getNoteMap();
    {
        // The inner scope destroys the popup while the processor and its map live on. The check
        // after it runs no message loop, so the destructor itself has to end learning.
        NotesPopup popup (processor);
        popup.row (4).learn.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return map.learnPad() == 4; }));
    }
    EXPECT_EQ (map.learnPad(), -1);
}

TEST (NotesPopup, ClosingTheCallOutBoxEndsLearning)
{
    SKIP_WITHOUT_DISPLAY();
    KitProcessor processor;
    auto& map = processor.getNoteMap();
    juce::Component anchor;
    anchor.setBounds (100, 100, 80, 28);
    auto& box = NotesPopup::show (processor, anchor);
    // The box deletes itself some time after dismiss, and the popup inside goes with it. The safe
    // pointers turn null at that point, whereas box and popup would dangle.
    juce::Component::SafePointer<juce::CallOutBox> safeBox (&box);
    auto* popup = dynamic_cast<NotesPopup*> (box.getChildComponent (0));
    ASSERT_NE (popup, nullptr);
    juce::Component::SafePointer<NotesPopup> safePopup (popup);
    popup->row (1).learn.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return map.learnPad() == 1; }));

    box.dismiss();
    // Both must be gone before the map is checked, since learning ends with the popup's
    // destruction.
    ASSERT_TRUE (pumpUntil ([&] { return safeBox == nullptr && safePopup == nullptr; }));
    EXPECT_EQ (map.learnPad(), -1);
}

// A note played while a row learns goes through the processor's audio path (processBlock), which
// writes the map; the popup's 66 ms timer then shows it.
TEST (NotesPopup, MidiLearnedOnTheAudioPathShowsWithinOneRefresh)
{
    KitProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto& map = processor.getNoteMap();
    NotesPopup popup (processor);
    popup.row (1).learn.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return map.learnPad() == 1; }));
    ASSERT_EQ (popup.row (1).notes.getText(), "C#1, D1, E1");
    pump (80);   // let a tick pass with nothing changed

    auto buffer = outputBuffer (processor, 512);
    juce::MidiBuffer midi;
    // Two notes in one block show that learning goes on after the first. Note 70 is A#3, new to
    // the row, and 36 is C1.
    midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 20);   // taken from the kick
    processor.processBlock (buffer, midi);

    // Started after processBlock has returned, so only the popup's own delay is measured. The wait
    // allows 2000 ms so that a late refresh fails on the 150 ms limit below, with its real time
    // shown.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The names come in note order, not in the order played: 36, 37, 38, 40, 70.
    ASSERT_TRUE (pumpUntil ([&] { return popup.row (1).notes.getText() == "C1, C#1, D1, E1, A#3"; }, 2000))
        << popup.row (1).notes.getText();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    // One tick is 66 ms; the margin covers a loaded machine but not a popup that waits longer.
    EXPECT_LT (elapsed, 66.0 + 84.0);
    EXPECT_EQ (popup.row (0).notes.getText(), "B0");
    EXPECT_TRUE (popup.row (1).learn.getToggleState());
}

TEST (NotesPopup, DefaultButtonWritesTheFileThatNewInstancesStartWith)
{
    KitProcessor processor;
    auto& map = processor.getNoteMap();
    const auto file = NoteMap::userDefaultFile();
    // A processor starts from this file if it exists, so a leftover one would change the layout
    // that the test begins with.
    ASSERT_FALSE (file.exists());
    NotesPopup popup (processor);

    popup.row (0).clear.triggerClick();
    popup.keysSoundBox().setSelectedId (5, juce::sendNotificationSync);   // Keys on the closed hat
    // The Keys choice is already in the map, but the Clear click is still a waiting message and
    // must be handled before saving.
    pump (20);
    ASSERT_TRUE (map.notesForPad (0).empty());
    popup.defaultButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return popup.statusLabel().getText().isNotEmpty(); }));
    EXPECT_EQ (popup.statusLabel().getText(), "Saved: new copies will start with this layout");
    EXPECT_EQ (file.getFileName(), "DefaultNotes.xml");
    ASSERT_TRUE (file.existsAsFile());
    auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "NOTES");

    // Built after the save, so it reads the file. Comparing the whole trees also covers the rows
    // and ranges that the two checks before it leave out.
    KitProcessor fresh;
    EXPECT_TRUE (fresh.getNoteMap().notesForPad (0).empty());
    EXPECT_EQ (fresh.getNoteMap().keysPad(), 3);
    EXPECT_TRUE (fresh.getNoteMap().toTree().isEquivalentTo (map.toTree()));
    // Otherwise processors made by later tests would start with an empty kick and Keys on the
    // closed hat.
    file.deleteFile();
}

// Runs as root in CI, where file permissions do not stop writes, so the folder is made
// unwritable by putting a regular file where the product folder should be.
TEST (NotesPopup, UnwritableFolderShowsCouldntSaveAndChangesNothingElse)
{
    KitProcessor processor;
    auto& map = processor.getNoteMap();
    const auto file = NoteMap::userDefaultFile();
    const auto folder = file.getParentDirectory();
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.create().wasOk());   // an empty regular file in the folder's place
    ASSERT_TRUE (folder.existsAsFile());

    NotesPopup popup (processor);
    // Learning is switched on so that the test can show a failed save leaves it running.
    popup.row (3).learn.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return map.learnPad() == 3; }));
    // Taken once learning has started, so that only the click on the Default button lies between
    // these values and the checks.
    const auto treeBefore = map.toTree();
    const auto versionBefore = map.version();
    const auto colourBefore = popup.statusLabel().findColour (juce::Label::textColourId);

    popup.defaultButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return popup.statusLabel().getText().isNotEmpty(); }));
    EXPECT_EQ (popup.statusLabel().getText(), "Couldn't save " + file.getFullPathName());
    // The failure is told by the text alone; the label keeps its colour.
    EXPECT_EQ (popup.statusLabel().findColour (juce::Label::textColourId), colourBefore);
    EXPECT_TRUE (map.toTree().isEquivalentTo (treeBefore));
    EXPECT_EQ (map.version(), versionBefore);
    EXPECT_EQ (map.learnPad(), 3);
    EXPECT_TRUE (popup.row (3).learn.getToggleState());
    EXPECT_TRUE (folder.existsAsFile());
    // Still empty: the failed save wrote nothing into the file that blocks the folder.
    EXPECT_EQ (folder.getSize(), 0);
    // Clears the way for later saves, which need a folder at this path.
    folder.deleteFile();
}
