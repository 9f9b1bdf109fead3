#pragma once

#include "export/SoundRender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace thud
{

class KitProcessor;

// The click actions of the editor's "Export..." and "Export Kit..." buttons and the file the
// drag tile offers. Every outcome goes to the status sink (text, isError). Owns at most one file
// chooser: a new export replaces (and so closes) one that is still open.
//
// The renders and file writes run on a background thread of their own, on a copy of the
// parameter values taken when the action starts, so the user interface never waits for them;
// their progress and outcome reach the status sink on the message thread. Called on the message
// thread only.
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

    // "Export Kit...": asks for a folder and writes every sound into it, one after the other,
    // with the progress in the status line.
    void exportKit();

    // The drag tile's file: writes the finished render of `sound` with the current settings into
    // the exports folder and returns the file, or an empty File when it could not be written.
    // While that render is not finished yet it starts it (once) and returns an empty File: the
    // tile asks again on the next movement of the held button.
    juce::File makeDragFile (int sound);

    // Starts the render a drag of `sound` would write, so it is usually finished by the time the
    // pointer has moved past the tile's threshold (the tile calls it when pressed). Writes nothing.
    void prepareDragRender (int sound);

    // True while an export or a drag render runs in the background.
    bool isBusy() const noexcept { return runningJobs.load() > 0; }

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

    // Runs `job` on the background thread; `job` hands results back through `onMessageThread`.
    void runInBackground (std::function<void()> job);
    // From any thread: calls `f` on the message thread unless this object is gone by then.
    void onMessageThread (std::function<void()> f);

    // The render a drag writes, for one sound and one set of values (compared bit for bit, so a
    // NaN from the host still matches itself).
    struct DragRender
    {
        int sound = -1;
        ParameterValues values {};
        std::shared_ptr<const juce::AudioBuffer<float>> render;   // null while it runs
        bool running = false;
    };
    static bool sameValues (const ParameterValues& a, const ParameterValues& b) noexcept;

    KitProcessor& kit;
    StatusSink setStatus;
    std::unique_ptr<juce::FileChooser> chooser;
    // Each launch gets a fresh token; a completion whose token is no longer current (replaced by a
    // newer export, or this object destroyed) does nothing, like a destroyed FileChooser.
    std::shared_ptr<int> currentLaunch;

    DragRender drag;   // message thread only
    // Lives as long as this object; results posted from the background thread check it first.
    // The background thread only copies the token, which never changes, never `alive` itself.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    const std::weak_ptr<bool> aliveToken = alive;
    std::atomic<bool> closing { false };   // tells a kit export in progress to stop between sounds
    std::atomic<int> runningJobs { 0 };
    // Last, so that it finishes its job before anything the job touches goes.
    juce::ThreadPool worker { 1 };

    JUCE_DECLARE_NON_COPYABLE (ExportActions)
};

} // namespace thud
