#pragma once

#include "pages/DrumLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace thud
{

class KitProcessor;

// Edits the processor's note map: Keys mode (one sound in tune across a range) in the upper half,
// the notes of every sound with Learn and Clear in the lower half. It writes the map's atomic
// fields directly and follows changes (MIDI learn on the audio thread, a state restore) by
// polling the map's change counter. Shown in a call-out box of its own, so it carries its own
// look and feel. Closing it ends learning.
class NotesPopup final : public juce::Component, private juce::Timer
{
public:
    explicit NotesPopup (KitProcessor& processor);
    ~NotesPopup() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Brings every control in line with the note map.
    void refresh();

    struct NoteRow
    {
        juce::Label name, notes;
        juce::TextButton learn { "Learn" }, clear { "Clear" };
    };

    // The click action of the editor's Notes button: a new popup in an asynchronous call-out box
    // pointing at the button; the box owns the popup and deletes it when dismissed.
    static juce::CallOutBox& show (KitProcessor& processor, juce::Component& notesButton);

    // Text of the item for MIDI note n in the From, to and Root boxes: "C3  (FL C5)" for 60.
    static juce::String noteItemText (int note);

    // For tests: the popup's parts as the user meets them.
    juce::ComboBox& keysSoundBox() noexcept { return keysSound; }
    juce::ComboBox& fromBox() noexcept { return keysFrom; }
    juce::ComboBox& toBox() noexcept { return keysTo; }
    juce::ComboBox& rootBox() noexcept { return keysRoot; }
    NoteRow& row (int sound) noexcept { return *rows[sound]; }
    int numRows() const noexcept { return rows.size(); }
    juce::TextButton& resetButton() noexcept { return reset; }
    juce::TextButton& defaultButton() noexcept { return makeDefault; }
    juce::Label& statusLabel() noexcept { return status; }
    juce::Label& keysHeadingLabel() noexcept { return keysHeading; }
    juce::Label& notesHeadingLabel() noexcept { return notesHeading; }
    juce::Label& fromLabelComponent() noexcept { return fromLabel; }
    juce::Label& toLabelComponent() noexcept { return toLabel; }
    juce::Label& rootLabelComponent() noexcept { return rootLabel; }

private:
    void timerCallback() override;
    void saveDefaultLayout();

    KitProcessor& processor;
    DrumLookAndFeel lookAndFeel;
    // The popup is a window of its own, and the editor's tooltip window only serves components in
    // the editor's window: without this one the Reset and Default tips would never show.
    juce::TooltipWindow tooltipWindow { this, 600 };
    juce::Label keysHeading, keysExplanation, fromLabel, toLabel, rootLabel, notesHeading, learnExplanation, status;
    juce::ComboBox keysSound;
    juce::ComboBox keysFrom, keysTo, keysRoot;
    juce::OwnedArray<NoteRow> rows;
    juce::TextButton reset { "Reset to defaults" }, makeDefault { "Use as default for new copies" };
    int lastChangeCount = -1;
    int lastLearnTarget = -2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotesPopup)
};

} // namespace thud
