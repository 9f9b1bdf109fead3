/*
 * Builds the control pages as plain data, without creating widgets or reading parameter values.
 * Small helpers turn a parameter index and its wording into a control of one kind, section()
 * groups controls under a title, and each page function nests these into rows and returns the
 * result by value. A control is tied to its parameter by the id that spec() gives. The four sound
 * pages go into the kit description, which then sets their accent colours; the reverb page is not
 * among them. The builders keep nothing between calls, so they can run in any order.
 */
#include "definition/PageDefinition.h"

#include "definition/ParameterCatalogue.h"

// The page contents: which controls each page shows, in which sections, with which words.
// Labels are stored in mixed case (the page shows them upper-cased); section titles in capitals.

namespace thud
{
namespace
{
using P = ParamIndex;

// The id is kept as a bare pointer, so the text it points to must outlive the page. Label and
// tooltip are decoded as UTF-8 into strings of their own, so they may hold characters outside
// ASCII. The empty last member means no Living targets.
ControlDefinition knob (ParamIndex p, const char* label, const char* tooltip)
{
    return { ControlKind::Knob, spec (p).id, juce::CharPointer_UTF8 (label), juce::CharPointer_UTF8 (tooltip), {} };
}

// Differs from knob() only in the kind. The entries are not given here but belong to the
// parameter, so p must be one that has choices; nothing here checks that the kind fits.
ControlDefinition choice (ParamIndex p, const char* label, const char* tooltip)
{
    return { ControlKind::Choice, spec (p).id, juce::CharPointer_UTF8 (label), juce::CharPointer_UTF8 (tooltip), {} };
}

// As with choice(), the kind is not checked against the parameter, so p must be an on/off one.
ControlDefinition toggle (ParamIndex p, const char* label, const char* tooltip)
{
    return { ControlKind::Toggle, spec (p).id, juce::CharPointer_UTF8 (label), juce::CharPointer_UTF8 (tooltip), {} };
}

// p is the amount knob; targets lists the parameters offered beside it, one row each in the order
// given. For the kick that is kickLiving with three rows: Pitch, Envelope (decay) and Click.
ControlDefinition living (ParamIndex p, const char* label, const char* tooltip, std::initializer_list<std::pair<ParamIndex, const char*>> targets)
{
    std::vector<LivingTarget> rows;
    // A target label becomes a string without the UTF-8 step used for the control's own label and
    // tooltip, so keep these labels to plain ASCII.
    for (const auto& [target, targetLabel] : targets)
        rows.push_back ({ spec (target).id, targetLabel });
    return { ControlKind::Living, spec (p).id, juce::CharPointer_UTF8 (label), juce::CharPointer_UTF8 (tooltip),
             std::move (rows) };
}

// Takes the controls by value, so the braced list at each call becomes a vector that can be moved
// into the section instead of copied again. The title is converted straight from the literal, so
// it too should stay plain ASCII.
SectionDefinition section (const char* title, std::vector<ControlDefinition> controls)
{
    return { title, std::move (controls) };
}
} // namespace

// Stands first in the kit's page list and so gets the first sound's colour; the accent is left at
// its default here. Tone and Length each appear twice as labels and are told apart by section and
// id: Length is kickSubLength under SUB and kickClickLength under CLICK.
PageDefinition makeKickPage()
{
    PageDefinition page;
    // The outer braces hold the rows and the next level the sections of a row, stored in the order
    // written: PITCH, ENVELOPE, SUB in the first row, then CLICK, OUTPUT, LIVING in the second.
    page.rows = {
        {
            section ("PITCH", {
                knob (P::kickTune, "Tune", "The note the kick settles on. Its note name is shown so you can match the track's key"),
                knob (P::kickPitch, "Pitch", "How far above the tuned note the kick starts, in semitones"),
                knob (P::kickPitchTime, "Pitch Time", "How long the pitch takes to fall to the tuned note"),
                knob (P::kickPitchCurve, "Curve", "How the pitch falls. Higher: drops fast, then settles (zappy). Lower: a steadier, rounder sweep"),
            }),
            section ("ENVELOPE", {
                knob (P::kickAttack, "Attack", "Fade-in at the start (0 is instant)"),
                knob (P::kickHold, "Hold", "Time at full level before the decay starts"),
                knob (P::kickDecay, "Decay", "How long the body takes to die away"),
                knob (P::kickPunch, "Punch", "Extra level (and drive) in the first few milliseconds"),
            }),
            section ("SUB", {
                knob (P::kickSub, "Sub", "A clean sine tail under the kick (not driven)"),
                knob (P::kickSubLength, "Length", "How long the sub tail rings"),
            }),
        },
        {
            section ("CLICK", {
                choice (P::kickClickType, "Type", "Noise: a hissy snap. Tick: a short high sine. Pulse: a ringing knock"),
                knob (P::kickClick, "Click", "Level of the click on the front of the kick"),
                knob (P::kickClickTone, "Tone", "Click brightness"),
                knob (P::kickClickLength, "Length", "Click length"),
            }),
            section ("OUTPUT", {
                knob (P::kickDrive, "Drive", "Saturation on the body: rounder at 0, harder and buzzier as it goes up"),
                knob (P::kickTone, "Tone", "Low-pass filter over the whole kick (Open = off). Turn down for a softer 80s kick"),
                knob (P::kickSpace, "Space", "Send to the reverb"),
                knob (P::kickLevel, "Level", "Kick level"),
            }),
            section ("LIVING", {
                living (P::kickLiving, "Living", "Small random changes on every hit, so repeats don't sound copy-pasted",
                        { { P::kickLivPitch, "Pitch" }, { P::kickLivEnv, "Envelope (decay)" }, { P::kickLivClick, "Click" } }),
            }),
        },
    };
    return page;
}

// Must stay second in the kit's page list to get the snare's colour. The Type tooltip names the
// kinds of snare by hand, apart from the parameter's own list of choices, so a change to those
// choices has to be made in the tooltip as well.
PageDefinition makeSnarePage()
{
    PageDefinition page;
    page.rows = {
        {
            section ("SNARE", {
                choice (P::snareType, "Type", "909, 808, Trance (noisy), Rim, Synthwave (big and fat) or Tight"),
                knob (P::snareTune, "Tune", "Pitch, in semitones"),
                knob (P::snareSnap, "Snap", "Body tone vs. noisy snare wires"),
                knob (P::snareTone, "Tone", "Darker (-) or brighter (+)"),
            }),
            section ("ENVELOPE", {
                knob (P::snareBody, "Body", "How long the tonal body rings"),
                knob (P::snareDecay, "Decay", "How long the snare wires hiss"),
            }),
        },
        {
            section ("OUTPUT", {
                knob (P::snareWidth, "Width", "Stereo spread of the wires"),
                knob (P::snareSpace, "Space", "Send to the reverb. Set the reverb's Gate for the 80s gated snare"),
                knob (P::snareLevel, "Level", "Snare level"),
            }),
            section ("LIVING", {
                living (P::snareLiving, "Living", "Small random changes on every hit, like a real drummer",
                        { { P::snareLivPitch, "Pitch" }, { P::snareLivTone, "Tone (filter)" }, { P::snareLivEnv, "Envelope (decay)" } }),
            }),
        },
    };
    return page;
}

// Must stay third in the kit's page list to get the clap's colour. Its Living knob has four
// targets where the kick and snare have three; the number of rows follows the length of the list,
// so a new target needs just one more pair naming an existing parameter.
PageDefinition makeClapPage()
{
    PageDefinition page;
    page.rows = {
        {
            section ("CLAP", {
                knob (P::clapBursts, "Bursts", "How many hands: separate claps before the tail"),
                knob (P::clapSpread, "Spread", "Time between the bursts"),
                knob (P::clapTone, "Tone", "Centre of the band-pass filter"),
                knob (P::clapReso, "Reso", "Narrower, more resonant band-pass"),
            }),
            section ("ENVELOPE", {
                knob (P::clapDecay, "Decay", "How long the tail rings after the last burst"),
            }),
        },
        {
            section ("OUTPUT", {
                knob (P::clapWidth, "Width", "Stereo spread"),
                knob (P::clapSpace, "Space", "Send to the reverb"),
                knob (P::clapLevel, "Level", "Clap level"),
            }),
            section ("LIVING", {
                living (P::clapLiving, "Living", "Small random changes on every hit, so no two claps are quite the same",
                        { { P::clapLivTiming, "Timing (burst spacing)" }, { P::clapLivTone, "Tone (filter)" },
                          { P::clapLivReso, "Resonance" }, { P::clapLivEnv, "Envelope (decay)" } }),
            }),
        },
    };
    return page;
}

// Serves two sounds, as Closed Hat and Open Hat both carry page index 3. Source, filter and choke
// controls are shared, while decay, level and Living come in closed and open pairs. The labels
// Closed and Open occur under both ENVELOPE and LIVING, so a label alone does not identify a
// control.
PageDefinition makeHatsPage()
{
    PageDefinition page;
    // The two Living knobs have the same four target labels but separate ids: Cutoff is
    // hatLivFilter for the closed hat and openHatLivFilter for the open one. Swapping them would
    // still compile and would tie a row to the other hat.
    page.rows = {
        {
            section ("SOURCE", {
                knob (P::hatMetal, "Metal", "0: pure noise. 100: the six-oscillator 808 metallic ring"),
                knob (P::hatPitch, "Pitch", "Pitch of the metallic oscillators"),
                knob (P::hatFizz, "Fizz", "Grainy high sizzle that hangs on a little longer than the hat"),
            }),
            section ("FILTER", {
                knob (P::hatCutoff, "Cutoff", "High-pass: higher is thinner and tighter"),
                knob (P::hatReso, "Reso", "Resonance at the cutoff"),
                knob (P::hatTone, "Tone", "Low-pass to take the top off (Open = off)"),
                knob (P::hatAttackTone, "Attack Tone", "The start of each hit: brighter and sharper (+) or darker and softer (-)"),
            }),
            section ("ENVELOPE", {
                knob (P::hatAttack, "Attack", "Fade-in at the start"),
                knob (P::hatClosedDecay, "Closed", "Closed hat length"),
                knob (P::hatOpenDecay, "Open", "Open hat length"),
            }),
        },
        {
            section ("OUTPUT", {
                knob (P::hatWidth, "Width", "Stereo spread"),
                knob (P::hatClosedLevel, "Closed Lvl", "Closed hat level"),
                knob (P::hatOpenLevel, "Open Lvl", "Open hat level"),
                knob (P::hatSpace, "Space", "Send to the reverb"),
            }),
            section ("CHOKE", {
                toggle (P::hatChoke, "Choke", "Each hat cuts off the one before, so a closed hat stops a ringing open hat"),
            }),
            section ("LIVING", {
                living (P::hatLiving, "Closed", "Closed hat: small random changes on every hit, so 16ths don't sound like a machine gun",
                        { { P::hatLivFilter, "Cutoff" }, { P::hatLivReso, "Resonance" }, { P::hatLivPitch, "Pitch" },
                          { P::hatLivEnv, "Envelope (decay)" } }),
                living (P::openHatLiving, "Open", "Open hat: small random changes on every hit",
                        { { P::openHatLivFilter, "Cutoff" }, { P::openHatLivReso, "Resonance" }, { P::openHatLivPitch, "Pitch" },
                          { P::openHatLivEnv, "Envelope (decay)" } }),
            }),
        },
    };
    return page;
}

// Holds the controls that belong to no single sound. Because the kit description leaves this page
// out of its list, the loop that copies sound colours does not reach it, and it is returned with
// the default accent, 0xFFFFFFFF.
PageDefinition makeReverbPage()
{
    PageDefinition page;
    // A single row still needs its own pair of braces around the two sections, because the member
    // is a list of rows.
    page.rows = {
        {
            section ("REVERB", {
                knob (P::reverbSize, "Size", "Room size of the shared reverb (each pad's Space knob sends to it)"),
                knob (P::reverbGate, "Gate", "Cuts the reverb off this long after each hit: the 80s gated sound. Off = natural tail"),
                knob (P::reverbReturn, "Return", "Overall reverb level"),
            }),
            section ("MASTER", {
                knob (P::velocity, "Velocity", "How much note velocity changes the level (0 = every hit full)"),
                knob (P::output, "Output", "Overall level"),
            }),
        },
    };
    return page;
}

} // namespace thud
