#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace thud
{

class KitProcessor;

// The strip under the pads: one offline hit of the selected sound reduced to a min/max pair per
// pixel column, with its length (dry, and with the reverb tail) and its peak. It never touches
// audio while painting; the editor's timer asks for a rebuild when something changed.
// Message thread only.
class WaveView final : public juce::Component
{
public:
    static constexpr double renderRate = 44100.0;
    static constexpr double renderSeconds = 10.0;

    WaveView();

    void paint (juce::Graphics& g) override;

    // Renders sound `sound` twice (with and without the reverb) on a private engine and shows it.
    void rebuild (KitProcessor& processor, int sound);

    // The part of the rebuild after the renders: fills every figure from the two results.
    void showRenders (const juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry,
                      const juce::String& soundName, uint32_t soundColour);
    void showRenders (const juce::AudioBuffer<float>& wet, int drySamples, const juce::String& soundName,
                      uint32_t soundColour);

    // Under 2000 ms the nearest whole millisecond + " ms", from 2000 ms on seconds with two
    // decimals + " s" (1999.6 gives "2000 ms", 2000 gives "2.00 s").
    static juce::String timeText (double milliseconds);

    // The text on the right of the top line, and whether it shows in the warning colour.
    juce::String infoText() const;
    bool isClipping() const noexcept { return peakDb > -0.1f; }

    // Spacing of the time grid, in seconds, for a given shown length.
    static double gridStepSeconds (double shownSeconds) noexcept;

    const std::vector<std::pair<float, float>>& getColumns() const noexcept { return columns; }
    const juce::String& getSoundName() const noexcept { return soundName; }
    uint32_t getColour() const noexcept { return colour; }
    double getShownSeconds() const noexcept { return shownSeconds; }
    double getDryMs() const noexcept { return dryMs; }
    double getWetMs() const noexcept { return wetMs; }
    float getPeakDb() const noexcept { return peakDb; }

    // How many rebuilds from the processor have run (each costs two renders).
    int rebuildCount() const noexcept { return rebuilds; }

private:
    std::vector<std::pair<float, float>> columns;
    juce::String soundName;
    uint32_t colour = 0xFFE6E9EF;   // the palette's text colour until a sound is shown
    double shownSeconds = 0.0;
    double dryMs = 0.0;
    double wetMs = 0.0;
    float peakDb = -100.0f;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveView)
};

} // namespace thud
