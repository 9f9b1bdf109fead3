/*
 * Builds all children once in the constructor, then lets a timer carry the processor's state to
 * the screen. Each tick compares hit counts, parameters, the note map and the stored size with
 * what was last shown, and updates only what differs. Clicks go the other way, through callbacks
 * to the processor, the export actions or a popup. Geometry comes from one function in logical
 * pixels, used for both the children and the painted text, and a transform scales the result. A
 * flag tells sizes the editor sets itself from those a user drags, since only the latter are
 * stored.
 */
#include "editor/KitEditor.h"

#include "definition/ProductInfo.h"
#include "editor/EditorSettings.h"
#include "editor/NotesPopup.h"
#include "editor/NoteTexts.h"
#include "editor/OutputsPopup.h"
#include "editor/Pad.h"
#include "export/OfflineRender.h"
#include "processor/KitProcessor.h"

#include <cmath>

namespace thud
{

// Divides rounding up: 9 sounds in 4 columns give (9 + 3) / 4 = 3 rows, and no sounds give 0. A
// column count below 1 is taken as 1, which keeps the division valid.
int KitEditor::padRows (int soundCount, int padColumns)
{
    const int c = std::max (1, padColumns);
    return (soundCount + c - 1) / c;
}

// Plain arithmetic without side effects, so resized() and paint() can each call it and get the
// same places. Everything under the pads is offset by R, the height of the pad rows, and so moves
// down 82 pixels for each further row. The lowest item, the reverb page, ends at R + 606; the
// constructor's height of 618 + R leaves 12 pixels below it.
KitEditor::Layout KitEditor::layoutFor (int width, int soundCount, int padColumns)
{
    Layout l;
    const int c = std::max (1, padColumns);
    const int W = width;
    l.rows = padRows (soundCount, c);
    const int R = 82 * l.rows;
    // Two margins of 20 and c - 1 gaps of 10 add up to 10 * c + 30. With 1100 pixels and 8 columns
    // that is 990 / 8 = 123; the 6 pixels lost to rounding stay free at the right.
    l.padWidth = (W - (10 * c + 30)) / c;

    l.presetBar = { W / 2 - 230, 14, 460, 28 };
    l.outputsButton = { W / 2 + 242, 14, 84, 28 };
    l.notesButton = { W / 2 + 332, 14, 76, 28 };
    // Fills row by row. Sound 9 in 8 columns of 123 pixels is column 1, row 1, so it sits at x =
    // 20 + 133 = 153, y = 56 + 82 = 138.
    for (int i = 0; i < soundCount; ++i)
        l.pads.push_back ({ 20 + (i % c) * (l.padWidth + 10), 56 + (i / c) * 82, l.padWidth, 72 });
    l.waveView = { 20, R + 58, W - 40, 112 };
    l.soundPage = { 20, R + 182, W - 40, 272 };
    l.reverbPage = { 20, R + 470, 500, 136 };
    l.exportButton = { 560, R + 496, 170, 30 };
    l.exportKitButton = { 560, R + 534, 170, 30 };
    l.dragTile = { 746, R + 492, 220, 76 };
    l.statusLabel = { 556, R + 574, W - 576, 20 };
    l.separatorY = R + 462;
    l.exportTitleY = R + 472;
    l.title = { 20, 12, 300, 30 };
    l.maker = { W - 220, 4, 200, 16 };
    l.separator = { 20, l.separatorY, std::max (0, W - 40), 1 };
    l.exportTitle = { 560, l.exportTitleY, 200, 14 };
    return l;
}

// The order matters: children are created first, then selectSound(), which touches pads, pages,
// drag tile and export button, and the size last, because setSize() runs resized(), which places
// all of them.
KitEditor::KitEditor (KitProcessor& p) : juce::AudioProcessorEditor (p), kit (p)
{
    const auto& description = kit.getDescription();
    const auto& word = description.soundWord;
    auto& tree = kit.getParameters();

    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (content);

    presetBar = std::make_unique<PresetBar> (&kit.getPresetLibrary(), kit);
    content.addAndMakeVisible (*presetBar);

    outputsButton.setTooltip ("Send " + word + "s (and the reverb) to their own outputs, for separate DAW mixer tracks");
    outputsButton.onClick = [this] { launchPopup (createOutputsPopup(), outputsButton); };
    content.addAndMakeVisible (outputsButton);

    notesButton.setTooltip ("Which notes play which sound: Keys mode (one sound in tune across the keyboard) and note learn");
    notesButton.onClick = [this] { launchPopup (createNotesPopup(), notesButton); };
    content.addAndMakeVisible (notesButton);

    for (int i = 0; i < (int) description.sounds.size(); ++i)
    {
        // A press both plays and selects the sound; the release is passed on separately and leaves
        // the selection alone.
        auto* pad = pads.add (std::make_unique<Pad> (
            i, description.sounds[(size_t) i], word, tree,
            [this] (int s) {
                kit.requestPadHit (s);
                selectSound (s);
            },
            [this] (int s) { kit.requestPadRelease (s); }));
        content.addAndMakeVisible (*pad);
        // Hits from before the editor opened must not flash.
        lastHitCounts.push_back (kit.hitCount (i));
    }

    waveView = std::make_unique<WaveView>();
    content.addAndMakeVisible (*waveView);

    // Added hidden: selectSound() shows the one page whose index the selected sound names, so
    // several sounds can share a page.
    for (const auto& definition : description.pages)
        content.addChildComponent (soundPages.add (std::make_unique<ControlPage> (tree, definition, definition.accentColour)));

    reverbPage = std::make_unique<ControlPage> (tree, makeReverbPage(), palette::accentViolet);
    content.addAndMakeVisible (*reverbPage);

    exportButton.setTooltip ("Save the selected " + word + " as a WAV file (24-bit, 44.1 kHz, Living off)");
    exportKitButton.setTooltip ("Save every " + word + " as a WAV file into a folder you choose");
    exports = std::make_unique<ExportActions> (kit, [this] (const juce::String& text, bool isError) { setStatus (text, isError); });
    // This and the drag tile's callbacks read selectedSound when they run, not when they are made,
    // so they follow later selections.
    exportButton.onClick = [this] { exports->exportSound (selectedSound); };
    exportKitButton.onClick = [this] { exports->exportKit(); };
    content.addAndMakeVisible (exportButton);
    content.addAndMakeVisible (exportKitButton);

    dragTile = std::make_unique<DragTile> ([this] { return makeDragFile(); },
                                           [this] { exports->prepareDragRender (selectedSound); });
    dragTile->setTooltip ("Drag the selected " + word + " out of here and drop it on your DAW (it's saved to Documents/"
                          + juce::String (product::vendorName) + "/"
                          + description.productName + "/Exports)");
    content.addAndMakeVisible (*dragTile);

    statusLabel.setFont (juce::Font (11.0f));
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (palette::textDim));
    content.addAndMakeVisible (statusLabel);
    statusLabel.setText ("Exports: " + exportsFolder().getFullPathName(), juce::dontSendNotification);

    selectSound (0);

    const int rows = padRows ((int) description.sounds.size(), description.padColumns);
    // One row of pads gives 700, two give 782. It must be known before the sizes below are worked
    // out.
    logicalHeight = 618 + 82 * rows;

    // The project's size, else the user's default, else the logical size.
    int percent = kit.editorScalePercent.load();
    if (percent <= 0)
        percent = editorSettings::loadDefaultPercent();
    if (percent <= 0)
        percent = 100;
    appliedScalePercent = percent;

    // For a logical height of 700, 75 per cent is 825 x 525 and 200 per cent is 2200 x 1400.
    const auto scaled = [this] (int percentage) {
        return juce::Point<int> (juce::roundToInt (logicalWidth * percentage / 100.0),
                                 juce::roundToInt (logicalHeight * percentage / 100.0));
    };
    const auto smallest = scaled (editorSettings::minimumPercent), largest = scaled (editorSettings::maximumPercent);
    // Holds until the constructor returns, so the resizes below are recorded as applied but
    // neither stored in the processor nor saved as the user's default.
    const juce::ScopedValueSetter<bool> opening (sizingItself, true);
    setResizable (true, true);
    setResizeLimits (smallest.x, smallest.y, largest.x, largest.y);
    // With the ratio fixed, the width alone tells the scale, which is how getScale() works it out.
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio ((double) logicalWidth / (double) logicalHeight);
    const auto size = scaled (percent);
    setSize (size.x, size.y);
    startTimer (33);
}

KitEditor::~KitEditor()
{
    stopTimer();
    // followScale() writes a new default only after half a second of rest; a resize made just
    // before closing is still waiting and would be lost here.
    if (userDefaultPending)
        editorSettings::saveDefaultPercent (appliedScalePercent);
    // The look and feel is a member, gone before the base component: detach it first.
    setLookAndFeel (nullptr);
}

// Runs for each change of the window's size, whoever caused it. The children get the same logical
// bounds at any size and only the transform differs. The second half turns the new width back into
// a per cent value and decides whether it was a user's choice.
void KitEditor::resized()
{
    if (presetBar == nullptr)
        return;   // the resize limits are set before the first size

    content.setTransform (juce::AffineTransform::scale ((float) getScale()));
    content.setBounds (0, 0, logicalWidth, logicalHeight);

    const auto& description = kit.getDescription();
    // Takes logicalWidth, not getWidth(): the transform already scales the content, so real pixels
    // here would scale it twice.
    const auto l = layoutFor (logicalWidth, (int) description.sounds.size(), description.padColumns);
    presetBar->setBounds (l.presetBar);
    outputsButton.setBounds (l.outputsButton);
    notesButton.setBounds (l.notesButton);
    for (int i = 0; i < pads.size(); ++i)
        pads[i]->setBounds (l.pads[(size_t) i]);
    waveView->setBounds (l.waveView);   // bins its finished render again; renders nothing
    waveView->setPixelScale ((float) getScale());
    for (auto* page : soundPages)
        page->setBounds (l.soundPage);
    reverbPage->setBounds (l.reverbPage);
    exportButton.setBounds (l.exportButton);
    exportKitButton.setBounds (l.exportKitButton);
    dragTile->setBounds (l.dragTile);
    statusLabel.setBounds (l.statusLabel);

    // A width of 1650 is 150 per cent, and 1238 rounds from 112.5 to 113. Drags too small to
    // change the whole per cent are not counted as a new choice.
    const int percent = juce::jlimit (editorSettings::minimumPercent, editorSettings::maximumPercent,
                                      juce::roundToInt (getScale() * 100.0));
    if (sizingItself)
        appliedScalePercent = percent;
    else if (percent != appliedScalePercent)
    {
        // A user's resize: the processor gets it at once, for the project, while the default file
        // waits. Each further step of the drag restarts the wait through lastResizeMs.
        appliedScalePercent = percent;
        kit.editorScalePercent.store (percent);
        userDefaultPending = true;
        lastResizeMs = juce::Time::getMillisecondCounter();
    }
}

// Clamps, then leaves the rest to resized(), which setSize() calls if the size really changes.
// Unless sizingItself is set around the call, the new size is treated like a user's drag: stored
// in the processor and later saved as the default.
void KitEditor::setScale (double scale)
{
    const double s = juce::jlimit (editorSettings::minimumPercent / 100.0, editorSettings::maximumPercent / 100.0, scale);
    setSize (juce::roundToInt (logicalWidth * s), juce::roundToInt (logicalHeight * s));
}

// Called on each tick. It does two separate jobs: taking over a size that was put into the
// processor from elsewhere, and writing the user's default once a drag is over.
void KitEditor::followScale()
{
    // A state restored while the editor is open may bring another size.
    const int stored = kit.editorScalePercent.load();
    if (stored > 0 && stored != appliedScalePercent)
    {
        const juce::ScopedValueSetter<bool> following (sizingItself, true);
        // Set beforehand because setSize() calls no resized() when the size stays the same.
        // Without this line, a stored value that leads to the present size would look new on every
        // tick.
        appliedScalePercent = stored;
        setScale (stored / 100.0);
    }

    // A drag of the resizer changes the size many times; the default is written once it rests.
    if (userDefaultPending && juce::Time::getMillisecondCounter() - lastResizeMs > 500)
    {
        // Cleared whatever the write returns, so a failing write is not repeated on each tick; the
        // next resize sets it again.
        userDefaultPending = false;
        editorSettings::saveDefaultPercent (appliedScalePercent);
    }
}

// Paints only the background, three texts and the separating line; the rest is drawn by the
// children.
void KitEditor::paint (juce::Graphics& g)
{
    const auto& description = kit.getDescription();
    const auto l = layoutFor (logicalWidth, (int) description.sounds.size(), description.padColumns);

    g.fillAll (juce::Colour (palette::background));
    // Comes after the fill, which covers the whole window in real pixels. Everything below is
    // drawn in the logical pixels of the layout, in step with the content's own transform.
    g.addTransform (juce::AffineTransform::scale ((float) getScale()));

    g.setColour (juce::Colour (palette::text));
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawText (description.productName, l.title, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (palette::textDim));
    g.setFont (juce::Font (11.0f));
    g.drawText (product::vendorName, l.maker, juce::Justification::centredRight, true);

    if (! l.separator.isEmpty())
    {
        g.setColour (juce::Colour (palette::surfaceHigh));
        g.fillRect (l.separator);
    }

    g.setColour (juce::Colour (palette::text));
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    g.drawText ("EXPORT", l.exportTitle, juce::Justification::centredLeft, true);
}

// An index out of range is ignored and the old selection stays, which also covers a kit without
// sounds. The wave view is not touched here: the next tick notices that lastRenderedSound differs
// and asks for the new render.
void KitEditor::selectSound (int s)
{
    const auto& sounds = kit.getDescription().sounds;
    if (s < 0 || s >= (int) sounds.size())
        return;
    selectedSound = s;

    for (auto* pad : pads)
    {
        const bool on = pad->getIndex() == s;
        // Only pads whose state flips are repainted, usually the one left and the one entered.
        if (pad->selected != on)
        {
            pad->selected = on;
            pad->repaint();
        }
    }

    for (int k = 0; k < soundPages.size(); ++k)
        soundPages[k]->setVisible (k == sounds[(size_t) s].pageIndex);

    dragTile->setSound (sounds[(size_t) s].name, sounds[(size_t) s].colour);

    exportButton.setButtonText ("Export " + sounds[(size_t) s].name + "...");
    repaint();
}

void KitEditor::setStatus (const juce::String& text, bool isError)
{
    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (isError ? palette::alert : palette::textDim));
}

// The single place where the processor's state reaches the screen. It polls, compares with the
// values kept from the last tick and repaints only on a difference, so an idle editor costs
// little.
void KitEditor::timerCallback()
{
    auto& tree = kit.getParameters();
    const auto& sounds = kit.getDescription().sounds;

    presetBar->refreshName();   // follows a state restore or any other change of the current key
    followScale();

    // A null id or one without a parameter counts as off, so a sound that has no output switch
    // needs no special case.
    const auto isOn = [&tree] (const char* id) {
        const auto* value = id != nullptr ? tree.getRawParameterValue (id) : nullptr;
        return value != nullptr && value->load() > 0.5f;
    };

    // The reverb's switch is the starting value and each pad's is added in the loop: one of them
    // on is enough to light the Outputs button.
    bool anyOwnOut = isOn (spec (ParamIndex::reverbOwnOut).id);
    for (int i = 0; i < pads.size(); ++i)
    {
        auto& pad = *pads[i];
        const bool ownOut = isOn (sounds[(size_t) i].ownOutId);
        const bool busActive = kit.ownOutputActive (i);
        bool changed = false;
        if (ownOut != pad.ownOut || busActive != pad.busActive)
        {
            pad.ownOut = ownOut;
            pad.busActive = busActive;
            changed = true;
        }

        // Compares for difference only, so several hits between two ticks make one flash.
        const uint32_t hits = kit.hitCount (i);
        if (hits != lastHitCounts[(size_t) i])
        {
            lastHitCounts[(size_t) i] = hits;
            pad.flash = 1.0f;
            changed = true;
        }
        else if (pad.flash > 0.0f)
        {
            // Fades by a tenth per tick, so a flash lasts about ten ticks, a third of a second. A
            // new hit starts it again at full strength.
            pad.flash = std::max (0.0f, pad.flash - 0.1f);
            changed = true;
        }

        if (changed)
            pad.repaint();
        anyOwnOut = anyOwnOut || ownOut;
    }
    outputsButton.setToggleState (anyOwnOut, juce::dontSendNotification);

    const auto& map = kit.getNoteMap();
    const int64_t changeCount = (int64_t) map.version();
    const int learnTarget = map.learnPad();
    // The learn target is compared beside the version, so starting or ending note learn updates
    // the pads even if the map's version has not moved.
    if (changeCount != lastChangeCount || learnTarget != lastLearnTarget)
    {
        lastChangeCount = changeCount;
        lastLearnTarget = learnTarget;
        refreshNoteTexts();
        notesButton.setToggleState (map.keysPad() >= 0, juce::dontSendNotification);
    }

    // A render is requested only when a parameter or the selection has changed since the last
    // request, not on each tick.
    const double signature = parameterSignature();
    if (signature != lastParameterSignature || lastRenderedSound != selectedSound)
    {
        lastParameterSignature = signature;
        lastRenderedSound = selectedSound;
        const auto& sound = sounds[(size_t) selectedSound];
        waveView->requestRender (kit.currentValues(), selectedSound, sound.name, sound.colour);
    }
    // Outside the condition, so a render asked for on an earlier tick is still picked up when
    // nothing has changed since.
    waveView->collectFinishedRender();
}

// Rewrites the note line and learn mark of each pad, called when timerCallback() sees a change in
// the map.
void KitEditor::refreshNoteTexts()
{
    const auto& map = kit.getNoteMap();
    const int learnTarget = map.learnPad();
    const int keysPad = map.keysPad(), keysLow = map.keysLow(), keysHigh = map.keysHigh();

    for (auto* pad : pads)
    {
        const int i = pad->getIndex();
        const auto notes = map.notesForPad (i);
        const auto summary = noteSummary (i, pad->getSound().homeNote, notes, keysPad, keysLow, keysHigh);
        const bool learning = i == learnTarget;
        if (summary != pad->summary || learning != pad->learning)
        {
            pad->summary = summary;
            pad->learning = learning;
            pad->repaint();
        }
        // Set even when the summary is the same: with home note 36, going from notes 36 and 40 to
        // 36 and 41 leaves the summary alone but changes this list.
        pad->setTooltip ("Click to play and edit. "
                         + (notes.empty() ? juce::String ("No MIDI notes play it (see Notes...)")
                                          : "MIDI notes: " + noteListText (notes, 24)));
    }
}

// Boils all parameters down to one number that timerCallback() can compare. Each value is weighted
// by its position, so swapped values show: 0.2 and 0.7 give 0.2 * 1.618 + 0.7 * 2.236 = 1.889,
// while 0.7 and 0.2 give 1.580.
double KitEditor::parameterSignature() const
{
    double sum = 0.0;
    double k = 1.0;
    for (const auto* parameter : kit.getParameters().processor.getParameters())
    {
        // A NaN from the host plays as the default; here it only has to stay the same value,
        // or every tick would look like a change and render the view again.
        const float value = parameter->getValue();
        sum += (std::isfinite (value) ? (double) value : -1.0) * (1.0 + 0.618 * k);
        k += 1.0;
    }
    return sum;
}

juce::File KitEditor::makeDragFile()
{
    return exports->makeDragFile (selectedSound);
}

std::unique_ptr<juce::Component> KitEditor::createOutputsPopup()
{
    return OutputsPopup::create (kit.getParameters(), kit.getDescription());
}

std::unique_ptr<juce::Component> KitEditor::createNotesPopup() { return std::make_unique<NotesPopup> (kit); }

// A null popup opens nothing. Otherwise ownership leaves with the move, so the pointer must not be
// used after the call.
void KitEditor::launchPopup (std::unique_ptr<juce::Component> popup, juce::Component& anchor)
{
    if (popup == nullptr)
        return;
    launchCallOut (std::move (popup), anchor);   // closes with the editor
}

} // namespace thud
