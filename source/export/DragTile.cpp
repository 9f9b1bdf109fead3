/*
 * Draws the tile and turns a press followed by enough movement into a system file drag. A press
 * only notifies the owner; the file is requested from mouseDrag once the pointer is past the
 * threshold, and again on later movements until one exists. The dragging flag then blocks further
 * starts until the drag's end callback or a mouse release clears it. The system drag goes through
 * one process-wide hook, which is empty in normal use.
 */
#include "export/DragTile.h"

#include "pages/DrumLookAndFeel.h"

#include <algorithm>

namespace thud
{
namespace
{
// The function-local static is created on first use and shared by every tile in the process. An
// empty function means that the framework's drag is used.
DragTile::ExternalDrag& dragOverride()
{
    static DragTile::ExternalDrag replacement;
    return replacement;
}

bool startExternalDrag (const juce::StringArray& files, bool canMoveFiles, std::function<void()> onEnd)
{
    if (auto& replacement = dragOverride())
        return replacement (files, canMoveFiles, std::move (onEnd));
    // No source component: the framework takes the component under the dragging mouse.
    return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, canMoveFiles, nullptr, std::move (onEnd));
}
} // namespace

DragTile::DragTile (FileMaker fileMaker, std::function<void()> onPress)
    : makeFile (std::move (fileMaker)), pressed (std::move (onPress))
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

DragTile::~DragTile() = default;

void DragTile::setExternalDragForTesting (ExternalDrag replacement)
{
    dragOverride() = std::move (replacement);
}

void DragTile::setSound (const juce::String& name, uint32_t newColour)
{
    soundName = name;
    colour = newColour;
    repaint();
}

void DragTile::paint (juce::Graphics& g)
{
    // Clamped so that a tile under 2 pixels wide or high gives an empty box, not a negative size.
    const float iw = (float) std::max (0, getWidth() - 2);
    const float ih = (float) std::max (0, getHeight() - 2);
    // The inset of one pixel leaves room for the outer half of the 1.3 pixel outline, which the
    // component's edge would otherwise clip.
    const juce::Rectangle<float> box (1.0f, 1.0f, iw, ih);
    const juce::Colour tint (colour);

    // Twice as strong while the pointer is over the tile, so it reads as something to grab.
    g.setColour (tint.withAlpha (hovered ? 0.16f : 0.08f));
    g.fillRoundedRectangle (box, 6.0f);

    juce::Path outline, dashed;
    outline.addRoundedRectangle (box, 6.0f);
    const float dashes[] = { 5.0f, 4.0f };
    // The pattern is 5 pixels drawn and 4 skipped, and the 2 is the number of entries in the
    // array. The result is already the shape of the dashes, which is why it is filled and not
    // stroked.
    juce::PathStrokeType (1.3f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (tint);
    g.fillPath (dashed);

    g.setColour (juce::Colour (palette::text));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    // The two text boxes share the height with a small gap: for ih = 50 the name spans 1 to 28.5
    // and the hint 30 to 51. The name sits at the bottom of its box and the hint at the top of its
    // own, so they stay together at any height.
    g.drawText ("Drag " + soundName, juce::Rectangle<float> (1.0f, 1.0f, iw, 0.55f * ih),
                juce::Justification::centredBottom, true);

    g.setColour (juce::Colour (palette::textDim));
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.drawText ("into your DAW as a WAV", juce::Rectangle<float> (1.0f, 0.58f * ih + 1.0f, iw, 0.42f * ih),
                juce::Justification::centredTop, true);
}

void DragTile::mouseDown (const juce::MouseEvent&)
{
    if (pressed != nullptr)
        pressed();
}

void DragTile::mouseDrag (const juce::MouseEvent& e)
{
    // Movements keep arriving while the button is held; without this check each could start
    // another drag of the same file.
    if (dragging)
        return;
    // Exactly 5 pixels is still a click; 6 starts the drag.
    if (e.getDistanceFromDragStart() <= dragThresholdPixels)
        return;

    const auto file = makeFile != nullptr ? makeFile() : juce::File();
    // A failed write leaves dragging false, so the next movement of the held button tries again.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    // Set before the drag starts, because the end callback may run before the call returns;
    // setting it afterwards would then leave the tile stuck as dragging.
    dragging = true;
    juce::Component::SafePointer<DragTile> self (this);
    // The editor may close while the system drag runs; the safe pointer is then empty.
    startExternalDrag (juce::StringArray (file.getFullPathName()), false,
                       [self]
                       {
                           if (auto* tile = self.getComponent())
                               tile->dragging = false;
                       });
}

void DragTile::mouseUp (const juce::MouseEvent&)
{
    // Also covers a release without a finished drag, so the next press starts afresh.
    dragging = false;
}

void DragTile::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void DragTile::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

} // namespace thud
