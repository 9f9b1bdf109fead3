#include "pages/ToggleListPopup.h"

namespace thud
{

const juce::String ToggleListPopup::livingHeading ("Living varies, per hit:");

namespace
{
constexpr int narrowWidth = 190, footerWidth = 280;
constexpr int headingHeight = 22, toggleHeight = 26;
constexpr int footerCharsPerLine = 42, footerLineHeight = 15;

int baseHeight (const juce::String& footerText)
{
    if (footerText.isEmpty())
        return 34;   // margins and heading only
    // A rough line count: the footer font fits about 42 characters into the 280-pixel width.
    const int chars = footerText.length();
    const int lines = juce::jmax (1, (chars + footerCharsPerLine - 1) / footerCharsPerLine);
    return 42 + footerLineHeight * lines;
}
} // namespace

ToggleListPopup::ToggleListPopup (juce::AudioProcessorValueTreeState& parameters, const juce::String& headingText,
                                  const std::vector<LivingTarget>& entries, const juce::String& footerText)
{
    setLookAndFeel (&lookAndFeel);

    heading.setText (headingText, juce::dontSendNotification);
    heading.setFont (juce::Font (12.0f, juce::Font::bold));
    heading.setColour (juce::Label::textColourId, juce::Colour (palette::text));
    addAndMakeVisible (heading);

    for (const auto& entry : entries)
    {
        auto* toggle = toggles.add (new juce::ToggleButton (entry.label));
        addAndMakeVisible (toggle);
        if (entry.parameterId != nullptr && parameters.getParameter (entry.parameterId) != nullptr)
            attachments.add (new juce::AudioProcessorValueTreeState::ButtonAttachment (parameters, entry.parameterId, *toggle));
        else
            attachments.add (nullptr);   // keeps the lists aligned: the box stays unbound
    }

    footer.setText (footerText, juce::dontSendNotification);
    footer.setFont (juce::Font (11.0f, juce::Font::plain));
    footer.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (footer);

    setSize (footerText.isEmpty() ? narrowWidth : footerWidth,
             baseHeight (footerText) + toggleHeight * (int) entries.size());
}

ToggleListPopup::~ToggleListPopup()
{
    // The look and feel goes first; the members then go in reverse order (attachments before
    // their buttons), and the look-and-feel instance last.
    setLookAndFeel (nullptr);
}

void ToggleListPopup::resized()
{
    auto area = getLocalBounds().reduced (8, 6);   // Rectangle::reduced never goes below zero size

    heading.setBounds (area.removeFromTop (headingHeight));
    for (auto* toggle : toggles)
        toggle->setBounds (area.removeFromTop (toggleHeight));
    footer.setBounds (area.withTrimmedTop (6));
}

juce::CallOutBox& ToggleListPopup::launch (std::unique_ptr<ToggleListPopup> popup, juce::Rectangle<int> screenArea)
{
    return juce::CallOutBox::launchAsynchronously (std::move (popup), screenArea, nullptr);
}

juce::CallOutBox& ToggleListPopup::showLivingTargets (juce::AudioProcessorValueTreeState& parameters,
                                                      const std::vector<LivingTarget>& targets,
                                                      const juce::Component& targetsButton)
{
    return launch (std::make_unique<ToggleListPopup> (parameters, livingHeading, targets, juce::String()),
                   targetsButton.getScreenBounds());
}

} // namespace thud
