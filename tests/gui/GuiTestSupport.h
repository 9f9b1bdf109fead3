#pragma once

#include "TestSupport.h"

#include "editor/KitEditor.h"
#include "editor/NoteTexts.h"
#include "editor/Pad.h"
#include "PluginEntry.h"

#include <memory>

namespace thudtest
{

// A processor prepared like a host would, with one block of audio at hand.
struct PreparedKit
{
    thud::KitPlugin processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    PreparedKit()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        buffer.setSize (processor.getTotalNumOutputChannels(), 512);
    }

    ~PreparedKit() { processor.releaseResources(); }

    // One block on the calling thread (standing in for the audio thread).
    void processBlock()
    {
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
    }

    float peak (int channel) const { return buffer.getMagnitude (channel, 0, buffer.getNumSamples()); }

    void setParameter (const char* id, float realValue)
    {
        auto* p = processor.getParameters().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }
};

inline juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

inline void savePng (const juce::Image& image, const juce::String& name)
{
    auto file = artefactFolder ("editor").getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Counts every repaint request that reaches a component (its own, and its children's, which
// propagate to it) while the component is visible.
class RepaintCounter final : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter (int& counter) : count (counter) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}

private:
    int& count;
};

} // namespace thudtest
