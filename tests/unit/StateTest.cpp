// The host project's state block: layout, round trip and every way a block is rejected or
// partly applied, on the processor itself.
#include "processor/KitProcessor.h"
#include "processor/PluginState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using thud::KitProcessor;

// Lays out four magic bytes, a length as a little-endian 32-bit integer, the text as UTF-8 and one
// zero byte, so a block is 9 bytes longer than its text. The length field is whatever the caller
// passes and need not match the text; the length tests rely on that.
juce::MemoryBlock blockFromText (const juce::String& xmlText, int lengthField)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt (lengthField);
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    // The stream may have grown the block beyond what was written. Flushing trims it to the
    // written size, which has to happen before the block is returned, because its size is what
    // restore passes on.
    out.flush();
    return block;
}

juce::MemoryBlock blockFromText (const juce::String& xmlText)
{
    // The length counts UTF-8 bytes, not characters: a text holding one "ä" is one byte longer
    // than its character count.
    return blockFromText (xmlText, (int) xmlText.getNumBytesAsUTF8());
}

// The same layout from raw bytes, for text that is not valid UTF-8.
juce::MemoryBlock blockFromBytes (const std::string& bytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    out.flush();
    return block;
}

// The trailing space belongs to the layout: it takes the place of a line break between the
// declaration and the root, and the layout test compares against it.
juce::String declaration() { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "; }

juce::MemoryBlock stateOf (KitProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

std::unique_ptr<juce::XmlElement> xmlOf (KitProcessor& p)
{
    const auto block = stateOf (p);
    // JUCE's own reader decodes the block here, not thud::readStateBlock, so the tests that use
    // this also prove that the block keeps JUCE's standard format. The result is null when the
    // block cannot be read.
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

void restore (KitProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Gives the value in real units, such as 81.3 for kickTune, not the normalised 0 to 1 form. The id
// must name an existing parameter, since the returned pointer is used unchecked.
float value (KitProcessor& p, const char* id) { return p.getParameters().getRawParameterValue (id)->load(); }

void set (KitProcessor& p, const char* id, float realValue)
{
    // Takes the host's route: the real value is converted to the 0 to 1 form with the parameter's
    // own range and then set with notification.
    auto* param = p.getParameters().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (realValue));
}

// An instance that differs from a fresh one everywhere a block could change it.
void makeDistinct (KitProcessor& p)
{
    set (p, "kickTune", 81.3f);
    set (p, "snareType", 4.0f);
    set (p, "hatChoke", 0.0f);
    set (p, "output", -7.5f);
    // Later tests tell a kept key from a replaced one by this name: a block without a preset name
    // turns it into "Init", and a rejected block leaves it alone.
    p.getPresetLibrary().setCurrentKey ("Mine/Before");
    auto& notes = p.getNoteMap();
    // The arguments are note, pad, variant and semitones. The round trip test looks up note 60
    // again and expects variant 3 and -12 semitones.
    notes.setNote (60, 2, 3, -12);
    notes.setNote (36, -1, 0, 0);
    notes.setKeysPad (1);
    // The low key is deliberately above the high one, 84 against 60. The round trip expects both
    // numbers back as given, so neither storing nor restoring may sort or clamp them against each
    // other.
    notes.setKeysLow (84);
    notes.setKeysHigh (60);
    notes.setKeysRoot (62);
}

// A minimal accepted document with the given body inside the root.
juce::MemoryBlock documentBlock (const juce::String& rootAttributes, const juce::String& children,
                                 const juce::String& rootName = "Thudwork")
{
    // Root attributes are pasted directly behind the root name, so a caller that passes any must
    // start them with a space.
    return blockFromText (declaration() + "<" + rootName + rootAttributes + ">" + children + "</" + rootName + ">");
}

TEST (StateBlock, HasTheMagicTheLengthOfItsTextAndATrailingZero)
{
    KitProcessor p;
    const auto block = stateOf (p);
    // The fixed parts take 4 + 4 + 1 = 9 bytes. Stopping here on a shorter block keeps the reads
    // below inside the data and keeps the unsigned subtraction of 9 from wrapping round.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (0, std::memcmp (bytes, "VC2!", 4));
    // The stored length covers the text alone; the closing zero byte is not counted in it.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ ((size_t) length, block.getSize() - 9);
    EXPECT_EQ (0, bytes[block.getSize() - 1]);

    // The text is one line: the declaration, one space, the root.
    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    // The space after the root name means the root must carry at least one attribute.
    EXPECT_TRUE (text.startsWith (declaration() + "<Thudwork ")) << text.substring (0, 80);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.endsWith ("</Thudwork>"));
}

TEST (StateBlock, CarriesEveryParameterThePresetNameAndTheNoteMapLast)
{
    KitProcessor p;
    makeDistinct (p);
    const auto xml = xmlOf (p);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Mine/Before");

    int params = 0;
    for (auto* child : xml->getChildIterator())
        if (child->hasTagName ("PARAM"))
        {
            ++params;
            const auto id = child->getStringAttribute ("id");
            // The attribute is decimal text, so it is read as a double, narrowed to float and
            // compared within float rounding.
            EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), value (p, id.toRawUTF8())) << id;
        }
    EXPECT_EQ (params, thud::numParameters);

    // Fetched by position rather than by name, so a NOTES element placed ahead of the parameters
    // would fail here.
    auto* last = xml->getChildElement (xml->getNumChildElements() - 1);
    ASSERT_NE (last, nullptr);
    EXPECT_TRUE (last->hasTagName ("NOTES"));
    EXPECT_TRUE (juce::ValueTree::fromXml (*last).isEquivalentTo (p.getNoteMap().toTree()));

    // The live tree itself gained neither.
    EXPECT_FALSE (p.getParameters().state.getChildWithName ("NOTES").isValid());
}

TEST (StateBlock, RoundTripIntoAFreshInstanceRestoresValuesNameAndNoteMap)
{
    KitProcessor a;
    makeDistinct (a);
    KitProcessor b;
    restore (b, stateOf (a));

    // Compared exactly, without tolerance: writing a value as text and reading it back must return
    // the same float.
    for (const auto& s : thud::parameterSpecs())
        EXPECT_EQ (value (a, s.id), value (b, s.id)) << s.id;
    EXPECT_EQ (b.getPresetLibrary().currentKey(), "Mine/Before");
    // Walks all 128 MIDI notes, so it also covers notes that makeDistinct did not touch and that
    // come from the starting layout.
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ (a.getNoteMap().entry (n), b.getNoteMap().entry (n)) << n;
    EXPECT_EQ (b.getNoteMap().keysPad(), 1);
    EXPECT_EQ (b.getNoteMap().keysLow(), 84);
    EXPECT_EQ (b.getNoteMap().keysHigh(), 60);
    EXPECT_EQ (b.getNoteMap().keysRoot(), 62);
    EXPECT_EQ (b.getNoteMap().lookupMapOnly (60).semitones, -12);
    EXPECT_EQ (b.getNoteMap().lookupMapOnly (60).variant, 3);

    // A second get-state reproduces the block byte for byte: nothing was lost or reordered.
    EXPECT_EQ (stateOf (a), stateOf (b));
}

TEST (StateBlock, AfterARestoreTheLiveTreeHoldsNoNotesAndASavedPresetNoNoteMap)
{
    KitProcessor a;
    makeDistinct (a);
    KitProcessor b;
    restore (b, stateOf (a));

    EXPECT_FALSE (b.getParameters().state.getChildWithName ("NOTES").isValid());
    b.getPresetLibrary().savePreset ("AfterRestore");
    const auto file = b.getPresetLibrary().fileForKey ("AfterRestore");
    // A missing file would load as an empty string and satisfy the check below without proving
    // anything, so the test stops here if nothing was saved.
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (file.loadFileAsString().contains ("NOTE"));
}

// Every malformed block leaves the instance exactly as it was: same state block, same key.
struct RejectedCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // A function rather than a finished block, so the bytes are built when the test runs.
    // truncatedValidBlock creates a whole KitProcessor, which would otherwise happen during static
    // initialisation, before main.
    std::function<juce::MemoryBlock()> make;
};

juce::MemoryBlock truncatedValidBlock (int bytes)
{
    KitProcessor other;
    auto block = stateOf (other);
    // Cuts the end off a genuine block. With 8 bytes the magic and the length remain but no text;
    // with 4 only the magic remains. The length field still announces the full text.
    block.setSize ((size_t) bytes);
    return block;
}

// The documents that set kickTune to 40 clash with the 81.3 from makeDistinct, so even a partly
// applied block would be noticed. Cases otherwise stay well formed where possible, which leaves
// the named defect as the reason for the refusal.
const RejectedCase rejectedCases[] = {
    { "Empty", [] { return juce::MemoryBlock(); } },
    { "EightBytes", [] { return truncatedValidBlock (8); } },
    { "FourBytes", [] { return truncatedValidBlock (4); } },
    { "WrongMagic",
      [] {
          auto b = documentBlock ("", "<PARAM id=\"kickTune\" value=\"40\"/>");
          // Turns "VC2!" into "VC2?" and leaves the length and the document valid, so the magic
          // alone must cause the refusal.
          static_cast<char*> (b.getData())[3] = '?';
          return b;
      } },
    { "LengthZero", [] { return blockFromText (declaration() + "<Thudwork><PARAM id=\"kickTune\" value=\"40\"/></Thudwork>", 0); } },
    { "LengthNegative", [] { return blockFromText (declaration() + "<Thudwork><PARAM id=\"kickTune\" value=\"40\"/></Thudwork>", -5); } },
    { "XmlDoesNotParse", [] { return blockFromText (declaration() + "<Thudwork><PARAM id=\"kickTune\" value=\"40\"</Thudwork>"); } },
    { "NotXmlAtAll", [] { return blockFromText ("just some bytes"); } },
    { "OtherRoot", [] { return documentBlock ("", "<PARAM id=\"kickTune\" value=\"40\"/>", "Drumwork"); } },
    { "InvalidUtf8",
      [] {
          // The byte 0xff cannot occur in UTF-8, and 0xc3 opens a two-byte sequence that the
          // closing quote breaks off. Both sit inside an attribute, where the surrounding markup
          // still looks complete.
          return blockFromBytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Thudwork presetName=\"x\xff\xc3\">"
                                 "<PARAM id=\"kickTune\" value=\"40\"/></Thudwork>");
      } },
    { "EntityThatExpandsIntoItself",
      [] {
          // The entity is defined as two references to itself, so expanding it would double the
          // work at every level and never end. The block has to be refused instead.
          return blockFromText (declaration() + "<!DOCTYPE Thudwork [<!ENTITY x \"&x;&x;\">]>"
                                + "<Thudwork presetName=\"&x;\"><PARAM id=\"kickTune\" value=\"40\"/></Thudwork>");
      } },
    { "DocumentTypeNamingAFile",
      [] {
          // The document type points to an outside file, and the attribute uses an entity that the
          // text itself does not define.
          return blockFromText (declaration() + "<!DOCTYPE Thudwork SYSTEM \"/etc/passwd\">"
                                + "<Thudwork presetName=\"&root;\"><PARAM id=\"kickTune\" value=\"40\"/></Thudwork>");
      } },
    { "ProcessingInstructionBeforeText",
      [] { return documentBlock ("", "<PARAM id=\"kickTune\" value=\"40\"/><?pi x?>text"); } },
    { "SecondDeclaration",
      [] { return documentBlock ("", "<PARAM id=\"kickTune\" value=\"40\"/><?xml version=\"1.0\"?>"); } },
    { "NestedTooDeep",
      [] {
          // Builds 5000 opening tags and as many closing ones. They balance, so the document is
          // well formed and its depth is the only ground for refusing it.
          juce::String open, close;
          for (int i = 0; i < 5000; ++i)
          {
              open << "<PARAM>";
              close << "</PARAM>";
          }
          return documentBlock ("", open + close);
      } },
};

class RejectedBlock : public testing::TestWithParam<RejectedCase>
{
};

TEST_P (RejectedBlock, ChangesNothing)
{
    KitProcessor p;
    makeDistinct (p);
    // Taken after makeDistinct and before the restore, so the comparison covers everything that a
    // state block carries.
    const auto before = stateOf (p);
    const auto version = p.getNoteMap().version();

    // Kept in a variable because the same bytes are used twice: once through the processor and
    // once handed directly to the reader.
    const auto block = GetParam().make();
    restore (p, block);

    EXPECT_EQ (stateOf (p), before);
    EXPECT_EQ (p.getPresetLibrary().currentKey(), "Mine/Before");
    EXPECT_EQ (p.getNoteMap().version(), version);
    EXPECT_FLOAT_EQ (value (p, "kickTune"), 81.3f);
    // The reader itself must return null, so the refusal comes from reading the block and not from
    // a later step that applies its content.
    EXPECT_EQ (thud::readStateBlock (block.getData(), (int) block.getSize(), "Thudwork"), nullptr);
}

// The name function gives results such as State/RejectedBlock.ChangesNothing/EightBytes in place
// of a bare index.
INSTANTIATE_TEST_SUITE_P (State, RejectedBlock, testing::ValuesIn (rejectedCases),
                          [] (const testing::TestParamInfo<RejectedCase>& info) { return std::string (info.param.name); });

TEST (StateBlock, RootDifferingOnlyInCaseIsAcceptedAndWrittenBackProperly)
{
    KitProcessor p;
    // THUDWORK is accepted here while the OtherRoot case, Drumwork, is refused: the root name is
    // checked, but without regard to case.
    restore (p, documentBlock (" presetName=\"Cased\"", "<PARAM id=\"kickTune\" value=\"40\"/>", "THUDWORK"));
    EXPECT_FLOAT_EQ (value (p, "kickTune"), 40.0f);
    EXPECT_EQ (p.getPresetLibrary().currentKey(), "Cased");

    // The live tree keeps its own root name, so later blocks and presets stay readable by name.
    const auto xml = xmlOf (p);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Thudwork");
}

TEST (StateBlock, WithoutPresetNameTheKeyBecomesInit)
{
    KitProcessor p;
    // Without this the key could already be "Init", and the check would not show that the restore
    // had set it.
    makeDistinct (p);
    restore (p, documentBlock ("", "<PARAM id=\"kickTune\" value=\"40\"/>"));
    EXPECT_EQ (p.getPresetLibrary().currentKey(), "Init");
    EXPECT_FLOAT_EQ (value (p, "kickTune"), 40.0f);
}

TEST (StateBlock, WithoutNotesTheNoteMapIsKept)
{
    KitProcessor p;
    makeDistinct (p);
    const auto notes = p.getNoteMap().toTree();
    restore (p, documentBlock (" presetName=\"X\"", "<PARAM id=\"kickTune\" value=\"40\"/>"));
    EXPECT_FLOAT_EQ (value (p, "kickTune"), 40.0f);
    EXPECT_TRUE (p.getNoteMap().toTree().isEquivalentTo (notes));
}

TEST (StateBlock, WithoutNotesANewInstanceKeepsTheUserDefaultLayout)
{
    {
        // The scope ends before the next processor is created: the layout has to be on disk by
        // then, since a new instance picks it up while it is constructed.
        KitProcessor seed;
        seed.getNoteMap().setNote (50, 3, 0, 5);
        ASSERT_TRUE (seed.getNoteMap().saveAsUserDefault());
    }
    KitProcessor p;
    // Confirms that the new instance really started from the saved layout; otherwise the checks
    // after the restore would say nothing about keeping it.
    ASSERT_EQ (p.getNoteMap().lookupMapOnly (50).pad, 3);
    restore (p, documentBlock ("", "<PARAM id=\"kickTune\" value=\"40\"/>"));
    EXPECT_EQ (p.getNoteMap().lookupMapOnly (50).pad, 3);
    EXPECT_EQ (p.getNoteMap().lookupMapOnly (50).semitones, 5);
    // The file outlives this test, and processors created afterwards would start from this layout
    // if it stayed.
    thud::NoteMap::userDefaultFile().deleteFile();
}

TEST (StateBlock, NotesReplaceTheWholeMapAndLeaveTheLiveTree)
{
    KitProcessor p;
    makeDistinct (p);
    restore (p, documentBlock ("", "<PARAM id=\"kickTune\" value=\"40\"/>"
                                   "<NOTES keysPad=\"3\" keysLow=\"10\" keysHigh=\"20\" keysRoot=\"15\">"
                                   "<NOTE note=\"70\" pad=\"4\" variant=\"0\" semitones=\"7\"/></NOTES>"));
    auto& notes = p.getNoteMap();
    EXPECT_EQ (notes.lookupMapOnly (70).pad, 4);
    EXPECT_EQ (notes.lookupMapOnly (70).semitones, 7);
    // An entry of 0 means the note is not mapped. Note 60 was mapped by makeDistinct and neither
    // 60 nor 38 is listed in the block, so the incoming notes replace the map and are not merged
    // into it.
    EXPECT_EQ (notes.entry (60), 0u);
    EXPECT_EQ (notes.entry (38), 0u);
    EXPECT_EQ (notes.keysPad(), 3);
    EXPECT_EQ (notes.keysRoot(), 15);
    EXPECT_FALSE (p.getParameters().state.getChildWithName ("NOTES").isValid());
}

TEST (StateBlock, ListingSomeParametersChangesOnlyThose)
{
    KitProcessor p;
    makeDistinct (p);
    // The values before the restore are kept as a parsed document, which the loop below searches
    // by id for each parameter the block did not list.
    const auto before = xmlOf (p);
    restore (p, documentBlock ("", "<PARAM id=\"kickDecay\" value=\"900\"/><PARAM id=\"hatMetal\" value=\"12\"/>"
                                   "<PARAM id=\"kickMute\" value=\"1\"/>"));
    EXPECT_FLOAT_EQ (value (p, "kickDecay"), 900.0f);
    EXPECT_FLOAT_EQ (value (p, "hatMetal"), 12.0f);
    EXPECT_FLOAT_EQ (value (p, "kickMute"), 1.0f);
    for (const auto& s : thud::parameterSpecs())
    {
        const juce::String id (s.id);
        if (id == "kickDecay" || id == "hatMetal" || id == "kickMute")
            continue;
        auto* old = before->getChildByAttribute ("id", id);
        ASSERT_NE (old, nullptr) << s.id;
        EXPECT_FLOAT_EQ (value (p, s.id), (float) old->getDoubleAttribute ("value")) << s.id;
    }
    EXPECT_FLOAT_EQ (value (p, "kickTune"), 81.3f);
}

TEST (StateBlock, UnknownIdsAndForeignChildrenHaveNoEffect)
{
    KitProcessor p;
    makeDistinct (p);
    const auto before = stateOf (p);
    // The preset name is repeated because a block without one would reset the key to "Init". The
    // note map is written without an XML header: a second declaration inside the root gets the
    // whole block refused, and the test would then pass without having tested the foreign
    // children. KICKTUNE shows that ids, unlike the root name, are case sensitive.
    restore (p, documentBlock (" presetName=\"Mine/Before\"",
                               "<PARAM id=\"kickTun\" value=\"40\"/><PARAM id=\"KICKTUNE\" value=\"40\"/>"
                               "<SOMETHING id=\"kickTune\" value=\"40\"/>"
                               + p.getNoteMap().toTree().toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader())));
    // Identical state afterwards: nothing changed, and nothing foreign stayed in the live tree.
    EXPECT_EQ (stateOf (p), before);
    EXPECT_EQ (xmlOf (p)->toString(), juce::AudioProcessor::getXmlFromBinary (before.getData(), (int) before.getSize())->toString());
}

struct ClampCase
{
    const char* id;
    const char* text;
    // In real units, after clamping to the parameter's range and snapping to its steps.
    float expected;
};

class ClampedValue : public testing::TestWithParam<ClampCase>
{
};

TEST_P (ClampedValue, IsStoredAsTheNearestLegalValue)
{
    KitProcessor p;
    // The two "nan" cases depend on this: they expect 81.3 and 4, the values set here, because a
    // text that is no number leaves the parameter as it was.
    makeDistinct (p);
    const auto& c = GetParam();
    restore (p, documentBlock ("", juce::String ("<PARAM id=\"") + c.id + "\" value=\"" + c.text + "\"/>"));
    EXPECT_FLOAT_EQ (value (p, c.id), c.expected);
    EXPECT_TRUE (std::isfinite (value (p, c.id)));

    // The live tree holds the legal value too, so it is what the next block carries.
    const auto xml = xmlOf (p);
    EXPECT_FLOAT_EQ ((float) xml->getChildByAttribute ("id", c.id)->getDoubleAttribute ("value"), c.expected);
}

// For the half-step grid, 3.3 lies 0.3 above 3.0 and 0.2 below 3.5, so it becomes 3.5. The
// infinite and overflowing texts for output land on the ends of its range, 6 and -24, while "nan"
// has no nearest value.
INSTANTIATE_TEST_SUITE_P (State, ClampedValue,
                          testing::Values (ClampCase { "kickTune", "500", 120.0f },        // above the range
                                           ClampCase { "kickDecay", "-5", 20.0f },         // below the range
                                           ClampCase { "kickPitch", "12.4", 12.0f },       // between steps
                                           ClampCase { "kickClickLength", "3.3", 3.5f },   // half-step grid
                                           ClampCase { "snareType", "9", 5.0f },           // choice past its end
                                           ClampCase { "kickMute", "0.7", 1.0f },          // switch
                                           ClampCase { "output", "inf", 6.0f },
                                           ClampCase { "output", "-1e999", -24.0f },
                                           ClampCase { "kickTune", "nan", 81.3f },         // no number: kept
                                           ClampCase { "snareType", "nan", 4.0f }));

TEST (StateBlock, LengthBeyondTheDataParsesWhatIsThere)
{
    KitProcessor p;
    const auto text = declaration() + "<Thudwork presetName=\"Long\"><PARAM id=\"kickTune\" value=\"40\"/></Thudwork>";
    // The field claims 100000 bytes, far more than follow, and reading must stop at the real end
    // of the block. A length that is too large is tolerated, whereas 0 and -5 are refused.
    restore (p, blockFromText (text, 100000));
    EXPECT_FLOAT_EQ (value (p, "kickTune"), 40.0f);
    EXPECT_EQ (p.getPresetLibrary().currentKey(), "Long");
}

TEST (StateBlock, LengthShorterThanTheDataIgnoresTheRest)
{
    KitProcessor p;
    const auto text = declaration() + "<Thudwork presetName=\"Short\"><PARAM id=\"kickTune\" value=\"40\"/></Thudwork>";
    // The length is taken from the valid text before the extra characters are added, so the reader
    // must stop exactly there.
    restore (p, blockFromText (text + "<garbage that would not parse", (int) text.getNumBytesAsUTF8()));
    EXPECT_FLOAT_EQ (value (p, "kickTune"), 40.0f);
    EXPECT_EQ (p.getPresetLibrary().currentKey(), "Short");
}

TEST (StateBlock, PresetNameSurvivesAnyText)
{
    KitProcessor a;
    // CharPointer_UTF8 makes the string decode the two bytes 0xc3 0xa4 as one "ä"; a plain char
    // literal is meant for ASCII in juce::String. The quotes, angle brackets and ampersand need
    // escaping in an attribute.
    const juce::String awkward = juce::CharPointer_UTF8 ("L\xc3\xa4ngs \"quoted\" <&> line\nbreak/Folder");
    a.getPresetLibrary().setCurrentKey (awkward);
    const auto block = stateOf (a);
    // Still one line: the newline inside the attribute is escaped.
    EXPECT_FALSE (juce::String::fromUTF8 ((const char*) block.getData() + 8, (int) block.getSize() - 9).containsAnyOf ("\r\n"));
    KitProcessor b;
    restore (b, block);
    EXPECT_EQ (b.getPresetLibrary().currentKey(), awkward);
}

} // namespace

namespace
{
TEST (StateVersion, ABlockCarriesTheVersionOnItsRoot)
{
    KitProcessor p;
    const auto xml = xmlOf (p);
    ASSERT_NE (xml, nullptr);
    // The fallback of -1 differs from the real version, so a missing attribute fails too.
    EXPECT_EQ (xml->getIntAttribute ("stateVersion", -1), KitProcessor::stateVersion);
    // Pins the number itself, so changing the constant makes this test fail and has to be done
    // knowingly.
    EXPECT_EQ (KitProcessor::stateVersion, 1);
}

// A block of another version (a later build's) is read the same way; the version attribute
// belongs to the block and stays neither on the live tree nor in a preset saved afterwards.
TEST (StateVersion, AnyVersionIsReadAndTheVersionDoesNotReachPresets)
{
    KitProcessor p;
    makeDistinct (p);
    restore (p, documentBlock (" presetName=\"Later\" stateVersion=\"7\"", "<PARAM id=\"kickTune\" value=\"40\"/>"));
    EXPECT_FLOAT_EQ (value (p, "kickTune"), 40.0f);
    EXPECT_EQ (p.getPresetLibrary().currentKey(), "Later");
    EXPECT_FALSE (p.getParameters().state.hasProperty ("stateVersion"));

    p.getPresetLibrary().savePreset ("AfterLater");
    const auto file = p.getPresetLibrary().fileForKey ("AfterLater");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (file.loadFileAsString().contains ("stateVersion"));

    // And the next block is of this build's version again.
    EXPECT_EQ (xmlOf (p)->getIntAttribute ("stateVersion", -1), KitProcessor::stateVersion);
}

// What the host reads back after a restore: the normalised form of the restored value, exactly,
// computed here with each parameter's own range; a switch 0 or 1 whatever it reported before.
void expectReportsRestoredValues (KitProcessor& p, const juce::XmlElement& saved)
{
    for (const auto& s : thud::parameterSpecs())
    {
        auto* param = p.getParameters().getParameter (s.id);
        auto* child = saved.getChildByAttribute ("id", s.id);
        ASSERT_NE (child, nullptr) << s.id;
        // Follows the same path as a restore: decimal text to double, to float, to the 0 to 1
        // form. Using the parameter's own conversion is what permits the exact comparison below.
        const float expected = param->convertTo0to1 ((float) child->getDoubleAttribute ("value"));
        EXPECT_EQ (param->getValue(), expected) << s.id;
        if (s.kind == thud::ParamKind::toggle)
        {
            // Together with the equality above, this shows that the switch reports a clean 0 or 1
            // and not an in-between position.
            EXPECT_TRUE (expected == 0.0f || expected == 1.0f) << s.id;
        }
    }
}

// Several random projects restored into one instance in a random order, with the host moving
// every parameter (switches to in-between values on either side) before most of them.
TEST (StateRestore, RandomProjectsInRandomOrderReportExactlyTheirValues)
{
    // The fixed seed repeats the same projects and the same order on every run, so a failing step
    // can be reproduced.
    juce::Random random (4242);
    std::vector<juce::MemoryBlock> blocks;
    std::vector<std::unique_ptr<juce::XmlElement>> documents;
    for (int i = 0; i < 5; ++i)
    {
        KitProcessor author;
        for (const auto& s : thud::parameterSpecs())
        {
            auto* param = author.getParameters().getParameter (s.id);
            // A switch gets exactly 0 or 1 here, so the saved projects hold legal switch
            // positions; other parameters take any position.
            param->setValueNotifyingHost (s.kind == thud::ParamKind::toggle ? (float) random.nextInt (2) : random.nextFloat());
        }
        blocks.push_back (stateOf (author));
        // Stored at the same index as its block, so one number selects both the bytes to restore
        // and the values to expect.
        documents.push_back (xmlOf (author));
    }

    KitProcessor p;
    for (int step = 0; step < 30; ++step)
    {
        // Steps 2, 5, 8 and so on, 10 of the 30, skip the host's moves, so one project is restored
        // straight over another or over itself.
        if (step % 3 != 2)
            for (const auto& s : thud::parameterSpecs())
            {
                auto* param = p.getParameters().getParameter (s.id);
                // Even steps leave switches at 0.3 and odd steps at 0.7, on either side of the
                // midpoint. A restored 0 or 1 must replace both, even where the in-between
                // position already rounds to the same switch state.
                param->setValueNotifyingHost (s.kind == thud::ParamKind::toggle ? (step % 2 == 0 ? 0.3f : 0.7f)
                                                                                : random.nextFloat());
            }
        const auto which = (size_t) random.nextInt ((int) blocks.size());
        restore (p, blocks[which]);
        // Failures inside the shared helper name only the parameter; this adds the step and the
        // project to the message.
        SCOPED_TRACE ("step " + std::to_string (step) + ", project " + std::to_string (which));
        expectReportsRestoredValues (p, *documents[which]);
    }
}

// A preset load goes through the same replacement as a restore: a switch the host left at 0.3
// must report the preset's 0 or 1, not the 0.3 it held.
TEST (PresetLoad, ReportsExactlyThePresetsValues)
{
    juce::Random random (977);
    KitProcessor author;
    for (const auto& s : thud::parameterSpecs())
    {
        auto* param = author.getParameters().getParameter (s.id);
        param->setValueNotifyingHost (s.kind == thud::ParamKind::toggle ? (float) random.nextInt (2) : random.nextFloat());
    }
    ASSERT_TRUE (author.getPresetLibrary().savePreset ("Exact/Mixed").wasOk());
    const auto file = author.getPresetLibrary().fileForKey ("Exact/Mixed");
    // The expected values come from the saved file itself, which lists parameters by id as a state
    // block does, so the same helper can check both.
    const auto saved = juce::parseXML (file);
    ASSERT_NE (saved, nullptr);

    KitProcessor p;
    // The second pass loads the same preset into the same instance again, so a repeated load must
    // also replace whatever the host moved in between.
    for (const float between : { 0.3f, 0.7f })
    {
        for (const auto& s : thud::parameterSpecs())
        {
            auto* param = p.getParameters().getParameter (s.id);
            param->setValueNotifyingHost (s.kind == thud::ParamKind::toggle ? between : random.nextFloat());
        }
        ASSERT_TRUE (p.getPresetLibrary().loadPreset ("Exact/Mixed"));
        SCOPED_TRACE ("switches left at " + std::to_string (between));
        expectReportsRestoredValues (p, *saved);
    }
}
} // namespace
