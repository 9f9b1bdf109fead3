/*
 * Draws one sound's pad and turns mouse presses on it into callbacks. The mute button's toggle
 * state is the only record of muting kept here: the attachment ties it to the parameter, and the
 * colour methods read it back. The remaining state is public flags set from outside, and paint
 * turns them into the picture without changing them.
 */
#include "editor/Pad.h"

#include "editor/NoteTexts.h"

#include <algorithm>
#include <cmath>

namespace thud
{

KitEditor::Pad::Pad (int soundIndex, const SoundInfo& row, const juce::String& soundWord,
                     juce::AudioProcessorValueTreeState& parameters, Callback onPress, Callback onRelease)
    : index (soundIndex), sound (row), pressCallback (std::move (onPress)), releaseCallback (std::move (onRelease))
{
    muteButton.setClickingTogglesState (true);
    muteButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (palette::alert));
    muteButton.setTooltip ("Mute: this " + soundWord + " ignores MIDI (clicking the pad still plays it)");
    // The button redraws only its own area, while muting changes the colours of the whole pad.
    muteButton.onClick = [this] { repaint(); };

    summary = noteText (sound.homeNote);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (muteButton);

    // An attachment needs an existing parameter. Without one the button still toggles, but only on
    // screen.
    if (sound.muteId != nullptr && parameters.getParameter (sound.muteId) != nullptr)
        muteAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            parameters, sound.muteId, muteButton);
}

// Members are destroyed in reverse order, so the attachment lets go of the mute button before the
// button itself is gone. Keep them declared in that order.
KitEditor::Pad::~Pad() = default;

void KitEditor::Pad::resized()
{
    muteButton.setBounds (getWidth() - 30, 12, 22, 20);
}

void KitEditor::Pad::mouseDown (const juce::MouseEvent&)
{
    if (pressCallback)
        pressCallback (index);
}

// JUCE sends the release to the component that got the press, even when the mouse has left it, so
// a press is still followed by its release.
void KitEditor::Pad::mouseUp (const juce::MouseEvent&)
{
    if (releaseCallback)
        releaseCallback (index);
}

juce::Colour KitEditor::Pad::baseColour() const
{
    const juce::Colour accent (sound.colour);
    return isMuted() ? accent.withSaturation (0.15f).darker (0.4f) : accent;
}

juce::Colour KitEditor::Pad::nameColour() const
{
    // Tested before muting, so a muted pad that flashes also gets the dark text. Paint switches
    // the summary at the same 0.5.
    if (flash > 0.5f)
        return juce::Colour (palette::background);
    return juce::Colour (isMuted() ? palette::textDim : palette::text);
}

void KitEditor::Pad::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float iw = (float) std::max (0, w - 2);
    const float ih = (float) std::max (0, h - 2);
    const auto base = baseColour();
    const auto body = juce::Rectangle<float> (1.0f, 1.0f, iw, ih);

    // The sound's colour makes up 8 % of the body at rest and 53 % at full flash.
    g.setColour (juce::Colour (palette::panel).interpolatedWith (base, 0.08f + 0.45f * flash));
    g.fillRoundedRectangle (body, 6.0f);

    g.setColour (selected ? base : juce::Colour (palette::edge));
    // The outline is centred on the body's edge, so the selected pad's 2 px line needs the 1 px
    // inset to avoid being cut off.
    g.drawRoundedRectangle (body, 6.0f, selected ? 2.0f : 1.0f);

    g.setColour (nameColour());
    g.setFont (juce::Font (w < 170 ? 15.0f : 17.0f, juce::Font::bold));
    // The name sits at the bottom of the upper 60 %, the summary starts at 62 %: in a pad 102 px
    // high they take 1 to 61 and 63 to 101.
    const int nameWidth = std::max (0, (int) std::lround (iw - 16.0f));
    const int nameHeight = std::max (0, (int) std::lround (0.6f * ih));
    g.drawFittedText (sound.name, 9, 1, nameWidth, nameHeight, juce::Justification::centredBottom, 1, 0.8f);

    g.setColour (flash > 0.5f ? juce::Colour (palette::background) : juce::Colour (palette::textDim));
    g.setFont (juce::Font (11.0f));
    g.drawText (summary, juce::Rectangle<float> (1.0f, 0.62f * ih + 1.0f, iw, 0.38f * ih),
                juce::Justification::centredTop, true);

    g.setColour (base);
    g.fillRoundedRectangle (15.0f, 7.0f, std::max (0.0f, iw - 28.0f), 4.0f, 2.0f);

    // Both badges use the same place, so learning hides the output badge while it lasts.
    if (learning)
    {
        g.setColour (juce::Colour (palette::alert));
        g.drawRoundedRectangle (3.0f, 3.0f, std::max (0.0f, iw - 4.0f), std::max (0.0f, ih - 4.0f), 5.0f, 2.0f);
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText ("LEARNING: PLAY NOTES", 10, 14, 140, 14, juce::Justification::centredLeft, true);
    }
    else if (ownOut)
    {
        g.setColour (busActive ? base : juce::Colour (palette::alert));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText (busActive ? "OWN OUT" : "OUT OFF IN DAW", 10, 14, 100, 14, juce::Justification::centredLeft, true);
    }
}

} // namespace thud
