// Every benchmark that builds a processor reads (and, with factory presets, writes) files under
// the user's application data folder. The whole benchmark executable therefore runs with HOME
// in a temporary folder, set while static objects are built, before any benchmark runs.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace
{
struct TemporaryHome
{
    TemporaryHome()
    {
        char pattern[] = "/tmp/thudwork-bench-home-XXXXXX";
        if (const char* made = mkdtemp (pattern))
        {
            folder = made;
            setenv ("HOME", made, 1);
            setenv ("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
            setenv ("XDG_DATA_HOME", (folder + "/.local/share").c_str(), 1);
        }
    }

    ~TemporaryHome()
    {
        if (! folder.empty())
            juce::File (folder).deleteRecursively();
    }

    std::string folder;
};

const TemporaryHome temporaryHome;
} // namespace
