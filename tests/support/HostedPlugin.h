#pragma once

// Loads the built Thudwork.vst3 through the framework's VST3 hosting, the way a host does.
// Only for executables linked with thudwork_hostjuce.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace thudtest
{

inline juce::File bundlePath() { return juce::File (THUDWORK_BUNDLE_PATH); }

struct HostedPlugin
{
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;

    explicit HostedPlugin (const juce::File& bundle = bundlePath(), double sampleRate = 48000.0, int blockSize = 512)
    {
        formats.addFormat (new juce::VST3PluginFormat());
        juce::OwnedArray<juce::PluginDescription> found;
        juce::VST3PluginFormat vst3;
        vst3.findAllTypesForFile (found, bundle.getFullPathName());
        if (found.isEmpty())
        {
            error = "no plug-in found in " + bundle.getFullPathName();
            return;
        }
        description = *found[0];
        instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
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

    juce::AudioProcessorParameter* parameter (const juce::String& id) const
    {
        const auto hashed = vst3ParameterId (id);
        for (auto* p : instance->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (hosted->getParameterID() == id || hosted->getParameterID() == hashed)
                    return p;
        return nullptr;
    }
};

} // namespace thudtest
