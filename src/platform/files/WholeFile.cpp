#include "platform/files/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace files {

namespace {

using Step = FileError::Step;

constexpr qsizetype BufferSize = 64 * 1024;
constexpr int MostLinks = 40;

std::function<void(const QString&)>& syncObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

std::function<int(const QString&)>& syncFault()
{
    static std::function<int(const QString&)> fault;
    return fault;
}

// Tells the observer of a flush; the error number a test makes it fail with, or 0.
int observe(const QString& path)
{
    if (syncObserver())
        syncObserver()(path);
    return syncFault() ? syncFault()(path) : 0;
}

FileError errnoError(Step step, const QString& what)
{
    const int error = errno;
    return FileError::fromErrno(error, step, what + u" ("_s + QString::fromLocal8Bit(std::strerror(error)) + u')');
}

// fsync; a file system that has nothing to flush this way (EINVAL, ENOTSUP) is no failure.
bool syncDescriptor(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EINVAL || errno == ENOTSUP;
    }
    return true;
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool isTemporaryChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `entry` is "<prefix><name>.XXXXXX<suffix>" (any non-empty name when `name` is empty).
bool isTemporaryName(const QByteArray& entry, const QByteArray& prefix, const QByteArray& name,
                     const QByteArray& suffix)
{
    if (!entry.startsWith(prefix) || !entry.endsWith(suffix))
        return false;
    const QByteArray middle = entry.mid(prefix.size(), entry.size() - prefix.size() - suffix.size());
    if (middle.size() < 8 || (!name.isEmpty() && middle.size() != name.size() + 7))
        return false;
    const qsizetype dot = middle.size() - 7;
    if (middle.at(dot) != '.' || (!name.isEmpty() && !middle.startsWith(name)))
        return false;
    for (qsizetype i = dot + 1; i < middle.size(); ++i) {
        if (!isTemporaryChar(middle.at(i)))
            return false;
    }
    return true;
}

// Whether any process holds a lock of either kind on the open file: an flock
// (taking one fails) or an fcntl lock (an open-file-description probe sees
// every process's, this one's included).
bool heldByLock(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return true;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) {
        probe = {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        if (::fcntl(fd, F_GETLK, &probe) != 0)
            return true; // cannot tell: leave it
    }
    return probe.l_type != F_UNLCK;
}

// Whether the file at `local` is a leftover of `kind`; with `remove`, whether
// it was one and is removed.
bool isLeftover(const QByteArray& local, const TemporaryKind& kind, bool remove)
{
    const int fd = ::open(local.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !heldByLock(fd)) {
        char head[HeadSize];
        const ssize_t got = ::pread(fd, head, sizeof head, 0);
        const QByteArray bytes(head, got > 0 ? qsizetype(got) : 0);
        const bool ours = kind.leftover ? kind.leftover(QFile::decodeName(local), bytes, qint64(st.st_size))
                                        : kind.mark && bytes.startsWith(QByteArray::fromRawData(kind.mark, MarkSize));
        removed = ours && (!remove || ::unlink(local.constData()) == 0);
    }
    ::close(fd);
    return removed;
}

// The target's mode rule: 0 when it may be replaced (or is new), else why not.
int refusal(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
        return EACCES;
    return 0;
}

FileError placeFile(int fd, const QString& temporaryPath, const QString& finalPath)
{
    const QByteArray from = QFile::encodeName(temporaryPath);
    const QByteArray to = QFile::encodeName(finalPath);
    if (const int fault = observe(temporaryPath)) {
        errno = fault;
        return errnoError(Step::Write, u"Cannot flush '"_s + temporaryPath + u'\'');
    }
    if (!syncDescriptor(fd))
        return errnoError(Step::Write, u"Cannot flush '"_s + temporaryPath + u'\'');
    // The target may have changed since the writing began.
    struct stat st = {};
    if (::lstat(to.constData(), &st) == 0) {
        if (const int error = refusal(st)) {
            errno = error;
            return errnoError(Step::Place, u"Cannot replace '"_s + finalPath + u'\'');
        }
    }
    if (::rename(from.constData(), to.constData()) != 0)
        return errnoError(Step::Place, u"Cannot rename '"_s + temporaryPath + u"' over '"_s + finalPath + u'\'');

    // The rename itself lives in the folder.
    const QString folder = QFileInfo(finalPath).absolutePath();
    const int fault = observe(folder);
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        // a folder that may be written but not read cannot be flushed this way
        if (errno == EACCES)
            return {};
        FileError e = errnoError(Step::Place, u"Cannot open the folder '"_s + folder + u'\'');
        e.placed = true;
        return e;
    }
    const bool synced = fault == 0 && syncDescriptor(dir);
    if (fault)
        errno = fault;
    FileError e = synced ? FileError() : errnoError(Step::Place, u"Cannot flush the folder '"_s + folder + u'\'');
    e.placed = !synced;
    ::close(dir);
    return e;
}

} // namespace

void setSyncObserver(std::function<void(const QString& path)> observer)
{
    syncObserver() = std::move(observer);
}

void setSyncFault(std::function<int(const QString& path)> fault)
{
    syncFault() = std::move(fault);
}

QString finalPath(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < MostLinks; ++i) {
        const QByteArray local = QFile::encodeName(current);
        struct stat st = {};
        if (::lstat(local.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(local.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size())
            return current;
        target.truncate(n);
        const QString to = QFile::decodeName(target);
        current = QFileInfo(to).isAbsolute() ? QFileInfo(to).absoluteFilePath()
                                             : QFileInfo(QFileInfo(current).absolutePath() + u'/' + to).absoluteFilePath();
    }
    return current; // a loop: the system refuses it when the file is made
}

namespace {

// The names of `kind`'s temporary files beside `path`'s final file (or in the folder `path`).
QList<QByteArray> temporaryNames(const QString& path, const TemporaryKind& kind, LeftoverScope scope)
{
    const bool anyName = scope == LeftoverScope::EveryName;
    const QString final = anyName ? QFileInfo(path).absoluteFilePath() + u"/x"_s : finalPath(path);
    const QFileInfo info(final);
    const QByteArray name = anyName ? QByteArray() : QFile::encodeName(info.fileName());
    if (!anyName && name.isEmpty())
        return {};
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return {};
    const QByteArray prefix(kind.prefix);
    const QByteArray suffix(kind.suffix);
    QList<QByteArray> found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (isTemporaryName(entryName, prefix, name, suffix))
            found.append(folder + '/' + entryName);
    }
    ::closedir(dir);
    return found;
}

} // namespace

QStringList findLeftovers(const QString& path, const TemporaryKind& kind, LeftoverScope scope)
{
    QStringList leftovers;
    for (const QByteArray& local : temporaryNames(path, kind, scope)) {
        if (isLeftover(local, kind, false))
            leftovers.append(QFile::decodeName(local));
    }
    return leftovers;
}

int removeLeftovers(const QString& path, const TemporaryKind& kind, LeftoverScope scope)
{
    int removed = 0;
    for (const QByteArray& local : temporaryNames(path, kind, scope))
        removed += isLeftover(local, kind, true) ? 1 : 0;
    return removed;
}

WholeFile::WholeFile(const QString& path, const TemporaryKind& kind)
    : path_(path)
    , kind_(kind)
{
}

WholeFile::~WholeFile()
{
    if (fd_ < 0)
        return;
    // removed while still locked, so that no clean-up looks at it meanwhile
    if (!committed_)
        ::unlink(QFile::encodeName(temporaryPath_).constData());
    ::close(fd_);
}

FileError WholeFile::fail(FileError error)
{
    error_ = error;
    return error_;
}

FileError WholeFile::open(const OpenOptions& options)
{
    const mode_t newMode = options.mode;
    const bool exact = options.exactMode;
    if (fd_ >= 0 || error_.failed())
        return error_;
    if (path_.isEmpty()) {
        errno = ENOENT;
        return fail(errnoError(Step::Create, u"No file name"_s));
    }
    finalPath_ = files::finalPath(path_);
    const QFileInfo final(finalPath_);
    const QByteArray finalLocal = QFile::encodeName(finalPath_);
    struct stat st = {};
    const bool exists = ::stat(finalLocal.constData(), &st) == 0;
    if (exists) {
        if (const int error = refusal(st)) {
            errno = error;
            return fail(errnoError(Step::Place, u"Cannot replace '"_s + finalPath_ + u'\''));
        }
    }
    const mode_t mode = exact ? newMode : exists ? (st.st_mode & 07777) : newMode;

    if (options.removeLeftovers)
        removeLeftovers(finalPath_, kind_);

    if (kind_.mark) {
        buffer_.reset(new (std::nothrow) char[BufferSize]);
        if (!buffer_) {
            errno = ENOMEM;
            return fail(errnoError(Step::Create, u"No buffer"_s));
        }
    }
    const QString stem = final.absolutePath() + u'/' + QString::fromLatin1(kind_.prefix) + final.fileName() + u'.';
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        QString random(6, u'x');
        for (QChar& c : random)
            c = QChar::fromLatin1(letters[QRandomGenerator::global()->bounded(62)]);
        temporaryPath_ = stem + random + QString::fromLatin1(kind_.suffix);
        // The permissions come with the making: a new file's from the mode
        // given here less the umask.
        fd_ = ::open(QFile::encodeName(temporaryPath_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     exact || !exists ? mode : 0600);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        const FileError e = errnoError(Step::Create, u"Cannot make '"_s + temporaryPath_ + u'\'');
        temporaryPath_.clear();
        return fail(e);
    }
    // Locked before anything is written; the lock goes with the descriptor, a kill's included.
    if (::flock(fd_, LOCK_EX) != 0)
        return fail(errnoError(Step::Create, u"Cannot lock '"_s + temporaryPath_ + u'\''));
    // An old file's permissions, or exactly those asked for.
    if ((exists || exact) && ::fchmod(fd_, mode) != 0)
        return fail(errnoError(Step::Create, u"Cannot give '"_s + temporaryPath_ + u"' its permissions"_s));
    if (kind_.mark && !writeAll(fd_, kind_.mark, MarkSize))
        return fail(errnoError(Step::Write, u"Cannot write '"_s + temporaryPath_ + u'\''));
    return {};
}

FileError WholeFile::flushBuffer()
{
    if (buffered_ > 0 && !writeAll(fd_, buffer_.get(), buffered_))
        return fail(errnoError(Step::Write, u"Cannot write '"_s + temporaryPath_ + u'\''));
    buffered_ = 0;
    return {};
}

FileError WholeFile::flush()
{
    if (error_.failed())
        return error_;
    return flushBuffer();
}

FileError WholeFile::write(const char* data, qsizetype size)
{
    if (error_.failed())
        return error_;
    if (fd_ < 0 || !kind_.mark) {
        errno = EBADF;
        return fail(errnoError(Step::Write, u"Not open for writing"_s));
    }
    // The first bytes wait for the end; the mark stands in their place.
    while (written_ < MarkSize && size > 0) {
        head_[written_++] = *data++;
        --size;
    }
    written_ += size;
    if (buffered_ + size > BufferSize) {
        if (const FileError e = flushBuffer(); e.failed())
            return e;
        if (size >= BufferSize) {
            if (!writeAll(fd_, data, size))
                return fail(errnoError(Step::Write, u"Cannot write '"_s + temporaryPath_ + u'\''));
            return {};
        }
    }
    std::memcpy(buffer_.get() + buffered_, data, size_t(size));
    buffered_ += size;
    return {};
}

FileError WholeFile::commit()
{
    if (error_.failed())
        return error_;
    if (fd_ < 0 || committed_) {
        errno = EBADF;
        return fail(errnoError(Step::Write, u"Not open"_s));
    }
    if (kind_.mark) {
        if (const FileError e = flushBuffer(); e.failed())
            return e;
        // The file reaches the disk still marked, so that a stop before the rename leaves
        // a file known as this writer's; only then its own first bytes go in, flushed again
        // with the rename below.
        if (const int fault = observe(temporaryPath_)) {
            errno = fault;
            return fail(errnoError(Step::Write, u"Cannot flush '"_s + temporaryPath_ + u'\''));
        }
        if (!syncDescriptor(fd_))
            return fail(errnoError(Step::Write, u"Cannot flush '"_s + temporaryPath_ + u'\''));
        const qsizetype headSize = qsizetype(std::min<qint64>(written_, MarkSize));
        errno = 0;
        if (::pwrite(fd_, head_, size_t(headSize), 0) != ssize_t(headSize)
            || (written_ < MarkSize && ::ftruncate(fd_, off_t(written_)) != 0)) {
            if (errno == 0)
                errno = EIO;
            return fail(errnoError(Step::Write, u"Cannot write '"_s + temporaryPath_ + u'\''));
        }
    }
    const FileError e = placeFile(fd_, temporaryPath_, finalPath_);
    if (e.failed() && !e.placed)
        return fail(e);
    committed_ = true;
    ::close(fd_);
    fd_ = -1;
    return e;
}

FileError writeWhole(const QString& path, const QByteArray& data, const TemporaryKind& kind)
{
    try {
        WholeFile file(path, kind);
        if (const FileError e = file.open(); e.failed())
            return e;
        if (const FileError e = file.write(data); e.failed())
            return e;
        return file.commit();
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return FileError::fromErrno(ENOMEM, FileError::Step::Write, u"Out of memory"_s);
    }
}

FileError checkReplaceable(const QString& path)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return errnoError(Step::Create, u"No file name"_s);
    }
    const QString final = finalPath(path);
    const QByteArray local = QFile::encodeName(final);
    struct stat st = {};
    if (::stat(local.constData(), &st) == 0) {
        if (const int error = refusal(st)) {
            errno = error;
            return errnoError(Step::Place, u"Cannot replace '"_s + final + u'\'');
        }
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(final).absolutePath());
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return errnoError(Step::Create, u"Cannot write in the folder of '"_s + final + u'\'');
    return {};
}

FileError replaceFile(const QString& temporaryPath, const QString& path)
{
    const QString final = finalPath(path);
    struct stat st = {};
    if (::stat(QFile::encodeName(final).constData(), &st) == 0) {
        if (const int error = refusal(st)) {
            errno = error;
            return errnoError(Step::Place, u"Cannot replace '"_s + final + u'\'');
        }
    }
    const int fd = ::open(QFile::encodeName(temporaryPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errnoError(Step::Place, u"Cannot open '"_s + temporaryPath + u'\'');
    const FileError e = placeFile(fd, temporaryPath, final);
    ::close(fd);
    return e;
}

} // namespace files
