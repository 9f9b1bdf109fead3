#pragma once

#if THUDWORK_HOSTED_TESTS
 #include <juce_audio_processors/juce_audio_processors.h>
 #include <juce_audio_utils/juce_audio_utils.h>
#else
 #include <juce_audio_processors/juce_audio_processors.h>
#endif
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace thudtest
{

// Under a display: Xlib thread support and an error handler that ignores the harmless errors a
// window-manager-less Xvfb produces. Does nothing without DISPLAY.
void prepareX11();

inline bool hasDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

// The folder the test may write artefacts (snapshots, rendered files) into for people to look at.
inline juce::File artefactFolder (const juce::String& sub)
{
    auto dir = juce::File (THUDWORK_BINARY_DIR).getChildFile ("test-artefacts").getChildFile (sub);
    dir.createDirectory();
    return dir;
}

inline juce::File userHome() { return juce::File ("~"); }

// While one of these lives, framework assertion failures do not fail the test: for the few
// tests that hand the framework what a host may send but the framework's own checks call a
// programming error (a NaN parameter value, for instance).
inline std::atomic<int>& allowedAssertionScopes()
{
    static std::atomic<int> scopes { 0 };
    return scopes;
}

struct ScopedAllowedAssertions
{
    ScopedAllowedAssertions() { ++allowedAssertionScopes(); }
    ~ScopedAllowedAssertions() { --allowedAssertionScopes(); }
    ScopedAllowedAssertions (const ScopedAllowedAssertions&) = delete;
    ScopedAllowedAssertions& operator= (const ScopedAllowedAssertions&) = delete;
};

} // namespace thudtest
