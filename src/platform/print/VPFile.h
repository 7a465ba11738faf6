#pragma once
// The files the print control writes (PDF, RTF) are put in place whole or not
// at all: written under a temporary name beside the target, flushed to disk
// and renamed over it. A failure leaves no new file behind and any old file at
// the target as it was.
#include "platform/files/FileError.h"

#include <QByteArray>
#include <QString>

namespace vp {

// Why a file of the print control was not written.
struct FileError
{
    enum class Kind {
        None,
        NoContent,     // the document has no page, or its pages could not be drawn into the file
        NoFormat,      // no file format that the control writes was chosen
        CannotCreate,  // no new file could be made in the folder (missing, read-only, no permission)
        CannotWrite,   // the new file could not be written out whole (a full disk, a size limit, no memory)
        CannotReplace, // the new file could not take the place of the old one (a folder, a read-only file)
    };
    FileError() = default;
    FileError(Kind kind, const QString& detail, const files::FileError& file = {})
        : kind(kind), detail(detail), file(file)
    {
    }

    Kind kind = Kind::None;
    QString detail; // what went wrong, for the developer; never shown
    // for the file kinds, what the writing said (not failed: the kind's usual cause)
    files::FileError file;

    bool failed() const { return kind != Kind::None; }
    // The new file did take the target's place; only its folder could not be
    // flushed, so it may not be on disk yet. The file is written: its one
    // message is a warning (reason() says it), not the failure's.
    bool placed() const { return file.placed; }
    // What the user reads, in Vietnamese, as a plain line beneath a
    // message (for the file kinds the cause's reason, as every writer gives
    // it); empty for None.
    QString reason() const;

    static FileError of(const files::FileError& error);
};

// Writes `data` as the file at `path`, replacing an old file there only once
// the new one is whole on disk.
FileError writeWholeFile(const QString& path, const QByteArray& data);

} // namespace vp
