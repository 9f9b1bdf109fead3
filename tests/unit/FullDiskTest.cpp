// Writing onto a full (or read-only) disk, on a small tmpfs of the test's own: a WAV export or a
// preset save that cannot be completed reports failure, leaves the file that was there byte for
// byte, and leaves no temporary or partial file beside it.
#include "TmpfsMount.h"

#include "definition/FileOutput.h"
#include "export/OfflineRender.h"
#include "processor/KitProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
juce::File scratch()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("full-disk-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
}

juce::AudioBuffer<float> tone (int samples, float level)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, level * std::sin (0.01f * (float) i * (float) (ch + 1)));
    return b;
}

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}

// What is in the folder besides the filler: names only.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (f.getFileName() != "filler.bin")
            names.add (f.getFileName());
    names.sort (false);
    return names;
}

int samplesIn (const juce::File& f)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.createInputStream().release(), true));
    return reader == nullptr ? -1 : (int) reader->lengthInSamples;
}

TEST (FullDisk, WriteWavFailsAndKeepsTheOldFile)
{
    thudtest::TmpfsMount disk (scratch(), 1 << 20);
    ASSERT_TRUE (disk.ok()) << disk.error();
    const auto file = disk.root().getChildFile ("Kick.wav");

    ASSERT_TRUE (thud::writeWav (tone (1000, 0.5f), file, 44100.0));
    ASSERT_EQ (samplesIn (file), 1000);
    const auto old = bytesOf (file);

    // About 100 KB left; two seconds of 24-bit stereo need 529 KB. The framework's writer
    // would have reported success for the samples it buffered and left a file cut short.
    ASSERT_TRUE (disk.fill (100 * 1024));
    juce::String error;
    EXPECT_FALSE (thud::writeWav (tone (88200, 0.5f), file, 44100.0, error));
    EXPECT_EQ (error, "no space left on device");
    EXPECT_EQ (bytesOf (file), old) << "the previous export was touched";
    EXPECT_EQ (namesIn (disk.root()), juce::StringArray ({ "Kick.wav" })) << "a temporary file was left";

    // Just as much as fits: a short one is written whole.
    EXPECT_TRUE (thud::writeWav (tone (4410, 0.25f), file, 44100.0));
    EXPECT_EQ (samplesIn (file), 4410);
    EXPECT_EQ (namesIn (disk.root()), juce::StringArray ({ "Kick.wav" }));
}

TEST (FullDisk, WriteWavOnAReadOnlyDiskFailsWithoutAFile)
{
    thudtest::TmpfsMount disk (scratch(), 1 << 20, true);
    ASSERT_TRUE (disk.ok()) << disk.error();
    juce::String error;
    EXPECT_FALSE (thud::writeWav (tone (1000, 0.5f), disk.root().getChildFile ("Snare.wav"), 44100.0, error));
    EXPECT_EQ (error, "read-only file system");
    EXPECT_TRUE (namesIn (disk.root()).isEmpty());
}

// Every way a write can fail on the stream (a write, the flush, the close) and the file that
// was there is kept: checked through the file writer all exports and saves use.
TEST (FullDisk, ReplaceFileKeepsTheOldFileWhateverFails)
{
    thudtest::TmpfsMount disk (scratch(), 256 * 1024);
    ASSERT_TRUE (disk.ok()) << disk.error();
    const auto file = disk.root().getChildFile ("state.txt");
    ASSERT_TRUE (file.replaceWithText ("old contents"));
    ASSERT_TRUE (disk.fill());

    juce::String error;
    const juce::MemoryBlock big (200 * 1024, true);
    // The file writer's own buffer holds the first 64 KB; the failure shows at the flush.
    EXPECT_FALSE (thud::replaceFile (file, [&] (juce::OutputStream& out) { return out.write (big.getData(), 1000); }, error));
    EXPECT_EQ (error, "no space left on device");
    EXPECT_FALSE (thud::replaceFile (file, [&] (juce::OutputStream& out) { return out.write (big.getData(), big.getSize()); }, error));
    EXPECT_EQ (error, "no space left on device");
    EXPECT_FALSE (thud::replaceFile (file, [&] (juce::OutputStream&) { return false; }, error));
    EXPECT_EQ (file.loadFileAsString(), "old contents");
    EXPECT_EQ (namesIn (disk.root()), juce::StringArray ({ "state.txt" }));
}

TEST (FullDisk, PresetSaveFailsKeepsTheOldFileAndTheKey)
{
    thud::KitProcessor p;
    auto& library = p.getPresetLibrary();
    thudtest::TmpfsMount disk (library.presetFolder().getChildFile ("Full"), 256 * 1024);
    ASSERT_TRUE (disk.ok()) << disk.error();

    ASSERT_TRUE (library.savePreset ("Full/Old").wasOk());
    const auto old = bytesOf (library.fileForKey ("Full/Old"));
    ASSERT_TRUE (disk.fill());

    auto* decay = p.getParameters().getParameter ("kickDecay");
    decay->setValueNotifyingHost (decay->convertTo0to1 (1234.0f));
    for (const juce::String key : { "Full/Old", "Full/New" })
    {
        const auto saved = library.savePreset (key);
        EXPECT_TRUE (saved.failed()) << key;
        EXPECT_EQ (saved.getErrorMessage(), "no space left on device") << key;
        EXPECT_EQ (library.currentKey(), "Full/Old") << key;
    }
    EXPECT_EQ (bytesOf (library.fileForKey ("Full/Old")), old);
    EXPECT_EQ (namesIn (disk.root()), juce::StringArray ({ "Old.thpreset" }));
    EXPECT_EQ (library.listPresets().indexOf ("Full/New"), -1);
}

// A save of another instance still in progress leaves a temporary file in the folder; it is not
// a preset.
TEST (PresetListing, InProgressSavesOfOtherInstancesAreNotListed)
{
    thud::KitProcessor p;
    auto& library = p.getPresetLibrary();
    const auto folder = library.presetFolder().getChildFile ("Busy");
    ASSERT_TRUE (folder.createDirectory());
    const auto text = juce::String ("<Thudwork><PARAM id=\"kickTune\" value=\"50\"/></Thudwork>");
    for (const char* name : { "Kick_temp3f2a91c0.thpreset", ".Kick_tempdeadbeef.thpreset", "Kick.thpreset", "My_temporary.thpreset", "Loop_temp.thpreset" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText (text));

    juce::StringArray listed;
    for (const auto& key : library.listPresets())
        if (key.startsWith ("Busy/"))
            listed.add (key);
    EXPECT_EQ (listed, juce::StringArray ({ "Busy/Kick", "Busy/Loop_temp", "Busy/My_temporary" }));
    folder.deleteRecursively();
}

// A Factory folder that is a link to a folder elsewhere is not written through when a new
// instance installs the factory presets, as user presets are not.
TEST (FactoryInstall, AFactoryFolderLinkedOutsideIsNotWrittenThrough)
{
    const auto outside = scratch();
    ASSERT_TRUE (outside.createDirectory());
    juce::File presets;
    {
        thud::KitProcessor first;
        presets = first.getPresetLibrary().presetFolder();
    }
    const auto factory = presets.getChildFile ("Factory");
    ASSERT_TRUE (factory.deleteRecursively());
    ASSERT_TRUE (outside.createSymbolicLink (factory, true));
    {
        thud::KitProcessor second;
    }
    EXPECT_TRUE (factory.isSymbolicLink());
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "written through the link";
    factory.deleteFile();
    outside.deleteRecursively();
    {
        thud::KitProcessor third;   // a real folder again: the twelve files come back
    }
    EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFiles, "*.thpreset"), 12);
}

// A link to a file is written through: the file it leads to is replaced (its permissions kept),
// the link stays.
TEST (FileOutput, ALinkToAFileIsWrittenThroughAndStaysALink)
{
    const auto folder = scratch();
    ASSERT_TRUE (folder.createDirectory());
    const auto real = folder.getChildFile ("real.wav"), link = folder.getChildFile ("link.wav");
    ASSERT_TRUE (real.replaceWithText ("old"));
    ASSERT_TRUE (real.createSymbolicLink (link, true));
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0640), 0);
    ASSERT_TRUE (thud::writeWav (tone (500, 0.5f), link, 44100.0));
    EXPECT_TRUE (link.isSymbolicLink());
    struct stat info {};
    ASSERT_EQ (::stat (real.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";
    EXPECT_EQ (samplesIn (real), 500);
    EXPECT_EQ (namesIn (folder), juce::StringArray ({ "link.wav", "real.wav" }));
    folder.deleteRecursively();
}

} // namespace
