// The editor rendered to pixels in-process: its layout, its colours and its texts.
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using thud::KitEditor;

struct EditorOnKit : testing::Test
{
    thudtest::PreparedKit kit;
    std::unique_ptr<KitEditor> editor = std::make_unique<KitEditor> (kit.processor);

    juce::Rectangle<int> padBounds (int i) const { return editor->getPad (i).getBounds(); }

    // Pixels of exactly this colour inside the area.
    static int countColour (const juce::Image& image, juce::Rectangle<int> area, uint32_t argb)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getARGB() == argb ? 1 : 0;
        return n;
    }

    // Pixels within a few steps of the colour in every channel (the framework shades button faces).
    static int countNear (const juce::Image& image, juce::Rectangle<int> area, uint32_t argb, int tolerance)
    {
        const juce::Colour c (argb);
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                n += std::abs (p.getRed() - c.getRed()) <= tolerance && std::abs (p.getGreen() - c.getGreen()) <= tolerance
                         && std::abs (p.getBlue() - c.getBlue()) <= tolerance ? 1 : 0;
            }
        return n;
    }

    // Pixels bright enough to be text on the dark panels.
    static int countBright (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return n;
    }
};

TEST_F (EditorOnKit, LayoutTableAt1100By700)
{
    ASSERT_EQ (editor->getWidth(), 1100);
    ASSERT_EQ (editor->getHeight(), 700);
    // Resizable by the user at the logical aspect ratio, from 75 % to 200 %.
    EXPECT_TRUE (editor->isResizable());
    ASSERT_NE (editor->getConstrainer(), nullptr);
    EXPECT_EQ (editor->getConstrainer()->getMinimumWidth(), 825);
    EXPECT_EQ (editor->getConstrainer()->getMaximumWidth(), 2200);
    EXPECT_EQ (editor->getConstrainer()->getMinimumHeight(), 525);
    EXPECT_EQ (editor->getConstrainer()->getMaximumHeight(), 1400);
    EXPECT_DOUBLE_EQ (editor->getConstrainer()->getFixedAspectRatio(), 1100.0 / 700.0);

    const int xs[] = { 20, 234, 448, 662, 876 };
    ASSERT_EQ (editor->getNumPads(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (padBounds (i), juce::Rectangle<int> (xs[i], 56, 204, 72)) << "pad " << i;

    const auto l = KitEditor::layoutFor (1100, 5, 5);
    EXPECT_EQ (l.presetBar, juce::Rectangle<int> (320, 14, 460, 28));
    EXPECT_EQ (editor->getOutputsButton().getBounds(), juce::Rectangle<int> (792, 14, 84, 28));
    EXPECT_EQ (editor->getNotesButton().getBounds(), juce::Rectangle<int> (882, 14, 76, 28));
    EXPECT_EQ (l.waveView, juce::Rectangle<int> (20, 140, 1060, 112));
    for (int k = 0; k < editor->getNumSoundPages(); ++k)
        EXPECT_EQ (editor->getSoundPage (k).getBounds(), juce::Rectangle<int> (20, 264, 1060, 272));
    EXPECT_EQ (editor->getReverbPage().getBounds(), juce::Rectangle<int> (20, 552, 500, 136));
    EXPECT_EQ (editor->getExportButton().getBounds(), juce::Rectangle<int> (560, 578, 170, 30));
    EXPECT_EQ (editor->getExportKitButton().getBounds(), juce::Rectangle<int> (560, 616, 170, 30));
    EXPECT_EQ (l.dragTile, juce::Rectangle<int> (746, 574, 220, 76));
    EXPECT_EQ (editor->getStatusLabel().getBounds(), juce::Rectangle<int> (556, 656, 524, 20));
    EXPECT_EQ (l.separatorY, 544);

    // Two rows of pads grow the window by one pad row (82 pixels).
    const auto twoRows = KitEditor::layoutFor (1100, 5, 3);
    EXPECT_EQ (twoRows.rows, 2);
    EXPECT_EQ (twoRows.pads[3], juce::Rectangle<int> (20, 138, (1100 - 60) / 3, 72));
    EXPECT_EQ (twoRows.separatorY, 626);
}

TEST_F (EditorOnKit, FramePixels)
{
    const auto image = thudtest::snapshot (*editor);
    thudtest::savePng (image, "editor-kick.png");

    EXPECT_EQ (image.getPixelAt (8, 300).getARGB(), thud::palette::background);
    EXPECT_EQ (image.getPixelAt (1090, 600).getARGB(), thud::palette::background);
    // The separator between the pages and the export area: one pixel high at y 544.
    EXPECT_EQ (image.getPixelAt (600, 544).getARGB(), thud::palette::surfaceHigh);
    EXPECT_EQ (image.getPixelAt (600, 543).getARGB(), thud::palette::background);
    EXPECT_EQ (image.getPixelAt (600, 545).getARGB(), thud::palette::background);
    EXPECT_EQ (image.getPixelAt (19, 544).getARGB(), thud::palette::background);
    // Title, maker and the EXPORT heading are drawn.
    EXPECT_GT (countBright (image, { 20, 12, 120, 30 }), 40);
    EXPECT_GT (countColour (image, { 900, 4, 200, 16 }, thud::palette::textDim) + countBright (image, { 900, 4, 200, 16 }), 0);
    EXPECT_GT (countBright (image, { 560, 554, 60, 14 }), 10);
    // The kick's page is the visible one: its section boxes are drawn in the page area.
    EXPECT_EQ (image.getPixelAt (20 + 100, 264 + 10).getARGB(), thud::palette::panel);
}

TEST_F (EditorOnKit, SelectedMutedAndFlashingPads)
{
    kit.setParameter ("snareMute", 1.0f);
    EXPECT_TRUE (editor->getPad (1).isMuted());
    kit.processor.requestPadHit (2);
    kit.processBlock();
    editor->timerCallback();
    ASSERT_FLOAT_EQ (editor->getPad (2).flash, 1.0f);

    const auto image = thudtest::snapshot (*editor);
    thudtest::savePng (image, "editor-pads.png");

    // Selected (kick): a 2-pixel outline in its own colour along the pad's left edge.
    const auto kick = padBounds (0);
    EXPECT_EQ (image.getPixelAt (kick.getX(), kick.getCentreY()).getARGB(), 0xFFFF5E8Au);
    EXPECT_EQ (image.getPixelAt (kick.getX() + 1, kick.getCentreY()).getARGB(), 0xFFFF5E8Au);
    // Not selected (closed hat): a thin edge-coloured outline, no accent.
    const auto hat = padBounds (3);
    EXPECT_NE (image.getPixelAt (hat.getX() + 1, hat.getCentreY()).getARGB(), 0xFF39C6F4u);

    // Muted (snare): the colour bar is the accent desaturated to 0.15 and darkened by 0.4.
    const auto snare = padBounds (1);
    const auto greyed = juce::Colour (0xFFFF9F43).withSaturation (0.15f).darker (0.4f);
    const auto bar = image.getPixelAt (snare.getX() + 100, snare.getY() + 9);
    EXPECT_EQ (bar.getARGB(), greyed.getARGB());
    EXPECT_LT (bar.getSaturation(), 0.2f);
    EXPECT_LT (bar.getBrightness(), 0.75f);
    // Its "M" button is on, in red; the other pads' are not.
    const auto muteArea = editor->getPad (1).getMuteButton().getBounds();
    EXPECT_GT (countNear (image, muteArea + snare.getPosition(), thud::palette::alert, 24), 150);
    EXPECT_EQ (countNear (image, muteArea + hat.getPosition(), thud::palette::alert, 24), 0);
    // An unmuted pad keeps its accent bar.
    EXPECT_EQ (image.getPixelAt (hat.getX() + 100, hat.getY() + 9).getARGB(), 0xFF39C6F4u);

    // Flashing (clap, flash 1): name in dark text on the bright body; other pads have none.
    const auto clapName = juce::Rectangle<int> (9, 1, 186, 42) + padBounds (2).getPosition();
    EXPECT_GT (countColour (image, clapName, thud::palette::background), 20);
    EXPECT_EQ (countColour (image, juce::Rectangle<int> (9, 1, 186, 42) + hat.getPosition(), thud::palette::background), 0);
    // The flashing body is the panel colour moved 53 % towards the accent.
    const auto flashBody = juce::Colour (thud::palette::panel).interpolatedWith (juce::Colour (0xFFFFD166), 0.53f);
    EXPECT_EQ (image.getPixelAt (padBounds (2).getX() + 6, padBounds (2).getBottom() - 8).getARGB(), flashBody.getARGB());
}

TEST_F (EditorOnKit, OwnOutputBadges)
{
    kit.setParameter ("kickOwnOut", 1.0f);
    kit.setParameter ("clapOwnOut", 1.0f);
    ASSERT_TRUE (kit.processor.getBus (false, 3)->enable (false));   // the host switched the clap's bus off
    editor->timerCallback();
    EXPECT_TRUE (editor->getPad (0).busActive);
    EXPECT_FALSE (editor->getPad (2).busActive);

    const auto image = thudtest::snapshot (*editor);
    thudtest::savePng (image, "editor-badges.png");
    const auto badge = juce::Rectangle<int> (10, 14, 100, 14);
    EXPECT_GT (countColour (image, badge + padBounds (0).getPosition(), 0xFFFF5E8A), 5);      // "OWN OUT" in the kick's colour
    EXPECT_GT (countColour (image, badge + padBounds (2).getPosition(), thud::palette::alert), 5);   // "OUT OFF IN DAW" in red
    EXPECT_EQ (countColour (image, badge + padBounds (1).getPosition(), thud::palette::alert), 0);
}

struct PageCase { int sound; const char* file; };
class EveryPageSnapshot : public EditorOnKit, public testing::WithParamInterface<PageCase> {};

// Each knob's text box shows its parameter's own value text, on screen.
TEST_P (EveryPageSnapshot, EveryKnobShowsItsValueText)
{
    editor->selectSound (GetParam().sound);
    const auto image = thudtest::snapshot (*editor);
    thudtest::savePng (image, GetParam().file);

    auto& tree = kit.processor.getParameters();
    const int pageIndex = kit.processor.getDescription().sounds[(size_t) GetParam().sound].pageIndex;
    int knobs = 0;
    for (auto* page : { &editor->getSoundPage (pageIndex), &editor->getReverbPage() })
    {
        ASSERT_TRUE (page->isVisible());
        for (const auto& item : page->getItems())
        {
            if (item->slider == nullptr)
                continue;
            ++knobs;
            SCOPED_TRACE (item->definition.parameterId);
            auto* parameter = tree.getParameter (item->definition.parameterId);
            const auto expected = parameter->getCurrentValueAsText();
            ASSERT_FALSE (expected.isEmpty());
            EXPECT_EQ (item->slider->getTextFromValue (item->slider->getValue()), expected);

            juce::Label* textBox = nullptr;
            for (auto* child : item->slider->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    textBox = label;
            ASSERT_NE (textBox, nullptr);
            EXPECT_EQ (textBox->getText(), expected);

            // The text is drawn: bright pixels in the text box area of the snapshot.
            const auto area = textBox->getBounds() + item->slider->getPosition() + page->getPosition();
            EXPECT_GT (countBright (image, area), 15) << area.toString();
        }
    }
    EXPECT_GE (knobs, 9);
}

INSTANTIATE_TEST_SUITE_P (Pages, EveryPageSnapshot, testing::Values (
    PageCase { 0, "page-kick.png" }, PageCase { 1, "page-snare.png" }, PageCase { 2, "page-clap.png" },
    PageCase { 3, "page-hats.png" }));

TEST_F (EditorOnKit, SelectingASoundShowsItsPage)
{
    auto visiblePages = [this] {
        juce::Array<int> shown;
        for (int k = 0; k < editor->getNumSoundPages(); ++k)
            if (editor->getSoundPage (k).isVisible())
                shown.add (k);
        return shown;
    };
    EXPECT_EQ (visiblePages(), juce::Array<int> (0));
    EXPECT_EQ (editor->getExportButton().getButtonText(), "Export Kick...");

    editor->selectSound (4);   // both hats share the hats page
    EXPECT_EQ (visiblePages(), juce::Array<int> (3));
    EXPECT_EQ (editor->getExportButton().getButtonText(), "Export Open Hat...");
    EXPECT_TRUE (editor->getPad (4).selected);
    EXPECT_FALSE (editor->getPad (0).selected);

    editor->selectSound (3);
    EXPECT_EQ (visiblePages(), juce::Array<int> (3));

    // A new editor starts with the first sound again.
    editor.reset();
    editor = std::make_unique<KitEditor> (kit.processor);
    EXPECT_EQ (editor->getSelectedSound(), 0);
    EXPECT_EQ (visiblePages(), juce::Array<int> (0));
}

// Clicking a pad plays its sound (muted or not) and selects it; the M button only mutes.
TEST_F (EditorOnKit, PadPressPlaysAndSelects)
{
    kit.processBlock();
    const auto before = kit.processor.hitCount (1);
    kit.setParameter ("snareMute", 1.0f);
    auto& snare = editor->getPad (1);
    const auto centre = snare.getLocalBounds().getCentre().toFloat();
    const auto time = juce::Time::getCurrentTime();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    juce::MouseEvent press (source, centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0, 0, 0, 0,
                            &snare, &snare, time, centre, time, 1, false);
    snare.mouseDown (press);
    EXPECT_EQ (editor->getSelectedSound(), 1);
    kit.processBlock();
    EXPECT_EQ (kit.processor.hitCount (1), before + 1);
    snare.mouseUp (press);

    snare.getMuteButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (snare.isMuted());
    EXPECT_LT (kit.processor.getParameters().getRawParameterValue ("snareMute")->load(), 0.5f);
    kit.processBlock();
    EXPECT_EQ (kit.processor.hitCount (1), before + 1);
}

// The editor's words: built from the description's words or as written for the product.
TEST_F (EditorOnKit, Texts)
{
    editor->timerCallback();
    EXPECT_EQ (editor->getOutputsButton().getButtonText(), "Outputs...");
    EXPECT_EQ (editor->getNotesButton().getButtonText(), "Notes...");
    EXPECT_EQ (editor->getExportKitButton().getButtonText(), "Export Kit...");
    EXPECT_EQ (editor->getOutputsButton().getTooltip(),
               "Send drums (and the reverb) to their own outputs, for separate DAW mixer tracks");
    EXPECT_EQ (editor->getNotesButton().getTooltip(),
               "Which notes play which sound: Keys mode (one sound in tune across the keyboard) and note learn");
    EXPECT_EQ (editor->getExportButton().getTooltip(), "Save the selected drum as a WAV file (24-bit, 44.1 kHz, Living off)");
    EXPECT_EQ (editor->getExportKitButton().getTooltip(), "Save every drum as a WAV file into a folder you choose");
    EXPECT_EQ (editor->getPad (0).getMuteButton().getTooltip(), "Mute: this drum ignores MIDI (clicking the pad still plays it)");
    EXPECT_EQ (editor->getPad (0).getTooltip(), "Click to play and edit. MIDI notes: B0, C1");
    EXPECT_EQ (editor->getPad (1).getTooltip(), "Click to play and edit. MIDI notes: C#1, D1, E1");

    kit.processor.getNoteMap().clearPad (2);
    editor->timerCallback();
    EXPECT_EQ (editor->getPad (2).getTooltip(), "Click to play and edit. No MIDI notes play it (see Notes...)");
    EXPECT_EQ (editor->getPad (2).summary, "No notes");

    editor->setStatus ("Couldn't write /x.wav", true);
    EXPECT_EQ (editor->getStatusLabel().getText(), "Couldn't write /x.wav");
    EXPECT_EQ (editor->getStatusLabel().findColour (juce::Label::textColourId).getARGB(), thud::palette::alert);
    editor->setStatus ("Dragged /x.wav", false);
    EXPECT_EQ (editor->getStatusLabel().findColour (juce::Label::textColourId).getARGB(), thud::palette::textDim);
}

} // namespace
