/*
 * Gives JUCE's standard widgets the palette's colours and draws the rotary knob. The constructor
 * only fills the colour table, which a component can override for itself, as ControlPage does with
 * each knob's fill. drawRotarySlider paints track, value arc, body and pointer in that order; it
 * gets the span of the value arc from valueArcAngles, which asks isSymmetricRange where the arc
 * should begin.
 */
#include "pages/DrumLookAndFeel.h"

#include <cmath>

namespace thud
{

DrumLookAndFeel::DrumLookAndFeel()
{
    using namespace palette;
    const auto c = [] (uint32_t argb) { return juce::Colour (argb); };

    setColour (juce::ComboBox::backgroundColourId, c (surface));
    setColour (juce::ComboBox::outlineColourId, c (edge));
    setColour (juce::ComboBox::textColourId, c (text));
    setColour (juce::ComboBox::arrowColourId, c (textDim));
    setColour (juce::PopupMenu::backgroundColourId, c (panel));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, c (accentPink).darker (0.5f));
    setColour (juce::TextButton::buttonColourId, c (surface));
    setColour (juce::TextButton::buttonOnColourId, c (accentCyan).darker (0.3f));
    setColour (juce::TextButton::textColourOffId, c (text));
    // Dark text, because the on state fills the button with a bright accent.
    setColour (juce::TextButton::textColourOnId, c (background));
    setColour (juce::ToggleButton::textColourId, c (text));
    setColour (juce::ToggleButton::tickColourId, c (accentCyan));
    setColour (juce::Slider::textBoxTextColourId, c (text));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, c (textDim));
    setColour (juce::AlertWindow::backgroundColourId, c (panel));
    setColour (juce::AlertWindow::textColourId, c (text));
    setColour (juce::TextEditor::backgroundColourId, c (surface));
    setColour (juce::TextEditor::textColourId, c (text));
    setColour (juce::CaretComponent::caretColourId, c (text));
    setColour (juce::BubbleComponent::backgroundColourId, c (panel));
    setColour (juce::BubbleComponent::outlineColourId, c (edge));
    setColour (juce::TooltipWindow::backgroundColourId, c (panel));
    setColour (juce::TooltipWindow::textColourId, c (text));
    setColour (juce::TooltipWindow::outlineColourId, c (edge));
}

bool DrumLookAndFeel::isSymmetricRange (double minimum, double maximum)
{
    return minimum < 0.0 && maximum > 0.0 && std::abs (minimum + maximum) < 0.001;
}

// For angles 1.0 to 5.0 and sliderPos 0.25, current is 2.0: a symmetric range gives (2.0, 3.0),
// any other (1.0, 2.0). The min and max keep the pair ascending when current lies before the
// middle. The middle stands for zero only if the slider puts zero at position 0.5.
std::pair<float, float> DrumLookAndFeel::valueArcAngles (double minimum, double maximum, float startAngle,
                                                         float endAngle, float sliderPos)
{
    const float current = startAngle + sliderPos * (endAngle - startAngle);
    const float first = isSymmetricRange (minimum, maximum) ? (startAngle + endAngle) * 0.5f : startAngle;
    return { std::min (first, current), std::max (first, current) };
}

void DrumLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto box = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (5.0f);
    const float w = std::max (0.0f, box.getWidth());
    const float h = std::max (0.0f, box.getHeight());
    const float radius = std::min (w, h) * 0.5f;
    const auto centre = box.getCentre();
    const float current = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // Passing false limits the search to the slider and its look-and-feel, so a parent's colour is
    // not picked up.
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId, false);

    // An 80 by 80 area gives radius 35 and arcRadius 32; the 3 pixels make room for the outer half
    // of the 3.5-pixel stroke. At radius 3 or less no arc is drawn.
    const float arcRadius = radius - 3.0f;
    const juce::PathStrokeType stroke (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (arcRadius > 0.0f)
    {
        juce::Path track;
        track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
        g.setColour (juce::Colour (palette::edge));
        g.strokePath (track, stroke);

        const auto [from, to] = valueArcAngles (slider.getMinimum(), slider.getMaximum(), rotaryStartAngle,
                                                rotaryEndAngle, sliderPos);
        // An empty arc would still leave a dot from the rounded ends.
        if (to - from > 1.0e-4f)
        {
            juce::Path value;
            value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, from, to, true);
            g.setColour (fill);
            g.strokePath (value, stroke);
        }
    }

    const float bodyDiameter = radius * 1.4f;
    g.setColour (juce::Colour (palette::surface));
    g.fillEllipse (centre.x - bodyDiameter * 0.5f, centre.y - bodyDiameter * 0.5f, bodyDiameter, bodyDiameter);

    const float pointerHeight = 0.36f * radius;
    // Built pointing up from the origin, then rotated and only then moved to the centre; the other
    // order would swing it around the origin. At radius 35 it spans 11.2 to 23.8 pixels from the
    // centre, inside the body's 24.5.
    juce::Path pointer;
    pointer.addRoundedRectangle (-1.75f, -0.68f * radius, 3.5f, pointerHeight,
                                 std::min (1.75f, pointerHeight * 0.5f));
    pointer.applyTransform (juce::AffineTransform::rotation (current).translated (centre.x, centre.y));
    g.setColour (juce::Colour (palette::text));
    g.fillPath (pointer);
}

} // namespace thud
