/*
 * Keeps one plug-in instance for the whole fuzz process and checks what an input has left in it.
 * The first call to processor() redirects the home folders, starts the framework and builds the
 * kit, in that order. Later calls return the same kit, so state carries over from one input to the
 * next. checkInvariants reads the live parameters and a block from stateOf, and aborts on the
 * first broken rule.
 */
#include "FuzzSupport.h"

#include "processor/PluginState.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace thudfuzz
{
namespace
{
// Set before the framework or the processor resolves any user folder; removed at exit.
struct TemporaryHome
{
    TemporaryHome()
    {
        // mkdtemp writes the unique name over the X's in place, so this has to be a writable
        // array.
        char pattern[] = "/tmp/thudwork-fuzz-home-XXXXXX";
        const char* made = mkdtemp (pattern);
        if (made == nullptr)
        {
            std::fprintf (stderr, "cannot make a temporary HOME\n");
            std::abort();
        }
        path = made;
        setenv ("HOME", made, 1);
        // Where these two are set they win over HOME, so they must move along with it.
        setenv ("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
    }
    ~TemporaryHome() { juce::File (juce::String (path)).deleteRecursively(); }

    std::string path;
};

[[noreturn]] void finding (const char* what)
{
    std::fprintf (stderr, "fuzz finding: %s\n", what);
    std::abort();
}

struct World
{
    TemporaryHome home;   // first: built before, destroyed after everything else
    juce::ScopedJuceInitialiser_GUI framework;
    thud::KitProcessor kit;
};
} // namespace

thud::KitProcessor& processor()
{
    static World world;
    return world.kit;
}

juce::MemoryBlock stateOf (thud::KitProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void checkInvariants (thud::KitProcessor& p)
{
    for (auto* param : p.getParameters().processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (ranged == nullptr)
            continue;
        const float v = p.getParameters().getRawParameterValue (ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        // NaN compares false both ways, so the range checks alone would let it through.
        if (! std::isfinite (v) || v < range.start || v > range.end)
            finding ("parameter value not finite or outside its range");
    }
    if (p.getParameters().copyState().getChildWithName ("NOTES").isValid())
        finding ("the live tree holds a NOTES child");

    const auto block = stateOf (p);
    if (thud::readStateBlock (block.getData(), (int) block.getSize(), "Thudwork") == nullptr)
        finding ("get-state wrote a block set-state rejects");
}

} // namespace thudfuzz
