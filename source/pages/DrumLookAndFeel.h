#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>

namespace thud
{

// The editor's eleven colours. Every editor component takes its colours from here.
namespace palette
{
constexpr uint32_t background = 0xFF14161B;
constexpr uint32_t panel = 0xFF1C1F26;
constexpr uint32_t surface = 0xFF252932;
constexpr uint32_t surfaceHigh = 0xFF2B303A;
constexpr uint32_t edge = 0xFF3A404C;
constexpr uint32_t textDim = 0xFF8A93A3;
constexpr uint32_t text = 0xFFE6E9EF;
constexpr uint32_t alert = 0xFFFF6B6B;
constexpr uint32_t accentPink = 0xFFFF5E8A;
constexpr uint32_t accentCyan = 0xFF39C6F4;
constexpr uint32_t accentViolet = 0xFFB08CFF;
} // namespace palette

// The dark version-4 look with the palette's colour assignments and a flat knob whose value
// arc of a bipolar parameter grows from 12 o'clock.
class DrumLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DrumLookAndFeel();

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // The angles (from, to) the value arc spans. A range symmetric about zero starts the arc in
    // the middle of the sweep, so its centre value shows no arc at all.
    static std::pair<float, float> valueArcAngles (double minimum, double maximum, float startAngle,
                                                   float endAngle, float sliderPos);
    static bool isSymmetricRange (double minimum, double maximum);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumLookAndFeel)
};

} // namespace thud
