#include "platform/db/DurableFile.h"

#include "platform/db/SqliteSupport.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace db {

namespace {

std::function<void(const QString&)>& syncObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

QString reason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// What a failed system call's error number says to the user.
Cause causeOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return Cause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return Cause::ReadOnly;
    case ENOENT: return Cause::CannotOpen;
    default: return Cause::Io;
    }
}

// fsync on a descriptor; EINVAL (and the like) means the file system has
// nothing to flush this way.
bool syncDescriptor(int fd)
{
    if (::fsync(fd) == 0)
        return true;
    return errno == EINVAL || errno == ENOTSUP || errno == EROFS;
}

// Flushes a folder's entries (the names created, renamed or removed in it).
bool syncFolder(const QString& folder)
{
    if (syncObserver())
        syncObserver()(folder);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = syncDescriptor(fd);
    ::close(fd);
    return synced;
}

} // namespace

void setSyncObserver(std::function<void(const QString& path)> observer)
{
    syncObserver() = std::move(observer);
}

void givePermissionsOf(const QString& finalPath, QFile& temporary)
{
    if (QFileInfo(finalPath).isFile()) {
        temporary.setPermissions(QFile::permissions(finalPath));
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(temporary.handle(), 0666 & ~mask);
}

void replaceFile(const QString& temporaryPath, const QString& finalPath)
{
    const QString op = u"ReplaceFile"_s;
    const QByteArray from = QFile::encodeName(temporaryPath);
    const QByteArray to = QFile::encodeName(finalPath);

    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const Cause cause = causeOf(errno);
        const QString why = reason();
        detail::throwError(ErrorCode::GeneralFailure,
                           u"The file '"_s + temporaryPath + u"' cannot be opened ("_s + why + u")."_s, op, cause);
    }
    if (syncObserver())
        syncObserver()(temporaryPath);
    const bool synced = syncDescriptor(fd);
    const Cause syncCause = synced ? Cause::None : causeOf(errno);
    const QString syncError = synced ? QString() : reason();
    ::close(fd);
    // Data that may not have reached the disk never replaces the old file.
    if (!synced)
        detail::throwError(ErrorCode::GeneralFailure,
                           u"The file '"_s + temporaryPath + u"' cannot be written to disk ("_s + syncError + u")."_s,
                           op, syncCause);

    if (std::rename(from.constData(), to.constData()) != 0) {
        const Cause cause = causeOf(errno);
        const QString why = reason();
        detail::throwError(ErrorCode::GeneralFailure,
                           u"The file '"_s + finalPath + u"' cannot be replaced ("_s + why + u")."_s, op, cause);
    }
    // The rename itself lives in the folder. The new file is in place either
    // way: a folder that cannot be flushed only leaves the rename to the
    // system's own write-back.
    syncFolder(QFileInfo(finalPath).absolutePath());
}

} // namespace db
