// The outputs popup as a host meets it: the built bundle loaded through VST3 hosting, its editor
// in a real X window, the Outputs button and a tick box clicked with the X pointer. The host's
// copy of the parameter (what the wrapper reports through its component handler) must follow.
#include "support/DisplayLock.h"
#include "HostedPlugin.h"
#include "PopupGeometry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounterHiRes() < end)
        pump (10);
    return condition();
}

bool run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command) && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}

// A move and a click in one xdotool connection: the pointer of an Xvfb without a window manager
// does not stay where a finished xdotool left it.
bool clickAt (juce::Point<int> p)
{
    return run ({ "xdotool", "mousemove", juce::String (p.x), juce::String (p.y), "sleep", "0.2", "click", "1", "sleep", "0.2" });
}

using DisplayLock = thudtest::DisplayLock;

// By display name: the VST3 wrapper gives hosts numeric parameter IDs.
juce::AudioProcessorParameter* byName (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

bool haveXdotool() { return run ({ "sh", "-c", "command -v xdotool" }); }
} // namespace

TEST (HostedOutputsPopup, ClickingATickBoxChangesTheHostsParameter)
{
    if (! thudtest::hasDisplay() || ! haveXdotool())
        GTEST_SKIP() << "needs an X display and xdotool";
    const DisplayLock lock;

    thudtest::HostedPlugin plugin;
    ASSERT_TRUE (plugin) << plugin.error;
    plugin->prepareToPlay (48000.0, 512);
    auto* snare = byName (*plugin, "Snare Own Output");
    auto* reverb = byName (*plugin, "Reverb Own Output");
    ASSERT_NE (snare, nullptr);
    ASSERT_NE (reverb, nullptr);
    ASSERT_EQ (snare->getValue(), 0.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (60, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->toFront (true);
    pump (1500);   // the plug-in's window is embedded and painted

    const auto screen = editor->getScreenPosition();
    const auto button = screen + juce::Point<int> (popupgeometry::outputsButtonCentreX, popupgeometry::outputsButtonCentreY);
    const auto buttonTopLeft = button - juce::Point<int> (42, 14);
    ASSERT_TRUE (clickAt (button));
    pump (600);   // the call-out box opens and fades in

    const auto shot = thudtest::artefactFolder ("popups").getChildFile ("hosted-outputs-popup.png");
    shot.deleteFile();
    run ({ "import", "-window", "root", "-crop", "700x420+" + juce::String (button.x - 350) + "+" + juce::String (screen.y),
           shot.getFullPathName() });

    // Row 1 is the snare, row 5 the reverb.
    ASSERT_TRUE (clickAt (buttonTopLeft + juce::Point<int> (popupgeometry::toggleOffsetX, popupgeometry::toggleOffsetY + 26 * 1)));
    EXPECT_TRUE (pumpUntil ([&] { return snare->getValue() > 0.5f; }, 2000)) << "the host never saw the snare's own output switch on";
    ASSERT_TRUE (clickAt (buttonTopLeft + juce::Point<int> (popupgeometry::toggleOffsetX, popupgeometry::toggleOffsetY + 26 * 5)));
    EXPECT_TRUE (pumpUntil ([&] { return reverb->getValue() > 0.5f; }, 2000));
    ASSERT_TRUE (clickAt (buttonTopLeft + juce::Point<int> (popupgeometry::toggleOffsetX, popupgeometry::toggleOffsetY + 26 * 1)));
    EXPECT_TRUE (pumpUntil ([&] { return snare->getValue() < 0.5f; }, 2000));
    EXPECT_GT (reverb->getValue(), 0.5f);
    for (const auto* name : { "Kick Own Output", "Clap Own Output", "Closed Hat Own Output", "Open Hat Own Output" })
    {
        auto* other = byName (*plugin, name);
        ASSERT_NE (other, nullptr) << name;
        EXPECT_EQ (other->getValue(), 0.0f) << name;
    }

    editor->removeFromDesktop();
    editor.reset();
    pump (100);
}

// A Living target ticked in the popup of the kick's Targets button reaches the host at once.
TEST (HostedOutputsPopup, TickingAKickTargetChangesTheHostsParameter)
{
    if (! thudtest::hasDisplay() || ! haveXdotool())
        GTEST_SKIP() << "needs an X display and xdotool";
    const DisplayLock lock;

    thudtest::HostedPlugin plugin;
    ASSERT_TRUE (plugin) << plugin.error;
    plugin->prepareToPlay (48000.0, 512);
    auto* click = byName (*plugin, "Kick Living: Click");
    auto* pitch = byName (*plugin, "Kick Living: Pitch");
    ASSERT_NE (click, nullptr);
    ASSERT_NE (pitch, nullptr);
    ASSERT_EQ (click->getValue(), 1.0f);   // targets are on by default

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (60, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->toFront (true);
    pump (1500);

    const auto screen = editor->getScreenPosition();
    const auto button = screen + juce::Point<int> (popupgeometry::kickTargetsCentreX, popupgeometry::kickTargetsCentreY);
    const auto buttonTopLeft = button - juce::Point<int> (popupgeometry::kickTargetsWidth / 2, popupgeometry::kickTargetsHeight / 2);
    ASSERT_TRUE (clickAt (button));
    pump (600);
    const auto shot = thudtest::artefactFolder ("popups").getChildFile ("hosted-kick-targets.png");
    shot.deleteFile();
    run ({ "import", "-window", "root", "-crop", "400x300+" + juce::String (button.x - 200) + "+" + juce::String (button.y - 40),
           shot.getFullPathName() });

    // Rows: Pitch, Envelope (decay), Click.
    ASSERT_TRUE (clickAt (buttonTopLeft + juce::Point<int> (popupgeometry::targetOffsetX, popupgeometry::targetOffsetY + 26 * 2)));
    EXPECT_TRUE (pumpUntil ([&] { return click->getValue() < 0.5f; }, 2000)) << "the host never saw the Click target switch off";
    EXPECT_EQ (pitch->getValue(), 1.0f);

    editor->removeFromDesktop();
    editor.reset();
    pump (100);
    EXPECT_LT (click->getValue(), 0.5f);   // closing the popup and editor changed nothing further
}
