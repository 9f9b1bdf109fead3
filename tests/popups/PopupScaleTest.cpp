// Every popup and dialog of the editor at 75 %, 100 %, 150 % and 200 %: opened from the scaled
// editor on the X display, drawn at that scale (the same picture as at 100 %, brought back to
// 100 %), with nothing outside its parent. Snapshots go to build/test-artefacts/popup-scale.
#include "PopupTestSupport.h"

#include "editor/EditorSettings.h"
#include "editor/KitEditor.h"
#include "pages/PresetBar.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

using namespace thud;
using popuptest::pump;
using popuptest::pumpUntil;

namespace
{
using popuptest::topDesktopComponent;
constexpr int percents[] = { 75, 100, 150, 200 };


double meanDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return 255.0;
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                   + std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (3.0 * a.getWidth() * a.getHeight());
}

// The framework's own menu items and hidden scroll bars are laid out by the framework, which
// rounds fractional sizes its own way: they get one pixel of slack and are checked only when
// visible. Every component of the project's own must lie fully inside its parent.
juce::String firstOutside (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;
        const bool frameworks = juce::String (typeid (*child).name()).startsWith ("N4juce");
        if (! parent.getLocalBounds().expanded (frameworks ? 1 : 0).contains (child->getBoundsInParent()))
            return juce::String (typeid (*child).name()) + " " + child->getBoundsInParent().toString() + " in "
                   + parent.getLocalBounds().toString();
        if (auto below = firstOutside (*child); below.isNotEmpty())
            return below;
    }
    return {};
}

void save (const juce::Image& image, const juce::String& name)
{
    auto file = thudtest::artefactFolder ("popup-scale").getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// What a popup looks like on screen: a call-out's content as the box shows it, a menu or a
// dialog at the scale its window is drawn with.
juce::Image pictureOf (juce::Component& window)
{
    if (auto* box = dynamic_cast<juce::CallOutBox*> (&window))
    {
        auto& shown = *box->getChildComponent (0);
        return shown.createComponentSnapshot (shown.getLocalBounds(), true, 1.0f);
    }
    const float scale = window.getDesktopScaleFactor() / juce::Desktop::getInstance().getGlobalScaleFactor();
    return window.createComponentSnapshot (window.getLocalBounds(), true, scale);
}

// The popups are small and full of text, whose hinting differs at every size: pictures are
// compared on the panel colour and at a quarter of the 100 % size, which keeps the layout and
// drops the glyph shapes. The tolerance is set by each popup itself: a scaled picture must be
// closer to the 100 % one than the 100 % picture moved by 8 pixels is, with a fifth to spare.
// Measured: 0.2-0.45 of that at 150 % and 200 %, 0.35-0.65 at 75 % (glyphs of 8 pixels are
// hinted differently), where a popup left unscaled or laid out anew differs by far more.
constexpr int reduction = 4;
constexpr int controlShift = 8;

juce::Image onPanel (const juce::Image& picture, int width, int height, int shiftX = 0)
{
    juce::Image out (juce::Image::RGB, width, height, true);
    juce::Graphics g (out);
    g.fillAll (juce::Colour (0xFF1C1F26));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (picture, juce::Rectangle<float> ((float) shiftX * width / picture.getWidth(), 0.0f, (float) width, (float) height));
    return out;
}

class PopupScale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! thudtest::hasDisplay())
            GTEST_SKIP() << "needs an X display";
        displayLock = std::make_unique<popuptest::DisplayLock>();
        editorSettings::file().deleteFile();
        editor = std::make_unique<KitEditor> (processor);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pump (100);
        editor->toFront (true);
        pump (50);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        editorSettings::file().deleteFile();
        pump (50);
    }

    // Opens a popup with `open`, finds its window with `find`, checks and saves its picture at
    // every size, then closes it with `close`.
    void everySize (const juce::String& name, const std::function<void()>& open,
                    const std::function<juce::Component*()>& find, const std::function<void (juce::Component&)>& close)
    {
        std::map<int, juce::Image> pictures;
        for (const int percent : percents)
        {
            editor->setScale (percent / 100.0);
            pump (50);
            open();
            ASSERT_TRUE (pumpUntil ([&] { return find() != nullptr; })) << name << " at " << percent;
            pump (200);   // boxes fade in
            auto* window = find();
            ASSERT_NE (window, nullptr);
            const auto picture = pictureOf (*window);
            save (picture, name + "-" + juce::String (percent));
            pictures[percent] = picture;
            const auto outside = firstOutside (*window);
            EXPECT_TRUE (outside.isEmpty()) << name << " at " << percent << " %: " << outside;

            juce::Component::SafePointer<juce::Component> safe (window);
            close (*window);
            ASSERT_TRUE (pumpUntil ([&] { return safe == nullptr || ! safe->isShowing(); })) << name;
            pump (50);
        }

        const auto& reference = pictures[100];
        const int w = std::max (1, reference.getWidth() / reduction), h = std::max (1, reference.getHeight() / reduction);
        const auto referenceSmall = onPanel (reference, w, h);
        const double moved = meanDifference (onPanel (reference, w, h, controlShift), referenceSmall);
        const double meanTolerance = 0.8 * moved;
        std::cout << name << " moved " << controlShift << " px: mean difference " << moved << "\n";
        ASSERT_GT (moved, 1.0) << name << ": the picture is too plain for the comparison to see anything";
        for (const int percent : percents)
        {
            const auto& p = pictures[percent];
            EXPECT_NEAR (p.getWidth(), reference.getWidth() * percent / 100.0, 3.0) << name << " at " << percent;
            EXPECT_NEAR (p.getHeight(), reference.getHeight() * percent / 100.0, 3.0) << name << " at " << percent;
            const double d = meanDifference (onPanel (p, w, h), referenceSmall);
            std::cout << name << " " << percent << " %: mean difference " << d << "\n";
            EXPECT_LT (d, meanTolerance) << name << " at " << percent;
        }
    }

    std::function<juce::Component*()> callOut()
    {
        return [] { return topDesktopComponent<juce::CallOutBox>(); };
    }
    static void dismissBox (juce::Component& c) { dynamic_cast<juce::CallOutBox&> (c).dismiss(); }

    std::unique_ptr<popuptest::DisplayLock> displayLock;   // released last
    KitProcessor processor;
    std::unique_ptr<KitEditor> editor;
};

TEST_F (PopupScale, OutputsPopup)
{
    everySize ("outputs", [this] { editor->getOutputsButton().triggerClick(); }, callOut(), dismissBox);
}

TEST_F (PopupScale, NotesPopup)
{
    everySize ("notes", [this] { editor->getNotesButton().triggerClick(); }, callOut(), dismissBox);
}

TEST_F (PopupScale, LivingTargetsPopup)
{
    juce::Button* targets = nullptr;
    for (const auto& item : editor->getSoundPage (0).getItems())
        if (item->definition.parameterId != nullptr && juce::String (item->definition.parameterId) == "kickLiving")
            targets = item->button.get();
    ASSERT_NE (targets, nullptr);
    everySize ("living-targets", [targets] { targets->triggerClick(); }, callOut(), dismissBox);
}

TEST_F (PopupScale, PresetMenu)
{
    auto& bar = editor->getPresetBar();
    const auto isMenu = [] (juce::Component& c) { return c.getName() == "menu"; };
    everySize ("preset-menu", [&bar] { bar.getPresetButton().triggerClick(); },
               [isMenu] { return topDesktopComponent<juce::Component> (isMenu); },
               [] (juce::Component&) { juce::PopupMenu::dismissAllActiveMenus(); });
}

TEST_F (PopupScale, SaveDialog)
{
    auto& bar = editor->getPresetBar();
    everySize ("save-dialog", [&bar] { bar.getSaveButton().triggerClick(); },
               [] { return topDesktopComponent<juce::AlertWindow>(); },
               [] (juce::Component& c) { c.exitModalState (0); });
}
} // namespace
