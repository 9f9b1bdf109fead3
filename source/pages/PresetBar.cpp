#include "pages/PresetBar.h"

#include "pages/DrumLookAndFeel.h"
#include "presets/PresetLibrary.h"

namespace thud
{

const juce::String PresetBar::initKey ("Init");
const juce::String PresetBar::noFolderChoice ("(none)");

namespace
{
// Splits a key at its last "/" into folder (empty without one) and own name.
std::pair<juce::String, juce::String> splitKey (const juce::String& key)
{
    const int slash = key.lastIndexOfChar ('/');
    if (slash < 0)
        return { {}, key };
    return { key.substring (0, slash), key.substring (slash + 1) };
}
} // namespace

PresetBar::PresetBar (PresetLibrary* lib, juce::AudioProcessor& p) : library (lib), processor (p)
{
    presetButton.setTooltip ("Choose a preset");
    presetButton.setColour (juce::TextButton::buttonColourId, juce::Colour (presetButtonColour));

    for (auto* b : { &presetButton, &prevButton, &nextButton, &saveButton, &deleteButton, &initButton })
        addAndMakeVisible (b);

    presetButton.onClick = [this] { showPresetMenu(); };
    prevButton.onClick = [this] { loadPrevious(); };
    nextButton.onClick = [this] { loadNext(); };
    initButton.onClick = [this] { initialise(); };
    saveButton.onClick = [this] { askSave(); };
    deleteButton.onClick = [this] { askDelete(); };

    // A failed save is reported here, in the export area's status style, beside the name that
    // is still current.
    statusLabel.setFont (juce::Font (11.0f));
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (palette::alert));
    statusLabel.setMinimumHorizontalScale (1.0f);
    addChildComponent (statusLabel);

    refreshName();
}

PresetBar::~PresetBar()
{
    // An open dialog goes with the bar. Its callback then finds the bar gone and does nothing.
    if (activeDialog != nullptr)
        delete activeDialog.getComponent();
    // The framework keeps a menu open after its target button has gone; close ours with the bar.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

void PresetBar::resized()
{
    auto area = getLocalBounds();
    prevButton.setBounds (area.removeFromLeft (26));
    nextButton.setBounds (area.removeFromLeft (26));
    saveButton.setBounds (area.removeFromRight (52));
    deleteButton.setBounds (area.removeFromRight (42));
    initButton.setBounds (area.removeFromRight (46));
    area = area.reduced (4, 0);
    if (statusLabel.isVisible())
        statusLabel.setBounds (area.removeFromRight (area.getWidth() * 3 / 5));
    presetButton.setBounds (area);
}

void PresetBar::refreshName()
{
    const auto key = library->currentKey();
    if (presetButton.getButtonText() != key)
    {
        presetButton.setButtonText (key);
        // Another preset is current now: an old failure no longer concerns it.
        showFailure ({});
    }
}

void PresetBar::showFailure (const juce::String& text)
{
    if (text == statusLabel.getText() && text.isNotEmpty() == statusLabel.isVisible())
        return;
    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setTooltip (text);
    statusLabel.setVisible (text.isNotEmpty());
    resized();
}

juce::PopupMenu PresetBar::buildPresetMenu()
{
    const auto entries = library->listPresets();
    const auto current = library->currentKey();

    juce::PopupMenu root, folderMenu;
    juce::String openFolder;
    bool folderOpen = false;
    juce::Component::SafePointer<PresetBar> safeThis (this);

    auto closeFolder = [&] {
        if (folderOpen)
            root.addSubMenu (openFolder, folderMenu, true);
        folderMenu = juce::PopupMenu();
        folderOpen = false;
    };

    for (const auto& entry : entries)
    {
        const auto [folder, itemText] = splitKey (entry);
        auto action = [safeThis, entry] {
            if (auto* bar = safeThis.getComponent())
            {
                bar->library->loadPreset (entry);
                bar->refreshName();
            }
        };

        if (folder.isNotEmpty())
        {
            if (! folderOpen || folder != openFolder)
            {
                closeFolder();
                openFolder = folder;
                folderOpen = true;
            }
            folderMenu.addItem (itemText, true, entry == current, std::move (action));
        }
        else
        {
            closeFolder();
            root.addItem (itemText, true, entry == current, std::move (action));
        }
    }
    closeFolder();

    if (entries.isEmpty())
        root.addItem ("(no saved presets yet)", false, false, std::function<void()>());
    // The menu is a window of its own; it takes the editor's colours from the bar. The framework
    // holds the look and feel through a weak reference.
    root.setLookAndFeel (&getLookAndFeel());
    return root;
}

void PresetBar::showPresetMenu()
{
    // The items carry their own actions; the callback only notes that the menu has closed.
    menuOpen = true;
    juce::Component::SafePointer<PresetBar> safeThis (this);
    buildPresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetButton), [safeThis] (int) {
        if (auto* bar = safeThis.getComponent())
            bar->menuOpen = false;
    });
}

void PresetBar::loadStep (int direction)
{
    const auto entries = library->listPresets();
    if (! entries.isEmpty())
    {
        const int n = entries.size();
        const int at = entries.indexOf (library->currentKey());   // exact, case-sensitive
        int target;
        if (at < 0)
            target = direction > 0 ? 0 : n - 1;
        else
            target = (at + direction + n) % n;
        library->loadPreset (entries[target]);
    }
    refreshName();
}

void PresetBar::loadNext() { loadStep (1); }
void PresetBar::loadPrevious() { loadStep (-1); }

void PresetBar::initialise()
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    library->setCurrentKey (initKey);
    refreshName();
}

void PresetBar::openDialog (juce::AlertWindow* dialog, std::function<void (PresetBar&, juce::AlertWindow&)> onConfirm)
{
    if (activeDialog != nullptr)
        delete activeDialog.getComponent();   // one dialog at a time

    activeDialog = dialog;
    juce::Component::SafePointer<PresetBar> safeThis (this);
    juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);

    // The modal manager calls back before it deletes the window, so the fields can still be read.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, safeDialog, onConfirm] (int result) {
                                 auto* bar = safeThis.getComponent();
                                 auto* window = safeDialog.getComponent();
                                 if (result == 1 && bar != nullptr && window != nullptr)
                                     onConfirm (*bar, *window);
                             }),
                             true);
}

void PresetBar::askSave()
{
    const auto key = library->currentKey();
    auto [defaultFolder, defaultName] = splitKey (key);
    if (key == initKey)
        defaultName = {};

    juce::StringArray folderChoices { noFolderChoice };
    folderChoices.addArray (library->listFolders());

    // Shown at the editor's scale: the bar is the dialog's associated component.
    auto* dialog = new juce::AlertWindow ("Save Preset", "Choose a folder (or type a new one) and a name:",
                                          juce::MessageBoxIconType::NoIcon, this);
    dialog->addComboBox ("folder", folderChoices, "Folder");
    auto* folderBox = dialog->getComboBoxComponent ("folder");
    folderBox->setEditableText (true);
    folderBox->setText (defaultFolder.isEmpty() ? noFolderChoice : defaultFolder, juce::dontSendNotification);
    dialog->addTextEditor ("name", defaultName, "Name");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    openDialog (dialog, [] (PresetBar& bar, juce::AlertWindow& window) { bar.saveFromDialog (window); });
}

void PresetBar::saveFromDialog (juce::AlertWindow& dialog)
{
    const auto name = dialog.getTextEditorContents ("name").trim();
    if (name.isEmpty())
        return;   // nothing saved, nothing shown

    auto folder = dialog.getComboBoxComponent ("folder")->getText().trim();
    if (folder == noFolderChoice)
        folder = {};

    const auto key = folder.isEmpty() ? name : folder + "/" + name;
    const auto saved = library->savePreset (key);
    refreshName();
    showFailure (saved.wasOk() ? juce::String() : "Couldn't save " + key + ": " + saved.getErrorMessage());
}

void PresetBar::askDelete()
{
    const auto key = library->currentKey();
    if (key == initKey)
        return;

    auto* dialog = new juce::AlertWindow ("Delete Preset",
                                          "Permanently delete \"" + key + "\"? This can't be undone.",
                                          juce::MessageBoxIconType::WarningIcon, this);
    dialog->addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Deletes the preset the message named, even if something else (a host state restore) changed
    // the current key while the dialog was open.
    openDialog (dialog, [key] (PresetBar& bar, juce::AlertWindow&) {
        bar.library->deletePreset (key);
        bar.library->setCurrentKey (initKey);
        bar.refreshName();
    });
}

} // namespace thud
