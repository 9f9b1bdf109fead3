// The toggle-list popup: its size rule, its layout, its bindings, and its two uses (the Living
// targets and the outputs popup).
#include "PopupTestSupport.h"

#include "editor/OutputsPopup.h"
#include "pages/ToggleListPopup.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using namespace thud;
using popuptest::pump;
using popuptest::pumpUntil;

namespace
{
// Takes the first `count` IDs of the table, three for the kick and then three for the clap, so
// count must be from 0 to 6. The labels are "Entry 0", "Entry 1" and so on.
std::vector<LivingTarget> makeEntries (int count)
{
    static const char* ids[] = { "kickLivPitch", "kickLivEnv", "kickLivClick", "clapLivTiming", "clapLivTone", "clapLivReso" };
    std::vector<LivingTarget> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back ({ ids[i], juce::String ("Entry ") + juce::String (i) });
    return entries;
}

// One row of the size table: the number of toggles and footer characters put in, and the popup
// size expected from them.
struct SizeCase
{
    const char* what;
    int entries;
    int footerChars;
    int width, height;
};

// Makes GoogleTest print the case's name instead of the struct's bytes. It is found through the
// argument's namespace, so it must stay in the same one as SizeCase.
void PrintTo (const SizeCase& c, std::ostream* os) { *os << c.what; }

class ToggleListSize : public ::testing::TestWithParam<SizeCase> {};
} // namespace

// Width 190 without footer, 280 with; height = base + 26 per entry, base 34 without footer and
// 42 + 15 x ceil(chars / 42) with one.
TEST_P (ToggleListSize, FollowsTheSizeRule)
{
    // The popup's toggles are bound to this processor's parameters, so the processor is declared
    // first and outlives the popup, here and in the tests below.
    KitProcessor processor;
    const auto& c = GetParam();
    // A count of 0 gives an empty string, which is the case without a footer.
    const juce::String footer = juce::String::repeatedString ("x", c.footerChars);
    ToggleListPopup popup (processor.getParameters(), "Heading", makeEntries (c.entries), footer);
    EXPECT_EQ (popup.getWidth(), c.width) << c.what;
    EXPECT_EQ (popup.getHeight(), c.height) << c.what;
    EXPECT_EQ (popup.getNumToggles(), c.entries);
}

// Three targets give 34 + 3 x 26 = 112. A footer of 100 characters takes three lines, so with six
// toggles the height is 42 + 45 + 156 = 243. The 42 and 43 character rows sit on either side of
// the line break: 42 + 15 + 26 = 83 against 42 + 30 + 26 = 98.
INSTANTIATE_TEST_SUITE_P (Table, ToggleListSize,
                          ::testing::Values (SizeCase { "3 targets", 3, 0, 190, 112 },
                                             SizeCase { "4 targets", 4, 0, 190, 138 },
                                             SizeCase { "no entries", 0, 0, 190, 34 },
                                             SizeCase { "100-char footer, 6 toggles", 6, 100, 280, 243 },
                                             SizeCase { "1-char footer", 0, 1, 280, 57 },
                                             SizeCase { "42-char footer is one line", 1, 42, 280, 83 },
                                             SizeCase { "43-char footer is two lines", 1, 43, 280, 98 }),
                          [] (const auto& info) { return popuptest::testName (info.param.what, info.index); });

// Counting bytes would give 84, hence two lines and a height of 72 instead of 57.
TEST (ToggleListPopup, FooterLengthCountsCodePointsNotBytes)
{
    KitProcessor processor;
    // 42 characters of two UTF-8 bytes each: still one line.
    const auto footer = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 42);
    ToggleListPopup popup (processor.getParameters(), "H", {}, footer);
    EXPECT_EQ (popup.getHeight(), 42 + 15);
}

TEST (ToggleListPopup, LaysOutHeadingTogglesAndFooterFromTheTop)
{
    KitProcessor processor;
    ToggleListPopup popup (processor.getParameters(), "Heading", makeEntries (6), juce::String::repeatedString ("y", 100));
    ASSERT_EQ (popup.getBounds(), juce::Rectangle<int> (0, 0, 280, 243));
    // 8 pixels are kept free on each side, 280 - 16 = 264. The heading ends at 6 + 22 = 28, where
    // the first toggle starts.
    EXPECT_EQ (popup.getHeading().getBounds(), juce::Rectangle<int> (8, 6, 264, 22));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (popup.getToggle (i)->getBounds(), juce::Rectangle<int> (8, 28 + 26 * i, 264, 26)) << i;
    // The rest, less 6 at its top: from 28 + 156 + 6 = 190 to 243 - 6 = 237.
    EXPECT_EQ (popup.getFooter().getBounds(), juce::Rectangle<int> (8, 190, 264, 47));
    EXPECT_EQ (popup.getFooter().getJustificationType(), juce::Justification::topLeft);
}

// The footer label is a child even when it has no text, so getFooter() can be used on any popup.
// The third toggle ends at 28 + 3 x 26 = 106, which leaves the bottom margin of 6.
TEST (ToggleListPopup, EmptyFooterStillExistsWithZeroHeight)
{
    KitProcessor processor;
    ToggleListPopup popup (processor.getParameters(), "Living varies, per hit:", makeEntries (3), {});
    EXPECT_EQ (popup.getFooter().getHeight(), 0);
    EXPECT_EQ (popup.getFooter().getParentComponent(), &popup);
    EXPECT_EQ (popup.getToggle (2)->getBottom(), 112 - 6);
}

TEST (ToggleListPopup, TinyBoundsNeverGoNegative)
{
    KitProcessor processor;
    ToggleListPopup popup (processor.getParameters(), "H", makeEntries (2), "footer");
    // Two side margins of 8 do not fit into a width of 10: plain subtraction would give 10 - 16 =
    // -6. The same goes for the height, which is used up before the first toggle.
    popup.setSize (10, 8);
    for (auto* child : popup.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
}

TEST (ToggleListPopup, HeadingStyleAndOwnLookAndFeel)
{
    KitProcessor processor;
    ToggleListPopup popup (processor.getParameters(), "Living varies, per hit:", makeEntries (1), {});
    EXPECT_EQ (popup.getHeading().getText(), "Living varies, per hit:");
    EXPECT_TRUE (popup.getHeading().getFont().isBold());
    EXPECT_FLOAT_EQ (popup.getHeading().getFont().getHeight(), 12.0f);
    EXPECT_EQ (popup.getHeading().findColour (juce::Label::textColourId), juce::Colour (0xFFE6E9EF));
    EXPECT_FLOAT_EQ (popup.getFooter().getFont().getHeight(), 11.0f);
    // Its own instance, not the framework's default: it lives in a window outside the editor.
    EXPECT_NE (&popup.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    // The type matters as well as the instance: the popup has to be drawn in the plug-in's style.
    EXPECT_NE (dynamic_cast<DrumLookAndFeel*> (&popup.getLookAndFeel()), nullptr);
}

// Ticking a box changes the parameter immediately and reaches the host's listener (the
// AudioProcessorListener through which the VST3 wrapper reports edits to the host).
TEST (ToggleListPopup, TickingABoxChangesItsParameterAndNotifiesTheHost)
{
    KitProcessor processor;
    popuptest::ParameterChangeRecorder host;
    processor.addListener (&host);
    // Points at the atomic value inside the parameter tree, so it can be polled below and shows
    // each change without another lookup.
    auto* raw = processor.getParameters().getRawParameterValue ("kickLivClick");
    ASSERT_EQ (raw->load(), 1.0f);   // Living targets are on by default

    ToggleListPopup popup (processor.getParameters(), ToggleListPopup::livingHeading, makeEntries (3), {});
    // The third entry is kickLivClick, the parameter watched through `raw`.
    auto* click = popup.getToggle (2);
    ASSERT_TRUE (click->getToggleState());
    click->triggerClick();
    // The click is delivered by the message loop, so nothing has changed yet when triggerClick
    // returns.
    ASSERT_TRUE (pumpUntil ([&] { return raw->load() == 0.0f; }, 1000));
    EXPECT_FALSE (click->getToggleState());
    // Listeners are told a parameter's index, not its ID, so the ID is translated before
    // comparing.
    const int index = popuptest::parameterIndex (processor, "kickLivClick");
    ASSERT_GE (index, 0);
    ASSERT_FALSE (host.changes.isEmpty());
    EXPECT_EQ (host.changes.getLast().index, index);
    EXPECT_EQ (host.changes.getLast().value, 0.0f);
    // The other two targets were not touched.
    EXPECT_EQ (processor.getParameters().getRawParameterValue ("kickLivPitch")->load(), 1.0f);
    EXPECT_EQ (processor.getParameters().getRawParameterValue ("kickLivEnv")->load(), 1.0f);
    // The recorder is destroyed before the processor, which would otherwise be left with a
    // dangling listener.
    processor.removeListener (&host);
}

TEST (ToggleListPopup, UnknownParameterGivesABoxThatChangesNothing)
{
    KitProcessor processor;
    popuptest::ParameterChangeRecorder host;
    processor.addListener (&host);
    // An ID that no parameter has, a null ID and a valid one. The valid one comes last, so that a
    // skipped entry would show up as a wrong binding.
    std::vector<LivingTarget> entries { { "noSuchParameter", "Ghost" }, { nullptr, "Null" }, { "kickLivPitch", "Pitch" } };
    ToggleListPopup popup (processor.getParameters(), "H", entries, {});
    ASSERT_EQ (popup.getNumToggles(), 3);
    popup.getToggle (0)->triggerClick();
    popup.getToggle (1)->triggerClick();
    // There is no change to wait for, so the messages simply run for a while to give the clicks
    // time to arrive.
    pump (50);
    EXPECT_TRUE (host.changes.isEmpty());
    // The bound one still works, so the unbound ones did not shift the bindings.
    popup.getToggle (2)->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! host.changes.isEmpty(); }, 1000));
    EXPECT_EQ (host.changes.getLast().index, popuptest::parameterIndex (processor, "kickLivPitch"));
    processor.removeListener (&host);
}

TEST (OutputsPopup, ListsSixTogglesInSoundOrderWithTheReverbLast)
{
    KitProcessor processor;
    auto& tree = processor.getParameters();
    // Changing parameters in another order first must not change the list.
    tree.getParameter ("reverbOwnOut")->setValueNotifyingHost (1.0f);
    // The kick is set after the reverb although it comes first in the list.
    tree.getParameter ("kickOwnOut")->setValueNotifyingHost (1.0f);

    auto popup = OutputsPopup::create (tree, processor.getDescription());
    const juce::StringArray expected { "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Reverb" };
    ASSERT_EQ (popup->getNumToggles(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (popup->getToggle (i)->getButtonText(), expected[i]);
    // The boxes take over the values the parameters already had when the popup was created: kick
    // and reverb on, snare off.
    EXPECT_TRUE (popup->getToggle (0)->getToggleState());
    EXPECT_FALSE (popup->getToggle (1)->getToggleState());
    EXPECT_TRUE (popup->getToggle (5)->getToggleState());
    EXPECT_EQ (popup->getHeading().getText(), "Own output for:");
    EXPECT_EQ (popup->getWidth(), 280);

    const auto footer = popup->getFooter().getText();
    EXPECT_TRUE (footer.startsWith ("Anything left off plays through Main. Anything on plays through its own stereo output "
                                    "(named after the drum), which you send to a mixer track in your DAW."));
    EXPECT_TRUE (footer.endsWith ("Processing > choose a mixer track for each output."));
    // Integer form of ceil(length / 42): 42 characters give 83 / 42 = 1 line, 43 give 84 / 42 = 2.
    const int lines = (footer.length() + 41) / 42;
    EXPECT_EQ (popup->getHeight(), 42 + 15 * lines + 26 * 6);
}

TEST (OutputsPopup, ReverbToggleDrivesReverbOwnOut)
{
    KitProcessor processor;
    auto popup = OutputsPopup::create (processor.getParameters(), processor.getDescription());
    // Index 5 is the reverb, after the five drums.
    popup->getToggle (5)->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return processor.getParameters().getRawParameterValue ("reverbOwnOut")->load() > 0.5f; }, 1000));
    // Each drum's own output must still be off, so the reverb toggle is not bound to a drum's
    // parameter by mistake.
    for (const auto& s : processor.getDescription().sounds)
        EXPECT_EQ (processor.getParameters().getRawParameterValue (s.ownOutId)->load(), 0.0f) << s.name;
}

// Host automation arrives on another thread; the attachment moves the box on the message thread.
TEST (OutputsPopup, AutomatingSnareOwnOutFromAnotherThreadMovesTheSnareToggle)
{
    KitProcessor processor;
    auto popup = OutputsPopup::create (processor.getParameters(), processor.getDescription());
    auto* snare = popup->getToggle (1);
    ASSERT_EQ (snare->getButtonText(), "Snare");
    ASSERT_FALSE (snare->getToggleState());

    auto* parameter = processor.getParameters().getParameter ("snareOwnOut");
    std::thread automation ([parameter] { parameter->setValueNotifyingHost (1.0f); });
    // The thread has ended before any message is pumped, so the box can only move through the
    // update that the attachment left for the message thread.
    automation.join();
    EXPECT_TRUE (pumpUntil ([&] { return snare->getToggleState(); }, 2000));

    // The way back is tested too, since a box that can only be switched on would pass the first
    // half.
    std::thread back ([parameter] { parameter->setValueNotifyingHost (0.0f); });
    back.join();
    EXPECT_TRUE (pumpUntil ([&] { return ! snare->getToggleState(); }, 2000));
    // Every toggle but the snare's, index 1. They start off in a new processor and must have
    // stayed so.
    for (int i : { 0, 2, 3, 4, 5 })
        EXPECT_FALSE (popup->getToggle (i)->getToggleState()) << i;
}
