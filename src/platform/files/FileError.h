#pragma once
// Why a file the program writes was not put in place: one kind for every
// writer, its cause taken from the system's error number, and one Vietnamese
// reason per cause, so that every window says the same for the same fault.
#include <QString>

namespace files {

enum class Cause {
    None,
    Folder,        // the name is a folder's
    DiskFull,      // the disk, the user's quota or the file size limit is full
    NoPermission,  // no right to write the file or its folder, a read-only file or disk
    FolderMissing, // the folder is not there
    Io,            // the disk (or the network) failed to read or write
    OutOfMemory,   // the memory the writing needs could not be had
    LinkLoop,      // the name is a link that leads back to itself (a loop of links)
    NotAFile,      // the name is no plain file: a pipe (FIFO), a device, a socket
    NameTooLong,   // the file's name or its path is longer than the system allows
};

struct FileError
{
    // Where the writing stopped: making the new file beside the target,
    // writing it out (and flushing it to disk), or putting it in place.
    enum class Step { None, Create, Write, Place };

    Cause cause = Cause::None;
    Step step = Step::None;
    int number = 0;      // the system's error number, 0 when none
    QString detail;      // what went wrong, for the developer; never shown
    bool placed = false; // the new file did take the target's place (its folder could not be flushed)

    bool failed() const { return cause != Cause::None; }
    // What the user reads: one line in Vietnamese, saying also whether the
    // old file is kept; empty for None.
    QString reason() const;

    // The failure of a system call that set `error` (errno).
    static FileError fromErrno(int error, Step step, const QString& detail);
    static Cause causeOf(int error);
};

// The one Vietnamese sentence for a cause; empty for None.
QString reasonOf(Cause cause);

} // namespace files
