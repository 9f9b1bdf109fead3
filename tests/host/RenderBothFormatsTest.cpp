// thudwork-render through either built bundle: the same deterministic kick (Living off, a
// click without noise) written through the VST3 and the LV2 plug-in is the same file, byte for
// byte, whichever click was chosen on the command line; the groove renders through LV2 too.
#include "HostedPlugin.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#if defined(THUDWORK_RENDER_TOOL)
namespace
{
juce::String runRender (const juce::StringArray& arguments, int& exitCode)
{
    juce::StringArray command { THUDWORK_RENDER_TOOL };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command))
    {
        exitCode = -1;
        return {};
    }
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    exitCode = (int) process.getExitCode();
    return output;
}

juce::MemoryBlock kitKick (thudtest::Format format, const char* click)
{
    const auto folder = thudtest::userHome().getChildFile (juce::String ("kit-") + thudtest::formatName (format) + "-" + click);
    folder.createDirectory();
    int code = 0;
    const auto said = runRender ({ "--plugin", thudtest::bundlePath (format).getFullPathName(), "--export-kit",
                                   folder.getFullPathName(), "--set", juce::String ("kickClickType=") + click, "--quiet" }, code);
    EXPECT_EQ (code, 0) << said;
    juce::MemoryBlock bytes;
    folder.getChildFile ("Init - Kick.wav").loadFileAsData (bytes);
    return bytes;
}

TEST (RenderBothFormats, DeterministicKickIsTheSameFileThroughVST3AndLV2)
{
    const auto tick = kitKick (thudtest::Format::vst3, "1");
    ASSERT_GT (tick.getSize(), 44100u * 3u * 2u / 10u);   // a tenth of a second at least
    EXPECT_TRUE (tick == kitKick (thudtest::Format::lv2, "1"));
    const auto pulse = kitKick (thudtest::Format::vst3, "2");
    EXPECT_TRUE (pulse == kitKick (thudtest::Format::lv2, "2"));
    EXPECT_FALSE (tick == pulse);   // the choice on the command line is what plays
}

TEST (RenderBothFormats, GrooveThroughTheLV2Bundle)
{
    const auto out = thudtest::userHome().getChildFile ("demo-lv2.wav");
    int code = 0;
    const auto said = runRender ({ "--plugin", thudtest::lv2BundlePath().getFullPathName(), "-o", out.getFullPathName() }, code);
    ASSERT_EQ (code, 0) << said;
    EXPECT_TRUE (said.contains ("Plug-in: " + thudtest::lv2BundlePath().getFullPathName())) << said;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_GT (reader->lengthInSamples, 44100 * 4);
    juce::Range<float> range[2];
    reader->readMaxLevels (0, reader->lengthInSamples, range, 2);
    EXPECT_GT (range[0].getEnd(), 0.3f);
}

TEST (RenderBothFormats, AFolderThatIsNoLV2BundleIsRefused)
{
    const auto fake = thudtest::userHome().getChildFile ("Empty.lv2");
    fake.createDirectory();
    int code = 0;
    const auto said = runRender ({ "--plugin", fake.getFullPathName(), "-o", thudtest::userHome().getChildFile ("x.wav").getFullPathName() }, code);
    EXPECT_EQ (code, 6) << said;
    EXPECT_TRUE (said.contains ("not an LV2 bundle")) << said;
}
} // namespace
#endif
