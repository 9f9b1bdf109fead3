#pragma once

#include "support/DisplayLock.h"
#include "TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace popuptest
{

using DisplayLock = thudtest::DisplayLock;

// Runs the message loop until the condition holds or the time is up; returns the condition.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Writes a snapshot of the component as PNG into the popups artefact folder.
inline juce::File saveSnapshot (juce::Component& c, const juce::String& name)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    auto file = thudtest::artefactFolder ("popups").getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return {};
    return file;
}

// Counts parameter changes the way the VST3 wrapper learns of them: an AudioProcessorListener.
struct ParameterChangeRecorder final : juce::AudioProcessorListener
{
    struct Change { int index; float value; };
    juce::Array<Change> changes;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.add ({ index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

inline int parameterIndex (juce::AudioProcessor& p, const juce::String& id)
{
    for (auto* param : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
            if (withId->paramID == id)
                return param->getParameterIndex();
    return -1;
}

// A test-name suffix made of letters, digits and underscores, for parameterised tables.
inline std::string testName (const juce::String& text, size_t index)
{
    juce::String out;
    for (auto c : text)
        out << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("_"));
    return (out + "_" + juce::String ((int) index)).toStdString();
}

// The modal dialog on top (a preset dialog), or nullptr.
inline juce::AlertWindow* openDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

// A direct child button of `parent` with this text, or nullptr.
inline juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}

// The topmost window of type T on the desktop that `match` accepts (any, without it).
template <typename T>
T* topDesktopComponent (const std::function<bool (juce::Component&)>& match = {})
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = dynamic_cast<T*> (desktop.getComponent (i)); c != nullptr && (! match || match (*c)))
            return c;
    return nullptr;
}

} // namespace popuptest

// Skips without a display; otherwise holds the display lock until the end of the scope.
#define SKIP_WITHOUT_DISPLAY()                                                                  \
    if (! thudtest::hasDisplay())                                                               \
        GTEST_SKIP() << "needs an X display (DISPLAY is not set)";                             \
    const popuptest::DisplayLock displayLockForThisTest
