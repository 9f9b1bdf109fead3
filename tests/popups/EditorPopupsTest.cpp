// The popups and dialogs as the editor opens them: the header's Outputs and Notes buttons, every
// Living knob's Targets button and the preset bar. Opening and closing them many times, and
// closing the editor while one is open, must leave nothing behind and never reach a destroyed
// component (this executable also runs under AddressSanitizer).
#include "PopupTestSupport.h"

#include "editor/KitEditor.h"
#include "editor/NotesPopup.h"
#include "pages/PresetBar.h"
#include "pages/ToggleListPopup.h"
#include "PluginEntry.h"

#include <gtest/gtest.h>

using namespace thud;
using popuptest::pump;
using popuptest::pumpUntil;

namespace
{
juce::CallOutBox* findCallOutBox()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            return box;
    return nullptr;
}

juce::AlertWindow* findDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu")
            return c;
    return nullptr;
}

template <typename Content>
Content* contentOf (juce::CallOutBox* box)
{
    return box != nullptr && box->getNumChildComponents() > 0 ? dynamic_cast<Content*> (box->getChildComponent (0)) : nullptr;
}

// Clicks the button and waits for the call-out box it opens.
juce::CallOutBox* openFrom (juce::Button& button)
{
    button.triggerClick();
    pumpUntil ([] { return findCallOutBox() != nullptr; }, 2000);
    return findCallOutBox();
}

// Dismisses the box the way a click outside does, and waits until box and content are deleted.
bool dismissAndWait (juce::CallOutBox& box)
{
    juce::Component::SafePointer<juce::Component> safeBox (&box), safeContent (box.getChildComponent (0));
    box.dismiss();
    return pumpUntil ([&] { return safeBox == nullptr && safeContent == nullptr; }, 2000);
}

struct LivingButton
{
    juce::String parameterId;
    juce::TextButton* button;
    int pageIndex;
};

std::vector<LivingButton> targetsButtons (KitEditor& editor)
{
    std::vector<LivingButton> out;
    for (int p = 0; p < editor.getNumSoundPages(); ++p)
        for (const auto& item : editor.getSoundPage (p).getItems())
            if (item->definition.kind == ControlKind::Living && item->button != nullptr)
                out.push_back ({ item->definition.parameterId, item->button.get(), p });
    return out;
}

class EditorPopups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! thudtest::hasDisplay())
            GTEST_SKIP() << "needs an X display";
        displayLock = std::make_unique<popuptest::DisplayLock>();
        openEditor();
        baselineDesktop = juce::Desktop::getInstance().getNumComponents();
    }

    void TearDown() override
    {
        editor.reset();
        pump (30);
    }

    void openEditor()
    {
        editor = std::make_unique<KitEditor> (processor);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (juce::ComponentPeer::windowHasDropShadow);
        editor->setVisible (true);
        pump (50);
        editor->toFront (true);   // takes the X focus: the framework closes menus of a process without it
        pump (50);
    }

    void showPage (int pageIndex)
    {
        for (int s = 0; s < (int) processor.getDescription().sounds.size(); ++s)
            if (processor.getDescription().sounds[(size_t) s].pageIndex == pageIndex)
            {
                editor->selectSound (s);
                return;
            }
    }

    std::unique_ptr<popuptest::DisplayLock> displayLock;   // released last
    KitProcessor processor;
    std::unique_ptr<KitEditor> editor;
    int baselineDesktop = 0;
};

struct TargetsCase
{
    const char* livingId;
    std::vector<std::pair<const char*, const char*>> targets;
};

const std::vector<TargetsCase>& expectedTargets()
{
    static const std::vector<TargetsCase> table {
        { "kickLiving", { { "kickLivPitch", "Pitch" }, { "kickLivEnv", "Envelope (decay)" }, { "kickLivClick", "Click" } } },
        { "snareLiving", { { "snareLivPitch", "Pitch" }, { "snareLivTone", "Tone (filter)" }, { "snareLivEnv", "Envelope (decay)" } } },
        { "clapLiving", { { "clapLivTiming", "Timing (burst spacing)" }, { "clapLivTone", "Tone (filter)" },
                          { "clapLivReso", "Resonance" }, { "clapLivEnv", "Envelope (decay)" } } },
        { "hatLiving", { { "hatLivFilter", "Cutoff" }, { "hatLivReso", "Resonance" }, { "hatLivPitch", "Pitch" }, { "hatLivEnv", "Envelope (decay)" } } },
        { "openHatLiving", { { "openHatLivFilter", "Cutoff" }, { "openHatLivReso", "Resonance" },
                             { "openHatLivPitch", "Pitch" }, { "openHatLivEnv", "Envelope (decay)" } } },
    };
    return table;
}
} // namespace

TEST_F (EditorPopups, OutputsButtonOpensTheOutputsPopupPointingAtIt)
{
    auto* box = openFrom (editor->getOutputsButton());
    ASSERT_NE (box, nullptr);
    auto* popup = contentOf<ToggleListPopup> (box);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getNumToggles(), 6);
    EXPECT_EQ (popup->getToggle (5)->getButtonText(), "Reverb");
    EXPECT_EQ (box->getParentComponent(), nullptr);   // a window of its own
    EXPECT_TRUE (box->isOnDesktop());
    // The arrow points at the button: the box sits right below or above it, overlapping it horizontally.
    const auto button = editor->getOutputsButton().getScreenBounds();
    const auto boxArea = box->getScreenBounds();
    EXPECT_TRUE (boxArea.getX() < button.getRight() && boxArea.getRight() > button.getX()) << boxArea.toString();
    EXPECT_NE (&popup->getLookAndFeel(), &editor->getLookAndFeel());   // its own instance
    EXPECT_TRUE (dismissAndWait (*box));
}

TEST_F (EditorPopups, NotesButtonOpensTheNotesPopup)
{
    auto* box = openFrom (editor->getNotesButton());
    auto* popup = contentOf<NotesPopup> (box);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getBounds().getWidth(), 580);
    EXPECT_EQ (popup->getBounds().getHeight(), 406);
    EXPECT_NE (&popup->getLookAndFeel(), &editor->getLookAndFeel());
    EXPECT_TRUE (dismissAndWait (*box));
}

// The notes popup is a window of its own, out of reach of the editor's tooltip window (which
// only serves components in the editor's window): resting the pointer on its Reset or Default
// button must still bring up that button's tip. The real X pointer is moved there.
TEST_F (EditorPopups, NotesPopupButtonsShowTheirTooltips)
{
    auto* box = openFrom (editor->getNotesButton());
    auto* popup = contentOf<NotesPopup> (box);
    ASSERT_NE (popup, nullptr);
    // The pointer goes back where it was, also when a check below fails.
    struct PointerRestore
    {
        juce::Point<int> at = juce::Desktop::getMousePosition();
        ~PointerRestore() { juce::Desktop::setMousePosition (at); }
    } pointerRestore;
    pump (200);   // the box's window is mapped

    for (auto* button : { &popup->resetButton(), &popup->defaultButton() })
    {
        ASSERT_NE (button->getPeer(), nullptr);
        ASSERT_NE (button->getPeer(), editor->getPeer());
        // The pointer comes to rest on the button: the real X pointer is put there, and the
        // window gets the move event the window system would send (a warp alone is not always
        // reported, for example when the pointer already sits on that spot).
        const auto onButton = [&] { return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() == button; };
        const auto centre = button->getScreenBounds().getCentre();
        juce::Desktop::setMousePosition (centre);
        auto* peer = button->getPeer();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (centre.toFloat()), {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        pumpUntil (onButton, 500);
        ASSERT_TRUE (onButton()) << button->getButtonText();

        const auto tipVisibleOverButton = [&] {
            std::function<bool (juce::Component&)> search = [&] (juce::Component& c) {
                if (auto* tip = dynamic_cast<juce::TooltipWindow*> (&c); tip != nullptr && tip->isShowing())
                    return tip->getScreenBounds().expanded (40).contains (button->getScreenBounds().getCentre());
                for (auto* child : c.getChildren())
                    if (search (*child))
                        return true;
                return false;
            };
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (search (*desktop.getComponent (i)))
                    return true;
            return false;
        };
        EXPECT_TRUE (pumpUntil (tipVisibleOverButton, 3000)) << button->getButtonText();
    }
    EXPECT_TRUE (dismissAndWait (*box));
}

// Every Living knob's Targets button opens its own list, in the order and with the labels of the
// page data, and the popup's size follows from the count.
TEST_F (EditorPopups, EveryTargetsButtonOpensItsOwnList)
{
    const auto buttons = targetsButtons (*editor);
    ASSERT_EQ (buttons.size(), expectedTargets().size());
    for (const auto& expected : expectedTargets())
    {
        auto found = std::find_if (buttons.begin(), buttons.end(), [&] (const LivingButton& b) { return b.parameterId == expected.livingId; });
        ASSERT_NE (found, buttons.end()) << expected.livingId;
        showPage (found->pageIndex);
        pump (10);
        auto* box = openFrom (*found->button);
        auto* popup = contentOf<ToggleListPopup> (box);
        ASSERT_NE (popup, nullptr) << expected.livingId;
        EXPECT_EQ (popup->getHeading().getText(), "Living varies, per hit:");
        ASSERT_EQ (popup->getNumToggles(), (int) expected.targets.size()) << expected.livingId;
        for (size_t i = 0; i < expected.targets.size(); ++i)
        {
            EXPECT_EQ (popup->getToggle ((int) i)->getButtonText(), expected.targets[i].second) << expected.livingId;
            EXPECT_EQ (popup->getToggle ((int) i)->getToggleState(),
                       processor.getParameters().getRawParameterValue (expected.targets[i].first)->load() > 0.5f);
        }
        EXPECT_EQ (popup->getWidth(), 190);
        EXPECT_EQ (popup->getHeight(), expected.targets.size() == 3 ? 112 : 138) << expected.livingId;
        EXPECT_EQ (popup->getFooter().getHeight(), 0);
        ASSERT_TRUE (dismissAndWait (*box));
    }
}

// The whole route: a tick in the popup opened from the hats page changes the open hat's target at
// once, the host's listener hears it, and closing the popup changes nothing further.
TEST_F (EditorPopups, TickingATargetFromTheEditorReachesTheHostListener)
{
    popuptest::ParameterChangeRecorder host;
    processor.addListener (&host);
    const auto buttons = targetsButtons (*editor);
    auto openHat = std::find_if (buttons.begin(), buttons.end(), [] (const LivingButton& b) { return b.parameterId == "openHatLiving"; });
    ASSERT_NE (openHat, buttons.end());
    showPage (openHat->pageIndex);
    auto* box = openFrom (*openHat->button);
    auto* popup = contentOf<ToggleListPopup> (box);
    ASSERT_NE (popup, nullptr);
    auto* raw = processor.getParameters().getRawParameterValue ("openHatLivReso");
    ASSERT_EQ (raw->load(), 1.0f);
    popup->getToggle (1)->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return raw->load() == 0.0f; }, 1000));
    ASSERT_EQ (host.changes.size(), 1);
    EXPECT_EQ (host.changes[0].index, popuptest::parameterIndex (processor, "openHatLivReso"));
    EXPECT_EQ (host.changes[0].value, 0.0f);
    EXPECT_EQ (processor.getParameters().getRawParameterValue ("hatLivReso")->load(), 1.0f);   // the closed hat's stays
    ASSERT_TRUE (dismissAndWait (*box));
    EXPECT_EQ (host.changes.size(), 1);
    EXPECT_EQ (raw->load(), 0.0f);
    processor.removeListener (&host);
}

TEST_F (EditorPopups, EachPopupOpensAndClosesFiftyTimesLeavingNothing)
{
    std::vector<juce::Button*> openers { &editor->getOutputsButton(), &editor->getNotesButton() };
    for (const auto& b : targetsButtons (*editor))
        openers.push_back (b.button);

    for (auto* opener : openers)
    {
        for (int round = 0; round < 50; ++round)
        {
            if (auto* page = opener->findParentComponentOfClass<ControlPage>())
                for (int p = 0; p < editor->getNumSoundPages(); ++p)
                    if (&editor->getSoundPage (p) == page && ! page->isVisible())
                        showPage (p);
            auto* box = openFrom (*opener);
            ASSERT_NE (box, nullptr) << opener->getButtonText() << " round " << round;
            ASSERT_TRUE (dismissAndWait (*box)) << opener->getButtonText() << " round " << round;
        }
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), baselineDesktop) << opener->getButtonText();
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
    EXPECT_EQ (processor.getNoteMap().learnPad(), -1);
}

TEST_F (EditorPopups, DialogsAndMenuOpenAndCloseFiftyTimesLeavingNothing)
{
    auto& bar = editor->getPresetBar();
    auto& library = processor.getPresetLibrary();
    library.savePreset ("Loop/One");
    bar.refreshName();
    const auto presetsBefore = library.listPresets();

    for (int round = 0; round < 50; ++round)
    {
        for (auto* opener : { &bar.getSaveButton(), &bar.getDeleteButton() })
        {
            opener->triggerClick();
            ASSERT_TRUE (pumpUntil ([] { return findDialog() != nullptr; })) << round;
            juce::Component::SafePointer<juce::AlertWindow> dialog (findDialog());
            dialog->exitModalState (0);   // what Cancel and Escape do
            ASSERT_TRUE (pumpUntil ([&] { return dialog == nullptr; })) << round;
        }
        bar.getPresetButton().triggerClick();
        ASSERT_TRUE (pumpUntil ([] { return findMenuWindow() != nullptr; })) << round;
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (pumpUntil ([] { return findMenuWindow() == nullptr; })) << round;
    }
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), baselineDesktop);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (library.listPresets(), presetsBefore);
    EXPECT_EQ (library.currentKey(), "Loop/One");
}

// The dialog goes with the bar; a confirm that arrives afterwards cannot reach it.
TEST_F (EditorPopups, ClosingTheEditorWithTheSaveDialogOpen)
{
    auto& library = processor.getPresetLibrary();
    editor->getPresetBar().getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return findDialog() != nullptr; }));
    juce::Component::SafePointer<juce::AlertWindow> dialog (findDialog());
    dialog->getTextEditor ("name")->setText ("Should Not Exist", true);

    editor.reset();
    EXPECT_EQ (dialog, nullptr);   // closed with the editor, at once
    pump (100);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE (library.listPresets().contains ("Should Not Exist"));
    EXPECT_EQ (library.currentKey(), "Init");

    openEditor();   // a new editor works as before
    EXPECT_EQ (editor->getPresetBar().getPresetButton().getButtonText(), "Init");
}

TEST_F (EditorPopups, ClosingTheEditorWithTheDeleteDialogOpen)
{
    auto& library = processor.getPresetLibrary();
    library.savePreset ("Keep/Me");
    editor->getPresetBar().refreshName();
    editor->getPresetBar().getDeleteButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return findDialog() != nullptr; }));
    juce::Component::SafePointer<juce::AlertWindow> dialog (findDialog());
    // The confirm is already on its way when the editor goes.
    dialog->exitModalState (1);
    editor.reset();
    pump (100);
    EXPECT_EQ (dialog, nullptr);
    EXPECT_TRUE (library.fileForKey ("Keep/Me").existsAsFile());
    EXPECT_EQ (library.currentKey(), "Keep/Me");
}

TEST_F (EditorPopups, ClosingTheEditorWithTheMenuOpen)
{
    auto& library = processor.getPresetLibrary();
    library.savePreset ("Menu/Item");
    library.setCurrentKey ("Init");
    editor->getPresetBar().getPresetButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return findMenuWindow() != nullptr; }));
    editor.reset();
    ASSERT_TRUE (pumpUntil ([] { return findMenuWindow() == nullptr; }, 3000));
    EXPECT_EQ (library.currentKey(), "Init");
}

// A popup bound to the processor must not outlive the editor: the processor may go right after.
TEST_F (EditorPopups, ClosingTheEditorClosesOpenPopupsAtOnce)
{
    {
        auto* box = openFrom (editor->getNotesButton());
        auto* notes = contentOf<NotesPopup> (box);
        ASSERT_NE (notes, nullptr);
        notes->row (2).learn.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return processor.getNoteMap().learnPad() == 2; }));
        juce::Component::SafePointer<juce::Component> safeBox (box);
        editor.reset();
        EXPECT_EQ (safeBox, nullptr);
        EXPECT_EQ (processor.getNoteMap().learnPad(), -1);
        pump (50);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
    openEditor();
    for (int which = 0; which < 2; ++which)
    {
        // Taken from the editor of this round: the previous one is gone.
        juce::Button* opener = which == 0 ? &editor->getOutputsButton() : targetsButtons (*editor).front().button;
        auto* box = openFrom (*opener);
        ASSERT_NE (box, nullptr);
        juce::Component::SafePointer<juce::Component> safeBox (box);
        editor.reset();
        EXPECT_EQ (safeBox, nullptr);
        pump (50);
        openEditor();
    }
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), baselineDesktop);
}

// Processor and editor both go while a popup is open, as when a host removes the plug-in.
TEST (EditorPopupsTeardown, ProcessorDeletedRightAfterTheEditorWithAPopupOpen)
{
    SKIP_WITHOUT_DISPLAY();
    const int baseline = juce::Desktop::getInstance().getNumComponents();
    for (int which = 0; which < 2; ++which)
    {
        auto processor = std::make_unique<thud::KitPlugin>();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        editor->addToDesktop (0);
        editor->setVisible (true);
        auto* kitEditor = dynamic_cast<KitEditor*> (editor.get());
        ASSERT_NE (kitEditor, nullptr);
        auto& opener = which == 0 ? kitEditor->getOutputsButton() : kitEditor->getNotesButton();
        ASSERT_NE (openFrom (opener), nullptr);
        editor.reset();
        processor.reset();
        pump (50);   // a popup left behind would now touch freed parameters
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), baseline);
    }
}
