// Shared main for every test executable: an isolated HOME, the framework's message manager, and
// a logger that turns framework assertion failures into test failures.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
class AssertionRecorder final : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        if (message.contains ("JUCE Assertion failure") && thudtest::allowedAssertionScopes().load() == 0)
            ADD_FAILURE() << message;
    }
};

juce::String makeTemporaryHome()
{
    char pattern[] = "/tmp/thudwork-test-home-XXXXXX";
    const char* made = mkdtemp (pattern);
    return made != nullptr ? juce::String (made) : juce::String ("/tmp/thudwork-test-home");
}
} // namespace

int main (int argc, char** argv)
{
    // Must happen before the framework resolves any special folder.
    const auto home = makeTemporaryHome();
    setenv ("HOME", home.toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").toRawUTF8(), 1);
    setenv ("XDG_CACHE_HOME", (home + "/.cache").toRawUTF8(), 1);

    thudtest::prepareX11();
    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        AssertionRecorder recorder;
        juce::Logger::setCurrentLogger (&recorder);
        result = RUN_ALL_TESTS();
        juce::Logger::setCurrentLogger (nullptr);
    }

    if (std::getenv ("THUDWORK_KEEP_TEST_HOME") == nullptr)
        juce::File (home).deleteRecursively();
    return result;
}
