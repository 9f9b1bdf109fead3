/*
 * Turns the renderer's command-line and file inputs into checked parameter values and into a score
 * of events at sample positions. The --set texts and the PARAM entries of a preset both pass
 * through checkValue, which fills an Assignment in the catalogue's units; normalisedValue maps
 * such an Assignment to the 0 to 1 scale. A score comes from readMidiFile or from builtInGroove,
 * and both leave its events sorted by sample. Failures come back as a Problem with an exit code
 * and a message naming the input; nothing is printed here.
 */
#include "RenderTool.h"

#include "MidiReader.h"

#include "definition/ParameterCatalogue.h"
#include "definition/XmlInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace render
{
namespace
{
constexpr double longestScoreSeconds = 3600.0;   // a longer MIDI file is taken as broken
// Four bytes a note at the least: four million notes. A larger file is not a score to render.
constexpr juce::int64 largestMidiFileBytes = 16 << 20;

// The whole trimmed text must be one finite number: strtod stops at the first character it cannot
// use, so "12ms" leaves `end` at the m and is refused, as is an overflowing "1e999". `end` points
// into `trimmed`, which must therefore stay a named local until the test is done.
bool parseNumber (const juce::String& text, float& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    char* end = nullptr;
    const double d = std::strtod (trimmed.toRawUTF8(), &end);
    value = (float) d;
    return end != nullptr && *end == '\0' && std::isfinite (d);
}

juce::String numberText (float v)
{
    return v == std::floor (v) && std::abs (v) < 1.0e9f ? juce::String ((long long) v) : juce::String (v);
}

// Checks one value against the catalogue entry; `where` ends every message.
Problem checkValue (int index, const juce::String& valueText, const juce::String& where, Assignment& result)
{
    const auto& spec = thud::parameterSpecs()[(size_t) index];
    float value = 0.0f;
    if (! parseNumber (valueText, value))
        return Problem::make (exitBadParameter, "value \"" + valueText + "\" for " + spec.id + " is not a number" + where);

    const bool whole = spec.kind != thud::ParamKind::floating;
    // Both limits belong to the range. For a switch running from 0 to 1, 0.5 lies between them but
    // still fails, because it is not whole.
    if (value < spec.minimum || value > spec.maximum || (whole && value != std::floor (value)))
        return Problem::make (exitBadParameter, "value " + valueText.trim() + " for " + spec.id + " is out of range ("
                                                    + (whole ? "a whole number " : "") + numberText (spec.minimum)
                                                    + " to " + numberText (spec.maximum) + ")" + where);
    // Written only once the value has passed; `origin` is left to the caller.
    result.index = index;
    result.value = value;
    return {};
}
} // namespace

juce::String parameterId (int index)
{
    return thud::parameterSpecs()[(size_t) index].id;
}

float normalisedValue (const Assignment& a)
{
    const auto& spec = thud::parameterSpecs()[(size_t) a.index];
    switch (spec.kind)
    {
        case thud::ParamKind::toggle:
            return a.value > 0.5f ? 1.0f : 0.0f;
        case thud::ParamKind::choice:
            // The scale starts at 0, so index 2 with a maximum of 4 gives 0.5. A maximum of 0
            // gives 0 instead of a division by zero.
            return spec.maximum > 0.0f ? a.value / spec.maximum : 0.0f;
        case thud::ParamKind::floating:
            break;
    }
    // The same range the plug-in builds its parameter from, so the value arrives snapped as
    // the plug-in would snap it.
    const juce::NormalisableRange<float> range (spec.minimum, spec.maximum, spec.step, spec.skew);
    // Snapping comes before the skew: over 0 to 100 with step 1 and skew 0.5, 25.3 snaps to 25, a
    // proportion of 0.25, and 0.25 to the power 0.5 gives 0.5.
    return range.convertTo0to1 (range.snapToLegalValue (a.value));
}

const std::vector<int>& livingAmountIndices()
{
    // Looked up once, on the first call; later calls return the same list.
    static const std::vector<int> indices = [] {
        std::vector<int> v;
        for (const char* id : { "kickLiving", "snareLiving", "clapLiving", "hatLiving", "openHatLiving" })
            v.push_back (thud::findParameter (id));
        return v;
    }();
    return indices;
}

std::vector<int> ownOutputIndices()
{
    std::vector<int> v;
    const auto& specs = thud::parameterSpecs();
    // Chosen by the ending of the ID, so a new catalogue entry ending in OwnOut joins the list, in
    // catalogue order, with no change here.
    for (size_t i = 0; i < specs.size(); ++i)
        if (juce::String (specs[i].id).endsWith ("OwnOut"))
            v.push_back ((int) i);
    return v;
}

Problem parseAssignment (const juce::String& text, Assignment& result)
{
    const juce::String where = ": --set " + text;
    // Tested before the split, because upToFirstOccurrenceOf returns the whole text when there is
    // no "=".
    if (! text.containsChar ('='))
        return Problem::make (exitUsage, "expected ID=VALUE" + where);

    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const int index = thud::findParameter (id);
    if (index < 0)
        return Problem::make (exitBadParameter, "unknown parameter ID \"" + id + "\"" + where);

    result.origin = "--set " + text;
    // The split is at the first "=": "a=b=c" gives the ID a and the value "b=c", which checkValue
    // refuses as not a number.
    return checkValue (index, text.fromFirstOccurrenceOf ("=", false, false), where, result);
}

// Appends to `result` in file order and stops at the first bad entry, so after a failure the
// earlier entries are still in it. An ID that occurs twice is added twice.
Problem readPreset (const juce::File& file, std::vector<Assignment>& result)
{
    const auto path = file.getFullPathName();
    // The plug-in's own guarded reader, with the bounds of its documents.
    const auto read = thud::readOutsideXmlFile (file, thud::documentLimits);
    using P = thud::OutsideXmlFile::Problem;
    switch (read.problem)
    {
        case P::none: break;
        case P::isFolder: return Problem::make (exitBadInput, "preset file is a folder: " + path);
        case P::missing: return Problem::make (exitBadInput, "preset file not found: " + path);
        case P::unreadable: return Problem::make (exitBadInput, "preset file cannot be read: " + path);
        case P::tooLarge:
            return Problem::make (exitBadInput, "preset file is not a preset (" + thud::describeRefusal (thud::XmlRefusal::tooLarge, thud::documentLimits)
                                                    + "): " + path);
        case P::refused:
            if (read.refusal == thud::XmlRefusal::malformed)
                return Problem::make (exitBadInput, "preset file is not valid XML: " + path);
            return Problem::make (exitBadInput, "preset file is not a preset (" + thud::describeRefusal (read.refusal, thud::documentLimits)
                                                    + "): " + path);
    }
    const auto& xml = read.xml;
    if (! xml->getTagName().equalsIgnoreCase ("Thudwork"))
        return Problem::make (exitBadInput, "not a Thudwork preset (its root element is <" + xml->getTagName() + ">): " + path);

    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = child->getStringAttribute ("id");
        const juce::String where = " in preset " + path;
        const int index = thud::findParameter (id);
        if (index < 0)
            return Problem::make (exitBadParameter, "unknown parameter ID \"" + id + "\"" + where);
        Assignment a;
        a.origin = "preset " + path;
        auto problem = checkValue (index, child->getStringAttribute ("value"), where, a);
        if (problem.failed())
            return problem;
        result.push_back (a);
    }
    return {};
}

Problem readMidiFile (const juce::File& file, double sampleRate, Score& score)
{
    const auto path = file.getFullPathName();
    // Asked first, since existsAsFile is also false for a folder, which would then be reported as
    // not found.
    if (file.isDirectory())
        return Problem::make (exitBadInput, "MIDI file is a folder: " + path);
    if (! file.existsAsFile())
        return Problem::make (exitBadInput, "MIDI file not found: " + path);
    if (file.getSize() > largestMidiFileBytes)
        return Problem::make (exitBadInput, "MIDI file is larger than " + juce::String (largestMidiFileBytes >> 20) + " MB: " + path);

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return Problem::make (exitBadInput, "MIDI file cannot be read: " + path);
    juce::MemoryBlock bytes;
    // Asks for one byte past the limit, so that a file that has grown since getSize was called
    // shows up as a block of more than 16777216 bytes instead of being cut off unnoticed.
    in.readIntoMemoryBlock (bytes, (ssize_t) largestMidiFileBytes + 1);
    if ((juce::int64) bytes.getSize() > largestMidiFileBytes)
        return Problem::make (exitBadInput, "MIDI file is larger than " + juce::String (largestMidiFileBytes >> 20) + " MB: " + path);

    std::vector<MidiFileEvent> events;
    const auto error = readStandardMidi (bytes.getData(), bytes.getSize(), events);
    if (error == notAMidiFile())
        return Problem::make (exitBadInput, juce::String (notAMidiFile()) + ": " + path);
    if (error.isNotEmpty())
        return Problem::make (exitBadInput, "MIDI file has " + error + ": " + path);

    score.events.clear();
    score.events.reserve (events.size());
    score.description = path;
    for (const auto& e : events)
    {
        // Tested before llround, whose result is unspecified for a value that does not fit.
        // Exactly 3600 s is still accepted.
        if (! std::isfinite (e.seconds) || e.seconds < 0.0 || e.seconds > longestScoreSeconds)
            return Problem::make (exitBadInput, "MIDI file has an event beyond one hour (at "
                                                    + juce::String (e.seconds, 1) + " s): " + path);
        score.events.push_back ({ (juce::int64) std::llround (e.seconds * sampleRate), e.message });
    }
    // Already in time order; the samples keep it.
    return {};
}

Score builtInGroove (double sampleRate)
{
    // Two bars of sixteenths at 120 BPM on the General MIDI drum notes. The open hat rings only
    // until the next closed hat chokes it, and the clap plays once, so each sound has stretches
    // of its own.
    struct Line
    {
        int note;
        const char* bars;   // 32 steps; x accented, o soft
    };
    static const Line lines[] = {
        { 36, "x.....x...x.....x.....x...x....." },   // kick
        { 38, "....x.......x.......x.......x..." },   // snare
        { 39, "............................x..." },   // clap
        { 42, "x.o.x.o.x.o.x...x.o.x.o.x.o.x.o." },   // closed hat
        { 46, "..............x................." },   // open hat
    };
    // A beat lasts 60 / 120 = 0.5 s and a sixteenth a quarter of that, 0.125 s, so the 32 steps
    // take 4 s.
    constexpr double stepSeconds = 60.0 / 120.0 / 4.0;

    Score score;
    score.description = "the built-in groove";
    for (const auto& line : lines)
        for (int step = 0; step < 32; ++step)
        {
            const char c = line.bars[step];
            if (c == '.')
                continue;
            // Each edge is rounded from its own step number, so rounding errors do not add up: at
            // 44100 Hz step 1 falls on 5512.5, rounded to 5513, and step 2 on exactly 11025.
            const auto on = (juce::int64) std::llround (step * stepSeconds * sampleRate);
            const auto off = (juce::int64) std::llround ((step + 1) * stepSeconds * sampleRate);
            const auto velocity = (juce::uint8) (c == 'x' ? 112 : 72);
            // The uint8 type selects the noteOn overload with velocities up to 127; a float would
            // be read as 0.0 to 1.0. Channels count from 1, and 10 is General MIDI's drum channel.
            score.events.push_back ({ on, juce::MidiMessage::noteOn (10, line.note, velocity) });
            score.events.push_back ({ off, juce::MidiMessage::noteOff (10, line.note) });
        }
    // The lines were appended one after another, so the events are not yet in time order. A stable
    // sort keeps the order of `lines` at equal samples, such as kick before closed hat at sample
    // 0.
    std::stable_sort (score.events.begin(), score.events.end(),
                      [] (const TimedMessage& a, const TimedMessage& b) { return a.sample < b.sample; });
    return score;
}

} // namespace render
