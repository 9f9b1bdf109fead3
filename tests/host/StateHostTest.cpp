// The saved state as a host sees it: two instances of the built bundle, the state of one loaded
// into the other, through the framework's VST3 hosting.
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

} // namespace
