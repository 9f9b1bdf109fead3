/*
 * Builds one page of controls from a PageDefinition, lays them out on a fixed grid and paints a
 * box behind each section. The constructor walks rows, sections and controls once and appends one
 * ControlItem per control; resized walks the same nesting with a running index, so an item is
 * matched to its place by position alone. resized also rebuilds the frames that paint draws, so no
 * boxes appear before the first layout.
 */
#include "pages/ControlPage.h"

#include "pages/DrumLookAndFeel.h"
#include "pages/ToggleListPopup.h"

namespace thud
{

ControlPage::ControlPage (juce::AudioProcessorValueTreeState& parameters, PageDefinition definition,
                          uint32_t accentColour)
    : tree (parameters), page (std::move (definition))
{
    // Has to come before the loop, because buildItem reads the accent from page when it colours
    // the widgets.
    page.accentColour = accentColour;
    for (const auto& row : page.rows)
        for (const auto& section : row)
            for (const auto& control : section.controls)
                buildItem (control);
}

// Destroying the items detaches their attachments from the parameters, so the tree must outlive
// the page.
ControlPage::~ControlPage() = default;

void ControlPage::buildItem (const ControlDefinition& control)
{
    auto item = std::make_unique<ControlItem>();
    item->definition = control;
    const juce::Colour accent (page.accentColour);
    // Null when the control has no id or the tree does not know it; the widget is then still built
    // and laid out, but unbound.
    auto* parameter = control.parameterId != nullptr ? tree.getParameter (control.parameterId) : nullptr;

    item->label = std::make_unique<juce::Label>();
    item->label->setText (control.label.toUpperCase(), juce::dontSendNotification);
    item->label->setFont (juce::Font (10.5f, juce::Font::bold));
    item->label->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*item->label);

    switch (control.kind)
    {
        case ControlKind::Knob:
        case ControlKind::Living:
        {
            item->slider = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag,
                                                           juce::Slider::TextBoxBelow);
            item->slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 88, 18);
            item->slider->setColour (juce::Slider::rotarySliderFillColourId, accent);
            item->slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
            item->slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
            item->slider->setTooltip (control.tooltip);
            addAndMakeVisible (*item->slider);
            if (parameter != nullptr)
                item->sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                    tree, control.parameterId, *item->slider);

            if (control.kind == ControlKind::Living)
            {
                item->button = std::make_unique<juce::TextButton> ("Targets");
                item->button->setTooltip ("Choose what Living varies on each hit");
                addAndMakeVisible (*item->button);
                // The lambda keeps the address of the ControlItem, not of the local unique_ptr,
                // which the move into items empties. The item stays put on the heap when the
                // vector grows, and it owns the button holding the lambda.
                auto* itemPointer = item.get();
                item->button->onClick = [this, itemPointer] { showLivingTargets (*itemPointer, *itemPointer->button); };
            }
            break;
        }

        case ControlKind::Choice:
        {
            item->comboBox = std::make_unique<juce::ComboBox>();
            // A null or non-choice parameter fails the cast and leaves the list empty. Ids start
            // at 1 because a ComboBox uses 0 for no selection. The list must be filled before the
            // attachment is made, which selects the current choice at once.
            if (auto* choices = dynamic_cast<juce::AudioParameterChoice*> (parameter))
                item->comboBox->addItemList (choices->choices, 1);
            item->comboBox->setTooltip (control.tooltip);
            addAndMakeVisible (*item->comboBox);
            if (parameter != nullptr)
                item->comboBoxAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
                    tree, control.parameterId, *item->comboBox);
            break;
        }

        case ControlKind::Toggle:
        {
            item->button = std::make_unique<juce::TextButton> (control.label);
            // Without this a click would not flip the button's state, and the attachment would
            // have no new value to pass on.
            item->button->setClickingTogglesState (true);
            item->button->setColour (juce::TextButton::buttonOnColourId, accent.darker (0.2f));
            item->button->setTooltip (control.tooltip);
            addAndMakeVisible (*item->button);
            if (parameter != nullptr)
                item->buttonAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
                    tree, control.parameterId, *item->button);
            break;
        }
    }

    items.push_back (std::move (item));
}

void ControlPage::showLivingTargets (const ControlItem& item, juce::Component& targetsButton)
{
    ToggleListPopup::showLivingTargets (tree, item.definition.livingTargets, targetsButton);
}

// Works with fixed offsets, not the page's own size. For a first section of four knobs x runs from
// 6 to 6 + 4 * 84 = 342, the frame is 336 wide and the next section starts at 342 + 22 = 364.
void ControlPage::resized()
{
    frames.clear();
    int y = 0;
    size_t next = 0;
    for (const auto& row : page.rows)
    {
        int x = 6;
        for (const auto& section : row)
        {
            const int left = x;
            for (size_t c = 0; c < section.controls.size() && next < items.size(); ++c)
            {
                auto& item = *items[next++];
                const int cx = x;
                x += item.definition.kind == ControlKind::Living ? livingControlWidth : controlWidth;

                // Label, slider, combo box and toggle all centre on cx + 42, the middle of an
                // 84-pixel cell; the 96-pixel label reaches 6 pixels past it on either side.
                item.label->setBounds (cx - 6, y + 18, 96, 14);
                if (item.slider != nullptr)
                    item.slider->setBounds (cx + 2, y + 34, 80, 98);
                if (item.comboBox != nullptr)
                    item.comboBox->setBounds (cx + 3, y + 60, 78, 26);
                if (item.definition.kind == ControlKind::Toggle)
                {
                    item.label->setVisible (false);
                    item.button->setBounds (cx + 4, y + 60, 76, 26);
                }
                if (item.definition.kind == ControlKind::Living)
                    item.button->setBounds (cx + 86, y + 61, 58, 22);
            }
            frames.push_back ({ section.title, left, y, x - left, rowHeight });
            x += sectionGap;
        }
        y += rowHeight;
    }
}

void ControlPage::paint (juce::Graphics& g)
{
    const juce::Colour accent (page.accentColour);
    for (const auto& f : frames)
    {
        g.setColour (juce::Colour (palette::panel));
        // The box reaches 6 pixels past its section on both sides, so the 22-pixel section gap
        // shows as 10, and it stops 6 short of the row height to part the rows.
        g.fillRoundedRectangle ((float) (f.x - 6), (float) f.y, (float) (f.width + 12), (float) (f.height - 6), 5.0f);
        g.setColour (accent);
        g.setFont (juce::Font (11.5f, juce::Font::bold));
        g.drawText (f.title, f.x, f.y + 2, f.width, 14, juce::Justification::centredLeft, true);
    }
}

} // namespace thud
