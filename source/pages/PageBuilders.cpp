/*
 * Describes five pages of controls as plain data: each make function fills a PageDefinition with
 * rows of sections and returns it by value, using small helpers that turn literals into entries.
 * ControlPage walks the lists in the order written here, so that is the order on screen, left to
 * right and top to bottom. Parameters are named by string and looked up only when a page is built,
 * so a misspelt id still compiles and gives an unbound widget.
 */
#include "pages/PageDefinition.h"

// The page contents: which controls each page shows, in which sections, with which words.
// Labels are stored in mixed case (the page shows them upper-cased); section titles in capitals.

namespace thud
{
namespace
{
// The text goes through CharPointer_UTF8 because a juce::String made from a plain char pointer
// expects ASCII; this way labels and tooltips may hold other characters. The empty braces at the
// end mean no Living targets.
ControlDefinition knob (const char* id, const char* label, const char* tooltip)
{
    return { ControlKind::Knob, id, juce::CharPointer_UTF8 (label), juce::CharPointer_UTF8 (tooltip), {} };
}

// The choices are not given here: ControlPage takes them from the AudioParameterChoice behind the
// id. A tooltip that describes them has to be kept in step with that parameter by hand.
ControlDefinition choice (const char* id, const char* label, const char* tooltip)
{
    return { ControlKind::Choice, id, juce::CharPointer_UTF8 (label), juce::CharPointer_UTF8 (tooltip), {} };
}

// ControlPage puts the label on the button itself, as written here, and hides the separate label
// above it.
ControlDefinition toggle (const char* id, const char* label, const char* tooltip)
{
    return { ControlKind::Toggle, id, juce::CharPointer_UTF8 (label), juce::CharPointer_UTF8 (tooltip), {} };
}

// Each target pairs an id with the words for it. The list is taken by value and moved into the
// definition, from where ControlPage hands it to the popup behind the Targets button.
ControlDefinition living (const char* id, const char* label, const char* tooltip, std::vector<LivingTarget> targets)
{
    return { ControlKind::Living, id, juce::CharPointer_UTF8 (label), juce::CharPointer_UTF8 (tooltip),
             std::move (targets) };
}

// On the page a section is as wide as its controls, 84 pixels each or 148 for a Living one, with
// no wrapping. The title is drawn inside that width and ends in an ellipsis if it does not fit.
SectionDefinition section (const char* title, std::vector<ControlDefinition> controls)
{
    return { title, std::move (controls) };
}
} // namespace

// The first row ends at x = 6 + 336 + 22 + 336 + 22 + 168 = 890, the second, with a Living control
// last, at 870. The labels Tone and Length each appear twice, so only the section and the id tell
// them apart: kickClickTone belongs to the click, kickTone to the whole kick.
PageDefinition makeKickPage()
{
    // accentColour is not set here; ControlPage's constructor fills it in with the colour it is
    // given.
    PageDefinition page;
    page.rows = {
        {
            section ("PITCH", {
                knob ("kickTune", "Tune", "The note the kick settles on. Its note name is shown so you can match the track's key"),
                knob ("kickPitch", "Pitch", "How far above the tuned note the kick starts, in semitones"),
                knob ("kickPitchTime", "Pitch Time", "How long the pitch takes to fall to the tuned note"),
                knob ("kickPitchCurve", "Curve", "How the pitch falls. Higher: drops fast, then settles (zappy). Lower: a steadier, rounder sweep"),
            }),
            section ("ENVELOPE", {
                knob ("kickAttack", "Attack", "Fade-in at the start (0 is instant)"),
                knob ("kickHold", "Hold", "Time at full level before the decay starts"),
                knob ("kickDecay", "Decay", "How long the body takes to die away"),
                knob ("kickPunch", "Punch", "Extra level (and drive) in the first few milliseconds"),
            }),
            section ("SUB", {
                knob ("kickSub", "Sub", "A clean sine tail under the kick (not driven)"),
                knob ("kickSubLength", "Length", "How long the sub tail rings"),
            }),
        },
        {
            section ("CLICK", {
                choice ("kickClickType", "Type", "Noise: a hissy snap. Tick: a short high sine. Pulse: a ringing knock"),
                knob ("kickClick", "Click", "Level of the click on the front of the kick"),
                knob ("kickClickTone", "Tone", "Click brightness"),
                knob ("kickClickLength", "Length", "Click length"),
            }),
            section ("OUTPUT", {
                knob ("kickDrive", "Drive", "Saturation on the body: rounder at 0, harder and buzzier as it goes up"),
                knob ("kickTone", "Tone", "Low-pass filter over the whole kick (Open = off). Turn down for a softer 80s kick"),
                knob ("kickSpace", "Space", "Send to the reverb"),
                knob ("kickLevel", "Level", "Kick level"),
            }),
            section ("LIVING", {
                living ("kickLiving", "Living", "Small random changes on every hit, so repeats don't sound copy-pasted",
                        { { "kickLivPitch", "Pitch" }, { "kickLivEnv", "Envelope (decay)" }, { "kickLivClick", "Click" } }),
            }),
        },
    };
    return page;
}

// The names in the Type tooltip only describe the choices; the entries of the combo box and their
// order come from the parameter. The Gate that the Space tooltip mentions is a knob on the page
// from makeReverbPage.
PageDefinition makeSnarePage()
{
    PageDefinition page;
    page.rows = {
        {
            section ("SNARE", {
                choice ("snareType", "Type", "909, 808, Trance (noisy), Rim, Synthwave (big and fat) or Tight"),
                knob ("snareTune", "Tune", "Pitch, in semitones"),
                knob ("snareSnap", "Snap", "Body tone vs. noisy snare wires"),
                knob ("snareTone", "Tone", "Darker (-) or brighter (+)"),
            }),
            section ("ENVELOPE", {
                knob ("snareBody", "Body", "How long the tonal body rings"),
                knob ("snareDecay", "Decay", "How long the snare wires hiss"),
            }),
        },
        {
            section ("OUTPUT", {
                knob ("snareWidth", "Width", "Stereo spread of the wires"),
                knob ("snareSpace", "Space", "Send to the reverb. Set the reverb's Gate for the 80s gated snare"),
                knob ("snareLevel", "Level", "Snare level"),
            }),
            section ("LIVING", {
                living ("snareLiving", "Living", "Small random changes on every hit, like a real drummer",
                        { { "snareLivPitch", "Pitch" }, { "snareLivTone", "Tone (filter)" }, { "snareLivEnv", "Envelope (decay)" } }),
            }),
        },
    };
    return page;
}

// Living targets have ids of their own: clapLivTone is the target, clapTone the knob, and swapping
// them would still compile. The one-knob ENVELOPE section leaves its title just 84 pixels.
PageDefinition makeClapPage()
{
    PageDefinition page;
    page.rows = {
        {
            section ("CLAP", {
                knob ("clapBursts", "Bursts", "How many hands: separate claps before the tail"),
                knob ("clapSpread", "Spread", "Time between the bursts"),
                knob ("clapTone", "Tone", "Centre of the band-pass filter"),
                knob ("clapReso", "Reso", "Narrower, more resonant band-pass"),
            }),
            section ("ENVELOPE", {
                knob ("clapDecay", "Decay", "How long the tail rings after the last burst"),
            }),
        },
        {
            section ("OUTPUT", {
                knob ("clapWidth", "Width", "Stereo spread"),
                knob ("clapSpace", "Space", "Send to the reverb"),
                knob ("clapLevel", "Level", "Clap level"),
            }),
            section ("LIVING", {
                living ("clapLiving", "Living", "Small random changes on every hit, so no two claps are quite the same",
                        { { "clapLivTiming", "Timing (burst spacing)" }, { "clapLivTone", "Tone (filter)" },
                          { "clapLivReso", "Resonance" }, { "clapLivEnv", "Envelope (decay)" } }),
            }),
        },
    };
    return page;
}

// One page serves the closed and the open hat. Source, filter, attack, width and reverb send exist
// once, while decay, level and Living come in pairs. The two Living lists show the same four words
// under different ids, so a line copied from one to the other needs its prefix changed between
// hatLiv and openHatLiv. Two Living controls make that section 2 * 148 = 296 wide.
PageDefinition makeHatsPage()
{
    PageDefinition page;
    page.rows = {
        {
            section ("SOURCE", {
                knob ("hatMetal", "Metal", "0: pure noise. 100: the six-oscillator 808 metallic ring"),
                knob ("hatPitch", "Pitch", "Pitch of the metallic oscillators"),
                knob ("hatFizz", "Fizz", "Grainy high sizzle that hangs on a little longer than the hat"),
            }),
            section ("FILTER", {
                knob ("hatCutoff", "Cutoff", "High-pass: higher is thinner and tighter"),
                knob ("hatReso", "Reso", "Resonance at the cutoff"),
                knob ("hatTone", "Tone", "Low-pass to take the top off (Open = off)"),
                knob ("hatAttackTone", "Attack Tone", "The start of each hit: brighter and sharper (+) or darker and softer (-)"),
            }),
            section ("ENVELOPE", {
                knob ("hatAttack", "Attack", "Fade-in at the start"),
                knob ("hatClosedDecay", "Closed", "Closed hat length"),
                knob ("hatOpenDecay", "Open", "Open hat length"),
            }),
        },
        {
            section ("OUTPUT", {
                knob ("hatWidth", "Width", "Stereo spread"),
                knob ("hatClosedLevel", "Closed Lvl", "Closed hat level"),
                knob ("hatOpenLevel", "Open Lvl", "Open hat level"),
                knob ("hatSpace", "Space", "Send to the reverb"),
            }),
            section ("CHOKE", {
                toggle ("hatChoke", "Choke", "Each hat cuts off the one before, so a closed hat stops a ringing open hat"),
            }),
            section ("LIVING", {
                living ("hatLiving", "Closed", "Closed hat: small random changes on every hit, so 16ths don't sound like a machine gun",
                        { { "hatLivFilter", "Cutoff" }, { "hatLivReso", "Resonance" }, { "hatLivPitch", "Pitch" },
                          { "hatLivEnv", "Envelope (decay)" } }),
                living ("openHatLiving", "Open", "Open hat: small random changes on every hit",
                        { { "openHatLivFilter", "Cutoff" }, { "openHatLivReso", "Resonance" }, { "openHatLivPitch", "Pitch" },
                          { "openHatLivEnv", "Envelope (decay)" } }),
            }),
        },
    };
    return page;
}

// A single row, so its layout is 136 pixels high where the other pages take 272. All five controls
// are knobs for settings the sounds share, and none has Living targets.
PageDefinition makeReverbPage()
{
    PageDefinition page;
    page.rows = {
        {
            section ("REVERB", {
                knob ("reverbSize", "Size", "Room size of the shared reverb (each pad's Space knob sends to it)"),
                knob ("reverbGate", "Gate", "Cuts the reverb off this long after each hit: the 80s gated sound. Off = natural tail"),
                knob ("reverbReturn", "Return", "Overall reverb level"),
            }),
            section ("MASTER", {
                knob ("velocity", "Velocity", "How much note velocity changes the level (0 = every hit full)"),
                knob ("output", "Output", "Overall level"),
            }),
        },
    };
    return page;
}

} // namespace thud
