// thudwork-render: renders MIDI through the Thudwork VST3 bundle, as a host would, into WAVs.
#include "RenderTool.h"

#include <iostream>

// Everything that can be checked without the plug-in is checked first: options, preset, --set
// values, then the score. The first problem ends the run with its own exit code.
int main (int argc, char** argv)
{
    using namespace render;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    auto fail = [] (const Problem& p) {
        std::cerr << "thudwork-render: " << p.message << std::endl;
        return p.exitCode;
    };

    Options options;
    if (auto problem = parseArguments (args, options); problem.failed())
        return fail (problem);
    // Answered before the framework starts or a file is read.
    if (options.help)
    {
        std::cout << usageText();
        return exitOk;
    }

    // The framework's message manager: VST3 hosting expects to run on its thread.
    juce::ScopedJuceInitialiser_GUI framework;

    RenderJob job;
    job.options = options;
    job.presetName = "Init";
    if (options.preset != juce::File())
    {
        if (auto problem = readPreset (options.preset, job.assignments); problem.failed())
            return fail (problem);
        job.presetName = options.preset.getFileNameWithoutExtension();
    }
    // Appended after the preset's values, since the job's list is in the order of application and
    // --set has to come last.
    for (const auto& text : options.assignments)
    {
        Assignment a;
        if (auto problem = parseAssignment (text, a); problem.failed())
            return fail (problem);
        job.assignments.push_back (a);
    }

    if (options.midi != juce::File())
    {
        if (auto problem = readMidiFile (options.midi, options.sampleRate, job.score); problem.failed())
            return fail (problem);
    }
    else
        job.score = builtInGroove (options.sampleRate);

    // `framework` is a local of main, so it outlives the whole render. The result becomes the
    // process's exit code.
    return runRender (job);
}
