#include "platform/db/LockMarker.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// How the marker stays truthful when a process dies at any point:
//
// - Holders keep a shared flock on the marker's inode; a probe asks for an
//   exclusive one without waiting. Getting it means nobody holds the marker:
//   it is stale. The kernel drops a dead process's locks, so no text, however
//   it was left, can keep a marker alive. (flock, not fcntl: fcntl locks
//   belong to the process and vanish when any descriptor of the file is
//   closed, and never conflict within one process, where the tests and the
//   probes of the program itself run.)
// - A new marker is written under a hidden temporary name, locked, and only
//   then renamed to the marker's name without replacing anything
//   (RENAME_NOREPLACE): the lock travels with the inode, so the marker never
//   shows up unlocked or without its text, and of two openers racing for a
//   free name one wins and the other joins it. A temporary left by a kill is
//   swept by the next opener.
// - A stale marker is removed only by someone holding its exclusive lock and
//   only while its name still leads to the inode that was tested, so a new
//   marker that took its place is never removed by mistake.
// - Releasing takes the exclusive lock without waiting: it is granted only
//   when no other process holds the marker, and then the file goes.
// On a file system without flock the text decides alone, as it did before
// markers were locked.

using namespace Qt::StringLiterals;

namespace db {

namespace {

// The marker this process holds, by absolute marker path: the descriptor that
// carries the lock and the number of LockMarker objects sharing it (two
// connections to one file share one hold).
struct Held
{
    int count = 0;
    int fd = -1;
    bool locked = false;
};

struct Registry
{
    QMutex mutex;
    QHash<QString, Held> held;
};

// Never destroyed: a connection kept in a global may release its marker after
// the other statics of the program are gone.
Registry& registry()
{
    static Registry* const r = new Registry;
    return *r;
}

QString absoluteMarker(const QString& databasePath)
{
    return QFileInfo(LockMarker::markerPath(databasePath)).absoluteFilePath();
}

enum class MarkerState { Absent, Live, Stale };
enum class LockTest { Free, Held, Unsupported };

const QByteArray LockedFormat = "flock";

// An exclusive lock taken without waiting; on Free the caller holds it until
// it closes the descriptor.
LockTest tryExclusive(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return LockTest::Free;
    return errno == EWOULDBLOCK ? LockTest::Held : LockTest::Unsupported;
}

// True when the name still leads to the inode open on `fd`.
bool sameFile(int fd, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

QByteArray readText(int fd)
{
    char buffer[4096];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    return n > 0 ? QByteArray(buffer, qsizetype(n)) : QByteArray();
}

QByteArray hostName()
{
    return QSysInfo::machineHostName().toUtf8();
}

// What the text says. A marker of this program's format ("flock" on its third
// line) that nobody holds is stale whatever else it says. Older copies wrote
// "<pid>\n<host>\n" and held no lock: such a marker is live when it names
// another host or a running process. A text that names nothing (empty, or
// damaged) keeps nobody out.
MarkerState judgeText(const QByteArray& text, bool lockFree)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lockFree && lines.value(2).trimmed() == LockedFormat)
        return MarkerState::Stale;
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    // A number no process id can be names nobody (cut to a pid_t it could
    // name every process, -1).
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return MarkerState::Stale;
    const QByteArray host = lines.value(1).trimmed();
    if (!host.isEmpty() && host != hostName())
        return MarkerState::Live;
    if (pid == qint64(::getpid()))
        return MarkerState::Live;
    if (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
        return MarkerState::Live;
    return MarkerState::Stale;
}

// The marker's state; a stale marker is deleted when asked.
MarkerState probe(const QString& marker, bool removeStale)
{
    // A marker this process holds is live without a look: where flock is
    // emulated by fcntl (NFS), closing a probe's descriptor would drop the
    // process's own lock.
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        if (r.held.contains(marker))
            return MarkerState::Live;
    }
    const QByteArray path = QFile::encodeName(marker);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? MarkerState::Absent : MarkerState::Live;
    const LockTest test = tryExclusive(fd);
    MarkerState state = MarkerState::Live;
    if (test != LockTest::Held) {
        state = judgeText(readText(fd), test == LockTest::Free);
        if (state == MarkerState::Stale && removeStale && (test == LockTest::Unsupported || sameFile(fd, path)))
            ::unlink(path.constData());
    }
    ::close(fd);
    return state;
}

// Temporary markers ("." + marker name + "." + six characters) that a kill
// left behind; one that is held is another opener's, being put in place.
void sweepTemporaries(const QString& marker)
{
    const QFileInfo info(marker);
    const QString prefix = u'.' + info.fileName() + u'.';
    QDirIterator it(info.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString name = it.nextFileInfo().fileName();
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            continue;
        const QByteArray path = QFile::encodeName(it.filePath());
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        if (tryExclusive(fd) == LockTest::Free && sameFile(fd, path))
            ::unlink(path.constData());
        ::close(fd);
    }
}

enum class Creation { Created, Exists, Failed };

// Writes a new marker: text into a locked temporary file, renamed to the
// marker's name only while that name is free.
Creation createMarker(const QString& marker, Held& held)
{
    const QFileInfo info(marker);
    const QByteArray path = QFile::encodeName(marker);
    QByteArray temporary = QFile::encodeName(info.absolutePath() + u"/."_s + info.fileName() + u".XXXXXX"_s);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Creation::Failed;   // a folder we cannot write to: no marker, as on a read-only share
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::fchmod(fd, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    QByteArray text = QByteArray::number(qint64(::getpid())) + '\n' + hostName() + '\n';
    if (locked)
        text += LockedFormat + '\n';
    bool temporaryLeft = true;   // the temporary name still ours to remove
    int rc = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size()) ? 0 : -1;
    if (rc == 0) {
        rc = ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE);
        temporaryLeft = rc != 0;
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            // The file system cannot rename without replacing: a hard link
            // also takes the name only while it is free.
            rc = ::link(temporary.constData(), path.constData());
            if (rc != 0 && errno != EEXIST) {
                // Nor can it link (FAT): the last check and a plain rename.
                struct stat existing {};
                if (::stat(path.constData(), &existing) == 0) {
                    errno = EEXIST;
                } else {
                    rc = ::rename(temporary.constData(), path.constData());
                    temporaryLeft = rc != 0;
                }
            }
        }
    }
    const int error = errno;
    if (temporaryLeft)
        ::unlink(temporary.constData());   // a linked marker keeps the inode under its own name
    if (rc == 0 && sameFile(fd, path)) {
        held.fd = fd;
        held.locked = locked;
        return Creation::Created;
    }
    ::close(fd);
    // Another opener took the name first, or swept our temporary before we
    // locked it: look again.
    if (rc == 0 || error == EEXIST || error == ENOENT)
        return Creation::Exists;
    return Creation::Failed;
}

// Takes a share of the marker: joins a live one, replaces a stale one.
// False when an older copy's live marker is there or no marker can be made.
bool holdMarker(const QString& marker, Held& held)
{
    const QByteArray path = QFile::encodeName(marker);
    bool swept = false;
    // Each turn either settles or loses a race to another opener that has
    // just made or released the marker: a few turns settle every race.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0)
            ::usleep(1000);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            const LockTest test = tryExclusive(fd);
            if (test == LockTest::Held) {
                if (::flock(fd, LOCK_SH | LOCK_NB) == 0 && sameFile(fd, path)) {
                    held.fd = fd;
                    held.locked = true;
                    return true;
                }
                ::close(fd);   // being tested or released just now: look again
                continue;
            }
            if (judgeText(readText(fd), test == LockTest::Free) == MarkerState::Live) {
                ::close(fd);   // an older copy's marker: left alone
                return false;
            }
            if (test == LockTest::Unsupported || sameFile(fd, path))
                ::unlink(path.constData());
            ::close(fd);
        } else if (errno != ENOENT) {
            return false;   // a marker we cannot read is left alone
        }
        if (!swept) {
            sweepTemporaries(marker);
            swept = true;
        }
        switch (createMarker(marker, held)) {
        case Creation::Created:
            return true;
        case Creation::Exists:
            continue;
        case Creation::Failed:
            return false;
        }
    }
    return false;
}

void releaseMarker(const QString& marker, const Held& held)
{
    const QByteArray path = QFile::encodeName(marker);
    // With locks, the exclusive lock is granted only when no other process
    // holds the marker; without them the file is ours while our inode is there.
    if ((!held.locked || ::flock(held.fd, LOCK_EX | LOCK_NB) == 0) && sameFile(held.fd, path))
        ::unlink(path.constData());
    ::close(held.fd);
}

} // namespace

QString LockMarker::markerPath(const QString& databasePath)
{
    if (databasePath.size() < 3)
        return databasePath + QStringLiteral(".ldb");
    return databasePath.left(databasePath.size() - 3) + QStringLiteral("ldb");
}

bool LockMarker::isLive(const QString& databasePath)
{
    return probe(absoluteMarker(databasePath), false) == MarkerState::Live;
}

bool LockMarker::isStale(const QString& databasePath)
{
    return probe(absoluteMarker(databasePath), false) == MarkerState::Stale;
}

bool LockMarker::removeStale(const QString& databasePath)
{
    return probe(absoluteMarker(databasePath), true) != MarkerState::Live
        && !QFileInfo::exists(absoluteMarker(databasePath));
}

void LockMarker::removeStaleTemporaries(const QString& databasePath)
{
    sweepTemporaries(absoluteMarker(databasePath));
}

LockMarker::LockMarker(const QString& databasePath)
    : m_marker(absoluteMarker(databasePath))
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.held.find(m_marker);
    if (it != r.held.end()) {
        ++it->count;
        m_owned = true;
        return;
    }
    Held held;
    if (!holdMarker(m_marker, held))
        return;
    held.count = 1;
    r.held.insert(m_marker, held);
    m_owned = true;
}

LockMarker::~LockMarker()
{
    if (!m_owned)
        return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.held.find(m_marker);
    if (it == r.held.end() || --it->count > 0)
        return;
    const Held held = *it;
    r.held.erase(it);
    releaseMarker(m_marker, held);
}

} // namespace db
