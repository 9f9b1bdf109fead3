// A new processor reads the user's "DefaultNotes.xml": good files are loaded, broken or foreign
// ones leave the built-in layout, and nothing in the file can crash the constructor.
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <random>

using namespace thud;

namespace
{
class DefaultNotesFile : public testing::Test
{
protected:
    // The test process runs with a temporary HOME, so this is under it.
    const juce::File file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                .getChildFile ("Quillmoor/Thudwork/DefaultNotes.xml");

    void SetUp() override
    {
        ASSERT_TRUE (file.getFullPathName().startsWith (juce::File ("~").getFullPathName()));
        ASSERT_TRUE (juce::File ("~").getFullPathName().startsWith ("/tmp/"));
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_EQ (file, NoteMap::userDefaultFile());
    }

    void TearDown() override { file.deleteFile(); }

    void write (const juce::MemoryBlock& bytes) { ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())); }
    void write (const juce::String& text) { ASSERT_TRUE (file.replaceWithText (text)); }

    static juce::String builtInLayout()
    {
        NoteMap m;
        m.resetToDefaults();
        return m.toTree().toXmlString();
    }

    static juce::String layoutOf (const KitProcessor& p) { return p.getNoteMap().toTree().toXmlString(); }
};

TEST_F (DefaultNotesFile, NoFileGivesTheBuiltInLayout)
{
    file.deleteFile();
    KitProcessor p;
    EXPECT_EQ (layoutOf (p), builtInLayout());
}

TEST_F (DefaultNotesFile, SavedLayoutSeedsTheNextInstance)
{
    {
        KitProcessor first;
        first.getNoteMap().clearPad (0);
        first.getNoteMap().setNote (48, 0, 0, -12);
        first.getNoteMap().setKeysPad (1);
        first.getNoteMap().setKeysLow (90);
        ASSERT_TRUE (first.getNoteMap().saveAsUserDefault());
    }
    KitProcessor second;
    auto& m = second.getNoteMap();
    EXPECT_EQ (m.lookupMapOnly (36).pad, -1);
    EXPECT_EQ (m.lookupMapOnly (48).pad, 0);
    EXPECT_EQ (m.lookupMapOnly (48).semitones, -12);
    EXPECT_EQ (m.keysPad(), 1);
    EXPECT_EQ (m.keysLow(), 90);
    EXPECT_EQ (m.learnPad(), -1);
}

struct BadFileCase
{
    const char* name;
    std::function<juce::MemoryBlock()> contents;
};

juce::MemoryBlock textBlock (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); }

juce::MemoryBlock randomBytes (size_t n, unsigned seed)
{
    std::mt19937 gen (seed);
    juce::MemoryBlock b (n);
    auto* d = static_cast<uint8_t*> (b.getData());
    for (size_t i = 0; i < n; ++i)
        d[i] = (uint8_t) gen();
    return b;
}

juce::MemoryBlock repeated (const juce::String& head, const juce::String& unit, int count, const juce::String& tail)
{
    juce::MemoryOutputStream out;
    out << head;
    for (int i = 0; i < count; ++i)
        out << unit;
    out << tail;
    return out.getMemoryBlock();
}

class BrokenDefaultNotes : public testing::TestWithParam<BadFileCase> {};

// Whatever the file holds, the new instance keeps the built-in layout (the file is broken or
// foreign) and still plays.
TEST_P (BrokenDefaultNotes, LeaveTheBuiltInLayout)
{
    const auto file = NoteMap::userDefaultFile();
    ASSERT_TRUE (file.getFullPathName().startsWith ("/tmp/"));
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const auto bytes = GetParam().contents();
    file.deleteFile();
    if (bytes.isEmpty())
        ASSERT_TRUE (file.create().wasOk());   // replaceWithData would delete an empty file
    else
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (file.existsAsFile());

    NoteMap builtIn;
    builtIn.resetToDefaults();
    {
        KitProcessor p;
        EXPECT_EQ (p.getNoteMap().toTree().toXmlString(), builtIn.toTree().toXmlString());
        EXPECT_EQ (p.getNoteMap().lookup (36).pad, 0);
    }
    // The file is only read, never rewritten.
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    // (The framework's MemoryBlock comparison hands memcmp null pointers for empty blocks.)
    ASSERT_EQ (after.getSize(), bytes.getSize());
    EXPECT_TRUE (bytes.isEmpty() || after == bytes);
    file.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Files, BrokenDefaultNotes, testing::Values (
    BadFileCase { "Empty", [] { return juce::MemoryBlock(); } },
    BadFileCase { "Whitespace", [] { return textBlock ("  \r\n\t "); } },
    BadFileCase { "BinaryGarbage", [] { return randomBytes (4096, 1); } },
    BadFileCase { "Truncated", [] { return textBlock ("<NOTES keysPad=\"1\"><NOTE note=\"60\" pad=\"1\"/"); } },
    BadFileCase { "UnclosedRoot", [] { return textBlock ("<NOTES keysPad=\"1\"><NOTE note=\"60\" pad=\"1\"/>"); } },
    BadFileCase { "OtherRoot", [] { return textBlock ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                                       "<PRESET keysPad=\"1\"><NOTE note=\"60\" pad=\"1\"/></PRESET>"); } },
    BadFileCase { "NotesInsideAnotherRoot", [] { return textBlock ("<STATE><NOTES keysPad=\"3\"/></STATE>"); } },
    BadFileCase { "HugeGarbage", [] { return randomBytes (6u << 20, 3); } },
    // Valid, but more than the bounds of a layout: 120000 notes, about 5 MB.
    BadFileCase { "HugeValidLayout", [] { return repeated ("<NOTES keysPad=\"2\">", "<NOTE note=\"60\" pad=\"1\"/>", 120000, "</NOTES>"); } },
    BadFileCase { "TooManyNotes", [] { return repeated ("<NOTES keysPad=\"2\">", "<NOTE note=\"60\" pad=\"1\"/>", 2048, "</NOTES>"); } },
    BadFileCase { "HugeText", [] { return repeated ("", "Thudwork ", 700000, ""); } },
    BadFileCase { "HugeOtherRoot", [] { return repeated ("<PRESET>", "<NOTE note=\"60\" pad=\"1\"/>", 200000, "</PRESET>"); } },
    BadFileCase { "DeeplyNested", [] { return repeated ("", "<NOTES>", 1000000, ""); } },
    BadFileCase { "DeeplyNestedClosed", [] {
        juce::MemoryOutputStream out;
        for (int i = 0; i < 400000; ++i) out << "<NOTES>";
        for (int i = 0; i < 400000; ++i) out << "</NOTES>";
        return out.getMemoryBlock(); } }),
    [] (const testing::TestParamInfo<BadFileCase>& info) { return std::string (info.param.name); });

// A huge file that is a valid layout is read like any other: later children for a note win.
// A layout as large as the bounds allow (2048 elements) is read whole; the one after the last
// note of each number wins.
TEST_F (DefaultNotesFile, LargestValidFileIsRead)
{
    constexpr int count = 2047;   // and the root
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<NOTES keysPad=\"-1\" keysLow=\"60\" keysHigh=\"84\" keysRoot=\"60\">\r\n";
    for (int i = 0; i < count; ++i)
        out << "  <NOTE note=\"" << (i % 128) << "\" pad=\"" << (i % 5) << "\" variant=\"0\" semitones=\"" << (i % 25 - 12) << "\"/>\r\n";
    out << "</NOTES>\r\n";
    write (out.getMemoryBlock());

    KitProcessor p;
    auto& m = p.getNoteMap();
    for (int note = 0; note < 128; ++note)
    {
        // The last i below count with i % 128 == note.
        int last = count - 1 - ((count - 1 - note) % 128);
        const auto hit = m.lookupMapOnly (note);
        EXPECT_EQ (hit.pad, last % 5) << note;
        EXPECT_EQ (hit.semitones, last % 25 - 12) << note;
    }
}

// Comments and '>' inside attribute values are ordinary XML and do not
// make a layout look deeper than it is.
TEST_F (DefaultNotesFile, DecoratedValidFileIsRead)
{
    write (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- <<<< <NOTES> <NOTES> -->\r\n"
                         "<NOTES keysPad=\"2\" label=\"a>b<c\" other='<<<'>"
                         "<NOTE note=\"60\" pad=\"3\"></NOTE><NOTE note=\"61\" pad=\"4\" x=\"/>\"/>"
                         "<![CDATA[ <NOTE><NOTE><NOTE> ]]></NOTES>"));
    KitProcessor p;
    auto& m = p.getNoteMap();
    EXPECT_EQ (m.keysPad(), 2);
    EXPECT_EQ (m.lookupMapOnly (60).pad, 3);
    EXPECT_EQ (m.lookupMapOnly (61).pad, 4);
    EXPECT_EQ (m.lookupMapOnly (36).pad, -1);
}

// A NOTES file with junk inside keeps what is valid (the file is well-formed, so it is loaded).
TEST_F (DefaultNotesFile, WellFormedFileWithBadValuesIsClamped)
{
    write (juce::String ("<NOTES keysPad=\"99\" keysLow=\"-4\" keysHigh=\"1000\" keysRoot=\"abc\">"
                         "<NOTE note=\"300\" pad=\"1\"/><NOTE note=\"50\" pad=\"9\"/>"
                         "<NOTE note=\"51\" pad=\"2\" semitones=\"5\"/><JUNK/></NOTES>"));
    KitProcessor p;
    auto& m = p.getNoteMap();
    EXPECT_EQ (m.keysPad(), 4);
    EXPECT_EQ (m.keysLow(), 0);
    EXPECT_EQ (m.keysHigh(), 127);
    EXPECT_EQ (m.keysRoot(), 0);
    EXPECT_EQ (m.lookupMapOnly (50).pad, -1);
    EXPECT_EQ (m.lookupMapOnly (51).pad, 2);
    EXPECT_EQ (m.lookupMapOnly (51).semitones, 5);
    EXPECT_EQ (m.lookupMapOnly (36).pad, -1);   // a loaded file replaces the whole map
}
} // namespace

namespace
{
// Layout files that would make the framework's parser read another file, or loop: each is
// refused like a broken file, the built-in layout stays, and the constructor returns.
struct RefusedLayoutCase
{
    const char* name;
    const char* text;
};

class RefusedLayoutFile : public DefaultNotesFile, public testing::WithParamInterface<RefusedLayoutCase> {};

TEST_P (RefusedLayoutFile, LeavesTheBuiltInLayout)
{
    // A NOTES element that would move note 36 to the open hat if it were read.
    const auto secret = juce::File ("~").getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("<NOTE note=\"36\" pad=\"4\"/>"));
    write (juce::String (GetParam().text).replace ("SECRET", secret.getFullPathName()));

    KitProcessor p;
    EXPECT_EQ (p.getNoteMap().toTree().toXmlString(), builtInLayout());
}

INSTANTIATE_TEST_SUITE_P (Cases, RefusedLayoutFile, testing::Values (
    RefusedLayoutCase { "ExternalEntity",
                        "<?xml version=\"1.0\"?><!DOCTYPE NOTES [<!ENTITY e SYSTEM \"file://SECRET\">]>"
                        "<NOTES keysPad=\"-1\">&e;</NOTES>" },
    RefusedLayoutCase { "InstructionBeforeText", "<NOTES><?x y?>text<NOTE note=\"36\" pad=\"4\"/></NOTES>" },
    RefusedLayoutCase { "InstructionInside", "<NOTES><NOTE note=\"36\" pad=\"4\"/><?x?></NOTES>" }),
    [] (const testing::TestParamInfo<RefusedLayoutCase>& info) { return std::string (info.param.name); });
} // namespace
