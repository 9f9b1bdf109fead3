#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace thud
{

enum class ControlKind : int32_t
{
    Knob = 0,    // rotary knob of a continuous parameter
    Choice = 1,  // combo box of a choice parameter
    Toggle = 2,  // toggling text button of an on/off parameter
    Living = 3,  // rotary knob for a Living amount, with a Targets button beside it
};

struct LivingTarget
{
    const char* parameterId = nullptr;
    juce::String label;
};

struct ControlDefinition
{
    ControlKind kind = ControlKind::Knob;
    const char* parameterId = nullptr;
    juce::String label;    // mixed case; shown upper-cased
    juce::String tooltip;
    std::vector<LivingTarget> livingTargets;
};

struct SectionDefinition
{
    juce::String title;    // written in capitals in the data
    std::vector<ControlDefinition> controls;
};

struct PageDefinition
{
    std::vector<std::vector<SectionDefinition>> rows;
    uint32_t accentColour = 0xFFFFFFFF;
};

// Page builders. Each is called once, when the kit description is built (the sound pages) or
// when an editor is created (the reverb/master page).
PageDefinition makeKickPage();
PageDefinition makeSnarePage();
PageDefinition makeClapPage();
PageDefinition makeHatsPage();
PageDefinition makeReverbPage();

} // namespace thud
