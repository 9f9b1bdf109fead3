#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace thud
{

// The box in the export area that the selected sound is dragged out of. When a drag starts it
// asks its file maker for a freshly written WAV file and hands that file to the system's
// drag-and-drop as a copy. A press tells its owner first, so the render can start before the
// pointer has moved far enough; a file maker that has no file yet returns an empty File and is
// asked again on the next movement. Message thread only.
class DragTile final : public juce::Component, public juce::SettableTooltipClient
{
public:
    using FileMaker = std::function<juce::File()>;

    // Starts the system drag of `files`; calls `onEnd` when the drag is over. Returns whether a
    // drag started. The default is the framework's external file drag.
    using ExternalDrag = std::function<bool (const juce::StringArray& files, bool canMoveFiles,
                                             std::function<void()> onEnd)>;

    explicit DragTile (FileMaker fileMaker, std::function<void()> onPress = nullptr);
    ~DragTile() override;

    void setSound (const juce::String& name, uint32_t colour);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    bool isDragging() const noexcept { return dragging; }
    bool isHovered() const noexcept { return hovered; }
    const juce::String& getSoundName() const noexcept { return soundName; }
    uint32_t getColour() const noexcept { return colour; }

    // Only the system drag is replaced (for tests, where no real pointer is pressed); the file is
    // still made and written as in use. Pass nullptr to restore the framework's drag.
    static void setExternalDragForTesting (ExternalDrag replacement);

    // A drag must move further than this many whole pixels before a file is made.
    static constexpr int dragThresholdPixels = 5;

private:
    FileMaker makeFile;
    std::function<void()> pressed;
    juce::String soundName;
    uint32_t colour = 0xFFE6E9EF;
    bool dragging = false;
    bool hovered = false;   // between the framework's mouse enter and exit

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragTile)
};

} // namespace thud
