#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace thudtest
{

// Test processes run side by side on one X display. Windows of two of them could overlap and
// take each other's clicks and screenshots, and the focus (which follows the pointer without a
// window manager) decides whether menus and call-out boxes stay open. Every test that shows a
// real window holds this lock meanwhile.
class DisplayLock
{
public:
    DisplayLock()
    {
        const auto name = "/tmp/thudwork-display"
                          + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).replace (":", "-") + ".lock";
        fd = ::open (name.toRawUTF8(), O_RDWR | O_CREAT, 0666);
        if (fd >= 0)
            ::flock (fd, LOCK_EX);
    }

    ~DisplayLock()
    {
        if (fd >= 0)
        {
            ::flock (fd, LOCK_UN);
            ::close (fd);
        }
    }

    DisplayLock (const DisplayLock&) = delete;
    DisplayLock& operator= (const DisplayLock&) = delete;

private:
    int fd = -1;
};

} // namespace thudtest
