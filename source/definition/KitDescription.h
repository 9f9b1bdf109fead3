#pragma once

#include "definition/ParameterCatalogue.h"
#include "definition/PageDefinition.h"
#include "definition/Sound.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace thud
{

struct SoundInfo
{
    juce::String name;
    uint32_t colour = 0;
    int homeNote = 0;
    const char* muteId = nullptr;
    const char* ownOutId = nullptr;
    int pageIndex = 0;
};

struct DefaultNote
{
    int note = 0;
    int pad = 0;
    int variant = 0;
    int semitones = 0;
};

struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<const char*, float>> values;   // real units; a choice as its index
};

struct KitDescription
{
    juce::String productName;
    juce::String presetExtension;
    juce::String soundWord;
    std::vector<SoundInfo> sounds;
    std::vector<DefaultNote> defaultNotes;
    std::vector<PageDefinition> pages;
    std::function<juce::AudioProcessorValueTreeState::ParameterLayout()> parameterLayout;
    std::vector<FactoryPreset> factoryPresets;
    int32_t factoryVersion = 0;
    int32_t padColumns = 0;
    double tailSeconds = 0.0;
};

// The one description, built on first use (thread-safe) and kept until the module unloads.
const KitDescription& kitDescription();

// How many times the description has been built in this process (only ever 0 or 1).
int kitDescriptionBuildCount();

// The twelve factory presets, in menu order.
std::vector<FactoryPreset> makeFactoryPresets();

} // namespace thud
