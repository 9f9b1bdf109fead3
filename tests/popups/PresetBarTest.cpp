// The preset bar against real preset files in the test's temporary HOME. The dialogs are driven
// the way a user drives them: their combo box and text field are filled in and their buttons
// pressed.
#include "PopupTestSupport.h"

#include "pages/PresetBar.h"
#include "presets/PresetLibrary.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

using namespace thud;
using popuptest::pump;
using popuptest::pumpUntil;
using popuptest::openDialog;
using popuptest::findButton;

namespace
{

// A flat copy of the item properties the tests compare. `subMenu` is not owned: it points into the
// menu that was walked, so it is usable only while that menu lives.
struct MenuEntry
{
    juce::String text;
    bool ticked, enabled, hasAction;
    juce::PopupMenu* subMenu;
};

// Lists one level only, in menu order. To look inside a folder, call it again with the entry's
// `*subMenu`.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> out;
    // The iterator starts before the first item, so `next()` has to succeed before `getItem()` may
    // be called.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        out.push_back ({ item.text, item.isTicked, item.isEnabled, item.action != nullptr, item.subMenu.get() });
    }
    return out;
}

// Each test gets a new processor with its library and a bar connected to both. The preset files
// are on disk and outlive the fixture object, which is why SetUp clears them. The helpers split
// the work: `writePreset` and `setValue` prepare state directly, while the dialog helpers go
// through real clicks and the message loop.
class PresetBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start from an empty preset folder (the processor wrote its factory presets into it).
        ASSERT_TRUE (library.presetFolder().deleteRecursively());
        // The folder was deleted a line earlier, so this holds only because `presetFolder()`
        // creates it again when asked.
        ASSERT_TRUE (library.presetFolder().isDirectory());
        ASSERT_TRUE (library.listPresets().isEmpty());
        // The pixel positions in LayoutAndLook are derived from this width of 460.
        bar.setBounds (0, 0, 460, 28);
    }

    // Runs while the bar and processor still exist, so a dialog callback that fires here can still
    // reach them.
    void TearDown() override
    {
        // Nothing stays open for the next test.
        while (auto* d = openDialog())
        {
            d->exitModalState (0);
            // Closing is finished by the message loop, so it has to run before the next look for
            // an open dialog. The loop around it also handles several dialogs on top of each
            // other.
            pump (20);
        }
    }

    // A real preset file, written by the library, with the given output level in it.
    void writePreset (const juce::String& key, float outputDb = 0.0f)
    {
        // A preset stores the parameter values of the moment, so the level has to be set before
        // the save.
        setValue ("output", outputDb);
        library.savePreset (key);
        ASSERT_TRUE (library.fileForKey (key).existsAsFile()) << key;
        // Saving makes the new preset the current one. Going back to Init gives each test the same
        // starting key however many presets it writes; the parameters keep the values just saved.
        library.setCurrentKey (PresetBar::initKey);
        bar.refreshName();
    }

    // Takes the value in the parameter's own unit and converts it, because the host-facing setter
    // expects 0 to 1. The id must belong to an existing parameter, as the pointer is used
    // directly.
    void setValue (const char* id, float realValue)
    {
        auto* p = processor.getParameters().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    // Reads the value in the parameter's own unit, not the 0 to 1 form, so it compares directly
    // with what `setValue` was given.
    float value (const char* id) { return processor.getParameters().getRawParameterValue (id)->load(); }

    // `triggerClick` only posts the click, so the dialog can't exist until the message loop has
    // run. Returns nullptr if none appears within two seconds; callers assert on that before using
    // it.
    juce::AlertWindow* pressAndWaitForDialog (juce::Button& b)
    {
        b.triggerClick();
        pumpUntil ([] { return openDialog() != nullptr; }, 2000);
        return openDialog();
    }

    // Presses a dialog button and waits until the modal manager has run its callback and deleted it.
    void pressDialogButton (juce::AlertWindow& dialog, const juce::String& text)
    {
        // Becomes null when the window is deleted, which is what the wait below watches.
        // Afterwards the caller's own dialog pointer is dangling, so a second dialog needs a new
        // pointer.
        juce::Component::SafePointer<juce::AlertWindow> safe (&dialog);
        auto* b = findButton (dialog, text);
        ASSERT_NE (b, nullptr) << text;
        b->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return safe == nullptr; }, 2000));
    }

    // The order matters: the library reference and the bar are both initialised from the
    // processor, and members are destroyed in reverse, so the bar goes before the processor it
    // refers to.
    KitProcessor processor;
    PresetLibrary& library = processor.getPresetLibrary();
    PresetBar bar { &library, processor };
};
} // namespace

TEST_F (PresetBarTest, LayoutAndLook)
{
    // The fixed parts are two arrows of 26, gaps of 4 on both sides of the name button, then 46,
    // 42 and 52: 200 pixels together. The name button takes the rest, 460 - 200 = 260, from x = 56
    // to 316.
    EXPECT_EQ (bar.getPrevButton().getBounds(), juce::Rectangle<int> (0, 0, 26, 28));
    EXPECT_EQ (bar.getNextButton().getBounds(), juce::Rectangle<int> (26, 0, 26, 28));
    EXPECT_EQ (bar.getPresetButton().getBounds(), juce::Rectangle<int> (56, 0, 260, 28));
    EXPECT_EQ (bar.getInitButton().getBounds(), juce::Rectangle<int> (320, 0, 46, 28));
    EXPECT_EQ (bar.getDeleteButton().getBounds(), juce::Rectangle<int> (366, 0, 42, 28));
    EXPECT_EQ (bar.getSaveButton().getBounds(), juce::Rectangle<int> (408, 0, 52, 28));

    // The framework's brighter (0.05) of the palette's surface colour.
    EXPECT_EQ (juce::Colour (0xFF252932).brighter (0.05f), juce::Colour (0xFF2F333B));
    EXPECT_EQ (bar.getPresetButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF2F333B));
    EXPECT_EQ (bar.getPresetButton().getTooltip(), "Choose a preset");
    for (auto* b : { &bar.getPrevButton(), &bar.getNextButton(), &bar.getSaveButton(), &bar.getInitButton(), &bar.getDeleteButton() })
        EXPECT_TRUE (b->getTooltip().isEmpty());
    // Child order differs from the order on screen, where Init comes before Del. Entry 0 is the
    // name button, whose caption is also "Init" here, so the loop starts at 1 and child 0 is
    // checked by address instead.
    const juce::StringArray order { "Init", "<", ">", "Save", "Del", "Init" };
    // The seventh child is the save-failure line, hidden until a save fails.
    ASSERT_EQ (bar.getNumChildComponents(), 7);
    EXPECT_EQ (bar.getChildComponent (6), &bar.getStatusLabel());
    EXPECT_FALSE (bar.getStatusLabel().isVisible());
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ (dynamic_cast<juce::TextButton*> (bar.getChildComponent (i))->getButtonText(), order[i]) << i;
    EXPECT_EQ (bar.getChildComponent (0), &bar.getPresetButton());
    EXPECT_EQ (bar.getPresetButton().getButtonText(), "Init");

    bar.setSize (100, 28);   // too narrow: the name button shrinks to nothing, never below
    // The fixed parts need 200 pixels, so plain subtraction would give 100 - 200 = -100.
    EXPECT_EQ (bar.getPresetButton().getWidth(), 0);
}

TEST_F (PresetBarTest, EmptyLibraryMenuAndArrows)
{
    // With nothing saved the menu still has one entry, a disabled line without an action, so
    // opening it shows a reason instead of an empty popup.
    const auto entries = entriesOf (bar.buildPresetMenu());
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].text, "(no saved presets yet)");
    EXPECT_FALSE (entries[0].enabled);
    EXPECT_FALSE (entries[0].ticked);
    EXPECT_FALSE (entries[0].hasAction);

    // A marker value: an arrow press that loaded another sound would move it.
    setValue ("output", 5.0f);
    bar.getNextButton().triggerClick();
    bar.getPrevButton().triggerClick();
    // Nothing is expected to happen, so there is no condition to wait for; a fixed time lets the
    // two posted clicks run.
    pump (30);
    EXPECT_EQ (library.currentKey(), "Init");
    EXPECT_EQ (value ("output"), 5.0f);
}

// Folders become submenus in list order; a folder that comes in two runs gives two submenus.
TEST_F (PresetBarTest, MenuGroupsByFolderAndTicksTheCurrentPreset)
{
    for (auto key : { "Alpha", "Drums/A", "Drums/Live/Tight", "Drums/Z", "zed" })
        writePreset (key);
    // Whole keys are sorted, so "Drums/Live/Tight" lands between "Drums/A" and "Drums/Z" and
    // splits the Drums presets into two runs.
    ASSERT_EQ (library.listPresets(), juce::StringArray ({ "Alpha", "Drums/A", "Drums/Live/Tight", "Drums/Z", "zed" }));
    library.setCurrentKey ("Drums/Live/Tight");

    // Kept in a variable because the `subMenu` pointers read below point into it.
    const auto menu = bar.buildPresetMenu();
    const auto top = entriesOf (menu);
    ASSERT_EQ (top.size(), 5u);
    EXPECT_EQ (top[0].text, "Alpha");
    EXPECT_EQ (top[0].subMenu, nullptr);
    EXPECT_FALSE (top[0].ticked);
    EXPECT_TRUE (top[0].hasAction);
    EXPECT_EQ (top[1].text, "Drums");
    // A nested folder is not a submenu inside "Drums"; it sits at the top level with its full path
    // as the label.
    EXPECT_EQ (top[2].text, "Drums/Live");
    EXPECT_EQ (top[3].text, "Drums");   // the second run of "Drums"
    EXPECT_EQ (top[4].text, "zed");
    for (int i : { 1, 2, 3 })
    {
        ASSERT_NE (top[(size_t) i].subMenu, nullptr) << i;
        EXPECT_TRUE (top[(size_t) i].enabled);
    }

    // Inside a submenu an entry shows only the last part of its key, since the folder is already
    // in the submenu's label.
    const auto a = entriesOf (*top[1].subMenu), live = entriesOf (*top[2].subMenu), z = entriesOf (*top[3].subMenu);
    ASSERT_EQ (a.size(), 1u);
    ASSERT_EQ (live.size(), 1u);
    ASSERT_EQ (z.size(), 1u);
    EXPECT_EQ (a[0].text, "A");
    EXPECT_EQ (live[0].text, "Tight");
    EXPECT_TRUE (live[0].ticked);
    EXPECT_FALSE (a[0].ticked);
    EXPECT_FALSE (z[0].ticked);
    EXPECT_EQ (z[0].text, "Z");

    // A case-different key is not the current preset.
    library.setCurrentKey ("alpha");
    EXPECT_FALSE (entriesOf (bar.buildPresetMenu())[0].ticked);
}

TEST_F (PresetBarTest, MenuItemLoadsTheFullKeyAndRenamesTheBar)
{
    // The two levels differ, so the output value at the end tells which file was loaded.
    writePreset ("Drums/A", 3.0f);
    writePreset ("Drums/Live/Tight", -7.0f);
    const auto menu = bar.buildPresetMenu();
    const auto top = entriesOf (menu);
    ASSERT_EQ (top.size(), 2u);
    // Entry 0 is "Drums" and entry 1 is "Drums/Live". The item in it reads just "Tight", so its
    // action has to carry the full key itself.
    auto* sub = top[1].subMenu;
    ASSERT_NE (sub, nullptr);
    juce::PopupMenu::MenuItemIterator it (*sub);
    ASSERT_TRUE (it.next());
    ASSERT_TRUE (it.getItem().action != nullptr);
    // Called directly, not through a click, so the results can be checked at once without running
    // the message loop.
    it.getItem().action();
    EXPECT_EQ (library.currentKey(), "Drums/Live/Tight");
    EXPECT_EQ (bar.getPresetButton().getButtonText(), "Drums/Live/Tight");
    EXPECT_FLOAT_EQ (value ("output"), -7.0f);
}

// One arrow press: the key that is current before it, the direction, and the key that must be
// current after it. `from` need not name an existing preset.
struct StepCase
{
    const char* from;
    bool next;
    const char* expected;
};

// GoogleTest finds this by argument type and uses it to print the row, so it has to be in the same
// namespace as the struct.
void PrintTo (const StepCase& c, std::ostream* os) { *os << c.from << (c.next ? " >" : " <"); }

// Adds the table parameter to the common fixture, so each row starts with an empty folder and a
// new bar.
class PresetBarStep : public PresetBarTest, public ::testing::WithParamInterface<StepCase> {};

// "Init" is in no list: ">" gives the first preset and "<" the last; both wrap at the ends.
TEST_P (PresetBarStep, StepsThroughTheListWithWrapping)
{
    writePreset ("B/Two", 2.0f);
    writePreset ("a one", 1.0f);
    writePreset ("c three", 3.0f);
    // The order ignores case: "B/Two" comes second, whereas a comparison by character code would
    // put the capital B first.
    ASSERT_EQ (library.listPresets(), juce::StringArray ({ "a one", "B/Two", "c three" }));
    const auto& c = GetParam();
    // Changes only the key and loads nothing, so the step starts from this position in the list.
    library.setCurrentKey (c.from);
    (c.next ? bar.getNextButton() : bar.getPrevButton()).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return library.currentKey() == c.expected; }, 1000)) << library.currentKey();
    EXPECT_EQ (bar.getPresetButton().getButtonText(), c.expected);
    // Maps the key back to the output level written into its file above.
    const float expectedTune = juce::String (c.expected) == "a one" ? 1.0f : juce::String (c.expected) == "B/Two" ? 2.0f : 3.0f;
    EXPECT_FLOAT_EQ (value ("output"), expectedTune);
}

// With indices 0 to 2, ">" on "c three" goes from 2 to 0, and "<" on "a one" from 0 to 2. The last
// row has a key with no file: it isn't in the list either, so it steps as Init does.
INSTANTIATE_TEST_SUITE_P (Table, PresetBarStep,
                          ::testing::Values (StepCase { "Init", true, "a one" }, StepCase { "Init", false, "c three" },
                                             StepCase { "a one", true, "B/Two" }, StepCase { "B/Two", false, "a one" },
                                             StepCase { "c three", true, "a one" }, StepCase { "a one", false, "c three" },
                                             StepCase { "Gone/Missing", true, "a one" }),
                          [] (const auto& info) {
                              // The index keeps the names unique. The third row, for example,
                              // becomes "a_one_next_2".
                              return popuptest::testName (juce::String (info.param.from) + (info.param.next ? " next" : " previous"), info.index);
                          });

TEST_F (PresetBarTest, InitResetsEveryParameterAndNamesInitWithoutTouchingFiles)
{
    writePreset ("Keep", 4.0f);
    ASSERT_TRUE (library.loadPreset ("Keep"));
    const auto fileBefore = library.fileForKey ("Keep").loadFileAsString();
    // A default above 0.5 goes to 0 and the others go to 1, so a default of exactly 0.5 ends at 1.
    // Each parameter is thus at least half its range away and has to move when reset.
    for (auto* p : processor.getParameters().processor.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue() > 0.5f ? 0.0f : 1.0f);   // every one away from its default
    popuptest::ParameterChangeRecorder host;
    // Registered only after the values were moved, so the recorder counts just the changes made by
    // Init.
    processor.addListener (&host);

    bar.getInitButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return library.currentKey() == "Init"; }, 1000));
    EXPECT_EQ (bar.getPresetButton().getButtonText(), "Init");
    int changed = 0;
    for (auto* p : processor.getParameters().processor.getParameters())
    {
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (64);
        ++changed;
    }
    // The processor's full parameter count. Adding or removing a parameter means changing this
    // number and the one below, which also demands exactly one notification per parameter.
    EXPECT_EQ (changed, 89);
    EXPECT_EQ (host.changes.size(), 89);   // every reset reached the host
    EXPECT_EQ (library.fileForKey ("Keep").loadFileAsString(), fileBefore);
    EXPECT_EQ (library.listPresets(), juce::StringArray ({ "Keep" }));
    // The recorder is a local and goes away before the fixture's processor, which would otherwise
    // keep a pointer to it.
    processor.removeListener (&host);
}

// The key that is current when Save is pressed, and the folder and name the dialog must then
// propose.
struct SaveDefaultsCase
{
    const char* currentKey;
    const char* folderText;
    const char* nameText;
};

void PrintTo (const SaveDefaultsCase& c, std::ostream* os) { *os << c.currentKey; }

class PresetBarSaveDefaults : public PresetBarTest, public ::testing::WithParamInterface<SaveDefaultsCase> {};

TEST_P (PresetBarSaveDefaults, DialogStartsFromTheCurrentKey)
{
    SKIP_WITHOUT_DISPLAY();
    writePreset ("Drums/Live/Tight");
    writePreset ("Factory/808 Machine");
    writePreset ("Top");
    const auto& c = GetParam();
    library.setCurrentKey (c.currentKey);

    auto* dialog = pressAndWaitForDialog (bar.getSaveButton());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Preset");
    EXPECT_EQ (dialog->getAlertType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (dialog->getDescription(), "Save Preset. Choose a folder (or type a new one) and a name:");
    auto* folder = dialog->getComboBoxComponent ("folder");
    auto* name = dialog->getTextEditor ("name");
    ASSERT_NE (folder, nullptr);
    ASSERT_NE (name, nullptr);
    EXPECT_TRUE (folder->isTextEditable());
    // "(none)" plus one entry for each folder that holds a preset; "Top" has no folder and adds
    // nothing.
    ASSERT_EQ (folder->getNumItems(), 3);
    EXPECT_EQ (folder->getItemText (0), "(none)");
    EXPECT_EQ (folder->getItemText (1), "Drums/Live");
    EXPECT_EQ (folder->getItemText (2), "Factory");
    // Ids start at 1 because a ComboBox uses 0 for "nothing selected".
    EXPECT_EQ (folder->getItemId (0), 1);
    EXPECT_EQ (folder->getText(), c.folderText);
    EXPECT_EQ (name->getText(), c.nameText);
    EXPECT_NE (findButton (*dialog, "Save"), nullptr);
    EXPECT_NE (findButton (*dialog, "Cancel"), nullptr);

    pressDialogButton (*dialog, "Cancel");
    EXPECT_EQ (library.currentKey(), c.currentKey);
    EXPECT_EQ (library.listPresets().size(), 3);
}

// The key is split at its last slash, so "Drums/Live/Tight" gives "Drums/Live" and "Tight".
// "Initial" shows that only the exact key "Init" leaves the name empty; it has no file either, so
// the proposal comes from the key alone.
INSTANTIATE_TEST_SUITE_P (Table, PresetBarSaveDefaults,
                          ::testing::Values (SaveDefaultsCase { "Init", "(none)", "" },
                                             SaveDefaultsCase { "Drums/Live/Tight", "Drums/Live", "Tight" },
                                             SaveDefaultsCase { "Top", "(none)", "Top" },
                                             SaveDefaultsCase { "Initial", "(none)", "Initial" }),
                          [] (const auto& info) { return popuptest::testName (info.param.currentKey, info.index); });

// The text typed into the two dialog fields and the key that must result.
struct SaveCase
{
    const char* what;
    const char* folderText;
    const char* nameText;
    const char* expectedKey;   // empty: nothing may be saved
};

void PrintTo (const SaveCase& c, std::ostream* os) { *os << c.what; }

class PresetBarSave : public PresetBarTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P (PresetBarSave, SavesWhatTheDialogSays)
{
    SKIP_WITHOUT_DISPLAY();
    writePreset ("Drums/Live/Tight");
    // A real preset is current at the start, so a refused save can be seen to leave both the key
    // and the caption alone.
    library.setCurrentKey ("Drums/Live/Tight");
    bar.refreshName();
    setValue ("output", 4.5f);
    const auto& c = GetParam();
    const auto before = library.listPresets();

    auto* dialog = pressAndWaitForDialog (bar.getSaveButton());
    ASSERT_NE (dialog, nullptr);
    dialog->getComboBoxComponent ("folder")->setText (c.folderText, juce::sendNotificationSync);
    dialog->getTextEditor ("name")->setText (c.nameText, true);
    pressDialogButton (*dialog, "Save");

    const juce::String expected (c.expectedKey);
    if (expected.isEmpty())
    {
        // A blank name still closes the dialog, as the helper above has checked, but adds no file.
        EXPECT_EQ (library.listPresets(), before) << c.what;
        EXPECT_EQ (library.currentKey(), "Drums/Live/Tight") << c.what;
        EXPECT_EQ (bar.getPresetButton().getButtonText(), "Drums/Live/Tight");
        return;
    }
    EXPECT_EQ (library.currentKey(), expected) << c.what;
    EXPECT_EQ (bar.getPresetButton().getButtonText(), expected) << c.what;
    const auto file = library.fileForKey (expected);
    ASSERT_TRUE (file.existsAsFile()) << c.what << ": " << file.getFullPathName();
    // The file holds the values at the moment of saving.
    setValue ("output", 0.0f);
    // Output was just moved to 0, so only the saved file can bring back 4.5.
    ASSERT_TRUE (library.loadPreset (expected));
    EXPECT_FLOAT_EQ (value ("output"), 4.5f);
}

// Both fields are trimmed before they are judged: " (none) " still means no folder, and a name of
// three blanks counts as empty. Blanks inside a name stay, as in "Spaced Out".
INSTANTIATE_TEST_SUITE_P (Table, PresetBarSave,
                          ::testing::Values (SaveCase { "same folder, new name", "Drums/Live", "Loose", "Drums/Live/Loose" },
                                             SaveCase { "typed new folder", "Brand New/Sub", "Hit", "Brand New/Sub/Hit" },
                                             SaveCase { "(none) saves at the top", "(none)", "Top Level", "Top Level" },
                                             SaveCase { "empty folder saves at the top", "", "Plain", "Plain" },
                                             SaveCase { "name and folder trimmed", "  Drums  ", "  Spaced Out \t", "Drums/Spaced Out" },
                                             SaveCase { "(none) with blanks counts as none", " (none) ", "X", "X" },
                                             SaveCase { "blank name", "Drums", "   ", "" },
                                             SaveCase { "empty name", "(none)", "", "" }),
                          [] (const auto& info) { return popuptest::testName (info.param.what, info.index); });

TEST_F (PresetBarTest, TypedNewFolderIsCreatedOnDisk)
{
    SKIP_WITHOUT_DISPLAY();
    const auto newFolder = library.presetFolder().getChildFile ("Fresh").getChildFile ("Deeper");
    ASSERT_FALSE (newFolder.exists());
    auto* dialog = pressAndWaitForDialog (bar.getSaveButton());
    ASSERT_NE (dialog, nullptr);
    dialog->getComboBoxComponent ("folder")->setText ("Fresh/Deeper", juce::sendNotificationSync);
    dialog->getTextEditor ("name")->setText ("One", true);
    pressDialogButton (*dialog, "Save");
    EXPECT_TRUE (newFolder.isDirectory());
    EXPECT_TRUE (newFolder.getChildFile ("One.thpreset").existsAsFile());
    // "Fresh" exists on disk too, but holds no preset of its own, so only the deeper folder is
    // listed.
    EXPECT_EQ (library.listFolders(), juce::StringArray ({ "Fresh/Deeper" }));
}

// Needs no display, because the point is that no window opens.
TEST_F (PresetBarTest, DeleteOnInitOpensNoDialog)
{
    writePreset ("Keep");
    ASSERT_EQ (library.currentKey(), "Init");
    bar.getDeleteButton().triggerClick();
    pump (100);
    EXPECT_EQ (openDialog(), nullptr);
    // `openDialog` sees only alert windows; the count also covers other kinds of modal component.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (library.fileForKey ("Keep").existsAsFile());
}

TEST_F (PresetBarTest, DeleteAsksWithTheFullKeyThenDeletesAndKeepsTheSound)
{
    SKIP_WITHOUT_DISPLAY();
    writePreset ("Drums/Live/Tight", -5.0f);
    writePreset ("Other");
    // `writePreset` leaves Init current and the second call set output to 0, so the load is needed
    // both to select this preset and to bring -5 back.
    ASSERT_TRUE (library.loadPreset ("Drums/Live/Tight"));
    bar.refreshName();
    setValue ("snareTune", 3.0f);   // edited after loading
    const auto file = library.fileForKey ("Drums/Live/Tight");

    auto* dialog = pressAndWaitForDialog (bar.getDeleteButton());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Delete Preset");
    EXPECT_EQ (dialog->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    // The framework's accessible text of the window: title, ". ", message.
    EXPECT_EQ (dialog->getDescription(), "Delete Preset. Permanently delete \"Drums/Live/Tight\"? This can't be undone.");
    EXPECT_NE (findButton (*dialog, "Cancel"), nullptr);

    // Cancel first: nothing happens.
    pressDialogButton (*dialog, "Cancel");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (library.currentKey(), "Drums/Live/Tight");

    // Cancel deleted the first window, so the pointer has to be fetched again.
    dialog = pressAndWaitForDialog (bar.getDeleteButton());
    ASSERT_NE (dialog, nullptr);
    pressDialogButton (*dialog, "Delete");
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (library.fileForKey ("Other").existsAsFile());
    // Deleting changes the key to Init but, unlike the Init button, does not reset the parameters.
    EXPECT_EQ (library.currentKey(), "Init");
    EXPECT_EQ (bar.getPresetButton().getButtonText(), "Init");
    EXPECT_FLOAT_EQ (value ("output"), -5.0f);   // the knobs keep their values
    EXPECT_FLOAT_EQ (value ("snareTune"), 3.0f);
}

TEST_F (PresetBarTest, RefreshNameFollowsTheLibraryExactly)
{
    // The library accepts a key that has no file, and the caption shows it as it is.
    library.setCurrentKey ("Somewhere/Else");
    EXPECT_EQ (bar.getPresetButton().getButtonText(), "Init");   // only refreshName changes the caption
    bar.refreshName();
    EXPECT_EQ (bar.getPresetButton().getButtonText(), "Somewhere/Else");
    // Differs only in case, so a refresh that compared without case would leave the old caption.
    library.setCurrentKey ("somewhere/else");
    bar.refreshName();
    EXPECT_EQ (bar.getPresetButton().getButtonText(), "somewhere/else");
}

// A menu item chosen after its bar has gone (the editor closed under an open menu) does nothing.
TEST (PresetBarLifetime, MenuActionAfterTheBarIsGoneDoesNothing)
{
    // Built without the fixture, because the bar must be destroyed in the middle of the test while
    // the processor and library live on.
    KitProcessor processor;
    auto& library = processor.getPresetLibrary();
    ASSERT_TRUE (library.presetFolder().deleteRecursively());
    library.savePreset ("Late/Pick");
    // Saving made "Late/Pick" current; with Init set again, a load by the menu action would show
    // in the key.
    library.setCurrentKey ("Init");
    // Declared outside the block so that the menu and its actions outlive the bar that built them.
    juce::PopupMenu menu;
    {
        PresetBar bar (&library, processor);
        menu = bar.buildPresetMenu();
    }
    // The only preset is in a folder, so the first top-level entry is the "Late" submenu.
    juce::PopupMenu::MenuItemIterator top (menu);
    ASSERT_TRUE (top.next());
    ASSERT_NE (top.getItem().subMenu, nullptr);
    juce::PopupMenu::MenuItemIterator inner (*top.getItem().subMenu);
    bool found = false;
    while (inner.next())
        if (inner.getItem().text == "Pick" && inner.getItem().action != nullptr)
        {
            found = true;
            inner.getItem().action();
        }
    // Without this, the last check would also pass if no action had been run.
    ASSERT_TRUE (found);
    EXPECT_EQ (library.currentKey(), "Init");
}
