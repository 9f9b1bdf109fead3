/*
 * Shows and edits the processor's note map: the Keys sound with its range and root, and a row per
 * sound for learning and clearing notes. Controls write straight into the map, and refresh()
 * copies the map back into the controls. A timer calls refresh() whenever the map has changed, so
 * edits made here and changes from elsewhere, such as learned notes, reach the screen the same
 * way. The popup keeps no settings of its own, only the version and learn target it last showed.
 */
#include "editor/NotesPopup.h"

#include "editor/NoteTexts.h"
#include "pages/ToggleListPopup.h"
#include "processor/KitProcessor.h"

namespace thud
{
namespace
{
constexpr int rowLimit = 6;   // note names shown per row before "and N more"
constexpr int refreshMs = 66;

void styleHeading (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (12.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, juce::Colour (palette::text));
}

void styleBody (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (11.0f, juce::Font::plain));
}
} // namespace

// Note 36 reads "C1  (FL C3)".
juce::String NotesPopup::noteItemText (int note)
{
    return noteName (note, 3) + "  (FL " + noteName (note, 5) + ")";
}

// Builds the rows before setSize(), because that runs resized(), which places them. The closures
// bind to the processor's map itself, not to the local reference, so the processor has to outlive
// the popup.
NotesPopup::NotesPopup (KitProcessor& p) : processor (p)
{
    setLookAndFeel (&lookAndFeel);
    auto& map = processor.getNoteMap();
    const auto& sounds = processor.getDescription().sounds;

    styleHeading (keysHeading, "KEYS: play one sound in tune across the keyboard");
    styleBody (keysExplanation, "Inside this range the chosen sound plays in tune (the root note is its own pitch), "
                                "instead of what those notes normally play.");
    styleBody (fromLabel, "From");
    styleBody (toLabel, "to");
    styleBody (rootLabel, "Root");
    styleHeading (notesHeading, "NOTES FOR EACH SOUND");
    styleBody (learnExplanation, "Learn, then play notes on your keyboard or pads: each one is added to that sound "
                                 "(and taken off any other). Notes are saved with your project, not with presets.");
    styleBody (status, {});
    keysExplanation.setJustificationType (juce::Justification::topLeft);
    learnExplanation.setJustificationType (juce::Justification::topLeft);
    for (auto* label : { &keysHeading, &keysExplanation, &fromLabel, &toLabel, &rootLabel, &notesHeading,
                         &learnExplanation, &status })
        addAndMakeVisible (label);

    // A combo box uses id 0 for no selection, so ids start at 1: Off is 1 and sound i is i + 2.
    // Taking 2 off again gives -1 for Off and the sound's index otherwise.
    keysSound.addItem ("Off", 1);
    for (size_t i = 0; i < sounds.size(); ++i)
        keysSound.addItem (sounds[i].name, (int) i + 2);
    keysSound.onChange = [this, &map] {
        if (const int id = keysSound.getSelectedId(); id > 0)
            map.setKeysPad (id - 2);
    };
    addAndMakeVisible (keysSound);

    for (auto* box : { &keysFrom, &keysTo, &keysRoot })
    {
        // Note n has id n + 1 for the same reason; the handlers below take the 1 off again.
        for (int n = 0; n < 128; ++n)
            box->addItem (noteItemText (n), n + 1);
        addAndMakeVisible (box);
    }
    keysFrom.onChange = [this, &map] { if (const int id = keysFrom.getSelectedId(); id > 0) map.setKeysLow (id - 1); };
    keysTo.onChange = [this, &map] { if (const int id = keysTo.getSelectedId(); id > 0) map.setKeysHigh (id - 1); };
    keysRoot.onChange = [this, &map] { if (const int id = keysRoot.getSelectedId(); id > 0) map.setKeysRoot (id - 1); };

    for (size_t i = 0; i < sounds.size(); ++i)
    {
        const int sound = (int) i;
        auto* r = rows.add (new NoteRow());
        r->name.setText (sounds[i].name, juce::dontSendNotification);
        r->name.setFont (juce::Font (12.0f, juce::Font::bold));
        r->name.setColour (juce::Label::textColourId, juce::Colour (sounds[i].colour));
        r->notes.setFont (juce::Font (11.5f, juce::Font::plain));
        r->notes.setColour (juce::Label::textColourId, juce::Colour (palette::text));
        r->learn.setClickingTogglesState (true);
        r->learn.setColour (juce::TextButton::buttonOnColourId, juce::Colour (palette::alert));
        // The button has already flipped when this runs, so its state is the wanted one: on makes
        // this sound the learn target, off sets -1. The map holds a single target, and refresh()
        // at once releases the button of the row that had it before.
        r->learn.onClick = [this, r, sound, &map] {
            map.setLearnPad (r->learn.getToggleState() ? sound : -1);
            refresh();
        };
        // Needs no refresh(): the timer updates the row when it sees a new map version.
        r->clear.onClick = [sound, &map] { map.clearPad (sound); };
        for (juce::Component* c : { (juce::Component*) &r->name, (juce::Component*) &r->notes,
                                    (juce::Component*) &r->learn, (juce::Component*) &r->clear })
            addAndMakeVisible (c);
    }

    reset.setTooltip ("Back to the plugin's own note layout, with Keys off");
    reset.onClick = [&map] {
        // Learning ends first, so notes played after the reset are not added to a sound in the
        // fresh layout.
        map.setLearnPad (-1);
        map.resetToDefaults();
    };
    makeDefault.setTooltip ("New copies of the plugin start with these notes and Keys settings");
    makeDefault.onClick = [this] { saveDefaultLayout(); };
    addAndMakeVisible (reset);
    addAndMakeVisible (makeDefault);

    // Each row takes 28 pixels; 8 sounds make 266 + 224 = 490.
    setSize (580, 266 + 28 * (int) sounds.size());
    // Fills the controls now, so the popup doesn't open blank and wait for the first tick.
    refresh();
    startTimer (refreshMs);
}

NotesPopup::~NotesPopup()
{
    stopTimer();
    processor.getNoteMap().setLearnPad (-1);   // closing the popup always ends learning
    setLookAndFeel (nullptr);
}

void NotesPopup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::panel));
}

// Each removeFrom call cuts a strip off what is left, so the order of the lines is the order on
// screen, and a changed height moves everything after it.
void NotesPopup::resized()
{
    auto area = getLocalBounds().reduced (12, 10);

    keysHeading.setBounds (area.removeFromTop (20));
    keysExplanation.setBounds (area.removeFromTop (30));

    auto keysRow = area.removeFromTop (28);
    keysSound.setBounds (keysRow.removeFromLeft (130));
    keysRow.removeFromLeft (10);
    fromLabel.setBounds (keysRow.removeFromLeft (36));
    keysFrom.setBounds (keysRow.removeFromLeft (110));
    toLabel.setBounds (keysRow.removeFromLeft (22));
    keysTo.setBounds (keysRow.removeFromLeft (110));
    keysRow.removeFromLeft (8);
    rootLabel.setBounds (keysRow.removeFromLeft (36));
    // Takes what remains of the row, 94 pixels at the popup's width of 580.
    keysRoot.setBounds (keysRow);

    area.removeFromTop (16);
    notesHeading.setBounds (area.removeFromTop (20));
    learnExplanation.setBounds (area.removeFromTop (30));

    for (auto* r : rows)
    {
        auto band = area.removeFromTop (28).removeFromTop (24);
        r->name.setBounds (band.removeFromLeft (110));
        band.removeFromLeft (4);
        // The buttons are cut from the right before the note list gets the rest, 312 pixels, which
        // keeps them in line across the rows.
        r->clear.setBounds (band.removeFromRight (56));
        band.removeFromRight (6);
        r->learn.setBounds (band.removeFromRight (64));
        band.removeFromRight (4);
        r->notes.setBounds (band);
    }

    // The 10-pixel gap before the buttons, which start 2 pixels above its end.
    area.removeFromTop (8);
    auto buttons = area.removeFromTop (28);
    reset.setBounds (buttons.removeFromLeft (150));
    buttons.removeFromLeft (8);
    makeDefault.setBounds (buttons.removeFromLeft (200));
    status.setBounds (area.removeFromTop (22));
}

void NotesPopup::timerCallback()
{
    const auto& map = processor.getNoteMap();
    if ((int) map.version() != lastChangeCount || map.learnPad() != lastLearnTarget)
        refresh();
}

// Copies the map into all controls. Everything is set without notification, or the change handlers
// would write the values straight back into the map.
void NotesPopup::refresh()
{
    const auto& map = processor.getNoteMap();
    // Noted before the rest is read, so a change that lands while the controls are being filled
    // still counts as new on the next tick.
    lastChangeCount = (int) map.version();
    lastLearnTarget = map.learnPad();

    const int keysPad = map.keysPad();
    // With Keys off, keysPad is -1 and selects id 1, the Off item.
    keysSound.setSelectedId (keysPad + 2, juce::dontSendNotification);
    keysFrom.setSelectedId (map.keysLow() + 1, juce::dontSendNotification);
    keysTo.setSelectedId (map.keysHigh() + 1, juce::dontSendNotification);
    keysRoot.setSelectedId (map.keysRoot() + 1, juce::dontSendNotification);

    // With Keys off the range and root stay visible but can't be edited.
    for (auto* box : { &keysFrom, &keysTo, &keysRoot })
        box->setEnabled (keysPad >= 0);

    for (int i = 0; i < rows.size(); ++i)
    {
        rows[i]->notes.setText (noteListText (map.notesForPad (i), rowLimit), juce::dontSendNotification);
        rows[i]->learn.setToggleState (i == lastLearnTarget, juce::dontSendNotification);
    }
}

// The result goes to the status line, and a failure names the file that could not be written.
void NotesPopup::saveDefaultLayout()
{
    if (processor.getNoteMap().saveAsUserDefault())
        status.setText ("Saved: new copies will start with this layout", juce::dontSendNotification);
    else
        status.setText ("Couldn't save " + NoteMap::userDefaultFile().getFullPathName(), juce::dontSendNotification);
}

// The popup is handed over to the call-out box, so the caller has nothing to delete.
juce::CallOutBox& NotesPopup::show (KitProcessor& processor, juce::Component& notesButton)
{
    return launchCallOut (std::make_unique<NotesPopup> (processor), notesButton);
}

} // namespace thud
