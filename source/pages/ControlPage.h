#pragma once

#include "definition/PageDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace thud
{

// One control of a page: its definition, its label and the widget bound to its parameter.
struct ControlItem
{
    ControlDefinition definition;
    std::unique_ptr<juce::Label> label;
    std::unique_ptr<juce::Slider> slider;
    std::unique_ptr<juce::ComboBox> comboBox;
    std::unique_ptr<juce::TextButton> button;   // the toggle, or a Living knob's Targets button
    // Declared after the widgets, so they go first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboBoxAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachment;
};

// The box drawn around one section; page coordinates.
struct SectionFrame
{
    juce::String title;
    int x = 0, y = 0, width = 0, height = 136;
};

// Turns any page definition into labelled knobs, combo boxes and buttons on a fixed grid, each
// bound to its parameter, and paints the section boxes behind them.
class ControlPage : public juce::Component
{
public:
    ControlPage (juce::AudioProcessorValueTreeState& parameters, PageDefinition definition, uint32_t accentColour);
    ~ControlPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    const PageDefinition& getDefinition() const noexcept { return page; }
    const std::vector<std::unique_ptr<ControlItem>>& getItems() const noexcept { return items; }
    const std::vector<SectionFrame>& getSectionFrames() const noexcept { return frames; }

    static constexpr int rowHeight = 136;
    static constexpr int controlWidth = 84;
    static constexpr int livingControlWidth = 148;
    static constexpr int sectionGap = 22;

private:
    void buildItem (const ControlDefinition& control);
    // The Targets button of a Living control: opens the popup listing the item's targets.
    void showLivingTargets (const ControlItem& item, juce::Component& targetsButton);

    juce::AudioProcessorValueTreeState& tree;
    PageDefinition page;
    std::vector<std::unique_ptr<ControlItem>> items;
    std::vector<SectionFrame> frames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPage)
};

} // namespace thud
