// Hostile XML for every reader of the plug-in (a host's state block, a preset file, the user's
// note layout): nesting that would overflow the parser's stack, a processing instruction
// followed by text (on which the framework's parser spins for ever), and elements with a
// hundred thousand or more attributes (whose handling grows with the square of their number and,
// once accepted, makes every later get-state slow). Each is refused within 100 ms and changes
// nothing; inputs at the bounds are accepted and leave get-state fast; real files written by
// earlier builds still load.
#include "definition/XmlInput.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace
{
using thud::KitProcessor;
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// The fastest of a few get-state calls, so a single scheduling hiccup does not decide.
double getStateMilliseconds (KitProcessor& p)
{
    double best = 1.0e9;
    for (int i = 0; i < 5; ++i)
    {
        juce::MemoryBlock block;
        const auto start = Clock::now();
        p.getStateInformation (block);
        best = std::min (best, millisecondsSince (start));
    }
    return best;
}

juce::MemoryBlock stateOf (KitProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::MemoryBlock blockFor (const std::string& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);   // "VC2!"
    out.writeInt ((int) xml.size() + 1);
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string repeat (const std::string& unit, int count)
{
    std::string s;
    s.reserve (unit.size() * (size_t) count);
    for (int i = 0; i < count; ++i)
        s += unit;
    return s;
}

std::string attributes (int count, int valueLength = 1)
{
    std::string s;
    const std::string value ((size_t) valueLength, '7');
    for (int i = 0; i < count; ++i)
        s += " a" + std::to_string (i) + "=\"" + value + "\"";
    return s;
}

const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// One hostile document, written for a root of the reader's kind ("Thudwork" or "NOTES") with
// the children that reader knows ("PARAM" or "NOTE").
struct HostileCase
{
    const char* name;
    std::function<std::string (const std::string& root, const std::string& child)> text;
};

void PrintTo (const HostileCase& c, std::ostream* os) { *os << c.name; }

const HostileCase hostileCases[] = {
    // 100,000 levels in 700 KB: the parser's recursion would overflow the stack.
    { "DeepNesting", [] (const std::string& root, const std::string&) {
         return "<" + root + ">" + repeat ("<a>", 100000) + repeat ("</a>", 100000) + "</" + root + ">"; } },
    { "DeepNestingUnclosed", [] (const std::string& root, const std::string& child) {
         return "<" + root + ">" + repeat ("<" + child + ">", 100000); } },
    // The framework's parser loops for ever on this shape.
    { "InstructionThenText", [] (const std::string& root, const std::string&) {
         return "<" + root + "><?x y?>text</" + root + ">"; } },
    // Found by the note-layout fuzzer (kept in its corpus): broken attributes around a quoted
    // "<?xml ...?>" made the framework's parser read an instruction where a scan that follows
    // the quotes sees a value; the parser then never returned. A layout file of its own.
    { "InstructionInsideBrokenAttributes", [] (const std::string&, const std::string&) {
         return juce::File (THUDWORK_SOURCE_DIR "/tests/fuzz/corpus/notes/regression-instruction-in-broken-attributes.xml")
             .loadFileAsString().toStdString(); } },
    { "InstructionThenTextAfterDeclaration", [] (const std::string& root, const std::string& child) {
         return declaration + ("<" + root + "><" + child + " id=\"kickTune\" value=\"40\"/><?x y?>text</" + root + ">"); } },
    // 100,000 attributes on the root, about 1 MB.
    { "HundredThousandRootAttributes", [] (const std::string& root, const std::string&) {
         return "<" + root + attributes (100000) + "/>"; } },
    // 250,000 attributes, about 2.9 MB.
    { "QuarterMillionRootAttributes", [] (const std::string& root, const std::string&) {
         return "<" + root + attributes (250000) + "/>"; } },
    { "HundredThousandChildAttributes", [] (const std::string& root, const std::string& child) {
         return "<" + root + "><" + child + attributes (100000) + "/></" + root + ">"; } },
    { "OneAttributeTooMany", [] (const std::string& root, const std::string&) {
         return "<" + root + attributes (33) + "/>"; } },
    { "AttributeValueTooLong", [] (const std::string& root, const std::string&) {
         return "<" + root + " presetName=\"" + std::string (5000, 'x') + "\"/>"; } },
    { "TooManyElements", [] (const std::string& root, const std::string& child) {
         return "<" + root + ">" + repeat ("<" + child + "/>", 2048) + "</" + root + ">"; } },
    { "LargerThanTheBound", [] (const std::string& root, const std::string&) {
         return "<" + root + ">" + std::string (1100000, ' ') + "</" + root + ">"; } },
    { "DocumentType", [] (const std::string& root, const std::string&) {
         return "<!DOCTYPE x [<!ENTITY a \"aaaaaaaa\">]><" + root + " presetName=\"&a;\"/>"; } },
};

class HostileInput : public testing::TestWithParam<HostileCase>
{
protected:
    void SetUp() override
    {
        thud::NoteMap::userDefaultFile().deleteFile();
        processor = std::make_unique<KitProcessor>();
        auto* tune = processor->getParameters().getParameter ("kickTune");
        tune->setValueNotifyingHost (tune->convertTo0to1 (57.0f));
        processor->getNoteMap().setNote (70, 2, 0, 3);
        processor->getPresetLibrary().setCurrentKey ("Before");
        before = stateOf (*processor);
    }

    void TearDown() override { thud::NoteMap::userDefaultFile().deleteFile(); }

    void expectNothingChangedAndStateFast()
    {
        EXPECT_EQ (stateOf (*processor), before) << "a refused input changed the instance";
        EXPECT_EQ (processor->getPresetLibrary().currentKey(), "Before");
        EXPECT_LT (getStateMilliseconds (*processor), 5.0);
    }

    std::unique_ptr<KitProcessor> processor;
    juce::MemoryBlock before;
};

TEST_P (HostileInput, StateBlockIsRefusedQuickly)
{
    const auto block = blockFor (GetParam().text ("Thudwork", "PARAM"));
    const auto start = Clock::now();
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_LT (millisecondsSince (start), 100.0);
    expectNothingChangedAndStateFast();
}

TEST_P (HostileInput, PresetFileIsRefusedQuickly)
{
    auto& library = processor->getPresetLibrary();
    const auto file = library.presetFolder().getChildFile ("Hostile.thpreset");
    const auto text = GetParam().text ("Thudwork", "PARAM");
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

    const auto start = Clock::now();
    EXPECT_FALSE (library.loadPreset ("Hostile"));
    EXPECT_LT (millisecondsSince (start), 100.0);
    expectNothingChangedAndStateFast();
    file.deleteFile();
}

TEST_P (HostileInput, NoteLayoutIsRefusedQuickly)
{
    const auto file = thud::NoteMap::userDefaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const auto text = GetParam().text ("NOTES", "NOTE");
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

    const auto start = Clock::now();
    processor->getNoteMap().loadUserDefault();
    EXPECT_LT (millisecondsSince (start), 100.0);
    expectNothingChangedAndStateFast();
}

INSTANTIATE_TEST_SUITE_P (Table, HostileInput, testing::ValuesIn (hostileCases),
                          [] (const testing::TestParamInfo<HostileCase>& info) { return std::string (info.param.name); });

// ---------------------------------------------------------------------------------------------
// Inputs at the bounds are accepted, and what the formats do not know is not kept: the next
// get-state is as fast as ever and carries none of it.
class BoundedInput : public testing::Test
{
protected:
    void SetUp() override
    {
        thud::NoteMap::userDefaultFile().deleteFile();
        processor = std::make_unique<KitProcessor>();
    }

    // A document at every bound at once: 32 attributes of 4096 bytes on the root, 2048
    // elements in all (the last PARAM sets kickTune to 44), nested 16 deep (inside a child the
    // format ignores), and just under 1 MB.
    static std::string atTheBounds (bool withPresetName)
    {
        std::string s = declaration;
        s += "<Thudwork";
        const std::string big (4096, 'v');
        s += withPresetName ? " presetName=\"Edge/Case\" factoryVersion=\"3\"" : " factoryVersion=\"3\"";
        for (int i = withPresetName ? 2 : 1; i < 32; ++i)
            s += " extra" + std::to_string (i) + "=\"" + big + "\"";
        s += ">";
        s += repeat ("<deep>", 15) + repeat ("</deep>", 15);
        for (int i = 0; i < 2048 - 16 - 1; ++i)
            s += "<PARAM id=\"kickTune\" value=\"" + std::to_string (40 + i % 4) + "\" other=\"x\"/>";
        s += "<PARAM id=\"kickTune\" value=\"44\"/>";
        s += "</Thudwork>";
        s += std::string ((size_t) (thud::documentLimits.maximumBytes - 2 - (juce::int64) s.size()), ' ');
        return s;
    }

    void expectAcceptedAndNothingExtraKept (const juce::String& expectedKey)
    {
        EXPECT_EQ (processor->getParameters().getRawParameterValue ("kickTune")->load(), 44.0f);
        EXPECT_EQ (processor->getPresetLibrary().currentKey(), expectedKey);
        EXPECT_LT (getStateMilliseconds (*processor), 5.0);

        const auto block = stateOf (*processor);
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
        EXPECT_FALSE (text.contains ("extra")) << "an unknown root attribute was kept";
        EXPECT_FALSE (text.contains ("other=")) << "an unknown PARAM attribute was kept";
        EXPECT_FALSE (text.contains ("<deep")) << "an unknown child was kept";
        EXPECT_TRUE (text.contains ("factoryVersion=\"3\""));
        EXPECT_LT (block.getSize(), 16384u);
    }

    std::unique_ptr<KitProcessor> processor;
};

TEST_F (BoundedInput, StateAtTheBoundsIsAcceptedAndItsExtrasDropped)
{
    const auto text = atTheBounds (true);
    ASSERT_EQ ((juce::int64) text.size(), thud::documentLimits.maximumBytes - 2);
    const auto block = blockFor (text);
    const auto start = Clock::now();
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_LT (millisecondsSince (start), 100.0);
    expectAcceptedAndNothingExtraKept ("Edge/Case");
}

TEST_F (BoundedInput, PresetAtTheBoundsIsAcceptedAndItsExtrasDropped)
{
    auto& library = processor->getPresetLibrary();
    const auto text = atTheBounds (false);
    ASSERT_TRUE (library.presetFolder().getChildFile ("Edge.thpreset").replaceWithData (text.data(), text.size()));
    const auto start = Clock::now();
    EXPECT_TRUE (library.loadPreset ("Edge"));
    EXPECT_LT (millisecondsSince (start), 100.0);
    expectAcceptedAndNothingExtraKept ("Edge");
}

TEST_F (BoundedInput, ValueTextsLongerThanANumberAreNoValues)
{
    auto& library = processor->getPresetLibrary();
    const auto text = std::string ("<Thudwork><PARAM id=\"kickTune\" value=\"4") + std::string (200, '0')
                      + "\"/><PARAM id=\"kickDecay\" value=\"900\"/></Thudwork>";
    ASSERT_TRUE (library.presetFolder().getChildFile ("Long.thpreset").replaceWithData (text.data(), text.size()));
    const float tune = processor->getParameters().getRawParameterValue ("kickTune")->load();
    EXPECT_TRUE (library.loadPreset ("Long"));
    EXPECT_EQ (processor->getParameters().getRawParameterValue ("kickTune")->load(), tune);
    EXPECT_EQ (processor->getParameters().getRawParameterValue ("kickDecay")->load(), 900.0f);
}

TEST_F (BoundedInput, NoteLayoutFileAsLargeAsAFileSystemAllowsIsNotRead)
{
    // 300 MB, sparse: the size alone refuses it, before a byte is read.
    const auto file = thud::NoteMap::userDefaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<NOTES keysPad=\"3\">"));
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (300 * 1024 * 1024));
        out << "</NOTES>";
    }
    ASSERT_GT (file.getSize(), 300 * 1024 * 1024);
    const auto start = Clock::now();
    thud::NoteMap map;
    map.loadUserDefault();
    EXPECT_LT (millisecondsSince (start), 100.0);
    EXPECT_EQ (map.keysPad(), -1);
    file.deleteFile();
}

// A factory file of a quarter of a million attributes (2.9 MB) used to cost every new instance
// 35 s: now it is refused unread, like any unreadable factory file, and written afresh.
TEST (HostileFactoryFile, IsRewrittenWithoutSlowingANewInstance)
{
    juce::File factory;
    double plain = 1.0e9;
    for (int i = 0; i < 3; ++i)
    {
        const auto start = Clock::now();
        KitProcessor p;
        plain = std::min (plain, millisecondsSince (start));
        factory = p.getPresetLibrary().presetFolder().getChildFile ("Factory");
    }
    const auto file = factory.getChildFile ("Jungle.thpreset");
    const auto text = "<Thudwork factoryVersion=\"9\"" + attributes (250000) + "/>";
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    ASSERT_GT (file.getSize(), 2800000);

    const auto start = Clock::now();
    KitProcessor p;
    const double hostile = millisecondsSince (start);
    EXPECT_LT (hostile, 2.0 * plain + 100.0) << "an instance took " << hostile << " ms, " << plain << " ms without the file";
    EXPECT_LT (file.getSize(), 10000) << "the file was not written afresh";
    EXPECT_TRUE (p.getPresetLibrary().loadPreset ("Factory/Jungle"));
}

// ---------------------------------------------------------------------------------------------
// Files of the earlier format, written by earlier builds, still load to their values.
const juce::File sourceDir { THUDWORK_SOURCE_DIR };

TEST (EarlierFormat, StateBlocksStillLoad)
{
    for (const char* name : { "fresh.bin", "edited.bin" })
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (sourceDir.getChildFile ("tests/fuzz/corpus/state").getChildFile (name).loadFileAsData (block)) << name;
        const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                                                 (int) block.getSize() - 9));
        ASSERT_NE (xml, nullptr) << name;

        KitProcessor p;
        p.getPresetLibrary().setCurrentKey ("Sentinel");
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (p.getPresetLibrary().currentKey(), xml->getStringAttribute ("presetName", "Init")) << name;
        int checked = 0;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            if (auto* raw = p.getParameters().getRawParameterValue (id))
            {
                EXPECT_NEAR (raw->load(), param->getDoubleAttribute ("value"), 1.0e-4) << name << " " << id;
                ++checked;
            }
        }
        EXPECT_EQ (checked, 89) << name;
    }
}

TEST (EarlierFormat, PresetFilesStillLoad)
{
    KitProcessor p;
    auto& library = p.getPresetLibrary();
    ASSERT_TRUE (library.presetFolder().getChildFile ("Old").createDirectory());
    for (const char* name : { "user_edited.thpreset", "Jungle.thpreset", "808_Machine.thpreset" })
    {
        const auto source = sourceDir.getChildFile ("tests/fuzz/corpus/preset").getChildFile (name);
        const auto xml = juce::parseXML (source);
        ASSERT_NE (xml, nullptr) << name;
        ASSERT_TRUE (source.copyFileTo (library.presetFolder().getChildFile ("Old").getChildFile (name)));
        ASSERT_TRUE (library.loadPreset ("Old/" + source.getFileNameWithoutExtension())) << name;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            EXPECT_NEAR (p.getParameters().getRawParameterValue (param->getStringAttribute ("id"))->load(),
                         param->getDoubleAttribute ("value"), 1.0e-4)
                << name << " " << param->getStringAttribute ("id");
    }
}

// ---------------------------------------------------------------------------------------------
// The scan's own cases: ordinary XML that only looks deep or busy is not refused.
TEST (XmlScan, OrdinaryDecorationsAreNotCountedAsStructure)
{
    const auto limits = thud::XmlLimits { 1024, 3, 2, 2, 16 };
    auto scan = [&] (const std::string& s) { return thud::scanOutsideXml (s.data(), s.size(), limits); };
    using R = thud::XmlRefusal;
    EXPECT_EQ (scan ("<a b=\"<x><y><z>\" c='>'><!-- <q><q><q> --><![CDATA[<r><r>]]><d/></a>"), R::none);
    EXPECT_EQ (scan ("<a><b><c/></b></a>"), R::none);          // depth 2, three elements
    EXPECT_EQ (scan ("<a><b><c></c></b></a>"), R::tooDeep);
    EXPECT_EQ (scan ("<a/><b/><c/><d/>"), R::tooManyElements);
    EXPECT_EQ (scan ("<a x=\"1\" y=\"2\" z=\"3\"/>"), R::tooManyAttributes);
    EXPECT_EQ (scan ("<a x=\"===\" y='=='/>"), R::none);       // "=" inside values is no attribute
    EXPECT_EQ (scan ("<a x=\"12345678901234567\"/>"), R::attributeTooLong);
    EXPECT_EQ (scan ("<a x=\"1234567890123456\"/>"), R::none);
    EXPECT_EQ (scan ("<a x=\"open/>"), R::malformed);
    EXPECT_EQ (scan ("</a>"), R::malformed);
    EXPECT_EQ (scan ("<a><?pi?></a>"), R::instruction);
    EXPECT_EQ (scan ("<a b=\"<?pi?>\"/>"), R::instruction);        // inside a value too
    EXPECT_EQ (scan ("<a><!-- <?pi?> --></a>"), R::instruction);     // and inside a comment
    EXPECT_EQ (scan ("<?xml version=\"1.0\"?><a/>"), R::none);
    EXPECT_EQ (scan ("\xEF\xBB\xBF <?xml version=\"1.0\"?><a/>"), R::none);
    EXPECT_EQ (scan ("<!DOCTYPE a><a/>"), R::documentType);
    EXPECT_EQ (scan (std::string (1025, ' ')), R::tooLarge);
}

} // namespace
