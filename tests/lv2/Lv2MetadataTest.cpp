// What an LV2 host reads about Thudwork before it loads the binary: the bundle's Turtle files,
// read back with lilv (the library most LV2 hosts use), checked against the parameter catalogue
// and the bus list. And that those files still agree with what the binary itself writes.
#include "definition/ParameterCatalogue.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <cmath>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
const juce::File bundle (THUDWORK_LV2_BUNDLE_PATH);
const std::string pluginUri = THUDWORK_LV2_URI;

constexpr const char* lv2Core = "http://lv2plug.in/ns/lv2core#";
constexpr const char* rdfs = "http://www.w3.org/2000/01/rdf-schema#";
constexpr const char* rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr const char* pg = "http://lv2plug.in/ns/ext/port-groups#";

struct NodeFree { void operator() (LilvNode* n) const { lilv_node_free (n); } };
using Node = std::unique_ptr<LilvNode, NodeFree>;

struct Metadata
{
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;

    Metadata()
    {
        // The build's bundle and the system's LV2 vocabulary (for the plug-in classes), so no
        // installed copy of the plug-in can answer in its place.
        const auto folders = bundle.getParentDirectory().getFullPathName() + ":/usr/lib/lv2";
        Node path (lilv_new_string (world, folders.toRawUTF8()));
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path.get());
        lilv_world_load_all (world);
        Node uri (lilv_new_uri (world, pluginUri.c_str()));
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.get());
        // Queries straight into the world (parameters, groups) need the plug-in's files loaded.
        if (plugin != nullptr)
            lilv_world_load_resource (world, uri.get());
    }

    ~Metadata() { lilv_world_free (world); }

    Node uri (const std::string& text) const { return Node (lilv_new_uri (world, text.c_str())); }

    // The one object of (subject, predicate), or null.
    Node get (const LilvNode* subject, const std::string& predicate) const
    {
        return Node (lilv_world_get (world, subject, uri (predicate).get(), nullptr));
    }

    bool ask (const LilvNode* subject, const std::string& predicate, const std::string& object) const
    {
        return lilv_world_ask (world, subject, uri (predicate).get(), uri (object).get());
    }
};

std::string text (const LilvNode* n) { return n == nullptr ? std::string() : lilv_node_as_string (n); }

const char* const busNames[] = { "Main", "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Reverb" };

class Lv2Metadata : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").existsAsFile()) << bundle.getFullPathName();
        ASSERT_NE (md.plugin, nullptr) << "no plug-in " << pluginUri << " in " << bundle.getFullPathName();
    }

    Metadata md;
};

TEST_F (Lv2Metadata, IdentityAndAuthor)
{
    Node name (lilv_plugin_get_name (md.plugin));
    EXPECT_EQ (text (name.get()), "Thudwork");
    EXPECT_EQ (text (lilv_plugin_class_get_uri (lilv_plugin_get_class (md.plugin))), std::string (lv2Core) + "InstrumentPlugin");
    Node author (lilv_plugin_get_author_name (md.plugin));
    Node email (lilv_plugin_get_author_email (md.plugin));
    Node homepage (lilv_plugin_get_author_homepage (md.plugin));
    EXPECT_EQ (text (author.get()), "Quillmoor");
    EXPECT_EQ (text (email.get()), "mailto:plugins@quillmoor.example");
    EXPECT_EQ (text (homepage.get()), "https://quillmoor.example");
    EXPECT_TRUE (juce::String (pluginUri).startsWith ("https://"));
}

// Every parameter of the catalogue, with its name, and its default, minimum and maximum as
// decimals (hosts that read them as decimals ignored the whole numbers the framework wrote).
// Choices list each choice at its own plain value, the value the plug-in plays for it, and are
// whole-number enumerations; switches are toggles with Off at 0 and On at 1; continuous
// parameters list no points.
TEST_F (Lv2Metadata, EveryParameterAgreesWithTheCatalogue)
{
    const auto* pluginNode = lilv_plugin_get_uri (md.plugin);
    const Node writable = md.uri ("http://lv2plug.in/ns/ext/patch#writable");
    LilvNodes* listed = lilv_world_find_nodes (md.world, pluginNode, writable.get(), nullptr);
    EXPECT_EQ (lilv_nodes_size (listed), (unsigned) thud::numParameters);
    lilv_nodes_free (listed);

    for (int i = 0; i < thud::numParameters; ++i)
    {
        const auto& s = thud::parameterSpecs()[(size_t) i];
        SCOPED_TRACE (s.id);
        const auto property = md.uri (pluginUri + ":" + s.id);
        EXPECT_TRUE (lilv_world_ask (md.world, pluginNode, writable.get(), property.get()));
        EXPECT_TRUE (md.ask (property.get(), rdf + std::string ("type"), std::string (lv2Core) + "Parameter"));
        EXPECT_EQ (text (md.get (property.get(), std::string (rdfs) + "label").get()), s.name);

        const std::pair<const char*, float> numbers[] = { { "default", s.defaultValue }, { "minimum", s.minimum }, { "maximum", s.maximum } };
        for (const auto& [what, expected] : numbers)
        {
            const auto value = md.get (property.get(), std::string (lv2Core) + what);
            ASSERT_NE (value, nullptr) << what;
            EXPECT_TRUE (lilv_node_is_float (value.get())) << what << " is written as " << text (value.get());
            EXPECT_NEAR (lilv_node_as_float (value.get()), expected, 1.0e-6f * std::max (1.0f, std::abs (expected))) << what;
        }

        const auto portProperty = std::string (lv2Core) + "portProperty";
        LilvNodes* points = lilv_world_find_nodes (md.world, property.get(), md.uri (std::string (lv2Core) + "scalePoint").get(), nullptr);
        std::map<float, std::string> byValue;
        LILV_FOREACH (nodes, it, points)
        {
            const auto* point = lilv_nodes_get (points, it);
            const auto value = md.get (point, std::string (rdf) + "value");
            ASSERT_NE (value, nullptr);
            byValue[lilv_node_as_float (value.get())] = text (md.get (point, std::string (rdfs) + "label").get());
        }
        lilv_nodes_free (points);

        if (s.kind == thud::ParamKind::floating)
        {
            EXPECT_TRUE (byValue.empty());
            continue;
        }
        const juce::StringArray choices = s.kind == thud::ParamKind::toggle ? juce::StringArray { "Off", "On" }
                                        : thud::choiceTexts (s);
        ASSERT_EQ (byValue.size(), (size_t) choices.size());
        for (int c = 0; c < choices.size(); ++c)
        {
            const float plain = s.minimum + (float) c;
            ASSERT_EQ (byValue.count (plain), 1u) << "no point at " << plain;
            EXPECT_EQ (byValue[plain], choices[c].toStdString()) << plain;
        }
        EXPECT_TRUE (md.ask (property.get(), portProperty, std::string (lv2Core) + "enumeration"));
        if (s.kind == thud::ParamKind::toggle)
            EXPECT_TRUE (md.ask (property.get(), portProperty, std::string (lv2Core) + "toggled"));
        else
            EXPECT_TRUE (md.ask (property.get(), portProperty, std::string (lv2Core) + "integer"));
    }
}

// The parameters appear in the host's list in the catalogue's order: the order of the
// metadata (a set for lilv, so read from the file as a host that keeps the file's order does).
TEST_F (Lv2Metadata, ParametersAreDescribedInCatalogueOrder)
{
    const auto dsp = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    int last = -1;
    for (const auto& s : thud::parameterSpecs())
    {
        const auto at = dsp.indexOf (juce::String ("plug:") + s.id + "\n\ta lv2:Parameter ;");
        EXPECT_GT (at, last) << s.id;
        last = at;
    }
}

// 14 audio outputs, each named after its bus and side, in a stereo group that carries the bus
// name; left and right designated.
TEST_F (Lv2Metadata, EveryOutputPortCarriesItsBusName)
{
    const auto audio = md.uri (std::string (lv2Core) + "AudioPort");
    const auto output = md.uri (std::string (lv2Core) + "OutputPort");
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (md.plugin, audio.get(), output.get(), nullptr), 14u);
    const auto groupPredicate = md.uri (std::string (pg) + "group");
    const auto designation = md.uri (std::string (lv2Core) + "designation");
    int found = 0;
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (md.plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (md.plugin, i);
        if (! lilv_port_is_a (md.plugin, port, audio.get()))
            continue;
        SCOPED_TRACE (i);
        ASSERT_TRUE (lilv_port_is_a (md.plugin, port, output.get()));
        ASSERT_LT (i, 14u);
        const auto bus = busNames[i / 2];
        const auto side = i % 2 == 0 ? "L" : "R";
        Node name (lilv_port_get_name (md.plugin, port));
        EXPECT_EQ (text (name.get()), std::string (bus) + " " + side);
        Node group (lilv_port_get (md.plugin, port, groupPredicate.get()));
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (text (md.get (group.get(), std::string (lv2Core) + "name").get()), bus);
        EXPECT_TRUE (md.ask (group.get(), rdf + std::string ("type"), std::string (pg) + "StereoGroup"));
        EXPECT_TRUE (md.ask (group.get(), rdf + std::string ("type"), std::string (pg) + "OutputGroup"));
        Node designated (lilv_port_get (md.plugin, port, designation.get()));
        EXPECT_EQ (text (designated.get()), std::string (pg) + (i % 2 == 0 ? "left" : "right"));
        ++found;
    }
    EXPECT_EQ (found, 14);
    Node mainOutput (lilv_world_get (md.world, lilv_plugin_get_uri (md.plugin), md.uri (std::string (pg) + "mainOutput").get(), nullptr));
    EXPECT_EQ (text (md.get (mainOutput.get(), std::string (lv2Core) + "name").get()), "Main");
}

TEST_F (Lv2Metadata, NoPresetWithoutAName)
{
    const auto presetClass = md.uri ("http://lv2plug.in/ns/ext/presets#Preset");
    LilvNodes* presets = lilv_plugin_get_related (md.plugin, presetClass.get());
    LILV_FOREACH (nodes, it, presets)
    {
        const auto* preset = lilv_nodes_get (presets, it);
        lilv_world_load_resource (md.world, preset);
        EXPECT_FALSE (text (md.get (preset, std::string (rdfs) + "label").get()).empty()) << text (preset);
    }
    lilv_nodes_free (presets);
}

TEST_F (Lv2Metadata, StateInterfaceAndX11Ui)
{
    EXPECT_TRUE (lilv_plugin_has_extension_data (md.plugin, md.uri ("http://lv2plug.in/ns/ext/state#interface").get()));
    LilvUIs* uis = lilv_plugin_get_uis (md.plugin);
    ASSERT_NE (uis, nullptr);
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
    EXPECT_TRUE (lilv_ui_is_a (ui, md.uri ("http://lv2plug.in/ns/extensions/ui#X11UI").get()));
    lilv_uis_free (uis);
}

// The binary's own LV2 descriptor names the URI of the metadata, and the files are exactly what
// the framework's writer and the project's mending produce from this binary now: written again
// from a copy of the binary in a fresh folder, mended again, byte for byte the same. Port indices,
// symbols and parameter URIs therefore come from the binary; the mending leaves them alone.
TEST (Lv2MetadataAgreesWithTheBinary, RegeneratedFilesAreTheSame)
{
    const auto library = bundle.getChildFile ("libThudwork.so");
    ASSERT_TRUE (library.existsAsFile());

    void* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    using DescriptorFn = const void* (*) (uint32_t);
    auto descriptorFn = reinterpret_cast<DescriptorFn> (dlsym (handle, "lv2_descriptor"));
    ASSERT_NE (descriptorFn, nullptr);
    const auto* descriptor = static_cast<const char* const*> (descriptorFn (0));
    ASSERT_NE (descriptor, nullptr);
    EXPECT_EQ (std::string (descriptor[0]), pluginUri);   // LV2_Descriptor::URI comes first
    EXPECT_EQ (descriptorFn (1), nullptr);
    dlclose (handle);

    const juce::TemporaryFile folder;
    const auto fresh = folder.getFile();
    ASSERT_TRUE (fresh.createDirectory());
    ASSERT_TRUE (library.copyFileTo (fresh.getChildFile ("libThudwork.so")));
    juce::ChildProcess helper;
    ASSERT_TRUE (helper.start (juce::StringArray { THUDWORK_LV2_HELPER, fresh.getChildFile ("libThudwork.so").getFullPathName() }));
    const auto helperOutput = helper.readAllProcessOutput();
    ASSERT_TRUE (helper.waitForProcessToFinish (60000));
    ASSERT_EQ (helper.getExitCode(), 0u) << helperOutput;

    // The framework's own files differ from the bundle's exactly where the mending works.
    const auto rawDsp = fresh.getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (rawDsp.contains ("\"Audio Out 1\""));
    EXPECT_FALSE (bundle.getChildFile ("dsp.ttl").loadFileAsString().contains ("\"Audio Out"));

    juce::ChildProcess mend;
    ASSERT_TRUE (mend.start (juce::StringArray { THUDWORK_CMAKE, "-DBUNDLE=" + fresh.getFullPathName(), "-P", THUDWORK_LV2_METADATA_SCRIPT }));
    const auto mendOutput = mend.readAllProcessOutput();
    ASSERT_TRUE (mend.waitForProcessToFinish (60000));
    ASSERT_EQ (mend.getExitCode(), 0u) << mendOutput;

    for (const char* name : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
        EXPECT_EQ (fresh.getChildFile (name).loadFileAsString(), bundle.getChildFile (name).loadFileAsString()) << name;

    // Mending its own output again changes nothing.
    const auto once = fresh.getChildFile ("dsp.ttl").loadFileAsString();
    juce::ChildProcess again;
    ASSERT_TRUE (again.start (juce::StringArray { THUDWORK_CMAKE, "-DBUNDLE=" + fresh.getFullPathName(), "-P", THUDWORK_LV2_METADATA_SCRIPT }));
    again.readAllProcessOutput();
    ASSERT_TRUE (again.waitForProcessToFinish (60000));
    EXPECT_EQ (fresh.getChildFile ("dsp.ttl").loadFileAsString(), once);
    fresh.deleteRecursively();
}
} // namespace
