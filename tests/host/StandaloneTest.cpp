// The standalone application as a user starts it: the built binary run under the test display
// with no sound card and no MIDI device, its window shown with the editor inside, a screenshot of
// the screen for a person to look at, then closed the way a window manager's close button asks.
#include "support/DisplayLock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace thudtest
{
unsigned long findViewableTopLevel (const char* title, int& width, int& height);
bool requestWindowClose (unsigned long window);
bool createWindowManagerAtoms();
} // namespace thudtest

namespace
{
using namespace std::chrono_literals;

// Pixels of the editor's background colour (0xFF14161B) in the image.
int editorBackgroundPixels (const juce::Image& image)
{
    int count = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if ((data.getPixelColour (x, y).getARGB() & 0x00ffffffu) == 0x0014161Bu)
                ++count;
    return count;
}

TEST (Standalone, StartsWithoutASoundCardShowsTheEditorAndQuitsWhenAsked)
{
    if (! thudtest::hasDisplay())
        GTEST_SKIP() << "no DISPLAY: the standalone window needs an X server";
    const juce::File app (THUDWORK_STANDALONE_PATH);
    ASSERT_TRUE (app.existsAsFile()) << app.getFullPathName();
    const thudtest::DisplayLock lock;

    // Before the start: no window of that name, so the one found after it is this process's.
    int width = 0, height = 0;
    ASSERT_EQ (thudtest::findViewableTopLevel ("Thudwork", width, height), 0u);

    ASSERT_TRUE (thudtest::createWindowManagerAtoms());
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (app.getFullPathName(), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));

    unsigned long window = 0;
    for (int i = 0; i < 300 && window == 0 && process.isRunning(); ++i)
    {
        std::this_thread::sleep_for (100ms);
        window = thudtest::findViewableTopLevel ("Thudwork", width, height);
    }
    ASSERT_NE (window, 0u) << "no window; the application said: " << process.readAllProcessOutput();
    // The editor (1100 x 700) with the framework's title bar above it.
    EXPECT_GE (width, 1100);
    EXPECT_GE (height, 700);

    // Let the editor paint, then photograph the whole screen: the window is the only one on it.
    std::this_thread::sleep_for (1500ms);
    const auto shot = thudtest::artefactFolder ("standalone").getChildFile ("standalone.png");
    shot.deleteFile();
    juce::ChildProcess import;
    ASSERT_TRUE (import.start (juce::StringArray { "import", "-window", "root", shot.getFullPathName() }));
    ASSERT_TRUE (import.waitForProcessToFinish (30000));
    ASSERT_EQ (import.getExitCode(), 0u);
    const auto image = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (image.isValid()) << shot.getFullPathName();
    // Most of the editor's 1100 x 700 pixels are its background colour: the editor is drawn,
    // not a grey or black window.
    EXPECT_GT (editorBackgroundPixels (image), 1100 * 700 / 4);

    ASSERT_TRUE (process.isRunning());
    ASSERT_TRUE (thudtest::requestWindowClose (window));
    EXPECT_TRUE (process.waitForProcessToFinish (15000)) << "still running 15 s after the close request";
    if (process.isRunning())
        process.kill();
    EXPECT_EQ (process.getExitCode(), 0u);
    const auto said = process.readAllProcessOutput();
    EXPECT_FALSE (said.contains ("Assertion")) << said;
    EXPECT_EQ (thudtest::findViewableTopLevel ("Thudwork", width, height), 0u);
}
} // namespace
