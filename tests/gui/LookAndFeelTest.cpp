// The editor's look and feel: its colour assignments and its knob drawing.
#include "TestSupport.h"

#include "pages/DrumLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using thud::DrumLookAndFeel;
constexpr float pi = juce::MathConstants<float>::pi;
// Angles are radians clockwise from 12 o'clock. The sweep is 1.6 pi (288 degrees) and runs past a
// full turn, so end stays greater than start, and top (2 pi) lies exactly halfway between them.
constexpr float start = 1.2f * pi, end = 2.8f * pi, top = 2.0f * pi;

// The name becomes the suffix of the generated test's name, so it must be unique in its table and
// hold only letters, digits or underscores. position is the fraction of the sweep, 0 at start and
// 1 at end.
struct ArcCase
{
    const char* name;
    double minimum, maximum;
    float position;
    float from, to;   // expected value-arc angles
};
class ValueArc : public testing::TestWithParam<ArcCase> {};

TEST_P (ValueArc, SpansFromItsFirstAngleToTheCurrentOne)
{
    const auto& c = GetParam();
    const auto [from, to] = DrumLookAndFeel::valueArcAngles (c.minimum, c.maximum, start, end, c.position);
    // The angles are float sums and products, so they are compared with a small tolerance rather
    // than for equality.
    EXPECT_NEAR (from, c.from, 1.0e-5f);
    EXPECT_NEAR (to, c.to, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Ranges, ValueArc, testing::Values (
    ArcCase { "UnipolarAtMinimum", 0.0, 100.0, 0.0f, start, start },
    ArcCase { "UnipolarAtMaximum", 0.0, 100.0, 1.0f, start, end },
    ArcCase { "UnipolarHalf", 0.0, 100.0, 0.5f, start, top },
    ArcCase { "SymmetricCentre", -12.0, 12.0, 0.5f, top, top },
    ArcCase { "SymmetricLeft", -12.0, 12.0, 0.25f, 1.6f * pi, top },
    ArcCase { "SymmetricRight", -12.0, 12.0, 0.75f, top, 2.4f * pi },
    ArcCase { "SymmetricWithinTolerance", -1.0, 1.0005, 0.75f, top, 2.4f * pi },
    ArcCase { "NotSymmetric", -12.0, 11.0, 0.5f, start, top },
    ArcCase { "NegativeOnly", -24.0, 0.0, 0.5f, start, top }),
    [] (const testing::TestParamInfo<ArcCase>& info) { return std::string (info.param.name); });

// Here value is in the slider's own units, and probeAngle uses the same clockwise angles as the
// arc.
struct PixelCase
{
    const char* name;
    double minimum, maximum, value;
    float probeAngle;
    bool expectFill;
};
class KnobPixels : public testing::TestWithParam<PixelCase> {};

// Draws a real slider with the look and feel and reads the colour on the arc at one angle.
TEST_P (KnobPixels, ValueArcIsPaintedWhereItShouldBe)
{
    const auto& c = GetParam();
    DrumLookAndFeel lookAndFeel;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&lookAndFeel);
    // The range has to come before the value: setValue limits to the current range, and a new
    // slider's would turn -6 into 0.
    knob.setRange (c.minimum, c.maximum);
    knob.setValue (c.value, juce::dontSendNotification);
    // Opaque red set on the slider itself overrides the look and feel's fill colour and cannot be
    // confused with the track.
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFFFF0000));
    knob.setBounds (0, 0, 80, 80);
    // Scale 1 keeps one image pixel per component unit, which the probe coordinates below rely on.
    const auto image = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
    // Detached while both objects are alive, since JUCE expects no component to use a look and
    // feel that is being destroyed.
    knob.setLookAndFeel (nullptr);

    // Knob box 70 x 70 at (5, 5): centre (40, 40), arc radius 35 - 3 = 32; angles clockwise from 12 o'clock.
    const int px = (int) std::lround (40.0f + 32.0f * std::sin (c.probeAngle));
    // Image y grows downwards, hence the minus. For top + 0.3 the probe is (49, 9).
    const int py = (int) std::lround (40.0f - 32.0f * std::cos (c.probeAngle));
    const auto pixel = image.getPixelAt (px, py);
    // Exact colours can be compared because the probe sits on the arc's centre line, away from its
    // blended edges.
    if (c.expectFill)
        EXPECT_EQ (pixel.getARGB(), 0xFFFF0000u) << "at " << px << "," << py;
    else
        EXPECT_EQ (pixel.getARGB(), thud::palette::edge) << "at " << px << "," << py;
}

// Probes stay clear of the arc ends. Value -6 in -12 to 12 fills 1.6 pi to 2 pi, so 1.35 pi shows
// track; value 0 in -12 to 11 sits at 12/23, about 2.03 pi, so 1.4 pi is filled from start.
INSTANTIATE_TEST_SUITE_P (Knobs, KnobPixels, testing::Values (
    PixelCase { "UnipolarMinimumShowsOnlyTrack", 0.0, 100.0, 0.0, 1.4f * pi, false },
    PixelCase { "UnipolarMaximumFillsToTheEnd", 0.0, 100.0, 100.0, 2.7f * pi, true },
    PixelCase { "SymmetricCentreLeftOfTopEmpty", -12.0, 12.0, 0.0, top - 0.3f, false },
    PixelCase { "SymmetricCentreRightOfTopEmpty", -12.0, 12.0, 0.0, top + 0.3f, false },
    PixelCase { "SymmetricCentreNearStartEmpty", -12.0, 12.0, 0.0, 1.4f * pi, false },
    PixelCase { "SymmetricRightGrowsFromTop", -12.0, 12.0, 6.0, top + 0.3f, true },
    PixelCase { "SymmetricRightLeavesLeftEmpty", -12.0, 12.0, 6.0, top - 0.3f, false },
    PixelCase { "SymmetricLeftGrowsFromTop", -12.0, 12.0, -6.0, top - 0.3f, true },
    PixelCase { "SymmetricLeftLeavesStartEmpty", -12.0, 12.0, -6.0, 1.35f * pi, false },
    PixelCase { "AsymmetricStartsAtStart", -12.0, 11.0, 0.0, 1.4f * pi, true }),
    [] (const testing::TestParamInfo<PixelCase>& info) { return std::string (info.param.name); });

struct ColourCase { const char* name; int id; uint32_t expected; };
class ColourAssignments : public testing::TestWithParam<ColourCase> {};

TEST_P (ColourAssignments, UsePaletteColours)
{
    DrumLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.findColour (GetParam().id).getARGB(), GetParam().expected);
}

// Expected values are ARGB, and darkening leaves alpha at FF. In the first case green 0x5E is 94,
// and 94 / 1.5 = 62.67 is cut to 62, or 0x3E.
INSTANTIATE_TEST_SUITE_P (Colours, ColourAssignments, testing::Values (
    // 0xFF5E8A darkened by 0.5: each channel times 1/1.5, truncated.
    ColourCase { "PopupHighlight", juce::PopupMenu::highlightedBackgroundColourId, 0xFFAA3E5C },
    // 0x39C6F4 darkened by 0.3: each channel times 1/1.3, truncated.
    ColourCase { "ButtonOn", juce::TextButton::buttonOnColourId, 0xFF2B98BB },
    ColourCase { "ButtonTextOn", juce::TextButton::textColourOnId, thud::palette::background },
    ColourCase { "ComboBackground", juce::ComboBox::backgroundColourId, thud::palette::surface },
    ColourCase { "ComboArrow", juce::ComboBox::arrowColourId, thud::palette::textDim },
    ColourCase { "LabelText", juce::Label::textColourId, thud::palette::textDim },
    ColourCase { "TextBoxOutline", juce::Slider::textBoxOutlineColourId, 0x00000000 },
    ColourCase { "TooltipOutline", juce::TooltipWindow::outlineColourId, thud::palette::edge },
    ColourCase { "Tick", juce::ToggleButton::tickColourId, thud::palette::accentCyan },
    ColourCase { "AlertBackground", juce::AlertWindow::backgroundColourId, thud::palette::panel }),
    [] (const testing::TestParamInfo<ColourCase>& info) { return std::string (info.param.name); });

} // namespace
