/*
 * Replaces a file by writing its new content to a temporary sibling and renaming that over the
 * target, so the target keeps its old content until the rename. The calls go in order: open,
 * writing through stream, finishWriting, then moveIntoPlace; commit does the last two. The inner
 * stream holds on to its first system error, which finishWriting turns into the text that error
 * returns. Until the rename has succeeded, the destructor deletes the temporary file. replaceFile
 * runs the whole sequence around a callback.
 */
#include "definition/FileOutput.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace thud
{
namespace
{
juce::String reasonOf (int error)
{
    return juce::String (std::strerror (error)).toLowerCase();
}
} // namespace

// A buffered stream on a file descriptor that remembers its first failure.
class ReplacingFile::Stream final : public juce::OutputStream
{
public:
    explicit Stream (int descriptor) : fd (descriptor) {}
    // Only closes: bytes still in the buffer are dropped, so a file meant to be kept must go
    // through finish.
    ~Stream() override { close(); }

    bool write (const void* data, size_t bytes) override
    {
        if (failed())
            return false;
        // A block of 65536 bytes or more skips the buffer, but what is buffered goes out first to
        // keep the order.
        if (bytes >= buffer.size())
            return drain() && writeAll (static_cast<const char*> (data), bytes) && advance (bytes);
        // With 65000 bytes buffered, 1000 more would make 66000, so the buffer is emptied and the
        // new bytes start at its front.
        if (used + bytes > buffer.size() && ! drain())
            return false;
        std::memcpy (buffer.data() + used, data, bytes);
        used += bytes;
        return advance (bytes);
    }

    void flush() override { drain(); }

    // Counts accepted bytes, including those still in the buffer.
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // Once failed, the file is lost anyway: seeking "works", so writers that seek back to
        // finish a header do not take the failure for a stream that cannot seek.
        if (failed())
        {
            position = newPosition;
            return true;
        }
        // The buffered bytes belong at the old offset, so they must be written before the
        // descriptor moves.
        if (! drain())
            return false;
        if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
            return fail (errno);
        position = newPosition;
        return true;
    }

    // Everything written out, synced and the descriptor closed; false on the first failure.
    bool finish()
    {
        // EINVAL and EROFS mean the descriptor does not support syncing, which is no sign of lost
        // data. A failed drain skips the sync, yet the descriptor is still closed below.
        if (drain() && ::fsync (fd) != 0 && errno != EINVAL && errno != EROFS)
            fail (errno);
        return close() && ! failed();
    }

    bool failed() const noexcept { return error != 0; }
    int errorNumber() const noexcept { return error; }

private:
    bool fail (int e)
    {
        // Later errors are often mere consequences, so the first is kept. Zero means no failure
        // here, hence EIO in its place.
        if (error == 0)
            error = e != 0 ? e : EIO;
        return false;
    }

    bool advance (size_t bytes)
    {
        position += (juce::int64) bytes;
        return true;
    }

    bool writeAll (const char* data, size_t bytes)
    {
        while (bytes > 0)
        {
            // One call may take only part of the data; the loop goes on with the rest.
            const auto n = ::write (fd, data, bytes);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail (n < 0 ? errno : ENOSPC);
            data += n;
            bytes -= (size_t) n;
        }
        return true;
    }

    bool drain()
    {
        if (failed())
            return false;
        const auto n = used;
        // Emptied before writing, so a failed chunk is not tried again.
        used = 0;
        return writeAll (buffer.data(), n);
    }

    bool close()
    {
        if (fd < 0)
            return ! failed();
        const int result = ::close (fd);
        // Marks the descriptor as closed, so the destructor does not close it again after finish.
        fd = -1;
        return result == 0 || fail (errno);
    }

    int fd;
    int error = 0;
    std::array<char, 65536> buffer;
    size_t used = 0;
    juce::int64 position = 0;
};

// Links are resolved first because a rename onto a link would replace the link instead of the file
// it points to.
ReplacingFile::ReplacingFile (const juce::File& target) : resolved (followLinks (target)) {}

ReplacingFile::~ReplacingFile()
{
    if (! committed)
        discard();
}

juce::File ReplacingFile::followLinks (const juce::File& target)
{
    auto file = target;
    // A loop of links ends here; writing to it then fails as the system decides.
    for (int hops = 0; hops < 40 && file.isSymbolicLink(); ++hops)
        file = file.getLinkedTarget();
    return file;
}

// An empty result means no objection.
juce::String ReplacingFile::refusalFor (const juce::File& target)
{
    const auto file = followLinks (target);
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};   // nothing there: whether one can be made, creating the file tells
    if (S_ISDIR (info.st_mode))
        return folderRefusal();
    if (! S_ISREG (info.st_mode))
        return "not a regular file";
    return {};
}

bool ReplacingFile::isTemporaryName (const juce::String& name)
{
    // Expects the name without its extension: ".Kick_temp1a2b" matches, while ".Kick_temp1a2b.wav"
    // fails on the dot and "Kick_template" on the "l".
    const int at = name.lastIndexOf ("_temp");
    if (at < 0)
        return false;
    const auto digits = name.substring (at + 5);
    return digits.isNotEmpty() && digits.containsOnly ("0123456789abcdefABCDEF");
}

bool ReplacingFile::open()
{
    failure = refusalFor (resolved);
    if (failure.isNotEmpty())
        return false;

    // The old file's permissions carry over to the new one; a new file gets the usual ones.
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat info {};
    if (::stat (resolved.getFullPathName().toRawUTF8(), &info) == 0)
    {
        mode = info.st_mode & 07777;
        keepMode = true;
    }

    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto name = "." + resolved.getFileNameWithoutExtension() + "_temp"
                          + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + resolved.getFileExtension();
        // The same folder keeps both names on one file system, which rename requires.
        const auto candidate = resolved.getSiblingFile (name);
        // O_EXCL makes creation fail if the name exists, so no other file is overwritten; only
        // that case tries another random name.
        const int fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
        {
            if (keepMode)
                ::fchmod (fd, mode);   // exactly, whatever the umask
            temporary = candidate;
            out = std::make_unique<Stream> (fd);
            return true;
        }
        if (errno != EEXIST)
        {
            failure = reasonOf (errno);
            return false;
        }
    }
    failure = reasonOf (EEXIST);
    return false;
}

juce::String ReplacingFile::error() const
{
    if (failure.isEmpty() && out != nullptr && out->failed())
        return reasonOf (out->errorNumber());
    return failure;
}

bool ReplacingFile::streamFailed() const noexcept
{
    return out != nullptr && out->failed();
}

juce::OutputStream& ReplacingFile::stream()
{
    jassert (out != nullptr);
    return *out;
}

bool ReplacingFile::commit()
{
    return finishWriting() && moveIntoPlace();
}

bool ReplacingFile::finishWriting()
{
    if (out == nullptr)
    {
        // A repeated call after success still returns true, since the temporary file is waiting to
        // be moved.
        if (failure.isEmpty())
            failure = "not opened";
        return temporary != juce::File() && failure.isEmpty();
    }
    const bool written = out->finish();
    // Read before the reset destroys the stream that holds it.
    const int writeError = out->errorNumber();
    out.reset();
    if (! written)
    {
        failure = reasonOf (writeError);
        discard();
        return false;
    }
    return true;
}

bool ReplacingFile::moveIntoPlace()
{
    // Refuses while the stream is open, as its buffer may hold unwritten bytes.
    if (out != nullptr || temporary == juce::File())
    {
        if (failure.isEmpty())
            failure = "not written";
        return false;
    }
    if (::rename (temporary.getFullPathName().toRawUTF8(), resolved.getFullPathName().toRawUTF8()) != 0)
    {
        failure = reasonOf (errno);
        discard();
        return false;
    }
    // The temporary name no longer exists, so a later discard has nothing to delete.
    temporary = juce::File();
    committed = true;
    return true;
}

// Can be called repeatedly: the cleared name makes further calls do nothing.
void ReplacingFile::discard()
{
    out.reset();
    if (temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
    temporary = juce::File();
}

bool replaceFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write, juce::String& error)
{
    ReplacingFile file (target);
    if (! file.open())
    {
        error = file.error();
        return false;
    }
    // A write that failed on the stream is reported by commit with the system's reason.
    if (! write (file.stream()) && ! file.streamFailed())
    {
        // Reached only when the callback itself gave up; on a full disk, for example, the stream
        // has failed too and commit supplies the reason.
        error = "the content could not be written";
        file.discard();
        return false;
    }
    if (! file.commit())
    {
        error = file.error();
        return false;
    }
    return true;
}

} // namespace thud
