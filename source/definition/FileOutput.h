#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace thud
{

// Every file the plug-in and its tools write is written whole or not at all: into a temporary
// file beside the target, every write, the flush and the close checked, then renamed over the
// target in one step. A failure at any point removes the temporary file and leaves whatever was
// at the target untouched, and says why in a few words ("no space left on device").
//
// A target that is a symbolic link is written through: the file it leads to is replaced and the
// link stays a link. A target that exists and is not a regular file (a device, a FIFO, a socket)
// is refused untouched.
class ReplacingFile
{
public:
    explicit ReplacingFile (const juce::File& target);
    ~ReplacingFile();   // removes the temporary file unless committed

    // Creates the temporary file; false (with the reason in error()) when it cannot be made or
    // the target is refused.
    bool open();

    // The stream to write to. Writes are buffered; the first failure sticks: later writes do
    // nothing and return false, and commit() fails.
    juce::OutputStream& stream();
    bool streamFailed() const noexcept;

    // Flushes, syncs, closes and moves the temporary file into place. False, with the reason
    // in error(), when anything on the way failed; the temporary file is then gone.
    bool commit();
    // commit() in its two steps, for a set of files that must all be written before any of them
    // replaces its target: every write finished and closed, then the rename.
    bool finishWriting();
    bool moveIntoPlace();

    // Gives up: the temporary file goes, the target stays as it was.
    void discard();

    juce::String error() const;
    // The file whose content is replaced (the target, its links followed).
    const juce::File& destination() const noexcept { return resolved; }
    // The temporary file while it exists (for a signal handler that must remove it).
    const juce::File& temporaryFile() const noexcept { return temporary; }

    // The file a write to `target` replaces: the target with any symbolic links followed.
    static juce::File followLinks (const juce::File& target);
    // Empty when a file may be written at the target; otherwise why not ("not a regular file").
    static juce::String refusalFor (const juce::File& target);
    static juce::String folderRefusal() { return "is a folder"; }

    // True for a name (extension removed) ending in "_temp" and hex digits: how this class and
    // the framework's own temporary files are named, so listings can skip the files another
    // process is still writing.
    static bool isTemporaryName (const juce::String& nameWithoutExtension);

private:
    class Stream;

    juce::File resolved, temporary;
    std::unique_ptr<Stream> out;
    juce::String failure;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (ReplacingFile)
};

// A stream that passes everything on to another one it does not own: for writers that own and
// delete the stream they are given (the framework's audio writers), while the checked stream
// of the temporary file stays with its ReplacingFile.
class ForwardingStream final : public juce::OutputStream
{
public:
    explicit ForwardingStream (juce::OutputStream& target) : to (target) {}
    void flush() override { to.flush(); }
    bool setPosition (juce::int64 p) override { return to.setPosition (p); }
    juce::int64 getPosition() override { return to.getPosition(); }
    bool write (const void* data, size_t bytes) override { return to.write (data, bytes); }

private:
    juce::OutputStream& to;
};

// Writes a whole file from `write`, which returns false when it could not produce its content.
// True when the file is in place; otherwise `error` says why and the old file is untouched.
bool replaceFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write,
                  juce::String& error);

} // namespace thud
