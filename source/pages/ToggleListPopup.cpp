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

namespace
{
// A popup shown at the scale of the window it opens from: the popup keeps its logical size and
// layout, drawn through a transform, and this holder takes the scaled size the box arranges.
class ScaledPopup final : public juce::Component, private juce::ComponentListener
{
public:
    ScaledPopup (juce::Component& popupToScale, float scaleFactor) : popup (popupToScale), scale (scaleFactor)
    {
        addAndMakeVisible (popup);
        popup.setTransform (juce::AffineTransform::scale (scale));
        popup.addComponentListener (this);
        follow();
    }

    ~ScaledPopup() override { popup.removeComponentListener (this); }

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            follow();
    }

    void follow()
    {
        // The transformed bounds, rounded outwards, so the popup never overhangs its holder.
        setSize (popup.getBoundsInParent().getRight(), popup.getBoundsInParent().getBottom());
    }

    juce::Component& popup;
    const float scale;
};

// The scale of the anchor relative to a window of its own on the same desktop (1 unless the
// editor is shown larger or smaller than its logical size).
float scaleOf (const juce::Component& anchor)
{
    const float desktop = juce::Desktop::getInstance().getGlobalScaleFactor();
    const float scale = juce::Component::getApproximateScaleFactorForComponent (&anchor) / (desktop > 0.0f ? desktop : 1.0f);
    return std::abs (scale - 1.0f) < 0.005f ? 1.0f : scale;
}

// What the framework's asynchronous call-out box does (own the content, show the box modally,
// go when it is dismissed), plus one thing it cannot: when the anchor is deleted, box and
// content are deleted at once instead of on a later message. The modal manager owns this
// holder as the box's callback and deletes it after the box has been dismissed or deleted.
class AnchoredCallOut final : public juce::ModalComponentManager::Callback, private juce::ComponentListener
{
public:
    AnchoredCallOut (std::unique_ptr<juce::Component> popup, juce::Component& anchorComponent)
        : content (std::move (popup)), anchor (&anchorComponent)
    {
        const float scale = scaleOf (anchorComponent);
        if (scale != 1.0f)
            scaled = std::make_unique<ScaledPopup> (*content, scale);
        juce::Component& shown = scaled != nullptr ? static_cast<juce::Component&> (*scaled) : *content;
        box = std::make_unique<juce::CallOutBox> (shown, anchorComponent.getScreenBounds(), nullptr);
        anchorComponent.addComponentListener (this);
        box->setVisible (true);
    }

    ~AnchoredCallOut() override
    {
        if (auto* a = anchor.getComponent())
            a->removeComponentListener (this);
        box.reset();       // the box first: the content is its child
        scaled.reset();
        content.reset();
    }

    juce::CallOutBox& getBox() noexcept { return *box; }
    void modalStateFinished (int) override {}

private:
    void componentBeingDeleted (juce::Component& component) override
    {
        // Called from the start of ~Component, while the safe pointer still sees the anchor.
        component.removeComponentListener (this);
        anchor = nullptr;
        box.reset();       // the modal manager notices and finishes the modal state later
        scaled.reset();
        content.reset();
    }

    std::unique_ptr<juce::Component> content;
    std::unique_ptr<ScaledPopup> scaled;   // only when the anchor is scaled
    std::unique_ptr<juce::CallOutBox> box;
    juce::Component::SafePointer<juce::Component> anchor;
};
} // namespace

juce::CallOutBox& launchCallOut (std::unique_ptr<juce::Component> popup, juce::Component& anchor)
{
    auto* holder = new AnchoredCallOut (std::move (popup), anchor);
    auto& box = holder->getBox();
    box.enterModalState (true, holder);   // from here the modal manager owns the holder
    return box;
}

juce::CallOutBox& ToggleListPopup::showLivingTargets (juce::AudioProcessorValueTreeState& parameters,
                                                      const std::vector<LivingTarget>& targets,
                                                      juce::Component& targetsButton)
{
    return launchCallOut (std::make_unique<ToggleListPopup> (parameters, livingHeading, targets, juce::String()),
                          targetsButton);
}

} // namespace thud
