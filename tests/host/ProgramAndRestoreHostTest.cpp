// What a strict host checks of the built bundle (through the framework's VST3 hosting): the
// program list holds one program with a name, and a restored project reports exactly the
// values it was saved with, whatever the parameters held before, in any order of restores.
#include "HostedPlugin.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
using thudtest::HostedPlugin;

// The plug-in's own block inside the host state (the component state, base64 under IComponent,
// followed by the framework's private trailer) as XML.
std::unique_ptr<juce::XmlElement> pluginDocument (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    const auto host = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (host == nullptr || host->getChildByName ("IComponent") == nullptr)
        return nullptr;
    juce::MemoryBlock component;
    component.fromBase64Encoding (host->getChildByName ("IComponent")->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

juce::MemoryBlock hostState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

void restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& block)
{
    instance.setStateInformation (block.getData(), (int) block.getSize());
}

std::vector<float> hostValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* p : instance.getParameters())
        values.push_back (p->getValue());
    return values;
}

// The plug-in's parameters as the host lists them, without the wrapper's own "Bypass" (last).
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (auto* p : instance.getParameters())
        if (p->getName (100) != "Bypass")
            result.push_back (p);
    return result;
}

// The hosting layer knows a switch as a discrete parameter of two steps (the wrapper's Bypass
// is one too; the callers leave it out).
bool isSwitch (const juce::AudioProcessorParameter& p) { return p.isDiscrete() && p.getNumSteps() == 2; }

// Arbitrary legal values everywhere: a switch on or off, a choice or knob anywhere in its range.
void randomise (juce::AudioPluginInstance& instance, std::mt19937& random)
{
    std::uniform_real_distribution<float> anywhere (0.0f, 1.0f);
    for (auto* p : ownParameters (instance))
        p->setValueNotifyingHost (isSwitch (*p) ? (float) (random() & 1u) : anywhere (random));
}

// The state a strict validator leaves before restoring: every switch at an in-between value
// that reads as off (or, with `onSide`, as on), every other parameter somewhere else.
void unsettle (juce::AudioPluginInstance& instance, std::mt19937& random, bool onSide)
{
    std::uniform_real_distribution<float> anywhere (0.0f, 1.0f);
    for (auto* p : ownParameters (instance))
        p->setValueNotifyingHost (isSwitch (*p) ? (onSide ? 0.7f : 0.3f) : anywhere (random));
}

// A project as the host keeps it, with what a host shows for it when it is opened into a new
// instance: the reference every later restore of the same block must report.
struct SavedProject
{
    juce::MemoryBlock block;
    std::vector<float> reported;
    std::unique_ptr<juce::XmlElement> document;
};

SavedProject saveRandomProject (std::mt19937& random)
{
    HostedPlugin author;
    if (! author)
        return {};
    randomise (*author, random);
    SavedProject project;
    project.block = hostState (*author);

    HostedPlugin opened;
    if (! opened)
        return {};
    restore (*opened, project.block);
    project.reported = hostValues (*opened);
    project.document = pluginDocument (*opened);
    return project;
}

// Every value a restore reports equals the saved one to the bit, and a switch reports 0 or 1
// as its saved value in the block says.
void expectReportsProject (juce::AudioPluginInstance& instance, const SavedProject& project, const juce::String& when)
{
    const auto values = hostValues (instance);
    ASSERT_EQ (values.size(), project.reported.size());
    const auto& parameters = instance.getParameters();
    int switches = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* p = parameters[(int) i];
        EXPECT_EQ (values[i], project.reported[i]) << p->getName (100) << " " << when;
        if (isSwitch (*p) && p->getName (100) != "Bypass")
        {
            EXPECT_TRUE (values[i] == 0.0f || values[i] == 1.0f) << p->getName (100) << " reports " << values[i] << " " << when;
            ++switches;
        }
    }
    EXPECT_EQ (switches, 30);

    // The plug-in holds the saved values too: its next block lists the same real values.
    const auto now = pluginDocument (instance);
    ASSERT_NE (now, nullptr);
    for (auto* saved : project.document->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = saved->getStringAttribute ("id");
        auto* held = now->getChildByAttribute ("id", id);
        ASSERT_NE (held, nullptr) << id;
        EXPECT_EQ (held->getStringAttribute ("value"), saved->getStringAttribute ("value")) << id << " " << when;
    }
}

TEST (HostedProgram, TheProgramListHoldsOneProgramNamedAfterTheProduct)
{
    HostedPlugin plugin;
    ASSERT_TRUE (plugin) << plugin.error;

    // What a validator asks: the component's unit information, its program lists and names.
    struct ComponentOf final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
               "Thudwork");
    // There is no second program to name.
    EXPECT_NE (units->getProgramName (list.id, 1, name), Steinberg::kResultOk);
    units->release();
}

TEST (HostedRestore, SwitchesLeftBetweenOnAndOffAndKnobsElsewhereComeBackExactly)
{
    std::mt19937 random (1301);
    const auto project = saveRandomProject (random);
    ASSERT_FALSE (project.block.isEmpty());
    ASSERT_NE (project.document, nullptr);

    // Both sides of a switch: 0.3 over a saved off and 0.7 over a saved on would each be kept
    // by a restore that passes over values it takes for unchanged.
    for (const bool onSide : { false, true })
    {
        HostedPlugin plugin;
        ASSERT_TRUE (plugin) << plugin.error;
        unsettle (*plugin, random, onSide);
        restore (*plugin, project.block);
        expectReportsProject (*plugin, project, onSide ? "after switches at 0.7" : "after switches at 0.3");
    }
}

TEST (HostedRestore, RandomStatesRestoredInRandomOrderEachReportTheirValues)
{
    std::mt19937 random (2718);
    std::vector<SavedProject> projects;
    for (int i = 0; i < 4; ++i)
    {
        projects.push_back (saveRandomProject (random));
        ASSERT_FALSE (projects.back().block.isEmpty());
    }

    // One instance, as in a session where the host reloads projects and undoes over and over.
    HostedPlugin plugin;
    ASSERT_TRUE (plugin) << plugin.error;
    std::vector<int> order;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < (int) projects.size(); ++i)
            order.push_back (i);
    std::shuffle (order.begin(), order.end(), random);

    int step = 0;
    for (const int which : order)
    {
        // Between some restores the host moves everything (switches to in-between values),
        // between others the previous project stays as it was restored.
        if (step % 2 == 0)
            unsettle (*plugin, random, (step / 2) % 2 == 1);
        restore (*plugin, projects[(size_t) which].block);
        expectReportsProject (*plugin, projects[(size_t) which], "restore " + juce::String (step) + " of project " + juce::String (which));
        ++step;
    }
}

} // namespace
