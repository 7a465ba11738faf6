#pragma once
// Putting a finished file in place so that a power loss cannot leave a
// half-written or empty file under the real name: every file that the
// program writes under a temporary name and renames over the old one goes
// through replaceFile.
#include <QString>

#include <functional>

class QFile;

namespace db {

// Flushes the file at `temporaryPath` to disk, renames it over `finalPath` in
// one step (an old file there is replaced) and flushes the folder, so that
// after a crash at any moment the final name holds the old file or the whole
// new one. Both paths must be in one folder's file system. Throws
// GeneralFailure when the file cannot be flushed or renamed; the temporary
// file is then left for the caller to remove and the old file is untouched.
void replaceFile(const QString& temporaryPath, const QString& finalPath);

// Gives the open temporary file that is to replace `finalPath` the old
// file's permissions, or, for a new file, those of any new file (the
// temporary file's own are the owner's only).
void givePermissionsOf(const QString& finalPath, QFile& temporary);

// For tests: called with every path replaceFile flushes, as it flushes it
// (the temporary file, then the folder). An empty function removes it.
void setSyncObserver(std::function<void(const QString& path)> observer);

} // namespace db
