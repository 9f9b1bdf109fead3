// The saved state as a host sees it: two instances of the built bundles, the state of one loaded
// into the other, through the framework's VST3 and LV2 hosting.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
using thudtest::HostedPlugin;

// The hosting layer wraps the component's VST3 state (base64 under IComponent) in XML of its own.
std::unique_ptr<juce::XmlElement> hostXml (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::MemoryBlock componentState (const juce::XmlElement& host)
{
    juce::MemoryBlock mem;
    if (auto* component = host.getChildByName ("IComponent"))
        mem.fromBase64Encoding (component->getAllSubText());
    return mem;
}

// The component state is the plug-in's own block followed by the framework's private trailer:
// 8 zero bytes, a private tree, its size as 64 bits and "JUCEPrivateData".
struct SplitState
{
    juce::MemoryBlock pluginBlock, trailer;
};

SplitState split (const juce::MemoryBlock& component)
{
    const juce::String marker ("JUCEPrivateData");
    const auto size = component.getSize();
    const auto* bytes = static_cast<const char*> (component.getData());
    if (size < (size_t) marker.length() + 16 || juce::String (bytes + size - marker.length(), (size_t) marker.length()) != marker)
        return { component, {} };
    juce::uint64 privateSize = 0;
    std::memcpy (&privateSize, bytes + size - marker.length() - 8, 8);
    const auto trailerSize = (size_t) privateSize + 8 + 8 + (size_t) marker.length();
    if (trailerSize > size)
        return { component, {} };
    return { juce::MemoryBlock (bytes, size - trailerSize), juce::MemoryBlock (bytes + size - trailerSize, trailerSize) };
}

std::unique_ptr<juce::XmlElement> pluginXml (juce::AudioPluginInstance& instance)
{
    const auto host = hostXml (instance);
    if (host == nullptr)
        return nullptr;
    const auto parts = split (componentState (*host));
    return juce::AudioProcessor::getXmlFromBinary (parts.pluginBlock.getData(), (int) parts.pluginBlock.getSize());
}

// Puts a plug-in block of our own making into the instance, the way a host restores a project.
void restorePluginBlock (juce::AudioPluginInstance& instance, const juce::XmlElement& pluginDocument)
{
    auto host = hostXml (instance);
    ASSERT_NE (host, nullptr);
    auto parts = split (componentState (*host));
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (pluginDocument, component);
    component.append (parts.trailer.getData(), parts.trailer.getSize());
    auto* element = host->getChildByName ("IComponent");
    ASSERT_NE (element, nullptr);
    element->deleteAllTextElements();
    element->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*host, block);
    instance.setStateInformation (block.getData(), (int) block.getSize());
}

// The VST3 layer hands the host hashed parameter IDs, so the parameters are found by the display
// names hosts show.
juce::AudioProcessorParameter* byName (HostedPlugin& plugin, const char* name)
{
    for (auto* p : plugin->getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

void setNormalised (HostedPlugin& plugin, const char* name, float normalised)
{
    auto* p = byName (plugin, name);
    ASSERT_NE (p, nullptr) << name;
    p->setValueNotifyingHost (normalised);
}

TEST (HostedState, BlockHasTheMagicItsLengthAndATrailingZero)
{
    HostedPlugin a;
    ASSERT_TRUE (a) << a.error;
    const auto host = hostXml (*a);
    ASSERT_NE (host, nullptr);
    const auto parts = split (componentState (*host));
    ASSERT_FALSE (parts.trailer.isEmpty()) << "the framework's trailer was not found";

    const auto& block = parts.pluginBlock;
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (0, std::memcmp (bytes, "VC2!", 4));
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Thudwork "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
}

TEST (HostedState, RoundTripCarriesEveryParameterThePresetNameAndTheNoteMap)
{
    HostedPlugin a;
    ASSERT_TRUE (a) << a.error;

    // Parameters through the host's own parameter objects.
    setNormalised (a, "Kick Tune", 0.8f);
    setNormalised (a, "Snare Type", 1.0f);   // the last choice
    setNormalised (a, "Hat Choke", 0.0f);
    setNormalised (a, "Kick Mute", 1.0f);
    setNormalised (a, "Output", 0.25f);
    setNormalised (a, "Open Hat Living: Envelope", 0.0f);

    // The note map and Keys settings travel only inside the state, so A gets them from a block.
    auto document = pluginXml (*a);
    ASSERT_NE (document, nullptr);
    document->setAttribute ("presetName", "Factory/Jungle");
    document->deleteAllChildElementsWithTagName ("NOTES");
    auto* notes = document->createNewChildElement ("NOTES");
    notes->setAttribute ("keysPad", 1);
    notes->setAttribute ("keysLow", 84);
    notes->setAttribute ("keysHigh", 60);
    notes->setAttribute ("keysRoot", 62);
    const int entries[][4] = { { 36, 4, 0, 12 }, { 60, 2, 3, -12 }, { 127, 0, 255, 127 } };
    for (const auto& e : entries)
    {
        auto* note = notes->createNewChildElement ("NOTE");
        note->setAttribute ("note", e[0]);
        note->setAttribute ("pad", e[1]);
        note->setAttribute ("variant", e[2]);
        note->setAttribute ("semitones", e[3]);
    }
    restorePluginBlock (*a, *document);

    const auto fromA = pluginXml (*a);
    ASSERT_NE (fromA, nullptr);
    ASSERT_NE (fromA->getChildByName ("NOTES"), nullptr);
    ASSERT_TRUE (fromA->getChildByName ("NOTES")->isEquivalentTo (notes, false)) << fromA->getChildByName ("NOTES")->toString();
    ASSERT_EQ (fromA->getStringAttribute ("presetName"), "Factory/Jungle");

    // A's whole host state into a second instance.
    juce::MemoryBlock saved;
    a->getStateInformation (saved);
    HostedPlugin b;
    ASSERT_TRUE (b) << b.error;
    b->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto fromB = pluginXml (*b);
    ASSERT_NE (fromB, nullptr);
    EXPECT_EQ (fromB->getStringAttribute ("presetName"), "Factory/Jungle");
    ASSERT_NE (fromB->getChildByName ("NOTES"), nullptr);
    EXPECT_TRUE (fromB->getChildByName ("NOTES")->isEquivalentTo (notes, false)) << fromB->getChildByName ("NOTES")->toString();

    int compared = 0;
    for (auto* child : fromA->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = child->getStringAttribute ("id");
        auto* other = fromB->getChildByAttribute ("id", id);
        ASSERT_NE (other, nullptr) << id;
        EXPECT_EQ (child->getStringAttribute ("value"), other->getStringAttribute ("value")) << id;
        ++compared;
    }
    EXPECT_EQ (compared, 89);

    // And what the host sees of B's parameters matches A's, value for value.
    const auto& pa = a->getParameters();
    const auto& pb = b->getParameters();
    ASSERT_EQ (pa.size(), pb.size());
    for (int i = 0; i < pa.size(); ++i)
        EXPECT_EQ (pa[i]->getValue(), pb[i]->getValue()) << pa[i]->getName (100);

    // The values set above really changed something (a test that cannot fail compares defaults).
    EXPECT_NEAR (byName (b, "Kick Tune")->getValue(), 0.8f, 0.01f);
    EXPECT_EQ (byName (b, "Snare Type")->getValue(), 1.0f);
    EXPECT_EQ (byName (b, "Hat Choke")->getValue(), 0.0f);
    EXPECT_EQ (byName (b, "Kick Mute")->getValue(), 1.0f);
    EXPECT_EQ (byName (b, "Open Hat Living: Envelope")->getValue(), 0.0f);
}

TEST (HostedState, AForeignBlockLeavesTheInstanceAsItWas)
{
    HostedPlugin a;
    ASSERT_TRUE (a) << a.error;
    setNormalised (a, "Kick Decay", 0.9f);
    const auto before = pluginXml (*a);
    ASSERT_NE (before, nullptr);

    juce::XmlElement foreign ("SomethingElse");
    foreign.setAttribute ("presetName", "Nope");
    auto* param = foreign.createNewChildElement ("PARAM");
    param->setAttribute ("id", "kickDecay");
    param->setAttribute ("value", 20.0);
    restorePluginBlock (*a, foreign);

    const auto after = pluginXml (*a);
    ASSERT_NE (after, nullptr);
    EXPECT_TRUE (after->isEquivalentTo (before.get(), false));
}



// ---------------------------------------------------------------------------------------------
// LV2: the host keeps the state as Turtle, with the plug-in's block in one property (the
// framework's own encoding of the block's bytes as text).
namespace lv2state
{
using thudtest::Format;

const juce::String stateProperty = thudtest::lv2Uri() + ":StateString";

juce::String hostText (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block.toString();
}

// The range of the block's text in the host's Turtle: between the quotes after the property.
juce::Range<int> blockTextRange (const juce::String& text)
{
    const auto property = text.indexOf ("<" + stateProperty + ">");
    if (property < 0)
        return {};
    const auto open = text.indexOfChar (property, '"');
    const auto close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');
    return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
}

juce::MemoryBlock pluginBlock (juce::AudioPluginInstance& instance)
{
    const auto text = hostText (instance);
    const auto range = blockTextRange (text);
    juce::MemoryBlock block;
    if (! range.isEmpty())
        block.fromBase64Encoding (text.substring (range.getStart(), range.getEnd()));
    return block;
}

void restorePluginBlock (juce::AudioPluginInstance& instance, const juce::MemoryBlock& block)
{
    auto text = hostText (instance);
    const auto range = blockTextRange (text);
    ASSERT_FALSE (range.isEmpty()) << text;
    text = text.replaceSection (range.getStart(), range.getLength(), block.toBase64Encoding());
    instance.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
}
} // namespace lv2state

// The plug-in's own block, whichever format hosts it.
juce::MemoryBlock ownBlock (HostedPlugin& plugin)
{
    if (plugin.format == thudtest::Format::lv2)
        return lv2state::pluginBlock (*plugin);
    const auto host = hostXml (*plugin);
    return host == nullptr ? juce::MemoryBlock() : split (componentState (*host)).pluginBlock;
}

void restoreOwnBlock (HostedPlugin& plugin, const juce::MemoryBlock& block)
{
    if (plugin.format == thudtest::Format::lv2)
    {
        lv2state::restorePluginBlock (*plugin, block);
        return;
    }
    auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (document, nullptr);
    restorePluginBlock (*plugin, *document);
}

std::unique_ptr<juce::XmlElement> ownDocument (HostedPlugin& plugin)
{
    const auto block = ownBlock (plugin);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// An LV2 host and plug-in exchange parameter values as messages inside the audio run: a value
// the host sets reaches the plug-in with the next block, and a value the plug-in changes (by a
// restored state) reaches the host's parameter objects with the next block too.
void runOneBlock (HostedPlugin& plugin)
{
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
}

// A state with every kind of value off its default: parameters set through the host's own
// parameter objects, a preset name and a note map with Keys settings from a block.
void giveDistinctState (HostedPlugin& plugin)
{
    for (const auto& [name, value] : { std::pair { "Kick Tune", 0.8f }, { "Snare Type", 1.0f }, { "Hat Choke", 0.0f },
                                       { "Kick Mute", 1.0f }, { "Output", 0.25f }, { "Open Hat Living: Envelope", 0.0f } })
        setNormalised (plugin, name, value);
    runOneBlock (plugin);
    auto document = ownDocument (plugin);
    ASSERT_NE (document, nullptr);
    document->setAttribute ("presetName", "Factory/Jungle");
    document->deleteAllChildElementsWithTagName ("NOTES");
    auto* notes = document->createNewChildElement ("NOTES");
    notes->setAttribute ("keysPad", 1);
    notes->setAttribute ("keysLow", 84);
    notes->setAttribute ("keysHigh", 60);
    notes->setAttribute ("keysRoot", 62);
    auto* note = notes->createNewChildElement ("NOTE");
    note->setAttribute ("note", 60);
    note->setAttribute ("pad", 2);
    note->setAttribute ("variant", 3);
    note->setAttribute ("semitones", -12);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*document, block);
    restoreOwnBlock (plugin, block);
}

// Same preset name, note map and every parameter value.
void expectSameDocuments (const juce::XmlElement& a, const juce::XmlElement& b)
{
    EXPECT_EQ (a.getStringAttribute ("presetName"), b.getStringAttribute ("presetName"));
    ASSERT_NE (a.getChildByName ("NOTES"), nullptr);
    ASSERT_NE (b.getChildByName ("NOTES"), nullptr);
    EXPECT_TRUE (a.getChildByName ("NOTES")->isEquivalentTo (b.getChildByName ("NOTES"), false))
        << a.getChildByName ("NOTES")->toString() << b.getChildByName ("NOTES")->toString();
    int compared = 0;
    for (auto* child : a.getChildWithTagNameIterator ("PARAM"))
    {
        auto* other = b.getChildByAttribute ("id", child->getStringAttribute ("id"));
        ASSERT_NE (other, nullptr) << child->getStringAttribute ("id");
        EXPECT_EQ (child->getStringAttribute ("value"), other->getStringAttribute ("value")) << child->getStringAttribute ("id");
        ++compared;
    }
    EXPECT_EQ (compared, 89);
}

class HostedStateBothFormats : public testing::TestWithParam<std::pair<thudtest::Format, thudtest::Format>> {};

// The host's whole saved state (VST3: its XML around the component state; LV2: Turtle through
// the state interface) into a second instance of the same format; and the plug-in's own block
// carried from one format to the other, as a user moving a project between hosts would need.
TEST_P (HostedStateBothFormats, StateTravelsWhole)
{
    const auto [from, to] = GetParam();
    HostedPlugin a (from);
    ASSERT_TRUE (a) << a.error;
    giveDistinctState (a);
    const auto fromA = ownDocument (a);
    ASSERT_NE (fromA, nullptr);
    EXPECT_EQ (fromA->getStringAttribute ("presetName"), "Factory/Jungle");
    EXPECT_EQ (fromA->getChildByAttribute ("id", "hatChoke")->getDoubleAttribute ("value", -1.0), 0.0);
    EXPECT_EQ (fromA->getChildByAttribute ("id", "kickMute")->getDoubleAttribute ("value", -1.0), 1.0);
    EXPECT_EQ (fromA->getChildByAttribute ("id", "snareType")->getDoubleAttribute ("value", -1.0), 5.0);

    HostedPlugin b (to);
    ASSERT_TRUE (b) << b.error;
    if (from == to)
    {
        juce::MemoryBlock saved;
        a->getStateInformation (saved);
        b->setStateInformation (saved.getData(), (int) saved.getSize());
    }
    else
    {
        restoreOwnBlock (b, ownBlock (a));
    }
    const auto fromB = ownDocument (b);
    ASSERT_NE (fromB, nullptr);
    expectSameDocuments (*fromA, *fromB);

    // What the host of B shows: the restored values, through its own parameter objects (for
    // LV2, once the plug-in has told the host in the next run).
    runOneBlock (b);
    EXPECT_EQ (byName (b, "Hat Choke")->getValue(), 0.0f);
    EXPECT_EQ (byName (b, "Kick Mute")->getValue(), 1.0f);
    EXPECT_EQ (byName (b, "Snare Type")->getValue(), 1.0f);
    EXPECT_EQ (byName (b, "Snare Type")->getCurrentValueAsText(), "Tight");
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedStateBothFormats,
    testing::Values (std::pair { thudtest::Format::vst3, thudtest::Format::vst3 },
                     std::pair { thudtest::Format::lv2, thudtest::Format::lv2 },
                     std::pair { thudtest::Format::vst3, thudtest::Format::lv2 },
                     std::pair { thudtest::Format::lv2, thudtest::Format::vst3 }),
    [] (const auto& info) { return std::string (thudtest::formatName (info.param.first)) + "to" + thudtest::formatName (info.param.second); });

} // namespace
