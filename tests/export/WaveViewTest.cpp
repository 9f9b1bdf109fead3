// The wave view: its figures from two renders, its info line and what it paints.
#include "ExportTestSupport.h"
#include "export/SoundRender.h"

#include <cmath>

using namespace exporttest;

namespace
{

// Compared for exact equality with painted pixels in the time grid test, so a blended or slightly
// different shade does not count.
constexpr uint32_t panel = 0xFF1C1F26;
constexpr uint32_t grid = 0xFF2B303A;

// Stereo buffer with a steady level per channel, which makes the expected figures easy to work
// out: the peak is the larger magnitude, and the mono value is (left + right) / 2.
juce::AudioBuffer<float> constantBuffer (int samples, float left, float right)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        b.setSample (0, i, left);
        b.setSample (1, i, right);
    }
    return b;
}

// A view of the editor's size (1060 x 112) showing the two given renders.
struct ShownView
{
    // Only the length of `dry` reaches the view; its sample values have no effect on what is
    // shown. The wet buffer supplies the picture and the peak.
    ShownView (const juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry, uint32_t colour = 0xFFFF5E8A)
    {
        view.setSize (1060, 112);
        view.showRenders (wet, dry.getNumSamples(), "Kick", colour);
    }
    // Scale 1 keeps one image pixel per view unit, so the tests can use layout coordinates
    // directly as pixel positions.
    juce::Image paint() { return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); }
    thud::WaveView view;
};

struct TimeCase
{
    double ms;
    const char* text;
};

// googletest finds this overload by argument type and uses it to print the case in its output,
// where it would otherwise dump the struct's bytes.
void PrintTo (const TimeCase& c, std::ostream* os) { *os << c.ms << "ms"; }

class TimeText : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P (TimeText, FormatsMillisecondsThenSeconds)
{
    EXPECT_EQ (thud::WaveView::timeText (GetParam().ms), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (Table, TimeText,
                          ::testing::Values (TimeCase { 0.0, "0 ms" }, TimeCase { 312.4, "312 ms" },
                                             TimeCase { 312.6, "313 ms" }, TimeCase { 1999.4, "1999 ms" },
                                             // rounds up into 2000 but stays in milliseconds below 2000
                                             TimeCase { 1999.6, "2000 ms" }, TimeCase { 2000.0, "2.00 s" },
                                             TimeCase { 2500.0, "2.50 s" }, TimeCase { 10000.0, "10.00 s" }));

TEST (WaveView, BeforeTheFirstRebuildShowsZeroLengthAndMinus100dB)
{
    thud::WaveView view;
    // The middle dot is two UTF-8 bytes, so the literal has to go through CharPointer_UTF8; a
    // plain juce::String constructor expects ASCII. With no render yet, the peak reads as the -100
    // dB floor.
    EXPECT_EQ (view.infoText(), juce::String (juce::CharPointer_UTF8 ("0 ms   \xc2\xb7   peak -100.0 dB")));
    EXPECT_FALSE (view.isClipping());
    EXPECT_EQ (view.getColour(), 0xFFE6E9EF);
}

TEST (WaveView, InfoLineMatchesTheDocumentedExample)
{
    // 13759 samples = 311.99 ms; 63945 samples = 1450.0 ms; 0.68865 is -3.24 dB.
    ShownView v (constantBuffer (63945, 0.68865f, 0.0f), constantBuffer (13759, 0.1f, 0.1f));
    // The reverb part appears because 1450 ms is beyond 1.2 x 312 + 20 = 394.4 ms. The peak is
    // taken per channel: the right channel is silent, so a peak of the mono mix would be 0.344, or
    // -9.3 dB, instead of -3.2 dB.
    EXPECT_EQ (v.view.infoText(),
               juce::String (juce::CharPointer_UTF8 ("312 ms  (reverb to 1450 ms)   \xc2\xb7   peak -3.2 dB")));
}

struct ReverbCase
{
    int drySamples;
    int wetSamples;
    bool note;
};

void PrintTo (const ReverbCase& c, std::ostream* os) { *os << "dry" << c.drySamples << "_wet" << c.wetSamples; }

class ReverbNote : public ::testing::TestWithParam<ReverbCase>
{
};

TEST_P (ReverbNote, OnlyWhenWetExceedsDryTimes1Point2Plus20ms)
{
    // Both buffers have the same quiet level, so the two lengths alone decide whether the note
    // appears. The comparison is strict: a wet length exactly on the limit gives no note, one
    // sample more does.
    ShownView v (constantBuffer (GetParam().wetSamples, 0.1f, 0.1f), constantBuffer (GetParam().drySamples, 0.1f, 0.1f));
    EXPECT_EQ (v.view.infoText().contains ("(reverb to "), GetParam().note) << v.view.infoText();
}

// Dry 1000 ms (44100 samples): the limit is 1220 ms = 53802 samples exactly.
INSTANTIATE_TEST_SUITE_P (Threshold, ReverbNote,
                          ::testing::Values (ReverbCase { 44100, 44100, false }, ReverbCase { 44100, 53802, false },
                                             ReverbCase { 44100, 53803, true }, ReverbCase { 44100, 441000, true },
                                             // 20 ms alone: dry 0 needs a tail beyond 882 samples
                                             ReverbCase { 0, 882, false }, ReverbCase { 0, 883, true }));

struct PeakCase
{
    float magnitude;
    bool clipping;
};

void PrintTo (const PeakCase& c, std::ostream* os) { *os << "magnitude" << c.magnitude; }

class PeakLine : public ::testing::TestWithParam<PeakCase>
{
};

// Counts pixels of the info text area that are clearly the warning red.
int redPixels (const juce::Image& image)
{
    // Scans the 446 x 14 pixel strip at the top right that holds the info line. The alert colour
    // (255, 107, 107) passes the three limits, while the dim text colour (138, 147, 163) fails on
    // red.
    int count = 0;
    for (int y = 6; y < 20; ++y)
        for (int x = image.getWidth() - 460; x < image.getWidth() - 14; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getRed() > 180 && c.getGreen() < 140 && c.getBlue() < 140)
                ++count;
        }
    return count;
}

TEST_P (PeakLine, AbovePointOneBelowFullScaleTurnsTheLineRedWithTheNote)
{
    // The channels are opposite, so their mono mix is zero and only a per-channel peak can trigger
    // the warning. The blue sound colour matters too: the helper's default pink (255, 94, 138)
    // would itself pass as red in redPixels.
    ShownView v (constantBuffer (4410, GetParam().magnitude, -GetParam().magnitude), constantBuffer (4410, 0.0f, 0.0f),
                 0xFF39C6F4);
    EXPECT_EQ (v.view.isClipping(), GetParam().clipping);
    EXPECT_EQ (v.view.infoText().endsWith ("  (clipping: turn Level or Output down)"), GetParam().clipping);
    const int red = redPixels (v.paint());
    if (GetParam().clipping)
        EXPECT_GT (red, 30);
    else
        EXPECT_EQ (red, 0);
}

// -0.1 dB is 0.98855; the line turns red strictly above it.
INSTANTIATE_TEST_SUITE_P (Levels, PeakLine,
                          ::testing::Values (PeakCase { 0.5f, false }, PeakCase { 0.9880f, false },
                                             PeakCase { 0.9890f, true }, PeakCase { 0.999f, true }));

TEST (WaveView, ShownLengthCoversTheDryHitAndAtMost15PercentMore)
{
    ShownView v (constantBuffer (10000, 0.2f, 0.2f), constantBuffer (1000, 0.2f, 0.2f));
    // The wet render is ten times the dry one, so here the dry length sets the limit: 1151
    // samples, about 26.1 ms, are shown. The wet figure below still reports the full 10000
    // samples.
    EXPECT_DOUBLE_EQ (v.view.getShownSeconds(), 1151.0 / 44100.0);   // 1 + int (1.15 x 1000)
    EXPECT_DOUBLE_EQ (v.view.getDryMs(), 1000.0 * 1000.0 / 44100.0);
    EXPECT_DOUBLE_EQ (v.view.getWetMs(), 10000.0 * 1000.0 / 44100.0);
    EXPECT_EQ (v.view.getColumns().size(), 1036u);   // 1060 - 24
}

TEST (WaveView, ColumnsHoldTheMonoMinimumAndMaximumOfTheirSamples)
{
    // Left and right differ, so a view that used one channel would be caught.
    juce::AudioBuffer<float> wet (2, 2072);
    // Even samples mix to (0.8 + 0.2) / 2 = 0.5 and odd ones to (-0.4 - 0.2) / 2 = -0.3. With two
    // samples per column, each column holds one of both kinds and must show the same pair.
    for (int i = 0; i < 2072; ++i)
    {
        wet.setSample (0, i, (i % 2 == 0) ? 0.8f : -0.4f);
        wet.setSample (1, i, (i % 2 == 0) ? 0.2f : -0.2f);
    }
    ShownView v (wet, wet);   // m = 2072 = 2 samples per column
    for (const auto& [lo, hi] : v.view.getColumns())
    {
        EXPECT_FLOAT_EQ (hi, 0.5f);
        EXPECT_FLOAT_EQ (lo, -0.3f);
    }
}

TEST (WaveView, AColumnOfOnlyPositiveSamplesStillReachesTheCentreLine)
{
    ShownView v (constantBuffer (20000, 0.5f, 0.5f), constantBuffer (20000, 0.5f, 0.5f));
    for (const auto& [lo, hi] : v.view.getColumns())
    {
        // The samples themselves never go below 0.5, so the 0 comes from the view extending the
        // range to the centre line. Without that a steady level would be drawn as a thin strip
        // floating above it.
        EXPECT_EQ (lo, 0.0f);
        EXPECT_FLOAT_EQ (hi, 0.5f);
    }
    // Painted: from centre - 0.5 x half up to the centre line, unbroken. ph = 78, centre = 63.
    const auto image = v.paint();
    const int x = 500;
    // Half the plot height is 39, so the wave's top lies 19.5 pixels above the centre, at 43.5.
    // The scan starts at row 45 to stay clear of the partly covered edge row.
    for (int y = 63 - 19 + 1; y < 63; ++y)
        EXPECT_GT (image.getPixelAt (x, y).getRed(), 200) << "gap at y " << y;
    // The limit of 60 accepts the panel (red 28) as well as a grid line (red 43), so the check
    // holds even if a grid line crosses this column.
    EXPECT_LT (image.getPixelAt (x, 63 + 3).getRed(), 60) << "nothing below the centre line";
}

struct GridCase
{
    double shownSeconds;
    int lines;
};

void PrintTo (const GridCase& c, std::ostream* os) { *os << c.shownSeconds << "s"; }

class TimeGrid : public ::testing::TestWithParam<GridCase>
{
};

TEST_P (TimeGrid, DrawsOneLinePerStepInsideTheShownLength)
{
    // Equal wet and dry lengths make the shown length the whole buffer, for example 11025 samples
    // for 0.25 s, without the extra 15 percent. Silence keeps the wave off the row that is
    // scanned.
    const int samples = juce::roundToInt (GetParam().shownSeconds * 44100.0);
    ShownView v (constantBuffer (samples, 0.0f, 0.0f), constantBuffer (samples, 0.0f, 0.0f));
    ASSERT_DOUBLE_EQ (v.view.getShownSeconds(), GetParam().shownSeconds);

    // A row between the title and the centre line crosses only the panel and the grid lines.
    const auto image = v.paint();
    // Collects matching pixels, not lines, so the count below is right only if each grid line is
    // one pixel wide and drawn in the unblended colour.
    std::vector<int> xs;
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, 30).getARGB() == grid)
            xs.push_back (x);
    // Neither time zero nor the end of the shown length gets a line: 0.25 s holds 25 steps of 10
    // ms but 24 lines. This must also stop the test on an empty list, since front() is used next.
    ASSERT_EQ ((int) xs.size(), GetParam().lines);
    EXPECT_EQ (image.getPixelAt (xs.front() - 1, 30).getARGB(), panel);

    // Evenly spaced, one step apart: pw x step / shown.
    const double step = thud::WaveView::gridStepSeconds (GetParam().shownSeconds);
    // For 0.25 s this is 1036 x 0.01 / 0.25 = 41.44 pixels, which puts the first line near x =
    // 53.4 after the 12 pixel margin. The tolerance of one pixel allows for placing lines on whole
    // pixels.
    const double spacing = 1036.0 * step / GetParam().shownSeconds;
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR (xs[i], 12.0 + spacing * (double) (i + 1), 1.0);
}

// 0.25 s: every 10 ms (24 lines); 1.5 s: every 100 ms (14); 3 s: every second (2).
INSTANTIATE_TEST_SUITE_P (ShownLengths, TimeGrid,
                          ::testing::Values (GridCase { 0.25, 24 }, GridCase { 1.5, 14 }, GridCase { 3.0, 2 }));

TEST (WaveView, RebuildFromTheProcessorShowsTheSelectedSound)
{
    thud::KitProcessor processor;
    thud::WaveView view;
    view.setSize (1060, 112);
    ASSERT_TRUE (renderAndShow (view, processor, 0));

    EXPECT_EQ (view.rebuildCount(), 1);
    EXPECT_EQ (view.getSoundName(), "Kick");
    EXPECT_EQ (view.getColour(), processor.getDescription().sounds[0].colour);
    // Two separate renders with the same values, rate and 10-second limit serve as the reference
    // for the lengths the view got from its own render.
    const auto dry = thud::renderSound (processor.currentValues(), 0, 44100.0, false, 10.0);
    const auto wet = thud::renderSound (processor.currentValues(), 0, 44100.0, true, 10.0);
    EXPECT_DOUBLE_EQ (view.getDryMs(), dry.getNumSamples() * 1000.0 / 44100.0);
    EXPECT_DOUBLE_EQ (view.getWetMs(), wet.getNumSamples() * 1000.0 / 44100.0);
    EXPECT_GT (view.getPeakDb(), -40.0f);
    EXPECT_LT (view.getPeakDb(), 0.0f);
    // The largest span of a column shows that real signal reached the plot; the length and peak
    // checks alone would pass with flat columns.
    float widest = 0.0f;
    for (const auto& [lo, hi] : view.getColumns())
        widest = std::max (widest, hi - lo);
    EXPECT_GT (widest, 0.1f);
}

TEST (WaveView, NoReverbNoteWhenTheSoundSendsNothingToTheReverb)
{
    thud::KitProcessor processor;
    setParameter (processor, "kickSpace", 0.0f);
    thud::WaveView view;
    view.setSize (1060, 112);
    ASSERT_TRUE (renderAndShow (view, processor, 0));
    // With no send there is no tail to outlast the dry hit, so both lengths agree and the
    // threshold for the reverb note cannot be reached.
    EXPECT_DOUBLE_EQ (view.getWetMs(), view.getDryMs());
    EXPECT_FALSE (view.infoText().contains ("reverb"));
}

TEST (WaveView, AHotKickShowsTheClippingWarningButNeverExceedsFullScale)
{
    thud::KitProcessor processor;
    setParameter (processor, "output", 6.0f);
    setParameter (processor, "kickLevel", 6.0f);
    setParameter (processor, "kickDrive", 100.0f);
    thud::WaveView view;
    view.setSize (1060, 112);
    ASSERT_TRUE (renderAndShow (view, processor, 0));
    // The warning starts above -0.1 dB, so together with the last check this pins the peak between
    // -0.1 and 0 dB.
    EXPECT_TRUE (view.isClipping()) << view.getPeakDb();
    EXPECT_TRUE (view.infoText().endsWith ("  (clipping: turn Level or Output down)"));
    // The knee bends every sample towards full scale; in single precision a very hot sample
    // lands on 1.0 exactly (tanh rounds to 1), so "never above" is what holds, not "below".
    EXPECT_LE (view.getPeakDb(), 0.0f);
}

} // namespace
