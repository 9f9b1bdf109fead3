/*
 * Turns the command line into an Options value and holds the help text. parseArguments walks the
 * arguments once, from left to right, and returns at the first one it cannot accept, with whatever
 * was read before it already stored in `options`. File names become full paths and numbers are
 * range-checked on the spot, while --set texts are only collected, to be parsed later against the
 * catalogue. A repeated option replaces its earlier value, except --set, which adds to the list.
 */
#include "RenderTool.h"

#include <cmath>
#include <cstdlib>

namespace render
{
namespace
{
juce::File fileArgument (const juce::String& text)
{
    // getChildFile resolves a relative name against the working directory and takes an absolute
    // path as it is: from /work, "out.wav" becomes /work/out.wav and "/tmp/out.wav" stays.
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    char* end = nullptr;
    value = std::strtod (trimmed.toRawUTF8(), &end);
    return end != nullptr && *end == '\0' && std::isfinite (value);
}
} // namespace

juce::String usageText()
{
    // The defaults and exit codes below are written out by hand and have to follow Options, Exit
    // and the default bundle path in parseArguments when those change.
    return "Usage: thudwork-render [options]\n"
           "Plays a MIDI file, or a built-in two-bar groove of all five sounds, through the\n"
           "Thudwork VST3 or LV2 plug-in and writes 24-bit WAV files.\n"
           "\n"
           "  -o, --output FILE.wav  the mix (with --stems: the base name of the stem files)\n"
           "  --midi FILE.mid        a standard MIDI file; its tempo map is honoured\n"
           "  --preset FILE.thpreset set the parameters from a preset file\n"
           "  --set ID=VALUE         set one parameter in its own units (a choice as its index,\n"
           "                         a switch as 0 or 1); may be repeated, applied after --preset\n"
           "  --rate HZ              sample rate (default 44100)\n"
           "  --block N              samples per processing block (default 512)\n"
           "  --stems                turn on every own output and write one file per output:\n"
           "                         \"<base> - Main.wav\", \"<base> - Kick.wav\", ... \"<base> - Reverb.wav\"\n"
           "  --export-kit DIR       write the five single hits as the plug-in's kit export does:\n"
           "                         \"<preset> - <sound>.wav\", 44.1 kHz, velocity 1.0, Living off,\n"
           "                         whatever note layout is saved; all five files or none\n"
           "  --plugin PATH          the Thudwork.vst3 or Thudwork.lv2 bundle\n"
           "                         (default ~/.vst3/Thudwork.vst3)\n"
           "  --progress             always draw the progress bar (by default only on a terminal)\n"
           "  --quiet                print nothing but errors\n"
           "  -h, --help             this text\n"
           "\n"
           "Exit codes: 0 written, 1 render failed, 2 bad option, 3 bad MIDI or preset file,\n"
           "4 unknown parameter or value out of range, 5 output not writable, 6 no plug-in,\n"
           "130 or 143 interrupted (Ctrl-C, SIGTERM). Every file is written whole or not at all;\n"
           "an existing device, FIFO or socket is never written to.\n";
}

Problem parseArguments (const juce::StringArray& args, Options& options)
{
    // Set before the loop, so that --plugin can replace it.
    options.plugin = juce::File ("~/.vst3/Thudwork.vst3");

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Takes the next argument and moves the loop's own `i` onto it, so that it is not read
        // again as an option: in "--rate 48000 --stems" the loop goes on at --stems. `arg` still
        // refers to the option itself, for the messages.
        auto value = [&] (juce::String& out) -> bool {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };

        juce::String v;
        if (arg == "-h" || arg == "--help")
            options.help = true;
        else if (arg == "--stems")
            options.stems = true;
        else if (arg == "--progress")
            options.progress = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "-o" || arg == "--output" || arg == "--midi" || arg == "--preset" || arg == "--plugin"
                 || arg == "--export-kit" || arg == "--set" || arg == "--rate" || arg == "--block")
        {
            if (! value (v) || v.isEmpty())
                return Problem::make (exitUsage, "option " + arg + " needs a value");

            if (arg == "-o" || arg == "--output")
                options.output = fileArgument (v);
            else if (arg == "--midi")
                options.midi = fileArgument (v);
            else if (arg == "--preset")
                options.preset = fileArgument (v);
            else if (arg == "--plugin")
                options.plugin = fileArgument (v);
            else if (arg == "--export-kit")
                options.kitFolder = fileArgument (v);
            else if (arg == "--set")
                options.assignments.add (v);
            else if (arg == "--rate")
            {
                double rate = 0.0;
                // parseNumber runs first, so the limits are tested on a parsed value. Both ends
                // are allowed, and so is a fractional rate.
                if (! parseNumber (v, rate) || rate < 8000.0 || rate > 384000.0)
                    return Problem::make (exitUsage, "sample rate must be a number from 8000 to 384000: --rate " + v);
                options.sampleRate = rate;
            }
            else
            {
                // What is left here is --block. A new option with a value needs its own branch
                // above as well as a place in the outer condition, or its value would be read as a
                // block size.
                double block = 0.0;
                // After these tests the cast to int is exact: "5.12e2" gives 512, while "512.5"
                // and "0" are refused.
                if (! parseNumber (v, block) || block != std::floor (block) || block < 1.0 || block > 65536.0)
                    return Problem::make (exitUsage, "block size must be a whole number from 1 to 65536: --block " + v);
                options.blockSize = (int) block;
            }
        }
        else
            return Problem::make (exitUsage, "unknown option: " + arg + " (see --help)");
    }

    // A default-constructed File means the option was not given. Help is exempt, so --help works
    // alone; --stems by itself does not count as an output.
    if (! options.help && options.output == juce::File() && options.kitFolder == juce::File())
        return Problem::make (exitUsage, "nothing to write: give -o FILE.wav and/or --export-kit DIR (see --help)");
    return {};
}

} // namespace render
