#pragma once

#include "support/DisplayLock.h"
#include "TestSupport.h"

#include "editor/KitEditor.h"
#include "editor/WaveView.h"
#include "export/DragTile.h"
#include "export/ExportActions.h"
#include "export/OfflineRender.h"
#include "PluginEntry.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace exporttest
{

constexpr uint32_t dimColour = 0xFF8A93A3;
constexpr uint32_t alertColour = 0xFFFF6B6B;

// Depth-first search of the editor's component tree.
template <typename T>
T* findChild (juce::Component& root, const std::function<bool (T&)>& matches = [] (T&) { return true; })
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child))
            if (matches (*typed))
                return typed;
        if (auto* found = findChild<T> (*child, matches))
            return found;
    }
    return nullptr;
}

inline juce::TextButton* findButton (juce::Component& root, const juce::String& caption)
{
    return findChild<juce::TextButton> (root, [&] (juce::TextButton& b) { return b.getButtonText() == caption; });
}

using DisplayLock = thudtest::DisplayLock;

// Lets posted messages (button clicks, repaints) run.
inline void pump (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Stands in for the platform dialog only: records what the export asked to show and answers later
// with whatever file the test picks, the way the real dialog's callback would.
class FakeChooser
{
public:
    FakeChooser()
    {
        thud::ExportActions::setChooserLauncherForTesting (
            [this] (const thud::ExportActions::ChooserRequest& request, std::function<void (const juce::File&)> onClosed)
            {
                requests.push_back (request);
                pending.push_back (std::move (onClosed));
            });
    }
    ~FakeChooser() { thud::ExportActions::setChooserLauncherForTesting (nullptr); }

    bool waitForRequest (size_t count = 1)
    {
        for (int i = 0; i < 100 && requests.size() < count; ++i)
            pump (10);
        return requests.size() >= count;
    }

    // Closes the dialog opened `index`-th (default: the latest) with `chosen` (File() = cancel).
    void answer (const juce::File& chosen, int index = -1)
    {
        ASSERT_FALSE (pending.empty());
        auto& done = pending[(size_t) (index < 0 ? (int) pending.size() - 1 : index)];
        done (chosen);
    }

    std::vector<thud::ExportActions::ChooserRequest> requests;
    std::vector<std::function<void (const juce::File&)>> pending;
};

// Replaces only the system drag-and-drop, recording what would have been offered.
class FakeSystemDrag
{
public:
    FakeSystemDrag()
    {
        thud::DragTile::setExternalDragForTesting (
            [this] (const juce::StringArray& files, bool canMove, std::function<void()> onEnd)
            {
                offered.push_back (files);
                canMoveFlags.push_back (canMove);
                endCallbacks.push_back (std::move (onEnd));
                return true;
            });
    }
    ~FakeSystemDrag() { thud::DragTile::setExternalDragForTesting (nullptr); }

    std::vector<juce::StringArray> offered;
    std::vector<bool> canMoveFlags;
    std::vector<std::function<void()>> endCallbacks;
};

struct WavContents
{
    bool ok = false;
    double sampleRate = 0.0;
    int channels = 0;
    int bits = 0;
    juce::AudioBuffer<float> samples;
};

inline WavContents readWav (const juce::File& file)
{
    WavContents out;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return out;   // no such file
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return out;
    out.ok = true;
    out.sampleRate = reader->sampleRate;
    out.channels = (int) reader->numChannels;
    out.bits = (int) reader->bitsPerSample;
    out.samples.setSize (out.channels, (int) reader->lengthInSamples);
    reader->read (&out.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return out;
}

// Largest difference between a file's samples and a render; 24-bit quantisation allows ~1.2e-7.
inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 1.0e9f;
    float worst = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

// Asks the view for a render of `sound` with the processor's settings and waits (up to 20 s) until
// it has been swapped in, the way the editor's timer does it. True when it was shown.
inline bool renderAndShow (thud::WaveView& view, thud::KitProcessor& p, int sound)
{
    const auto& info = p.getDescription().sounds[(size_t) sound];
    view.requestRender (p.currentValues(), sound, info.name, info.colour);
    for (int i = 0; i < 20000; ++i)
    {
        if (view.collectFinishedRender())
            return true;
        juce::Thread::sleep (1);
    }
    return false;
}

inline void setParameter (thud::KitProcessor& p, const juce::String& id, float realValue)
{
    auto* param = p.getParameters().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (realValue));
}

// A processor and its editor, with the parts the export tests drive.
struct EditorFixture
{
    EditorFixture()
    {
        // A test binary run by hand shares one HOME between its tests: start from no exports.
        thud::exportsFolder().deleteRecursively();
        processor = std::make_unique<thud::KitPlugin>();
        editor.reset (dynamic_cast<thud::KitEditor*> (processor->createEditor()));
        if (editor == nullptr)
            return;
        status = findChild<juce::Label> (*editor, [] (juce::Label& l) { return l.getText().startsWith ("Exports: "); });
        tile = findChild<thud::DragTile> (*editor);
        wave = findChild<thud::WaveView> (*editor);
        exportKit = findButton (*editor, "Export Kit...");
    }

    ~EditorFixture()
    {
        editor.reset();
        processor.reset();
    }

    juce::TextButton* exportButton() const { return findChild<juce::TextButton> (*editor, [] (juce::TextButton& b)
                                                 { return b.getButtonText().startsWith ("Export ") && b.getButtonText() != "Export Kit..."; }); }

    juce::String statusText() const { return status->getText(); }
    uint32_t statusColour() const { return status->findColour (juce::Label::textColourId).getARGB(); }

    // One tick of the editor's timer, then more until a render it asked for has been shown.
    void tick()
    {
        timer();
        for (int i = 0; i < 20000 && wave->isRenderPending(); ++i)
        {
            juce::Thread::sleep (1);
            timer();
        }
    }
    void timer() { static_cast<juce::Timer&> (*editor).timerCallback(); }

    // Lets the background exports and drag renders finish and their results reach the message
    // thread (up to 30 s). False when they did not finish.
    bool finishExports()
    {
        auto& actions = editor->getExportActions();
        for (int i = 0; i < 3000; ++i)
        {
            if (! actions.isBusy())
            {
                pump (5);   // the results posted last
                return true;
            }
            pump (10);
        }
        return false;
    }

    std::unique_ptr<thud::KitProcessor> processor;
    std::unique_ptr<thud::KitEditor> editor;
    juce::Label* status = nullptr;
    thud::DragTile* tile = nullptr;
    thud::WaveView* wave = nullptr;
    juce::TextButton* exportKit = nullptr;
};

inline juce::File exportsDir() { return thud::exportsFolder(); }

} // namespace exporttest
