#pragma once

#include "export/SoundRender.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace thud
{

// The strip under the pads: one offline hit of the selected sound reduced to a min/max pair per
// pixel column, with its length (dry, and with the reverb tail) and its peak. It never touches
// audio while painting.
//
// The render runs on the view's own background thread: the editor's timer asks for one when
// something changed, and later hands the finished render over on its next tick. A newer request
// abandons an older render that is still running; until the newest is finished the view keeps
// showing the previous picture. The finished render is kept, so a resize only bins it again.
// Message thread only, except for the render thread's work, which touches no member but the
// request counter and the finished slot.
class WaveView final : public juce::Component
{
public:
    static constexpr double renderRate = 44100.0;
    static constexpr double renderSeconds = 10.0;

    WaveView();
    ~WaveView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Starts a render of `sound` with `values` on the render thread; replaces any earlier request.
    void requestRender (const ParameterValues& values, int sound, const juce::String& soundName, uint32_t soundColour);

    // Shows the newest request's render if it has finished; true when it did. Called by the timer.
    bool collectFinishedRender();

    // True from a request until its render has been shown.
    bool isRenderPending() const noexcept { return shownRequest != lastRequest; }

    // How many device pixels one logical pixel of the view covers (the editor's size): the plot
    // gets one column per device pixel, binned again from the finished render, so it stays as
    // fine as the screen at every size.
    void setPixelScale (float scale);

    // Fills every figure from a wet render and the dry render's length, and keeps the render so
    // that a resize can bin it again.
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

    // How many renders have been asked for; a resize or a repaint asks for none.
    int rebuildCount() const noexcept { return lastRequest; }

private:
    void show (std::shared_ptr<const juce::AudioBuffer<float>> wet, int drySamples, const juce::String& name,
               uint32_t soundColour);
    void binColumns();

    struct Finished
    {
        int request = 0;
        std::shared_ptr<const juce::AudioBuffer<float>> wet;
        int drySamples = 0;
    };

    std::vector<std::pair<float, float>> columns;
    juce::String soundName;
    uint32_t colour = 0xFFE6E9EF;   // the palette's text colour until a sound is shown
    double shownSeconds = 0.0;
    double dryMs = 0.0;
    double wetMs = 0.0;
    float peakDb = -100.0f;
    int64_t shownSamples = 0;
    float pixelScale = 1.0f;
    std::shared_ptr<const juce::AudioBuffer<float>> shownRender;

    // Requests are numbered from 1; the render thread abandons a render once a newer number exists.
    int lastRequest = 0;
    int shownRequest = 0;
    juce::String requestedName;
    uint32_t requestedColour = 0;
    std::atomic<int> newestRequest { 0 };
    std::mutex finishedLock;   // the render thread's hand-over; held only to move a pointer
    Finished finished;

    // Last, so that it stops (abandoning a running render) before anything its jobs touch goes.
    juce::ThreadPool renderThread { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveView)
};

} // namespace thud
