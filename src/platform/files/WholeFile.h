#pragma once
// Every file the program writes is put in place whole or not at all: written
// under a temporary name beside the file it replaces, flushed to disk and
// renamed over it in one step, the folder flushed after. After a failure, a
// kill or a power loss at any moment the name holds the old file or the whole
// new one.
//
// - A name is followed as the system follows it when it opens the name: the
//   real folder of the last name, then that name link by link (a link to a
//   missing file names that file, in the folder the system would make it
//   in). The new file is made beside the final file and takes its place, so
//   a link stays a link. A loop of links is refused with its own reason.
// - An existing file is refused when it is a folder or no plain file, when
//   its owner has no write permission (whoever saves), or when the user
//   running the program could not write it himself; the old file stays.
// - A new file gets the permissions it is created with (less the umask); an
//   existing file keeps its own.
// - A writer that fills the file itself writes it without a name (O_TMPFILE)
//   where the file system allows: it gets a name only once whole and flushed,
//   one made from the file's own identity (device and inode), and is renamed
//   over the target at once. Where the file system does not allow it the
//   file has a random name and begins with the writer's mark until it is
//   whole.
// - The temporary file is locked (flock) from its making until it has taken
//   the target's place, and is known to be the file under its name once
//   locked (or made again under a new name). What a writing stopped by a
//   kill leaves goes with the next writing of the same target: a plain file
//   (no link) of the writer's exact temporary name, held by no lock of either
//   kind (flock, fcntl), that is empty, carries the name made from its own
//   identity, or holds what only that writer makes; with it the database
//   engine's journal of that name. Anything else stays.
#include "platform/files/FileError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <sys/types.h>

namespace files {

// How one writer names its temporary files and knows them again:
// "<prefix><name>.XXXXXX<suffix>", <name> the final file's name and XXXXXX six
// letters or digits.
struct TemporaryKind
{
    const char* prefix; // "." hides the file
    const char* suffix;
    // The 8 bytes a file that this writer writes itself begins with until it
    // takes the target's place (then its own first bytes go there): content
    // no other program makes. nullptr when another means (the database
    // engine) fills the file.
    const char* mark;
    // Whether an unlocked plain file of such a name holding `head` (its first
    // bytes, at most HeadSize) and `size` bytes in all is one this writer
    // left; nullptr: whether it begins with `mark`.
    bool (*leftover)(const QString& path, const QByteArray& head, qint64 size) = nullptr;
    // Whether the database engine keeps its journal beside the file
    // ("<temporary>-journal", "-wal", "-shm"): such a file goes with its
    // temporary, or alone when its temporary is gone.
    bool journals = false;
    // A sweep of a whole folder (LeftoverScope::EveryName) takes only the
    // temporaries of final names ending so; nullptr: none.
    const char* finalEnding = nullptr;
};

inline constexpr int MarkSize = 8;
inline constexpr int HeadSize = 512;

// How a WholeFile makes its temporary file.
struct OpenOptions
{
    // The permissions of a new file, less the umask (an existing file keeps
    // its own) ...
    mode_t mode = 0666;
    // ... or, when set, exactly `mode` for the file whether new or old, and
    // without the umask.
    bool exactMode = false;
    // Removes the leftovers of the writer's kind beside the final file first;
    // off when the caller removes them itself.
    bool removeLeftovers = true;
};

class WholeFile
{
public:
    WholeFile(const QString& path, const TemporaryKind& kind);
    ~WholeFile(); // an unfinished temporary file is removed
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Removes the leftovers beside the final file (as the options say) and
    // makes the temporary file.
    FileError open(const OpenOptions& options = {});
    // Appends bytes (buffered). After a failure every later call fails alike.
    FileError write(const char* data, qsizetype size);
    FileError write(const QByteArray& data) { return write(data.constData(), data.size()); }
    // Writes out what is buffered (the mark still in place of the first bytes).
    FileError flush();
    // Writes out what is buffered, flushes the file to disk (a file of a
    // writer with a mark once with the mark, once with its first bytes),
    // renames it over the final file and flushes the folder; the lock is held
    // throughout.
    FileError commit();

    const QString& finalPath() const { return finalPath_; } // the links followed; set by open()
    // Set by open() for a file made under a name; a file made without one
    // gets it in commit().
    const QString& temporaryPath() const { return temporaryPath_; }

private:
    FileError fail(FileError error);
    FileError failWithErrno(FileError::Step step, const char* what, const QString& path);
    FileError flushBuffer();
    FileError openNamed(mode_t mode);
    FileError giveName();

    QString path_;
    const TemporaryKind& kind_;
    QString finalPath_;
    QString temporaryPath_;
    int fd_ = -1;
    bool unnamed_ = false; // made without a name (O_TMPFILE): no mark needed
    bool named_ = false;   // the temporary has a name in the folder
    bool committed_ = false;
    std::unique_ptr<char[]> buffer_;
    qsizetype buffered_ = 0;
    qint64 written_ = 0; // bytes given to write()
    char head_[MarkSize] = {};
    FileError error_;
};

// Writes `data` as the file at `path` through a WholeFile.
FileError writeWhole(const QString& path, const QByteArray& data, const TemporaryKind& kind);

// Puts a file already written whole (`temporaryPath`, in the final file's
// folder) in place of `path` as commit() does: the links of `path` followed,
// a file that may not be replaced refused, the file flushed, renamed, the
// folder flushed.
FileError replaceFile(const QString& temporaryPath, const QString& path);

// The file `path` finally names, as the system follows it: the real path of
// its folder joined with its name, the name followed link by link (a link to
// a missing file gives that file's path). No textual clean-up of "..". When
// the name cannot be followed (a loop, a missing folder) the path as far as
// it was followed.
QString finalPath(const QString& path);
// The same, with the system's error where the name cannot be followed.
FileError resolveFinalPath(const QString& path, QString& final);

// Which leftovers removeLeftovers() looks at.
enum class LeftoverScope {
    OfTheFile,     // `path` is a file: the leftovers of its own name
    EveryName,     // `path` is a folder: the leftovers of every name in it that ends as the kind says
};

// Removes the leftovers of `kind` beside `path`'s final file, or in the
// folder `path` (LeftoverScope::EveryName). How many went.
int removeLeftovers(const QString& path, const TemporaryKind& kind, LeftoverScope scope = LeftoverScope::OfTheFile);

// The leftovers of `kind` that removeLeftovers() would remove now, without
// removing them: one rule for listing and removing.
QStringList findLeftovers(const QString& path, const TemporaryKind& kind,
                          LeftoverScope scope = LeftoverScope::OfTheFile);

// Whether a save could put a new file in place of `path` now: the same
// checks a WholeFile makes before it writes (the links followed; a folder, a
// file that may not be replaced, a folder that is missing or may not be
// written refused). Nothing is written.
FileError checkReplaceable(const QString& path);

// For tests: called with every path that is flushed, as it is flushed (the
// temporary file, then the folder). A file written without a name is
// reported twice under the name it will get: when it is flushed (not there
// yet) and once named, before it is renamed. An empty function removes it.
void setSyncObserver(std::function<void(const QString& path)> observer);
// For tests: a flush of a path for which `fault` gives an error number fails
// with it, as a failing disk makes it fail. An empty function removes it.
void setSyncFault(std::function<int(const QString& path)> fault);

} // namespace files
