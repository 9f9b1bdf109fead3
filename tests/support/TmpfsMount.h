#pragma once

// A small file system of its own for tests of full and read-only disks: a tmpfs mounted on a
// folder for as long as the object lives. Mounting needs root, which CI has; a test that needs
// one fails (never skips) when it cannot be mounted, so a full-disk test cannot silently stop
// testing anything.
#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace thudtest
{

class TmpfsMount
{
public:
    TmpfsMount (const juce::File& mountPoint, size_t sizeBytes, bool readOnly = false) : folder (mountPoint)
    {
        if (! folder.createDirectory())
        {
            problem = "cannot create " + folder.getFullPathName();
            return;
        }
        const auto options = "size=" + juce::String ((juce::int64) sizeBytes);
        if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", readOnly ? MS_RDONLY : 0,
                     options.toRawUTF8())
            != 0)
            problem = "mount -t tmpfs on " + folder.getFullPathName() + " failed: " + juce::String (std::strerror (errno))
                      + " (these tests need root, as CI has)";
        else
            mounted = true;
    }

    ~TmpfsMount()
    {
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
        folder.deleteRecursively();
    }

    bool ok() const noexcept { return mounted; }
    const juce::String& error() const noexcept { return problem; }
    const juce::File& root() const noexcept { return folder; }

    // Fills the file system with one file until nothing more fits, then gives back about
    // `leaveBytes` (whole pages). True when the disk really filled up.
    bool fill (size_t leaveBytes = 0)
    {
        const auto filler = folder.getChildFile ("filler.bin");
        const int fd = ::open (filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        static char chunk[4096] = {};
        off_t size = 0;
        bool full = false;
        for (;;)
        {
            const auto n = ::write (fd, chunk, sizeof (chunk));
            if (n <= 0)
            {
                full = n < 0 && errno == ENOSPC;
                break;
            }
            size += n;
        }
        if (full && leaveBytes > 0)
            full = ::ftruncate (fd, size > (off_t) leaveBytes ? size - (off_t) leaveBytes : 0) == 0;
        ::close (fd);
        return full;
    }

private:
    juce::File folder;
    juce::String problem;
    bool mounted = false;
};

} // namespace thudtest
