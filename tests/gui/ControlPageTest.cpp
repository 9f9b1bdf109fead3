// The data-driven control pages: their contents, their fixed grid and their bindings.
#include "GuiTestSupport.h"

#include "definition/ParameterCatalogue.h"
#include "pages/ControlPage.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using thud::ControlKind;
using thud::ControlPage;
using thud::PageDefinition;

using Builder = PageDefinition (*)();

// One expected section frame. The row counts from zero (the failure message adds one), and left
// and width are pixels within the page.
struct SectionCase
{
    const char* page;
    Builder build;
    int row;
    const char* title;
    int left;
    int width;
};

class SectionGrid : public testing::TestWithParam<SectionCase> {};

TEST_P (SectionGrid, SectionSitsAtItsGridPosition)
{
    // Declared before the page so that it is destroyed after it: the page's attachments must not
    // outlive the parameters they are bound to.
    thudtest::PreparedKit kit;
    const auto& c = GetParam();
    ControlPage page (kit.processor.getParameters(), c.build(), 0xFF123456);
    page.setBounds (0, 0, 1060, 272);

    // Title and row must both match, so a section that moved to the other row is reported as
    // missing, not as misplaced.
    const thud::SectionFrame* found = nullptr;
    for (const auto& f : page.getSectionFrames())
        if (f.title == c.title && f.y == c.row * ControlPage::rowHeight)
            found = &f;
    ASSERT_NE (found, nullptr) << c.page << " has no section " << c.title << " in row " << c.row + 1;
    EXPECT_EQ (found->x, c.left);
    EXPECT_EQ (found->width, c.width);
    EXPECT_EQ (found->height, 136);
}

// Widths are sums of control slots, 84 for a plain control and 148 for a Living one: 336 is four
// plain slots, 296 two Living ones. Neighbouring sections are 22 apart, so after a first section
// at 6 with width 336 the next starts at 6 + 336 + 22 = 364, and a third at 364 + 336 + 22 = 722.
// Changing the number of controls in a section therefore shifts the left edge of those after it in
// its row.
INSTANTIATE_TEST_SUITE_P (Pages, SectionGrid, testing::Values (
    SectionCase { "kick", thud::makeKickPage, 0, "PITCH", 6, 336 },
    SectionCase { "kick", thud::makeKickPage, 0, "ENVELOPE", 364, 336 },
    SectionCase { "kick", thud::makeKickPage, 0, "SUB", 722, 168 },
    SectionCase { "kick", thud::makeKickPage, 1, "CLICK", 6, 336 },
    SectionCase { "kick", thud::makeKickPage, 1, "OUTPUT", 364, 336 },
    SectionCase { "kick", thud::makeKickPage, 1, "LIVING", 722, 148 },
    SectionCase { "snare", thud::makeSnarePage, 0, "SNARE", 6, 336 },
    SectionCase { "snare", thud::makeSnarePage, 0, "ENVELOPE", 364, 168 },
    SectionCase { "snare", thud::makeSnarePage, 1, "OUTPUT", 6, 252 },
    SectionCase { "snare", thud::makeSnarePage, 1, "LIVING", 280, 148 },
    SectionCase { "clap", thud::makeClapPage, 0, "CLAP", 6, 336 },
    SectionCase { "clap", thud::makeClapPage, 0, "ENVELOPE", 364, 84 },
    SectionCase { "clap", thud::makeClapPage, 1, "OUTPUT", 6, 252 },
    SectionCase { "clap", thud::makeClapPage, 1, "LIVING", 280, 148 },
    SectionCase { "hats", thud::makeHatsPage, 0, "SOURCE", 6, 252 },
    SectionCase { "hats", thud::makeHatsPage, 0, "FILTER", 280, 336 },
    SectionCase { "hats", thud::makeHatsPage, 0, "ENVELOPE", 638, 252 },
    SectionCase { "hats", thud::makeHatsPage, 1, "OUTPUT", 6, 336 },
    SectionCase { "hats", thud::makeHatsPage, 1, "CHOKE", 364, 84 },
    SectionCase { "hats", thud::makeHatsPage, 1, "LIVING", 470, 296 },
    SectionCase { "reverb", thud::makeReverbPage, 0, "REVERB", 6, 252 },
    SectionCase { "reverb", thud::makeReverbPage, 0, "MASTER", 280, 168 }));

// The section count covers both rows together; the name becomes part of the test's name.
struct PageCase { const char* name; Builder build; int sections; };
class EveryPage : public testing::TestWithParam<PageCase> {};

// Each control's widget and label sit on the fixed grid, whatever the page's own size.
TEST_P (EveryPage, ControlsSitOnTheFixedGrid)
{
    thudtest::PreparedKit kit;
    ControlPage page (kit.processor.getParameters(), GetParam().build(), 0xFF39C6F4);
    page.setBounds (0, 0, 1060, 272);
    EXPECT_EQ ((int) page.getSectionFrames().size(), GetParam().sections);

    // Runs on across the sections, because the page keeps its items in one flat list in the same
    // order as its frames. Each frame takes items until its width is used up: a frame at 6 with
    // width 336 takes plain controls at 6, 90, 174 and 258, and stops at 342.
    size_t next = 0;
    for (const auto& f : page.getSectionFrames())
    {
        int cx = f.x;
        while (next < page.getItems().size() && cx < f.x + f.width)
        {
            const auto& item = *page.getItems()[next++];
            const int y = f.y;
            // A toggle carries its text on the button and hides its label, so the label's place is
            // not checked. For the others the label is 96 wide on a slot of 84 and overhangs it by
            // 6 on each side.
            if (item.definition.kind != ControlKind::Toggle) {
                EXPECT_EQ (item.label->getBounds(), juce::Rectangle<int> (cx - 6, y + 18, 96, 14)) << item.definition.parameterId;
            }
            if (item.slider != nullptr) {
                EXPECT_EQ (item.slider->getBounds(), juce::Rectangle<int> (cx + 2, y + 34, 80, 98));
            }
            if (item.comboBox != nullptr) {
                EXPECT_EQ (item.comboBox->getBounds(), juce::Rectangle<int> (cx + 3, y + 60, 78, 26));
            }
            if (item.definition.kind == ControlKind::Toggle) {
                EXPECT_EQ (item.button->getBounds(), juce::Rectangle<int> (cx + 4, y + 60, 76, 26));
            }
            // A Living control has its knob in the first 84 pixels, checked above as for a plain
            // knob, and its button from 86 to 144 of the 148.
            if (item.definition.kind == ControlKind::Living) {
                EXPECT_EQ (item.button->getBounds(), juce::Rectangle<int> (cx + 86, y + 61, 58, 22));
            }
            cx += item.definition.kind == ControlKind::Living ? 148 : 84;
        }
        // Fails both when the items run out before the frame is full and when the last one sticks
        // out past its right edge.
        EXPECT_EQ (cx, f.x + f.width) << f.title;
    }
    // Items left over here would belong to no frame.
    EXPECT_EQ (next, page.getItems().size());

    // A second layout pass, at another size, rebuilds the same frames and moves nothing.
    const auto frames = page.getSectionFrames();
    // The first item's label stands in for all the widgets in this check.
    const auto firstSlider = page.getItems().front()->label->getBounds();
    page.setBounds (0, 0, 400, 100);
    // The frames were copied before the resize, so this compares old with new. A layout pass that
    // appended to the list without clearing it would double the count. It is an assertion because
    // the loop below indexes both lists.
    ASSERT_EQ (page.getSectionFrames().size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ (page.getSectionFrames()[i].x, frames[i].x);
    EXPECT_EQ (page.getItems().front()->label->getBounds(), firstSlider);
}

// Labels show in capitals; every widget is bound to an existing parameter of the right kind.
TEST_P (EveryPage, WidgetsAreLabelledAndBound)
{
    thudtest::PreparedKit kit;
    auto& tree = kit.processor.getParameters();
    ControlPage page (tree, GetParam().build(), 0xFF39C6F4);
    page.setBounds (0, 0, 1060, 272);

    for (const auto& itemPointer : page.getItems())
    {
        const auto& item = *itemPointer;
        const auto& d = item.definition;
        // Adds the parameter's id to every failure in this pass of the loop, since the checks
        // themselves don't name the control.
        SCOPED_TRACE (d.parameterId);
        auto* parameter = tree.getParameter (d.parameterId);
        ASSERT_NE (parameter, nullptr);
        EXPECT_FALSE (d.tooltip.isEmpty());
        EXPECT_EQ (item.label->getText(), d.label.toUpperCase());
        EXPECT_NE (item.label->getText(), d.label);   // stored in mixed case, so the upper-casing shows

        switch (d.kind)
        {
            // Living shares the knob's checks, since it is a knob with an extra button; that
            // button and its targets are checked after the switch.
            case ControlKind::Knob:
            case ControlKind::Living:
                ASSERT_NE (item.slider, nullptr);
                EXPECT_NE (item.sliderAttachment, nullptr);
                EXPECT_EQ (item.slider->getTooltip(), d.tooltip);
                EXPECT_EQ (item.slider->findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xFF39C6F4u);
                EXPECT_EQ (item.slider->getTextBoxWidth(), 88);
                EXPECT_EQ (item.slider->getTextBoxHeight(), 18);
                EXPECT_TRUE (item.slider->isTextBoxEditable());
                break;
            case ControlKind::Choice:
            {
                ASSERT_NE (item.comboBox, nullptr);
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (choice, nullptr);
                // Must hold before the loop, which uses the same index on both lists.
                ASSERT_EQ (item.comboBox->getNumItems(), choice->choices.size());
                for (int i = 0; i < choice->choices.size(); ++i)
                    EXPECT_EQ (item.comboBox->getItemText (i), choice->choices[i]);
                // A matching selection shows that the box took over the parameter's current value,
                // not only its list of choices.
                EXPECT_EQ (item.comboBox->getSelectedItemIndex(), choice->getIndex());
                break;
            }
            case ControlKind::Toggle:
                ASSERT_NE (item.button, nullptr);
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                // The button keeps the mixed-case text; only the label is put in capitals.
                EXPECT_EQ (item.button->getButtonText(), d.label);
                EXPECT_FALSE (item.label->isVisible());
                break;
        }

        if (d.kind == ControlKind::Living)
        {
            ASSERT_NE (item.button, nullptr);
            EXPECT_EQ (item.button->getButtonText(), "Targets");
            EXPECT_EQ (item.button->getTooltip(), "Choose what Living varies on each hit");
            EXPECT_GE (d.livingTargets.size(), 3u);
            for (const auto& t : d.livingTargets)
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (tree.getParameter (t.parameterId)), nullptr) << t.parameterId;
        }
        else
        {
            EXPECT_TRUE (d.livingTargets.empty());
        }
    }
}

// The function at the end names each case after its page. GoogleTest needs these names to be
// unique and made of letters and digits, so a new page's name can hold no spaces.
INSTANTIATE_TEST_SUITE_P (Pages, EveryPage, testing::Values (
    PageCase { "Kick", thud::makeKickPage, 6 }, PageCase { "Snare", thud::makeSnarePage, 4 },
    PageCase { "Clap", thud::makeClapPage, 4 }, PageCase { "Hats", thud::makeHatsPage, 6 },
    PageCase { "Reverb", thud::makeReverbPage, 2 }),
    [] (const testing::TestParamInfo<PageCase>& info) { return std::string (info.param.name); });

// Every parameter a user plays with appears on exactly one page; mutes and own outputs live on
// the pads and in the outputs popup, Living switches behind the Targets buttons.
TEST (ControlPages, CoverEveryParameterOnce)
{
    // Counts appearances over all the pages. A Living target counts like a control of its own, so
    // a switch that was both a target and a visible control would come to 2 and fail.
    std::map<juce::String, int> shown;
    for (auto build : { thud::makeKickPage, thud::makeSnarePage, thud::makeClapPage, thud::makeHatsPage, thud::makeReverbPage })
        for (const auto& row : build().rows)
            for (const auto& section : row)
                for (const auto& control : section.controls)
                {
                    ++shown[control.parameterId];
                    for (const auto& t : control.livingTargets)
                        ++shown[t.parameterId];
                }

    // Goes through the catalogue, not the map, so a control with an id the catalogue lacks passes
    // here. The null check on the parameter in WidgetsAreLabelledAndBound catches that case.
    for (const auto& spec : thud::parameterSpecs())
    {
        const juce::String id (spec.id);
        // These two endings are the only exemption: a new parameter with any other ending must be
        // put on a page, or its count is 0 and the test fails.
        if (id.endsWith ("Mute") || id.endsWith ("OwnOut"))
            EXPECT_EQ (shown.count (id), 0u) << spec.id;
        else
            EXPECT_EQ (shown[id], 1) << spec.id;
    }
}

TEST (ControlPages, LabelsAreShownInCapitals)
{
    thudtest::PreparedKit kit;
    ControlPage kick (kit.processor.getParameters(), thud::makeKickPage(), 0xFFFF5E8A);
    ControlPage hats (kit.processor.getParameters(), thud::makeHatsPage(), 0xFF39C6F4);
    // A set, so a label that both pages use still counts as 1.
    std::set<juce::String> labels;
    for (auto* page : { &kick, &hats })
        for (const auto& item : page->getItems())
            labels.insert (item->label->getText());
    EXPECT_EQ (labels.count ("PITCH TIME"), 1u);
    EXPECT_EQ (labels.count ("CLOSED LVL"), 1u);
    EXPECT_EQ (labels.count ("ATTACK TONE"), 1u);
    EXPECT_EQ (labels.count ("Pitch Time"), 0u);
}

// The toggle's on-colour is the page accent darkened by 0.2: 0x39 0xC6 0xF4 each times 1/1.2,
// truncated, gives 0x2F 0xA5 0xCB.
TEST (ControlPages, ChokeOnColourIsTheDarkenedAccent)
{
    thudtest::PreparedKit kit;
    ControlPage hats (kit.processor.getParameters(), thud::makeHatsPage(), 0xFF39C6F4);
    // Points into the page's own item, so it is valid only while the page lives. With several
    // toggles the last one would be taken; the id check below makes sure it is the expected one.
    const thud::ControlItem* choke = nullptr;
    for (const auto& item : hats.getItems())
        if (item->definition.kind == ControlKind::Toggle)
            choke = item.get();
    ASSERT_NE (choke, nullptr);
    EXPECT_STREQ (choke->definition.parameterId, "hatChoke");
    EXPECT_EQ (choke->button->findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xFF2FA5CBu);
    EXPECT_TRUE (choke->button->getClickingTogglesState());

    // Clicking the button sets the parameter through its attachment.
    auto* parameter = kit.processor.getParameters().getRawParameterValue ("hatChoke");
    // The raw value is a float even for a switch, hence the threshold. Comparing with the earlier
    // value keeps the test independent of the parameter's default.
    const bool before = parameter->load() > 0.5f;
    // triggerClick only posts a message, so the parameter doesn't change until the message loop
    // has run.
    choke->button->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_NE (parameter->load() > 0.5f, before);
}

// The constructor's colour wins over the colour in the definition.
TEST (ControlPages, AccentComesFromTheConstructor)
{
    thudtest::PreparedKit kit;
    auto definition = thud::makeSnarePage();
    // A colour unlike the constructor's, so the checks below can't pass by taking it from the
    // definition.
    definition.accentColour = 0xFF00FF00;
    ControlPage page (kit.processor.getParameters(), std::move (definition), 0xFFFF9F43);
    EXPECT_EQ (page.getDefinition().accentColour, 0xFFFF9F43u);
    // The stored colour alone would not show that the widgets use it, so a slider is checked too.
    // The page's second item has to be a control with a slider.
    EXPECT_EQ (page.getItems()[1]->slider->findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xFFFF9F43u);
}

// A control whose parameter does not exist is shown unbound instead of failing.
TEST (ControlPages, UnknownParameterLeavesTheControlUnbound)
{
    thudtest::PreparedKit kit;
    PageDefinition definition;
    // Two ways to miss: an id that no parameter has, and an existing parameter that offers no
    // choices to a Choice control.
    definition.rows = { { { "ODD", { { ControlKind::Knob, "noSuchParameter", "Ghost", "tip", {} },
                                     { ControlKind::Choice, "kickTune", "Not A Choice", "tip", {} } } } } };
    ControlPage page (kit.processor.getParameters(), std::move (definition), 0xFFFFFFFF);
    page.setBounds (0, 0, 300, 136);
    ASSERT_EQ (page.getItems().size(), 2u);
    // The slider is still built and only its attachment is left out, so the page keeps its layout.
    EXPECT_EQ (page.getItems()[0]->sliderAttachment, nullptr);
    ASSERT_NE (page.getItems()[0]->slider, nullptr);
    // The box exists but stays empty, as there is no list of choices to fill it from.
    EXPECT_EQ (page.getItems()[1]->comboBox->getNumItems(), 0);
}

} // namespace
