// The editor at every size from 75 % to 200 %: the same picture (each scaled snapshot brought
// back to 100 % matches the 100 % one), nothing outside its parent, the size kept in the state
// and as the user's default, and a resize that never renders the sound again. The snapshots go
// to build/test-artefacts/editor-scale for people to look at.
#include "GuiTestSupport.h"

#include "editor/EditorSettings.h"
#include "editor/WaveView.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace
{
using thud::KitEditor;

constexpr int percents[] = { 75, 100, 150, 200 };

void saveArtefact (const juce::Image& image, const juce::String& name)
{
    auto file = thudtest::artefactFolder ("editor-scale").getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

struct Difference
{
    double mean = 0.0;        // mean absolute difference per channel, 0-255
    double farFraction = 0.0; // pixels where a channel differs by more than 64
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return { 255.0, 1.0 };
    double sum = 0.0;
    int64_t far = 0;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = pa.getPixelColour (x, y), q = pb.getPixelColour (x, y);
            const int dr = std::abs (p.getRed() - q.getRed()), dg = std::abs (p.getGreen() - q.getGreen()),
                      db = std::abs (p.getBlue() - q.getBlue());
            sum += dr + dg + db;
            far += std::max ({ dr, dg, db }) > 64 ? 1 : 0;
        }
    const double pixels = (double) a.getWidth() * a.getHeight();
    d.mean = sum / (3.0 * pixels);
    d.farFraction = (double) far / pixels;
    return d;
}

// Every component of the tree lies inside its parent (its transformed bounds within the
// parent's area); returns the first one that does not, as "name bounds in parent size".
juce::String firstOutside (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        const auto inParent = child->getBoundsInParent();
        if (! parent.getLocalBounds().contains (inParent))
            return child->getName() + " (" + typeid (*child).name() + ") " + inParent.toString() + " in "
                   + parent.getLocalBounds().toString();
        const auto below = firstOutside (*child);
        if (below.isNotEmpty())
            return below;
    }
    return {};
}

// A tolerance that a layout drawn at the same place passes and a wrong picture fails (see the
// control in the test, another sound's page at the same size: mean 4.4, 2.8 % far off).
// Measured: 75 % gives a mean of 2.4 and 0.9 % far off (the upsampling blurs every edge),
// 150 % and 200 % about 1.0 and 0.5 %.
constexpr double meanTolerance = 3.2, farTolerance = 0.015;

struct EditorScale : testing::Test
{
    thudtest::PreparedKit kit;
    std::unique_ptr<KitEditor> editor = std::make_unique<KitEditor> (kit.processor);

    // A resize becomes the user's default when the editor closes: later tests in this process
    // must open at the logical size again.
    void TearDown() override
    {
        editor.reset();
        thud::editorSettings::file().deleteFile();
    }

    juce::Image at (int percent)
    {
        editor->setScale (percent / 100.0);
        return thudtest::snapshot (*editor);
    }

    void settleWaveView()
    {
        auto& wave = editor->getWaveView();
        editor->timerCallback();
        for (int i = 0; i < 20000 && wave.isRenderPending(); ++i)
        {
            juce::Thread::sleep (1);
            editor->timerCallback();
        }
        ASSERT_FALSE (wave.isRenderPending());
    }
};

TEST_F (EditorScale, EverySizeIsTheSamePictureAndNothingLiesOutsideItsParent)
{
    settleWaveView();   // the wave view's picture is part of the comparison
    const auto reference = at (100);
    saveArtefact (reference, "editor-100.png");

    for (const int percent : percents)
    {
        const auto image = at (percent);
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (1100 * percent / 100.0)) << percent;
        EXPECT_EQ (editor->getHeight(), juce::roundToInt (700 * percent / 100.0)) << percent;
        EXPECT_EQ (image.getWidth(), editor->getWidth());
        saveArtefact (image, "editor-" + juce::String (percent) + ".png");

        const auto back = image.rescaled (1100, 700, juce::Graphics::highResamplingQuality);
        const auto d = compare (back, reference);
        std::cout << percent << " %: mean difference " << d.mean << ", far off " << 100.0 * d.farFraction << " %\n";
        EXPECT_LT (d.mean, meanTolerance) << percent << " %";
        EXPECT_LT (d.farFraction, farTolerance) << percent << " %";

        const auto outside = firstOutside (*editor);
        EXPECT_TRUE (outside.isEmpty()) << percent << " %: " << outside;
    }

    // The control: the same size with another sound selected is a different picture, and the
    // comparison says so. Without it a tolerance too wide would pass anything.
    editor->setScale (1.0);
    editor->selectSound (3);
    const auto other = compare (thudtest::snapshot (*editor), reference);
    EXPECT_TRUE (other.mean > meanTolerance || other.farFraction > farTolerance)
        << "mean " << other.mean << ", far " << other.farFraction;
}

// Hit areas scale with what they cover: the centre of each pad on screen is the pad.
TEST_F (EditorScale, HitAreasScaleWithTheirComponents)
{
    editor->setVisible (true);   // hit tests see only visible components
    for (const int percent : percents)
    {
        editor->setScale (percent / 100.0);
        for (int i = 0; i < editor->getNumPads(); ++i)
        {
            auto& pad = editor->getPad (i);
            const auto centre = editor->getLocalArea (&pad, pad.getLocalBounds()).getCentre();
            EXPECT_EQ (editor->getComponentAt (centre), &pad) << percent << " %, pad " << i;
            const auto area = editor->getLocalArea (&pad, pad.getLocalBounds());
            EXPECT_NEAR (area.getWidth(), pad.getWidth() * percent / 100.0, 1.5) << percent << " %";
        }
    }
}

TEST_F (EditorScale, SizesOutsideTheRangeAreBroughtWithinIt)
{
    editor->setScale (5.0);
    EXPECT_EQ (editor->getWidth(), 2200);
    editor->setScale (0.1);
    EXPECT_EQ (editor->getWidth(), 825);
    EXPECT_EQ (editor->getHeight(), 525);
}

// A resize bins the finished render to the new width; it never asks for a render.
TEST_F (EditorScale, AResizeNeverRendersTheSound)
{
    settleWaveView();
    auto& wave = editor->getWaveView();
    const int renders = wave.rebuildCount();
    const auto columnsAt100 = wave.getColumns().size();
    for (const int percent : { 150, 200, 75, 125, 100 })
    {
        editor->setScale (percent / 100.0);
        for (int t = 0; t < 3; ++t)
            editor->timerCallback();
        EXPECT_EQ (wave.rebuildCount(), renders) << percent << " %";
        EXPECT_FALSE (wave.isRenderPending());
        // One column per device pixel of the plot.
        EXPECT_EQ ((int) wave.getColumns().size(), juce::roundToInt (1036 * percent / 100.0)) << percent << " %";
    }
    EXPECT_EQ (wave.getColumns().size(), columnsAt100);
}

juce::MemoryBlock stateOf (thud::KitProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

TEST_F (EditorScale, TheSizeTravelsWithTheProjectState)
{
    editor->setScale (1.5);
    EXPECT_EQ (kit.processor.editorScalePercent.load(), 150);
    const auto state = stateOf (kit.processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("editorScale"), 150);

    thudtest::PreparedKit other;
    other.processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (other.processor.editorScalePercent.load(), 150);
    KitEditor reopened (other.processor);
    EXPECT_EQ (reopened.getWidth(), 1650);
    EXPECT_EQ (reopened.getHeight(), 1050);

    // The attribute is the editor's alone: read back, the state carries it once and no parameter changed.
    const auto again = stateOf (other.processor);
    const auto xml2 = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (xml2, nullptr);
    EXPECT_EQ (xml2->getIntAttribute ("editorScale"), 150);
    EXPECT_EQ (xml2->getNumChildElements(), xml->getNumChildElements());
}

// A state restored while the editor is open resizes it on the next tick.
TEST_F (EditorScale, AStateRestoredWhileOpenResizesTheEditor)
{
    thudtest::PreparedKit other;
    {
        KitEditor e (other.processor);
        e.setScale (2.0);
    }
    const auto state = stateOf (other.processor);
    kit.processor.setStateInformation (state.getData(), (int) state.getSize());
    editor->timerCallback();
    EXPECT_EQ (editor->getWidth(), 2200);
}

// Older states carry no size (the editor keeps the user's default), and values a hand-edited
// state may hold are brought within the range or ignored.
TEST_F (EditorScale, StatesWithoutOrWithOddSizes)
{
    struct Case { const char* attribute; int expected; };
    for (const auto& c : { Case { nullptr, 0 }, Case { "1000", 200 }, Case { "10", 75 }, Case { "abc", 0 },
                           Case { "-150", 0 }, Case { "125", 125 } })
    {
        thudtest::PreparedKit fresh;
        auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (fresh.processor).getData(),
                                                           (int) stateOf (fresh.processor).getSize());
        ASSERT_NE (xml, nullptr);
        xml->removeAttribute ("editorScale");
        if (c.attribute != nullptr)
            xml->setAttribute ("editorScale", c.attribute);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

        thudtest::PreparedKit target;
        target.processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (target.processor.editorScalePercent.load(), c.expected) << (c.attribute ? c.attribute : "none");
    }
}

TEST_F (EditorScale, AUserResizeBecomesTheDefaultForNewInstances)
{
    const auto settings = thud::editorSettings::file();
    settings.deleteFile();
    editor->setScale (1.25);
    editor.reset();   // closing writes a resize the timer has not written yet
    ASSERT_TRUE (settings.existsAsFile());
    EXPECT_EQ (thud::editorSettings::loadDefaultPercent(), 125);

    thudtest::PreparedKit fresh;
    KitEditor opened (fresh.processor);
    EXPECT_EQ (opened.getWidth(), 1375);
    EXPECT_EQ (fresh.processor.editorScalePercent.load(), 0) << "a default is not the project's own size";
    EXPECT_TRUE (stateOf (fresh.processor).toString().isNotEmpty());

    // A project's own size wins over the default.
    thudtest::PreparedKit project;
    project.processor.editorScalePercent.store (200);
    KitEditor own (project.processor);
    EXPECT_EQ (own.getWidth(), 2200);
    settings.deleteFile();
}

// The settings file is replaced as a whole; a broken or foreign file gives no default.
TEST (EditorSettings, BadFilesGiveNoDefault)
{
    const auto settings = thud::editorSettings::file();
    settings.getParentDirectory().createDirectory();
    for (const char* text : { "", "<EDITOR", "<OTHER scale=\"150\"/>", "<EDITOR/>", "<EDITOR scale=\"x\"/>" })
    {
        ASSERT_TRUE (settings.replaceWithText (text));
        EXPECT_EQ (thud::editorSettings::loadDefaultPercent(), 0) << text;
    }
    ASSERT_TRUE (thud::editorSettings::saveDefaultPercent (150));
    EXPECT_EQ (thud::editorSettings::loadDefaultPercent(), 150);
    EXPECT_EQ (settings.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "a temporary file stayed";
    settings.deleteFile();
}
} // namespace
