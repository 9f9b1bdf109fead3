/*
 * Draws one rendered hit as a waveform with a time grid, its name, lengths and peak. A numbered
 * request becomes a job on a one-thread pool, which leaves its result in a locked slot; polling
 * from the message thread takes it out and passes it to show, where directly supplied renders also
 * enter. From there the kept buffer is cut into columns, and paint reads only those and the stored
 * figures.
 */
#include "editor/WaveView.h"

#include "pages/DrumLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace thud
{
namespace
{
// Plot margins: 12 px either side, 24 px above (the title line), 14 px below inside the
// 20 px the view keeps free at its bottom.
constexpr int plotX = 12;
constexpr int plotY = 24;
} // namespace

WaveView::WaveView() = default;

juce::String WaveView::timeText (double milliseconds)
{
    // Rounded first so that 1999.6 ms reads "2000 ms" rather than jumping to seconds early.
    if (milliseconds < 2000.0)
        return juce::String (juce::roundToInt (milliseconds)) + " ms";
    return juce::String (milliseconds / 1000.0, 2) + " s";
}

double WaveView::gridStepSeconds (double shown) noexcept
{
    // The limits keep the lines countable: 2 s still gets 0.1 s steps, about 19 lines, while 2.1 s
    // gets lines at 1 s and 2 s only.
    if (shown > 2.0) return 1.0;
    if (shown > 0.3) return 0.1;
    return 0.01;
}

juce::String WaveView::infoText() const
{
    auto text = timeText (dryMs);
    // The tail is mentioned only when it is clearly longer than the hit: a dry length of 100 ms
    // needs more than 140 ms, 1000 ms more than 1220 ms.
    if (wetMs > dryMs * 1.2 + 20.0)
        text << "  (reverb to " << timeText (wetMs) << ")";
    text << juce::String (juce::CharPointer_UTF8 ("   \xc2\xb7   peak ")) << juce::String (peakDb, 1) << " dB";
    if (isClipping())
        text << "  (clipping: turn Level or Output down)";
    return text;
}

void WaveView::requestRender (const ParameterValues& values, int sound, const juce::String& name, uint32_t soundColour)
{
    const int request = ++lastRequest;
    // One name and colour are enough, since only the newest request is ever shown from the slot.
    // They stay on the message thread and are not handed to the job.
    requestedName = name;
    requestedColour = soundColour;
    newestRequest.store (request);

    // The job captures its own copy of the values, so later changes by the caller cannot reach a
    // render that is waiting or running.
    renderThread.addJob ([this, values, sound, request]
    {
        // Relaxed order is enough because the counter only tells the job to stop and guards no
        // other data. A result that slips through is caught by the number check on collection.
        const auto stale = [this, request] { return newestRequest.load (std::memory_order_relaxed) != request; };
        // Jobs run one at a time, so several may queue up behind a long render. Those overtaken
        // meanwhile leave here without rendering anything.
        if (stale())
            return;
        auto render = renderWetAndDryLength (values, sound, renderRate, renderSeconds, stale);
        if (! render.has_value())
            return;
        auto wet = std::make_shared<const juce::AudioBuffer<float>> (std::move (render->wet));
        const std::lock_guard<std::mutex> hold (finishedLock);
        finished = { request, std::move (wet), render->drySamples };
    });
}

bool WaveView::collectFinishedRender()
{
    Finished taken;
    {
        // The result is taken out under the lock and shown after it is released, so the render
        // thread never waits for the binning.
        const std::lock_guard<std::mutex> hold (finishedLock);
        if (finished.wet == nullptr)
            return false;
        taken = std::move (finished);
        finished = {};
    }
    // The stored name and colour already belong to the newer request. If render 3 arrives after
    // request 4, showing it would put sound 4's name on it, so it is dropped and the view stays
    // pending.
    if (taken.request != lastRequest)
        return false;   // finished just before a newer request arrived
    shownRequest = taken.request;
    show (std::move (taken.wet), taken.drySamples, requestedName, requestedColour);
    return true;
}

WaveView::~WaveView()
{
    // Requests count from 1, so -1 matches none of them.
    newestRequest.store (-1);   // a running render sees itself stale and stops within one block
    // Waits without a time limit, because a running job still uses this object.
    renderThread.removeAllJobs (true, -1);
}

void WaveView::showRenders (const juce::AudioBuffer<float>& wet, int drySamples, const juce::String& name,
                            uint32_t soundColour)
{
    // The copy leaves the caller free to change its buffer. The request numbers stay untouched, so
    // a pending render can still replace this picture.
    show (std::make_shared<const juce::AudioBuffer<float>> (wet), drySamples, name, soundColour);
}

void WaveView::show (std::shared_ptr<const juce::AudioBuffer<float>> wetRender, int drySamples,
                     const juce::String& name, uint32_t soundColour)
{
    soundName = name;
    colour = soundColour;
    shownRender = std::move (wetRender);
    const auto& wet = *shownRender;

    const int64_t D = drySamples;
    const int64_t W = wet.getNumSamples();

    // The view covers the dry hit and at most 15 % more, so a long reverb tail does not squeeze
    // the hit itself into a few pixels.
    shownSamples = std::min<int64_t> (std::max<int64_t> (W, 1), 1 + (int64_t) (1.15 * (double) D));
    shownSeconds = (double) shownSamples / renderRate;
    dryMs = (double) D * 1000.0 / renderRate;
    wetMs = (double) W * 1000.0 / renderRate;

    // The peak covers the whole render, tail included, and takes the channels separately. It can
    // therefore exceed the plot, which shows the average of left and right. Silence reads -100 dB.
    float magnitude = 0.0f;
    for (int ch = 0; ch < wet.getNumChannels(); ++ch)
        magnitude = std::max (magnitude, wet.getMagnitude (ch, 0, wet.getNumSamples()));
    peakDb = juce::Decibels::gainToDecibels (magnitude, -100.0f);

    binColumns();
}

void WaveView::resized()
{
    // The columns follow the width; the render itself stays as it is.
    if (shownRender != nullptr)
        binColumns();
}

void WaveView::setPixelScale (float scale)
{
    // The lower limit keeps paint, which divides by the scale, away from zero.
    const float s = std::max (0.1f, scale);
    if (s == pixelScale)
        return;
    pixelScale = s;
    if (shownRender != nullptr)
        binColumns();
}

// Needs a render to be present: show sets it first, the other callers check for it.
void WaveView::binColumns()
{
    // A view 324 px wide at scale 2 gets 600 columns. At least one is kept, as the column count is
    // a divisor below.
    const int64_t n = std::max (1, juce::roundToInt ((float) (getWidth() - 24) * pixelScale));
    columns.assign ((size_t) n, { 0.0f, 0.0f });

    const auto& wet = *shownRender;
    const int64_t W = wet.getNumSamples();
    const int64_t m = shownSamples;
    if (W > 0)
    {
        const float* left = wet.getReadPointer (0);
        // A one-channel render is read twice here, so the average below gives it back unchanged.
        const float* right = wet.getReadPointer (std::min (1, wet.getNumChannels() - 1));
        const int64_t end = std::min (m, W);

        for (int64_t j = 0; j < n; ++j)
        {
            // Integer bounds leave no gaps: 10 samples in 4 columns start at 0, 2, 5 and 7. With
            // fewer samples than columns, the minimum of one sample per column repeats samples
            // instead of leaving columns empty. The products need 64 bits, since 441000 samples
            // times 5000 columns exceeds 32.
            const int64_t first = j * m / n;
            const int64_t next = std::min (std::max (first + 1, (j + 1) * m / n), end);
            // Both start at 0, so a column of only positive samples still reaches the centre line.
            float lo = 0.0f, hi = 0.0f;
            for (int64_t k = first; k < next; ++k)
            {
                const float mono = (left[k] + right[k]) * 0.5f;
                lo = std::min (lo, mono);
                hi = std::max (hi, mono);
            }
            columns[(size_t) j] = { lo, hi };
        }
    }

    repaint();
}

void WaveView::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (juce::Colour (palette::panel));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 6.0f);

    const int pw = std::max (0, w - 24);
    const int ph = std::max (0, std::max (0, h - 20) - 14);
    const float half = (float) ph * 0.5f;
    const float centre = (float) plotY + half;

    g.setColour (juce::Colour (palette::surfaceHigh));
    if (pw > 0)
        g.fillRect (plotX, juce::roundToInt (centre), pw, 1);

    if (shownSeconds > 0.0 && ph > 0)
    {
        const double step = gridStepSeconds (shownSeconds);
        for (double t = step; t < shownSeconds; t += step)
            g.fillRect (juce::roundToInt ((double) plotX + (double) pw * (t / shownSeconds)), plotY, 1, ph);
    }

    g.setColour (juce::Colour (colour).withAlpha ((juce::uint8) 0xE6));
    const auto n = columns.size();
    for (size_t i = 0; i < n; ++i)
    {
        const float x = (float) plotX + (float) i * (float) pw / (float) n;
        // Screen y grows downwards, so the maximum gives the top edge. Samples beyond full scale
        // are cut off at the plot's border.
        const float top = centre - juce::jlimit (-1.0f, 1.0f, columns[i].second) * half;
        const float bottom = centre - juce::jlimit (-1.0f, 1.0f, columns[i].first) * half;
        // Columns lie about one device pixel apart, so a width of 1.2 overlaps the next and hides
        // seams. The minimum height keeps silence visible as a line.
        g.fillRect (juce::Rectangle<float> (x, top, 1.2f / pixelScale, std::max (1.0f / pixelScale, bottom - top)));
    }

    g.setColour (juce::Colour (colour));
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    g.drawText (soundName, juce::Rectangle<int> (14, 6, 300, 14), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (isClipping() ? palette::alert : palette::textDim));
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.drawText (infoText(), juce::Rectangle<int> (w - 460, 6, 446, 14), juce::Justification::centredRight, true);
}

} // namespace thud
