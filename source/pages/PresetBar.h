#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace thud
{

class PresetLibrary;

// The strip at the top of the editor for browsing, loading, saving, deleting and resetting
// presets. It holds no preset data: the list, the folders and the current key all come from the
// preset library, on the message thread.
class PresetBar final : public juce::Component
{
public:
    // The library (not owned) outlives the bar; the processor's parameters are what Init resets.
    PresetBar (PresetLibrary* library, juce::AudioProcessor& processor);
    ~PresetBar() override;

    void resized() override;

    // Shows the library's current key when the caption differs. Called after every action and by
    // the editor's timer, so the name follows changes made elsewhere (a state restore).
    void refreshName();

    // The preset menu: folders as submenus, in list order, the current preset ticked.
    juce::PopupMenu buildPresetMenu();

    void showPresetMenu();
    void loadNext();
    void loadPrevious();
    void initialise();
    void askSave();
    void askDelete();

    juce::TextButton& getPresetButton() noexcept { return presetButton; }
    juce::TextButton& getPrevButton() noexcept { return prevButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getInitButton() noexcept { return initButton; }
    juce::TextButton& getDeleteButton() noexcept { return deleteButton; }
    // Empty and hidden unless the last save failed: "Couldn't save <key>: <reason>", in red.
    juce::Label& getStatusLabel() noexcept { return statusLabel; }

    static constexpr juce::uint32 presetButtonColour = 0xFF2F333B;   // surface brightened by 0.05
    static const juce::String initKey;                               // "Init"
    static const juce::String noFolderChoice;                        // "(none)"

private:
    void loadStep (int direction);
    void showFailure (const juce::String& text);
    void saveFromDialog (juce::AlertWindow& dialog);
    void openDialog (juce::AlertWindow* dialog, std::function<void (PresetBar&, juce::AlertWindow&)> onConfirm);

    PresetLibrary* library;
    juce::AudioProcessor& processor;
    juce::TextButton presetButton, prevButton { "<" }, nextButton { ">" }, saveButton { "Save" },
        initButton { "Init" }, deleteButton { "Del" };
    juce::Label statusLabel;

    // The dialog that is open, if any. The modal manager owns it; the bar only closes it when the
    // bar itself goes away, so that no dialog outlives the editor it belongs to.
    juce::Component::SafePointer<juce::AlertWindow> activeDialog;
    bool menuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace thud
