#include "platform/files/WholeFile.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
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
constexpr int MostLinks = 40;  // as the system follows them
constexpr qsizetype NameMax = 255;
constexpr qsizetype RandomSize = 6;
constexpr int OwnNames = 4; // names made from a file's identity, tried in turn
constexpr qsizetype JournalRoom = 8; // "-journal" after a database's name
const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const char* const JournalEndings[] = {"-journal", "-wal", "-shm"};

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

// The failure of the system call just made: errno is read before anything
// else (building the text may change it).
FileError errnoError(Step step, const char* what, const QString& path)
{
    const int error = errno;
    return FileError::fromErrno(error, step,
                                QString::fromLatin1(what) + u" '"_s + path + u"' ("_s
                                    + QString::fromLocal8Bit(std::strerror(error)) + u')');
}

FileError numberError(int error, Step step, const char* what, const QString& path)
{
    errno = error;
    return errnoError(step, what, path);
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

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still leads to the file open on `fd`.
bool namesFile(int fd, const QByteArray& local)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::lstat(local.constData(), &named) == 0 && sameFile(opened, named);
}

// The six characters of the name a file gets from its own identity (its device
// and inode), for the `attempt`th try: the same in every process.
QByteArray ownSix(const struct stat& st, int attempt)
{
    quint64 x = quint64(st.st_dev) * 0x9E3779B97F4A7C15ull ^ quint64(st.st_ino) ^ (quint64(attempt) << 58)
        ^ 0x54534E5748464C45ull;
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    QByteArray six(RandomSize, 'x');
    for (char& c : six) {
        c = Letters[x % 62];
        x /= 62;
    }
    return six;
}

QByteArray randomSix()
{
    QByteArray six(RandomSize, 'x');
    for (char& c : six)
        c = Letters[QRandomGenerator::global()->bounded(62)];
    return six;
}

// The part of the final name a temporary name carries: the whole name, or as
// much of it (whole characters) as leaves the temporary's name, and the
// engine's journal beside it, within the system's limit.
QByteArray temporaryStem(const QByteArray& name, const TemporaryKind& kind)
{
    const qsizetype room = NameMax - qsizetype(std::strlen(kind.prefix)) - 1 - RandomSize
        - qsizetype(std::strlen(kind.suffix)) - (kind.journals ? JournalRoom : 0);
    if (name.size() <= room)
        return name;
    qsizetype cut = std::max<qsizetype>(room, 1);
    while (cut > 1 && (uchar(name.at(cut)) & 0xC0) == 0x80) // not inside a character
        --cut;
    return name.left(cut);
}

// Whether `entry` is "<prefix><stem>.XXXXXX<suffix>" for the final `name` (any
// name ending in `ending` when `name` is empty); `six` gets XXXXXX.
bool isTemporaryName(const QByteArray& entry, const TemporaryKind& kind, const QByteArray& name,
                     const QByteArray& ending, QByteArray* six = nullptr)
{
    const QByteArray prefix(kind.prefix);
    const QByteArray suffix(kind.suffix);
    if (!entry.startsWith(prefix) || !entry.endsWith(suffix))
        return false;
    const QByteArray middle = entry.mid(prefix.size(), entry.size() - prefix.size() - suffix.size());
    if (middle.size() < RandomSize + 2)
        return false;
    const qsizetype dot = middle.size() - RandomSize - 1;
    if (middle.at(dot) != '.')
        return false;
    const QByteArray stem = middle.left(dot);
    if (name.isEmpty() ? !stem.endsWith(ending) || stem.size() == ending.size() : stem != temporaryStem(name, kind))
        return false;
    for (qsizetype i = dot + 1; i < middle.size(); ++i) {
        if (!isTemporaryChar(middle.at(i)))
            return false;
    }
    if (six)
        *six = middle.mid(dot + 1);
    return true;
}

// Whether any process holds a lock of either kind on the open file: an flock
// (taking one fails) or an fcntl lock (an open-file-description probe sees
// every process's, this one's included). A free file stays flocked by the
// caller until it closes `fd`.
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

// Opens a plain file that no process holds, for a look at it: -1 otherwise.
int openUnheld(const QByteArray& local, struct stat& st)
{
    const int fd = ::open(local.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || heldByLock(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the temporary file at `local` (`six` its random part) is a leftover
// of `kind`; with `remove`, whether it was one and is removed, the engine's
// journal beside it first.
bool isLeftover(const QByteArray& local, const QByteArray& six, const TemporaryKind& kind, bool remove)
{
    struct stat st = {};
    const int fd = openUnheld(local, st);
    if (fd < 0)
        return false;
    char head[HeadSize];
    const ssize_t got = st.st_size > 0 ? ::pread(fd, head, sizeof head, 0) : 0;
    const QByteArray bytes(head, got > 0 ? qsizetype(got) : 0);
    bool ours = st.st_size == 0;
    for (int attempt = 0; attempt < OwnNames && !ours; ++attempt)
        ours = six == ownSix(st, attempt);
    if (!ours) {
        ours = kind.leftover ? kind.leftover(QFile::decodeName(local), bytes, qint64(st.st_size))
                             : kind.mark && bytes.startsWith(QByteArray::fromRawData(kind.mark, MarkSize));
    }
    bool removed = ours;
    if (ours && remove) {
        // held locked meanwhile, so that no new writing takes the name's journal for its own
        if (kind.journals) {
            for (const char* ending : JournalEndings)
                ::unlink(QByteArray(local + ending).constData());
        }
        removed = namesFile(fd, local) && ::unlink(local.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

// Whether the engine's journal at `local` is left over by a temporary that is
// gone; with `remove`, whether it was and is removed.
bool isLoneJournal(const QByteArray& local, const QByteArray& temporary, bool remove)
{
    struct stat st = {};
    if (::lstat(temporary.constData(), &st) == 0 || errno != ENOENT)
        return false;
    const int fd = openUnheld(local, st);
    if (fd < 0)
        return false;
    const bool removed = !remove || (namesFile(fd, local) && ::unlink(local.constData()) == 0);
    ::close(fd);
    return removed;
}

// Why the existing file (`st`, at `local`) may not be replaced; no failure when it may.
FileError refusal(const QByteArray& local, const struct stat& st, const QString& path)
{
    if (S_ISDIR(st.st_mode))
        return numberError(EISDIR, Step::Place, "Cannot replace the folder", path);
    if (!S_ISREG(st.st_mode)) {
        FileError e = numberError(ENXIO, Step::Place, "Cannot replace what is no plain file:", path);
        e.cause = Cause::NotAFile;
        return e;
    }
    // the owner's own refusal holds for everyone, the program's user included
    if (!(st.st_mode & S_IWUSR))
        return numberError(EACCES, Step::Place, "Cannot replace the read-only file", path);
    // a file the user running the program could not write himself is not his to replace
    if (::faccessat(AT_FDCWD, local.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return errnoError(Step::Place, "Cannot replace", path);
    return {};
}

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? QByteArray(folder + name) : QByteArray(folder + '/' + name);
}

// Follows `path` as the system does when it opens it: 0 and the final file's
// path in `out`, or the error number (`out` as far as it came).
int resolve(const QByteArray& path, QByteArray& out)
{
    QByteArray current = path;
    if (!current.startsWith('/')) {
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd)
            return errno;
        current = joined(QByteArray(cwd), current);
        std::free(cwd);
    }
    for (int links = 0;;) {
        out = current;
        const qsizetype slash = current.lastIndexOf('/');
        const QByteArray folder = slash == 0 ? QByteArray("/") : current.left(slash);
        const QByteArray name = current.mid(slash + 1);
        if (name.isEmpty() || name == "." || name == "..") {
            // a folder's name: its real path, which the checks refuse as a folder
            char* real = ::realpath(current.constData(), nullptr);
            if (!real)
                return errno == ENOENT ? EISDIR : errno;
            out = QByteArray(real);
            std::free(real);
            return 0;
        }
        char* real = ::realpath(folder.constData(), nullptr);
        if (!real)
            return errno;
        const QByteArray realFolder(real);
        std::free(real);
        out = joined(realFolder, name);
        struct stat st = {};
        if (::lstat(out.constData(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (++links > MostLinks)
            return ELOOP;
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(out.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return errno;
        if (n >= target.size())
            return ENAMETOOLONG;
        target.truncate(n);
        if (target.isEmpty())
            return ENOENT;
        current = target.startsWith('/') ? target : joined(realFolder, target);
    }
}

FileError placeFile(int fd, const QString& temporaryPath, const QString& finalPath, bool flushed)
{
    const QByteArray from = QFile::encodeName(temporaryPath);
    const QByteArray to = QFile::encodeName(finalPath);
    if (const int fault = observe(temporaryPath))
        return numberError(fault, Step::Write, "Cannot flush", temporaryPath);
    if (!flushed && !syncDescriptor(fd))
        return errnoError(Step::Write, "Cannot flush", temporaryPath);
    // The target may have changed since the writing began.
    struct stat st = {};
    if (::lstat(to.constData(), &st) == 0) {
        if (FileError e = refusal(to, st, finalPath); e.failed())
            return e;
    }
    if (::rename(from.constData(), to.constData()) != 0)
        return errnoError(Step::Place, "Cannot rename over", finalPath);

    // The rename itself lives in the folder.
    const qsizetype slash = to.lastIndexOf('/');
    const QByteArray folderLocal = slash <= 0 ? QByteArray("/") : to.left(slash);
    const QString folder = QFile::decodeName(folderLocal);
    const int fault = observe(folder);
    const int dir = ::open(folderLocal.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        // a folder that may be written but not read cannot be flushed this way
        if (errno == EACCES)
            return {};
        FileError e = errnoError(Step::Place, "Cannot open the folder", folder);
        e.placed = true;
        return e;
    }
    const bool synced = fault == 0 && syncDescriptor(dir);
    if (fault)
        errno = fault;
    FileError e = synced ? FileError() : errnoError(Step::Place, "Cannot flush the folder", folder);
    e.placed = !synced;
    ::close(dir);
    return e;
}

// A temporary or an engine's journal found beside the final file.
struct Found
{
    QByteArray local;
    QByteArray six;         // a temporary's random part
    QByteArray ofTemporary; // a journal's temporary; empty for a temporary
};

// The names of `kind`'s temporary files (and their journals) beside `path`'s
// final file, or in the folder `path`.
QList<Found> temporaryNames(const QString& path, const TemporaryKind& kind, LeftoverScope scope)
{
    const bool anyName = scope == LeftoverScope::EveryName;
    if (anyName && !kind.finalEnding)
        return {};
    QByteArray final;
    if (anyName) {
        if (resolve(QFile::encodeName(path) + "/x", final) != 0)
            return {};
    } else if (path.isEmpty() || resolve(QFile::encodeName(path), final) != 0) {
        return {};
    }
    const qsizetype slash = final.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray("/") : final.left(slash);
    const QByteArray name = anyName ? QByteArray() : final.mid(slash + 1);
    const QByteArray ending = anyName ? QByteArray(kind.finalEnding) : QByteArray();
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return {};
    QList<Found> found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        QByteArray six;
        if (isTemporaryName(entryName, kind, name, ending, &six)) {
            found.append({joined(folder, entryName), six, {}});
            continue;
        }
        if (!kind.journals)
            continue;
        for (const char* journal : JournalEndings) {
            if (entryName.endsWith(journal)) {
                const QByteArray of = entryName.chopped(qsizetype(std::strlen(journal)));
                if (isTemporaryName(of, kind, name, ending))
                    found.append({joined(folder, entryName), {}, joined(folder, of)});
                break;
            }
        }
    }
    ::closedir(dir);
    // the temporaries first: a journal goes with its own
    std::stable_partition(found.begin(), found.end(), [](const Found& f) { return f.ofTemporary.isEmpty(); });
    return found;
}

// Lists (or removes) the leftovers; how many.
int sweep(const QString& path, const TemporaryKind& kind, LeftoverScope scope, bool remove, QStringList* list)
{
    int count = 0;
    QSet<QByteArray> taken;
    for (const Found& f : temporaryNames(path, kind, scope)) {
        bool leftover = false;
        if (f.ofTemporary.isEmpty()) {
            leftover = isLeftover(f.local, f.six, kind, remove);
            if (leftover)
                taken.insert(f.local);
        } else if (taken.contains(f.ofTemporary)) {
            if (remove)
                continue; // went with its temporary
            leftover = true;
        } else {
            leftover = isLoneJournal(f.local, f.ofTemporary, remove);
        }
        if (leftover) {
            ++count;
            if (list)
                list->append(QFile::decodeName(f.local));
        }
    }
    return count;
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

FileError resolveFinalPath(const QString& path, QString& final)
{
    if (path.isEmpty()) {
        final.clear();
        return numberError(ENOENT, Step::Create, "No file name", path);
    }
    QByteArray out;
    const int error = resolve(QFile::encodeName(path), out);
    final = QFile::decodeName(out);
    return error ? numberError(error, Step::Create, "Cannot follow the name", path) : FileError();
}

QString finalPath(const QString& path)
{
    QString final;
    resolveFinalPath(path, final);
    return final;
}

QStringList findLeftovers(const QString& path, const TemporaryKind& kind, LeftoverScope scope)
{
    QStringList leftovers;
    sweep(path, kind, scope, false, &leftovers);
    return leftovers;
}

int removeLeftovers(const QString& path, const TemporaryKind& kind, LeftoverScope scope)
{
    return sweep(path, kind, scope, true, nullptr);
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
    if (named_ && !committed_) {
        const QByteArray local = QFile::encodeName(temporaryPath_);
        if (namesFile(fd_, local))
            ::unlink(local.constData());
    }
    ::close(fd_);
}

FileError WholeFile::fail(FileError error)
{
    error_ = error;
    return error_;
}

FileError WholeFile::failWithErrno(Step step, const char* what, const QString& path)
{
    return fail(errnoError(step, what, path));
}

namespace {

// Whether a file made without a name can be given one by this process: through
// its descriptor's entry in /proc, or as a privileged user.
bool canNameUnnamed()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
    return can;
}

} // namespace

FileError WholeFile::open(const OpenOptions& options)
{
    if (fd_ >= 0 || error_.failed())
        return error_;
    if (const FileError e = resolveFinalPath(path_, finalPath_); e.failed())
        return fail(e);
    const QByteArray finalLocal = QFile::encodeName(finalPath_);
    struct stat st = {};
    const bool exists = ::stat(finalLocal.constData(), &st) == 0;
    if (exists) {
        if (const FileError e = refusal(finalLocal, st, finalPath_); e.failed())
            return fail(e);
    }
    const mode_t mode = options.exactMode ? options.mode : exists ? (st.st_mode & 07777) : options.mode;
    const mode_t made = options.exactMode || !exists ? mode : 0600;

    if (options.removeLeftovers)
        removeLeftovers(finalPath_, kind_);

    if (kind_.mark) {
        buffer_.reset(new (std::nothrow) char[BufferSize]);
        if (!buffer_)
            return fail(numberError(ENOMEM, Step::Create, "No buffer for", finalPath_));
    }
    // A file the writer fills itself is made without a name where the file
    // system allows it; the engine needs a name to open.
    if (kind_.mark && canNameUnnamed()) {
        const qsizetype slash = finalLocal.lastIndexOf('/');
        const QByteArray folder = slash <= 0 ? QByteArray("/") : finalLocal.left(slash);
        fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, made);
        if (fd_ >= 0)
            unnamed_ = true;
        else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return failWithErrno(Step::Create, "Cannot make a file in the folder of", finalPath_);
    }
    if (!unnamed_) {
        if (const FileError e = openNamed(made); e.failed())
            return e;
    } else if (::flock(fd_, LOCK_EX) != 0) {
        // locked before anything is written; the lock goes with the descriptor, a kill's included
        return failWithErrno(Step::Create, "Cannot lock the new file of", finalPath_);
    }
    // An old file's permissions, or exactly those asked for.
    if ((exists || options.exactMode) && ::fchmod(fd_, mode) != 0)
        return failWithErrno(Step::Create, "Cannot give its permissions to the new file of", finalPath_);
    if (kind_.mark && !unnamed_ && !writeAll(fd_, kind_.mark, MarkSize))
        return failWithErrno(Step::Write, "Cannot write", temporaryPath_);
    return {};
}

// Makes the temporary file under a new random name and locks it; one that
// another process took away before the lock is left to it, and a new name tried.
FileError WholeFile::openNamed(mode_t mode)
{
    const qsizetype slash = finalPath_.lastIndexOf(u'/');
    const QByteArray name = QFile::encodeName(finalPath_.mid(slash + 1));
    const QByteArray stem = QFile::encodeName(finalPath_.left(slash + 1)) + kind_.prefix + temporaryStem(name, kind_) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray local = stem + randomSix() + kind_.suffix;
        temporaryPath_ = QFile::decodeName(local);
        // The permissions come with the making: a new file's from the mode
        // given here less the umask.
        const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const FileError e = errnoError(Step::Create, "Cannot make", temporaryPath_);
            temporaryPath_.clear();
            return fail(e);
        }
        // Locked before anything is written; the lock goes with the descriptor, a kill's included.
        if (::flock(fd, LOCK_EX) != 0) {
            const FileError e = errnoError(Step::Create, "Cannot lock", temporaryPath_);
            ::unlink(local.constData());
            ::close(fd);
            temporaryPath_.clear();
            return fail(e);
        }
        // Until locked it was an empty file of the writer's name: another
        // writing's clean-up may have removed it (and another writing made
        // one of the same name since).
        if (!namesFile(fd, local)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        named_ = true;
        return {};
    }
    temporaryPath_.clear();
    return fail(numberError(EEXIST, Step::Create, "No free temporary name beside", finalPath_));
}

// Gives the file written without a name its name, made from its identity: a
// stop from now on leaves a file the next writing knows as a leftover.
FileError WholeFile::giveName()
{
    struct stat st = {};
    if (::fstat(fd_, &st) != 0)
        return failWithErrno(Step::Write, "Cannot look at the new file of", finalPath_);
    const qsizetype slash = finalPath_.lastIndexOf(u'/');
    const QByteArray name = QFile::encodeName(finalPath_.mid(slash + 1));
    const QByteArray stem = QFile::encodeName(finalPath_.left(slash + 1)) + kind_.prefix + temporaryStem(name, kind_) + '.';
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd_);
    for (int attempt = 0; attempt < OwnNames; ++attempt) {
        const QByteArray local = stem + ownSix(st, attempt) + kind_.suffix;
        temporaryPath_ = QFile::decodeName(local);
        int result = ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, local.constData(), AT_SYMLINK_FOLLOW);
        if (result != 0 && errno != EEXIST)
            result = ::linkat(fd_, "", AT_FDCWD, local.constData(), AT_EMPTY_PATH);
        if (result == 0) {
            named_ = true;
            return {};
        }
        if (errno != EEXIST)
            return failWithErrno(Step::Place, "Cannot name", temporaryPath_);
    }
    return fail(numberError(EEXIST, Step::Place, "Cannot name", temporaryPath_));
}

FileError WholeFile::flushBuffer()
{
    if (buffered_ > 0 && !writeAll(fd_, buffer_.get(), buffered_))
        return failWithErrno(Step::Write, "Cannot write the new file of", finalPath_);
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
    if (fd_ < 0 || !kind_.mark)
        return fail(numberError(EBADF, Step::Write, "Not open for writing:", path_));
    // The first bytes of a named file wait for the end; the mark stands in their place.
    while (!unnamed_ && written_ < MarkSize && size > 0) {
        head_[written_++] = *data++;
        --size;
    }
    written_ += size;
    if (buffered_ + size > BufferSize) {
        if (const FileError e = flushBuffer(); e.failed())
            return e;
        if (size >= BufferSize) {
            if (!writeAll(fd_, data, size))
                return failWithErrno(Step::Write, "Cannot write the new file of", finalPath_);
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
    if (fd_ < 0 || committed_)
        return fail(numberError(EBADF, Step::Write, "Not open:", path_));
    bool flushed = false;
    if (unnamed_) {
        // Whole and flushed before it has a name; named, it is renamed at once.
        if (const FileError e = flushBuffer(); e.failed())
            return e;
        struct stat st = {};
        if (::fstat(fd_, &st) != 0)
            return failWithErrno(Step::Write, "Cannot look at the new file of", finalPath_);
        const qsizetype slash = finalPath_.lastIndexOf(u'/');
        const QString own = finalPath_.left(slash + 1) + QString::fromLatin1(kind_.prefix)
            + QFile::decodeName(temporaryStem(QFile::encodeName(finalPath_.mid(slash + 1)), kind_)) + u'.'
            + QString::fromLatin1(ownSix(st, 0)) + QString::fromLatin1(kind_.suffix);
        if (const int fault = observe(own))
            return fail(numberError(fault, Step::Write, "Cannot flush", own));
        if (!syncDescriptor(fd_))
            return failWithErrno(Step::Write, "Cannot flush the new file of", finalPath_);
        if (const FileError e = giveName(); e.failed())
            return e;
        flushed = true;
    } else if (kind_.mark) {
        if (const FileError e = flushBuffer(); e.failed())
            return e;
        // The file reaches the disk still marked, so that a stop before the rename leaves
        // a file known as this writer's; only then its own first bytes go in, flushed again
        // with the rename below.
        if (const int fault = observe(temporaryPath_))
            return fail(numberError(fault, Step::Write, "Cannot flush", temporaryPath_));
        if (!syncDescriptor(fd_))
            return failWithErrno(Step::Write, "Cannot flush", temporaryPath_);
        const qsizetype headSize = qsizetype(std::min<qint64>(written_, MarkSize));
        errno = 0;
        if (::pwrite(fd_, head_, size_t(headSize), 0) != ssize_t(headSize)
            || (written_ < MarkSize && ::ftruncate(fd_, off_t(written_)) != 0)) {
            if (errno == 0)
                errno = EIO;
            return failWithErrno(Step::Write, "Cannot write", temporaryPath_);
        }
    }
    const FileError e = placeFile(fd_, temporaryPath_, finalPath_, flushed);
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
        return FileError::fromErrno(ENOMEM, FileError::Step::Write, u"Out of memory"_s);
    }
}

FileError checkReplaceable(const QString& path)
{
    QString final;
    if (const FileError e = resolveFinalPath(path, final); e.failed())
        return e;
    const QByteArray local = QFile::encodeName(final);
    struct stat st = {};
    if (::stat(local.constData(), &st) == 0) {
        if (const FileError e = refusal(local, st, final); e.failed())
            return e;
    }
    const qsizetype slash = local.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray("/") : local.left(slash);
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return errnoError(Step::Create, "Cannot write in the folder of", final);
    return {};
}

FileError replaceFile(const QString& temporaryPath, const QString& path)
{
    QString final;
    if (const FileError e = resolveFinalPath(path, final); e.failed())
        return e;
    struct stat st = {};
    const QByteArray local = QFile::encodeName(final);
    if (::stat(local.constData(), &st) == 0) {
        if (const FileError e = refusal(local, st, final); e.failed())
            return e;
    }
    const int fd = ::open(QFile::encodeName(temporaryPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errnoError(Step::Place, "Cannot open", temporaryPath);
    const FileError e = placeFile(fd, temporaryPath, final, false);
    ::close(fd);
    return e;
}

} // namespace files
