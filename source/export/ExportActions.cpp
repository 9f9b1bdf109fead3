/*
 * Carries out the WAV exports and prepares the file for a drag. Each action reads the kit's state
 * on the message thread, hands copies to a single worker thread and gets its outcome back through
 * onMessageThread, so the kit, the status sink and the drag record are not touched by the worker.
 * Two tokens guard late callbacks: one expires with each new file chooser, the other with the
 * object itself. The drag path keeps its last render in memory and writes it to disk only when the
 * tile asks for a file.
 */
#include "export/ExportActions.h"

#include "export/OfflineRender.h"
#include "processor/KitProcessor.h"

#include <cstring>

namespace thud
{
namespace
{
// One replacement for the whole process, created on first use; while it is empty, launch opens the
// platform dialog.
ExportActions::ChooserLauncher& launcherOverride()
{
    static ExportActions::ChooserLauncher replacement;
    return replacement;
}
} // namespace

ExportActions::ExportActions (KitProcessor& processor, StatusSink status)
    : kit (processor), setStatus (std::move (status))
{
}

ExportActions::~ExportActions()
{
    // The order matters. The flag lets a kit export stop after its current sound, dropping the
    // token silences results already posted, and only then does the call below wait, without a
    // time limit, for the running job, which still uses this object.
    closing.store (true);
    alive.reset();   // results still on their way find nobody to tell
    worker.removeAllJobs (true, -1);
}

void ExportActions::runInBackground (std::function<void()> job)
{
    // Counted before the job is queued, so isBusy is already true while the job waits behind
    // another one. The pool has one thread, so jobs run strictly in turn: a drag render requested
    // during a kit export starts after it.
    ++runningJobs;
    worker.addJob ([this, job = std::move (job)]
    {
        job();
        // The count drops when the job returns, which can be before its last posted status message
        // has been shown.
        --runningJobs;
    });
}

void ExportActions::onMessageThread (std::function<void()> f)
{
    std::weak_ptr<bool> token = aliveToken;
    juce::MessageManager::callAsync ([token, f = std::move (f)]
    {
        // The check and the call both run on the message thread, where this object is also
        // destroyed, so it cannot disappear between them.
        if (! token.expired())
            f();
    });
}

bool ExportActions::sameValues (const ParameterValues& a, const ParameterValues& b) noexcept
{
    // Comparing bytes makes 0.0f and -0.0f different, which costs no more than another render.
    return std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}

void ExportActions::setChooserLauncherForTesting (ChooserLauncher launcher)
{
    launcherOverride() = std::move (launcher);
}

juce::String ExportActions::soundName (int sound) const
{
    const auto& sounds = kit.getDescription().sounds;
    return juce::isPositiveAndBelow (sound, (int) sounds.size()) ? sounds[(size_t) sound].name : juce::String();
}

ExportActions::ChooserRequest ExportActions::soundRequest (KitProcessor& processor, int sound)
{
    const auto& sounds = processor.getDescription().sounds;
    // An index outside the kit gives an empty name instead of reading past the list.
    const auto name = juce::isPositiveAndBelow (sound, (int) sounds.size()) ? sounds[(size_t) sound].name : juce::String();
    const auto& library = processor.getPresetLibrary();
    return { "Export " + name + " as WAV",
             exportsFolder().getChildFile (exportFileName (library.currentKey(), name)),
             "*.wav",
             juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                 | juce::FileBrowserComponent::warnAboutOverwriting };
}

ExportActions::ChooserRequest ExportActions::kitRequest()
{
    return { "Choose a folder for the kit", exportsFolder(), {},
             juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories };
}

void ExportActions::launch (const ChooserRequest& request, std::function<void (const juce::File&)> onClosed)
{
    // The earlier chooser goes first: destroying a juce::FileChooser drops its callback.
    chooser.reset();
    // Assigning a new token expires the one held by the previous launch. This matters for a
    // replacement launcher, whose callback is not dropped by resetting the chooser.
    currentLaunch = std::make_shared<int> (0);
    std::weak_ptr<int> token = currentLaunch;

    auto guarded = [token, done = std::move (onClosed)] (const juce::File& chosen)
    {
        if (! token.expired())
            done (chosen);
    };

    if (auto& replacement = launcherOverride())
    {
        replacement (request, std::move (guarded));
        return;
    }

    chooser = std::make_unique<juce::FileChooser> (request.title, request.startFile, request.patterns);
    chooser->launchAsync (request.flags, [guarded] (const juce::FileChooser& fc) { guarded (fc.getResult()); });
}

void ExportActions::exportSound (int sound)
{
    launch (soundRequest (kit, sound), [this, sound] (const juce::File& chosen) { finishSoundExport (sound, chosen); });
}

void ExportActions::exportKit()
{
    launch (kitRequest(), [this] (const juce::File& folder) { finishKitExport (folder); });
}

void ExportActions::finishSoundExport (int sound, const juce::File& chosen)
{
    if (chosen == juce::File())
        return;   // cancelled: not even the status line changes

    // Whatever extension was typed is replaced: "take.aif" becomes "take.wav".
    const auto file = chosen.withFileExtension ("wav");
    // Read when the dialog closes, so changes made while it was open are included, while later
    // ones do not reach the render.
    const auto values = kit.currentValues();
    setStatus ("Exporting " + soundName (sound) + "...", false);
    runInBackground ([this, sound, file, values]
    {
        const auto render = renderSound (values, sound, exportRate, true, exportSeconds);
        const bool written = writeWav (render, file, exportRate);
        onMessageThread ([this, file, written]
        {
            if (written)
                setStatus ("Saved " + file.getFullPathName(), false);
            else
                setStatus ("Couldn't write " + file.getFullPathName(), true);
        });
    });
}

void ExportActions::finishKitExport (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;   // cancelled, or not a folder

    // Everything the job needs from the kit is collected here, names included, because the job
    // runs on another thread while the user may change the preset or the parameters.
    const auto preset = kit.getPresetLibrary().currentKey();
    const int n = (int) kit.getDescription().sounds.size();
    juce::StringArray names;
    for (int i = 0; i < n; ++i)
        names.add (soundName (i));
    const auto values = kit.currentValues();
    setStatus ("Exporting the kit: 0 of " + juce::String (n) + " WAVs...", false);

    runInBackground ([this, folder, preset, names, values, n]
    {
        int written = 0;
        // A write that fails does not end the loop; the remaining sounds are still tried and the
        // final message reports how many succeeded.
        for (int i = 0; i < n && ! closing.load(); ++i)
        {
            const auto file = folder.getChildFile (exportFileName (preset, names[i]));
            const auto render = renderSound (values, i, exportRate, true, exportSeconds);
            if (writeWav (render, file, exportRate))
                ++written;
            // The last sound posts no progress, since the outcome follows at once. In a kit of
            // five, finishing the first (i = 0) reports "1 of 5" and names the second as next.
            if (i + 1 < n)
                onMessageThread ([this, i, n, name = names[i + 1]]
                                 { setStatus ("Exporting the kit: " + juce::String (i + 1) + " of " + juce::String (n)
                                                  + " WAVs (" + name + " next)...",
                                              false); });
        }

        onMessageThread ([this, written, n, folder]
        {
            if (written == n)
                setStatus ("Saved the kit (" + juce::String (n) + " WAVs) to " + folder.getFullPathName(), false);
            else
                setStatus ("Only " + juce::String (written) + " of " + juce::String (n)
                               + " WAVs could be written to " + folder.getFullPathName(),
                           true);
        });
    });
}

void ExportActions::prepareDragRender (int sound)
{
    if (! juce::isPositiveAndBelow (sound, (int) kit.getDescription().sounds.size()))
        return;
    const auto values = kit.currentValues();
    // A press and each movement of the drag come through here, so an unchanged request must not
    // queue a second render. Any change of sound or values falls through and replaces the record.
    if (drag.sound == sound && sameValues (drag.values, values) && (drag.running || drag.render != nullptr))
        return;   // already there, or on its way

    // Replacing the record releases the old render. A job still working for the old settings is
    // not stopped; its result fails the comparison when it arrives.
    drag = { sound, values, nullptr, true };
    runInBackground ([this, sound, values]
    {
        // Held by a shared pointer so that passing the result between threads copies a pointer and
        // not the samples.
        auto render = std::make_shared<const juce::AudioBuffer<float>> (
            renderSound (values, sound, exportRate, true, exportSeconds));
        onMessageThread ([this, sound, values, render]
        {
            // A render for settings that changed meanwhile is dropped; the newest request wins.
            if (drag.sound == sound && sameValues (drag.values, values))
            {
                drag.render = render;
                drag.running = false;
            }
        });
    });
}

juce::File ExportActions::makeDragFile (int sound)
{
    // Called again although the press already did so: if a parameter moved since then, this
    // discards the outdated render and the check below returns an empty file until the new one is
    // ready.
    prepareDragRender (sound);
    if (drag.render == nullptr)
        return {};   // still rendering: the next movement asks again

    const auto file = exportsFolder().getChildFile (exportFileName (kit.getPresetLibrary().currentKey(), soundName (sound)));
    const auto& render = *drag.render;
    // The file is written again for each drag, on the message thread, even when the render is
    // reused.
    if (writeWav (render, file, exportRate))
    {
        setStatus ("Dragged " + file.getFullPathName(), false);
        return file;
    }
    setStatus ("Couldn't write " + file.getFullPathName(), true);
    return {};
}

} // namespace thud
