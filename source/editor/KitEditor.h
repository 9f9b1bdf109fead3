#pragma once

#include "editor/WaveView.h"
#include "export/DragTile.h"
#include "export/ExportActions.h"
#include "pages/ControlPage.h"
#include "pages/DrumLookAndFeel.h"
#include "pages/PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace thud
{

class KitProcessor;

// The plug-in's window: header, one pad per sound, the wave view, the selected sound's page,
// the reverb/master page and the export area. Everything runs on the message thread; the editor
// reads the processor on a 33 ms timer and writes back only through atomics and the parameter
// tree's attachments, so opening or closing it never disturbs the audio thread.
//
// Every child is laid out once, in logical pixels (1100 wide), on a content component that the
// editor scales with a transform to its own size: 75 % to 200 %, chosen with the corner resizer
// at a fixed aspect ratio. Drawing through the transform stays vector (fonts at the scaled size)
// and hit areas scale with what they cover. A host's display scale factor comes on top, through
// the framework's setScaleFactor. The chosen size goes into the processor (saved with the
// project) and, after a user resize, into the user's default for new instances.
class KitEditor final : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    class Pad;   // Pad.h

    explicit KitEditor (KitProcessor& processor);
    ~KitEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    static constexpr int logicalWidth = 1100;
    // The logical height for the processor's pad rows (700 for one row).
    int getLogicalHeight() const noexcept { return logicalHeight; }

    // The size as a fraction of the logical one (0.75 to 2.0): the window is resized to it.
    void setScale (double scale);
    double getScale() const noexcept { return (double) getWidth() / (double) logicalWidth; }

    // The scaled component every child sits on.
    juce::Component& getContent() noexcept { return content; }

    // Makes sound s the selected one: its pad outlined, its page shown, the export controls named after it.
    void selectSound (int s);

    // The status line of the export area: dim for success, the alert colour for a failure.
    void setStatus (const juce::String& text, bool isError);

    // The drag tile's file maker: renders the selected sound into the exports folder and returns
    // the file, or an empty File when it could not be written (the status line says which).
    juce::File makeDragFile();

    // Where every child and every drawn text sits for an editor of the given logical width.
    struct Layout
    {
        int rows = 1, padWidth = 0;
        juce::Rectangle<int> presetBar, outputsButton, notesButton, waveView, soundPage, reverbPage,
            exportButton, exportKitButton, dragTile, statusLabel;
        std::vector<juce::Rectangle<int>> pads;
        juce::Rectangle<int> title, maker, separator, exportTitle;   // painted by the editor itself
        int separatorY = 0, exportTitleY = 0;
    };
    static Layout layoutFor (int width, int soundCount, int padColumns);
    static int padRows (int soundCount, int padColumns);

    // The children, for tests and for code that drives the editor from outside.
    int getSelectedSound() const noexcept { return selectedSound; }
    int getNumPads() const noexcept { return pads.size(); }
    Pad& getPad (int i) const { return *pads[i]; }
    int getNumSoundPages() const noexcept { return soundPages.size(); }
    ControlPage& getSoundPage (int i) const { return *soundPages[i]; }
    ControlPage& getReverbPage() const { return *reverbPage; }
    PresetBar& getPresetBar() const noexcept { return *presetBar; }
    juce::TextButton& getOutputsButton() noexcept { return outputsButton; }
    juce::TextButton& getNotesButton() noexcept { return notesButton; }
    juce::TextButton& getExportButton() noexcept { return exportButton; }
    juce::TextButton& getExportKitButton() noexcept { return exportKitButton; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    ExportActions& getExportActions() const noexcept { return *exports; }
    WaveView& getWaveView() const noexcept { return *waveView; }

private:
    // Draws nothing itself; it carries the children and the transform that scales them.
    class Content final : public juce::Component
    {
    public:
        Content() { setInterceptsMouseClicks (false, true); }
    };

    double parameterSignature() const;
    void followScale();
    void refreshNoteTexts();

    // The popups of the two header buttons. Each click makes a fresh popup and hands it to an
    // asynchronous call-out box, which owns it; the editor keeps no pointer to it.
    std::unique_ptr<juce::Component> createOutputsPopup();
    std::unique_ptr<juce::Component> createNotesPopup();
    void launchPopup (std::unique_ptr<juce::Component> popup, juce::Component& anchor);

    // Members in construction order; destruction runs in reverse.
    KitProcessor& kit;
    DrumLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 600 };
    Content content;                                   // before the children: they go first
    int logicalHeight = 700;
    std::unique_ptr<PresetBar> presetBar;              // on the processor's preset library
    juce::TextButton outputsButton { "Outputs..." };
    juce::TextButton notesButton { "Notes..." };
    juce::OwnedArray<Pad> pads;
    std::unique_ptr<WaveView> waveView;                // under the pads
    juce::OwnedArray<ControlPage> soundPages;
    std::unique_ptr<ControlPage> reverbPage;
    juce::TextButton exportButton { "Export..." };
    juce::TextButton exportKitButton { "Export Kit..." };
    std::unique_ptr<DragTile> dragTile;                // the export area's drag source
    juce::Label statusLabel;
    std::unique_ptr<ExportActions> exports;            // the export buttons' actions; owns the last chooser
    int selectedSound = 0;
    std::vector<uint32_t> lastHitCounts;
    // Impossible starting values, so the first tick fills in the note texts and the wave view.
    double lastParameterSignature = -1.0;
    int64_t lastChangeCount = -1;
    int lastLearnTarget = -2;
    int lastRenderedSound = -1;
    int appliedScalePercent = 0;        // what the editor last set or followed in the processor
    bool userDefaultPending = false;    // a user resize not yet written as the default
    bool sizingItself = false;          // a size the editor sets (opening, a restored state) is no user choice
    juce::uint32 lastResizeMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitEditor)
};

} // namespace thud
