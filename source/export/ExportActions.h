#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace thud
{

class KitProcessor;

// The click actions of the editor's "Export..." and "Export Kit..." buttons and the file the
// drag tile offers. Every outcome goes to the status sink (text, isError). Owns at most one file
// chooser: a new export replaces (and so closes) one that is still open. Message thread only.
class ExportActions
{
public:
    using StatusSink = std::function<void (const juce::String& text, bool isError)>;

    // What the dialog is asked to show, exactly as handed to juce::FileChooser.
    struct ChooserRequest
    {
        juce::String title;
        juce::File startFile;
        juce::String patterns;
        int flags = 0;
    };

    // Shows the dialog and later calls `onClosed` with the chosen file (an empty File when
    // cancelled). Replaces only the platform dialog: what happens with the file is unchanged.
    using ChooserLauncher = std::function<void (const ChooserRequest& request,
                                                std::function<void (const juce::File& chosen)> onClosed)>;

    static constexpr double exportRate = 44100.0;
    static constexpr double exportSeconds = 12.0;

    ExportActions (KitProcessor& processor, StatusSink status);
    ~ExportActions();

    // "Export...": asks for a file and writes sound `sound` (fixed now: a later selection does
    // not change what is written).
    void exportSound (int sound);

    // "Export Kit...": asks for a folder and writes every sound into it.
    void exportKit();

    // The drag tile's file: renders `sound`, writes it into the exports folder and returns the
    // file, or an empty File when it could not be written.
    juce::File makeDragFile (int sound);

    // What happens when the dialogs close (public so that each step can be reasoned about alone).
    void finishSoundExport (int sound, const juce::File& chosen);
    void finishKitExport (const juce::File& folder);

    // Replaces the platform dialog for the whole process (tests); nullptr restores it.
    static void setChooserLauncherForTesting (ChooserLauncher launcher);

    static ChooserRequest soundRequest (KitProcessor& processor, int sound);
    static ChooserRequest kitRequest();

private:
    void launch (const ChooserRequest& request, std::function<void (const juce::File&)> onClosed);
    juce::String soundName (int sound) const;

    KitProcessor& kit;
    StatusSink setStatus;
    std::unique_ptr<juce::FileChooser> chooser;
    // Each launch gets a fresh token; a completion whose token is no longer current (replaced by a
    // newer export, or this object destroyed) does nothing, like a destroyed FileChooser.
    std::shared_ptr<int> currentLaunch;

    JUCE_DECLARE_NON_COPYABLE (ExportActions)
};

} // namespace thud
