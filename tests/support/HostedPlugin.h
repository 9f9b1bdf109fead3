#pragma once

// Loads the built Thudwork.vst3 or Thudwork.lv2 through the framework's VST3 or LV2 hosting, the
// way a host does. Only for executables linked with thudwork_hostjuce.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>

namespace thudtest
{

enum class Format { vst3, lv2 };

inline const char* formatName (Format f) { return f == Format::vst3 ? "VST3" : "LV2"; }
inline std::ostream& operator<< (std::ostream& os, Format f) { return os << formatName (f); }

inline juce::File bundlePath() { return juce::File (THUDWORK_BUNDLE_PATH); }
inline juce::File lv2BundlePath() { return juce::File (THUDWORK_LV2_BUNDLE_PATH); }
inline juce::File bundlePath (Format f) { return f == Format::vst3 ? bundlePath() : lv2BundlePath(); }

// The plug-in URI the build gives the LV2 plug-in.
inline juce::String lv2Uri() { return THUDWORK_LV2_URI; }

struct HostedPlugin
{
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
    Format format = Format::vst3;

    explicit HostedPlugin (const juce::File& bundle = bundlePath(), double sampleRate = 48000.0, int blockSize = 512)
    {
        load (Format::vst3, bundle.getFullPathName(), sampleRate, blockSize);
    }

    explicit HostedPlugin (Format f, double sampleRate = 48000.0, int blockSize = 512)
    {
        load (f, f == Format::vst3 ? bundlePath().getFullPathName() : lv2Uri(), sampleRate, blockSize);
    }

    juce::AudioPluginInstance& operator*() const { return *instance; }
    juce::AudioPluginInstance* operator->() const { return instance.get(); }
    explicit operator bool() const { return instance != nullptr; }

    // Parameter by its ID. The VST3 wrapper gives hosts a number for each parameter: the hash
    // of the plug-in's ID string, masked to 31 bits; that number is what hosts see as the ID.
    static juce::String vst3ParameterId (const juce::String& id)
    {
        return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    }

    // The LV2 hosting names a parameter after its property URI: the plug-in URI, ":" and the ID.
    static juce::String lv2ParameterId (const juce::String& id) { return "des:" + lv2Uri() + ":" + id; }

    juce::String hostId (const juce::String& id) const
    {
        return format == Format::vst3 ? vst3ParameterId (id) : lv2ParameterId (id);
    }

    juce::AudioProcessorParameter* parameter (const juce::String& id) const
    {
        const auto hashed = hostId (id);
        for (auto* p : instance->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (hosted->getParameterID() == id || hosted->getParameterID() == hashed)
                    return p;
        return nullptr;
    }

private:
    void load (Format f, const juce::String& identifier, double sampleRate, int blockSize)
    {
        format = f;
        juce::OwnedArray<juce::PluginDescription> found;
        if (f == Format::vst3)
        {
            formats.addFormat (new juce::VST3PluginFormat());
        }
        else
        {
            formats.addFormat (new juce::LV2PluginFormat());
            // The LV2 hosting finds plug-ins by URI among the bundles on its search path, which
            // starts as ~/.lv2 and the system folders (LV2_PATH is not read); the folder of the
            // build's bundle is added. In a test's temporary HOME no other copy can stand in.
            formats.getFormat (0)->searchPathsForPlugins (
                juce::FileSearchPath (lv2BundlePath().getParentDirectory().getFullPathName()), false, false);
        }
        formats.getFormat (0)->findAllTypesForFile (found, identifier);
        if (found.isEmpty())
        {
            error = juce::String ("no ") + formatName (f) + " plug-in found for " + identifier;
            return;
        }
        description = *found[0];
        instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
    }
};

} // namespace thudtest
