// The click points that the hosted popup tests use, checked against the real layout of
// the popup opened from an in-process editor.
#include "PopupGeometry.h"
#include "PopupTestSupport.h"

#include "editor/KitEditor.h"
#include "pages/ToggleListPopup.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>


using namespace thud;

TEST (OutputsPopupGeometry, MatchesTheHostedClickPoints)
{
    SKIP_WITHOUT_DISPLAY();
    KitProcessor processor;
    KitEditor editor (processor);
    editor.setTopLeftPosition (60, 40);   // where the hosted test shows its window
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.toFront (true);
    popuptest::pump (50);

    auto& button = editor.getOutputsButton();
    // The centre works out as (550 + 242 + 42, 14 + 14) = (834, 28) inside the editor.
    EXPECT_EQ (button.getBounds().getCentre(), juce::Point<int> (popupgeometry::outputsButtonCentreX, popupgeometry::outputsButtonCentreY));
    button.triggerClick();
    juce::CallOutBox* box = nullptr;
    // The call-out box is a desktop window of its own, not a child of the editor, so it is looked
    // for among the desktop's components until the posted click has opened it.
    ASSERT_TRUE (popuptest::pumpUntil ([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* b = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                box = b;
        return box != nullptr;
    }));
    auto* popup = dynamic_cast<ToggleListPopup*> (box->getChildComponent (0));
    ASSERT_NE (popup, nullptr);
    // The hosted test knows only the button's centre and subtracts half its size, (42, 14), to get
    // this corner. Offsets are therefore measured from here.
    const auto origin = button.getScreenPosition();
    for (int i = 0; i < popup->getNumToggles(); ++i)
    {
        auto* toggle = popup->getToggle (i);
        // The tick box sits at the left of the row; aim a little inside it.
        const auto tick = toggle->getScreenPosition() + juce::Point<int> (12, toggle->getHeight() / 2);
        // Row 0 is expected at (-78, 85) from the button's corner and row 5, the reverb, at (-78,
        // 85 + 130) = (-78, 215).
        EXPECT_EQ (tick - origin, juce::Point<int> (popupgeometry::toggleOffsetX, popupgeometry::toggleOffsetY + 26 * i)) << i;
    }
    juce::Component::SafePointer<juce::Component> safe (box);
    box->dismiss();
    // dismiss only posts a request. The message loop has to run until the box is gone, while the
    // editor it was opened from still exists.
    popuptest::pumpUntil ([&] { return safe == nullptr; });
}

TEST (OutputsPopupGeometry, KickTargetsClickPoints)
{
    SKIP_WITHOUT_DISPLAY();
    KitProcessor processor;
    KitEditor editor (processor);
    editor.setTopLeftPosition (60, 40);
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.toFront (true);
    popuptest::pump (50);

    // Found by its kind, because the page offers no getter for it. The item keeps ownership of the
    // button.
    juce::TextButton* targets = nullptr;
    for (const auto& item : editor.getSoundPage (0).getItems())
        if (item->definition.kind == ControlKind::Living)
            targets = item->button.get();
    ASSERT_NE (targets, nullptr);
    // Screen positions are subtracted because the button lies on a page and its own bounds are not
    // relative to the editor. The expected centre is (857, 472).
    const auto centre = targets->getScreenBounds().getCentre() - editor.getScreenPosition();
    EXPECT_EQ (centre, juce::Point<int> (popupgeometry::kickTargetsCentreX, popupgeometry::kickTargetsCentreY));
    // The hosted test takes half of this size, (29, 11), from the centre to find the button's
    // corner, so a changed size would shift all of its row clicks.
    EXPECT_EQ (targets->getWidth(), popupgeometry::kickTargetsWidth);
    EXPECT_EQ (targets->getHeight(), popupgeometry::kickTargetsHeight);
    targets->triggerClick();
    juce::CallOutBox* box = nullptr;
    ASSERT_TRUE (popuptest::pumpUntil ([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* b = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                box = b;
        return box != nullptr;
    }));
    auto* popup = dynamic_cast<ToggleListPopup*> (box->getChildComponent (0));
    ASSERT_NE (popup, nullptr);
    for (int i = 0; i < popup->getNumToggles(); ++i)
    {
        auto* toggle = popup->getToggle (i);
        const auto tick = toggle->getScreenPosition() + juce::Point<int> (12, toggle->getHeight() / 2);
        // Measured from the Targets button here. The Click target in row 2 is expected at (-46, 79
        // + 52) = (-46, 131).
        EXPECT_EQ (tick - targets->getScreenPosition(), juce::Point<int> (popupgeometry::targetOffsetX, popupgeometry::targetOffsetY + 26 * i)) << i;
    }
    juce::Component::SafePointer<juce::Component> safe (box);
    box->dismiss();
    popuptest::pumpUntil ([&] { return safe == nullptr; });
}
