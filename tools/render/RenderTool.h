#pragma once

// Shared types of the command-line renderer.
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace render
{

// Exit codes; every failure also prints one line on stderr saying what went wrong and where.
enum Exit : int
{
    exitOk = 0,
    exitRenderFailed = 1,   // the plug-in misbehaved while rendering
    exitUsage = 2,          // unknown option, missing or malformed argument
    exitBadInput = 3,       // MIDI or preset file missing, unreadable or of the wrong kind
    exitBadParameter = 4,   // unknown parameter ID or a value out of its range
    exitBadOutput = 5,      // an output file or folder cannot be written
    exitNoPlugin = 6        // no loadable Thudwork bundle at the given or default place
};

struct Problem
{
    int exitCode = exitOk;
    juce::String message;

    static Problem make (int code, const juce::String& what) { return { code, what }; }
    bool failed() const noexcept { return exitCode != exitOk; }
};

struct Options
{
    juce::File plugin;              // the Thudwork.vst3 or Thudwork.lv2 bundle
    juce::File output;              // -o; empty when not given
    juce::File midi;                // --midi; empty for the built-in groove
    juce::File preset;              // --preset; empty for none
    juce::File kitFolder;           // --export-kit; empty for none
    juce::StringArray assignments;  // the --set arguments as given
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool stems = false;
    bool progress = false;          // draw the progress bar even when stderr is not a terminal
    bool quiet = false;
    bool help = false;
};

// One parameter value to set, in the catalogue's real units, and where it came from.
struct Assignment
{
    int index = -1;                 // position in the catalogue (and in the host's list)
    float value = 0.0f;
    juce::String origin;            // for messages: "--set x=1" or "preset /path"
};

// A timed MIDI message of the score, at a sample position of the render.
struct TimedMessage
{
    juce::int64 sample = 0;
    juce::MidiMessage message;
};

struct Score
{
    std::vector<TimedMessage> events;   // sorted by sample
    juce::String description;           // "the built-in groove" or the file's path
};

// RenderOptions.cpp
Problem parseArguments (const juce::StringArray& args, Options& options);
juce::String usageText();

// RenderInputs.cpp
Problem parseAssignment (const juce::String& text, Assignment& result);
Problem readPreset (const juce::File& file, std::vector<Assignment>& result);
Problem readMidiFile (const juce::File& file, double sampleRate, Score& score);
Score builtInGroove (double sampleRate);
float normalisedValue (const Assignment& a);
juce::String parameterId (int index);
const std::vector<int>& livingAmountIndices();
std::vector<int> ownOutputIndices();

// HostedRender.cpp
struct RenderJob
{
    Options options;
    std::vector<Assignment> assignments;   // preset first, then --set, in that order
    Score score;
    juce::String presetName;               // names the kit export's files
};

int runRender (const RenderJob& job);

} // namespace render
