#include "DbTestSupport.h"

#include "platform/db/LockMarker.h"

#include <QFile>
#include <QSysInfo>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;
using db::Connection;
using db::LockMarker;

namespace {

// A connection in a global, as the program keeps its shared connections: made
// before anything of the db layer, so destroyed after it at exit.
Connection KeptUntilExit;

// The id of a process that has ended (and been reaped).
qint64 deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

QByteArray markerText(qint64 pid, const QByteArray& host = QSysInfo::machineHostName().toUtf8())
{
    return QByteArray::number(pid) + '\n' + host + '\n';
}

// What this program writes: the text of older copies and the "flock" line.
QByteArray ownMarkerText()
{
    return markerText(::getpid()) + "flock\n";
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Another process's hold on the marker: a lock on a description of its own,
// as another process has (flock locks of two descriptions conflict even within
// one process).
class OtherHolder
{
public:
    explicit OtherHolder(const QString& marker)
        : m_fd(::open(QFile::encodeName(marker).constData(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_SH | LOCK_NB), 0);
    }
    ~OtherHolder() { release(); }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;

    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// A process that holds the marker until it is killed. The child makes only
// system calls: after fork() in a threaded program nothing else is safe.
class HoldingChild
{
public:
    explicit HoldingChild(const QString& marker)
    {
        const QByteArray path = QFile::encodeName(marker);
        int ready[2];
        if (::pipe(ready) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(path.constData(), O_RDONLY);
            const char ok = fd >= 0 && ::flock(fd, LOCK_SH) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        EXPECT_EQ(::read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
        ::close(ready[0]);
    }
    ~HoldingChild() { kill(); }

    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

} // namespace

TEST(LockMarker, PathReplacesTheLastThreeCharacters)
{
    EXPECT_EQ(LockMarker::markerPath(QStringLiteral("/data/Truong.brx")), QStringLiteral("/data/Truong.ldb"));
    EXPECT_EQ(LockMarker::markerPath(QStringLiteral("/data/Exam2004/HK1.exm")),
              QStringLiteral("/data/Exam2004/HK1.ldb"));
    EXPECT_EQ(LockMarker::markerPath(QStringLiteral("/data/Truong2004.brx")), QStringLiteral("/data/Truong2004.ldb"));
}

TEST(LockMarker, WrittenWhileOpenAndRemovedWithTheLastCopy)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Truong.brx"));
    const QString marker = dir.file(QStringLiteral("Truong.ldb"));
    {
        Connection c = Connection::open(path, Connection::OpenMode::Create);
        EXPECT_TRUE(QFile::exists(marker));
        EXPECT_TRUE(LockMarker::isLive(path));
        EXPECT_FALSE(LockMarker::isStale(path));
        EXPECT_TRUE(readAll(marker).startsWith(QByteArray(QByteArray::number(qint64(::getpid())) + '\n')));
        EXPECT_FALSE(LockMarker::removeStale(path));   // a live marker stays
        EXPECT_TRUE(QFile::exists(marker));

        Connection copy = c;
        {
            // a second opening of the same file in this process shares the marker
            Connection second = Connection::open(path, Connection::OpenMode::ReadOnly);
            EXPECT_TRUE(QFile::exists(marker));
        }
        EXPECT_TRUE(QFile::exists(marker));
        c = Connection();
        EXPECT_TRUE(QFile::exists(marker));   // `copy` still holds the database
    }
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(LockMarker::removeStale(path));

    // close() releases it at once
    Connection c = Connection::open(path);
    EXPECT_TRUE(QFile::exists(marker));
    c.close();
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(LockMarker, AMarkerNobodyHoldsIsStaleWhateverItsText)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Truong.brx"));
    const QString marker = dir.file(QStringLiteral("Truong.ldb"));
    Connection::open(path, Connection::OpenMode::Create).close();

    struct Case
    {
        const char* what;
        QByteArray content;
    };
    const Case cases[] = {
        {"an older copy's marker of an ended process", markerText(deadPid())},
        {"an empty marker (killed before its text, or a power loss)", QByteArray()},
        {"unreadable content", QByteArray("\x01\x02garbage")},
        // numbers no process can have: cut to a process id they would name
        // every process (-1) or the first one (1)
        {"an older copy's marker naming 4294967295", markerText(4294967295LL)},
        {"an older copy's marker naming 4294967297", markerText(4294967297LL)},
        // Left by a killed copy of this program: the lock died with it.
        {"our marker naming a running process", markerText(1) + "flock\n"},
        {"our marker naming another host", markerText(1, "another-host.example") + "flock\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        writeFile(marker, k.content);
        EXPECT_TRUE(LockMarker::isStale(path));
        EXPECT_FALSE(LockMarker::isLive(path));
        {
            Connection c = Connection::open(path);   // takes the stale marker over
            EXPECT_TRUE(LockMarker::isLive(path));
            EXPECT_EQ(readAll(marker), ownMarkerText());
        }
        EXPECT_FALSE(QFile::exists(marker));

        writeFile(marker, k.content);
        EXPECT_TRUE(LockMarker::removeStale(path));
        EXPECT_FALSE(QFile::exists(marker));
    }
}

TEST(LockMarker, AMarkerHeldByAnotherProcessIsLiveUntilItIsKilled)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Truong.brx"));
    const QString marker = dir.file(QStringLiteral("Truong.ldb"));
    Connection::open(path, Connection::OpenMode::Create).close();

    // Whatever it says, even nothing (its writer is the one that holds it).
    writeFile(marker, QByteArray());
    HoldingChild other(marker);
    EXPECT_TRUE(LockMarker::isLive(path));
    EXPECT_FALSE(LockMarker::isStale(path));
    EXPECT_FALSE(LockMarker::removeStale(path));
    {
        Connection c = Connection::open(path);   // joins it, leaving its text
        EXPECT_EQ(readAll(marker), QByteArray());
    }
    EXPECT_TRUE(QFile::exists(marker));   // the other process still holds it
    EXPECT_TRUE(LockMarker::isLive(path));

    other.kill();
    EXPECT_TRUE(LockMarker::isStale(path));
    Connection c = Connection::open(path);
    EXPECT_EQ(readAll(marker), ownMarkerText());
}

TEST(LockMarker, TheLastHolderRemovesTheMarker)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Truong.brx"));
    const QString marker = dir.file(QStringLiteral("Truong.ldb"));
    Connection c = Connection::open(path, Connection::OpenMode::Create);
    ASSERT_EQ(readAll(marker), ownMarkerText());

    // Another process opens the file while this one has it open, and keeps it
    // open after this one closed it.
    OtherHolder other(marker);
    c.close();
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_TRUE(LockMarker::isLive(path));
    other.release();
    EXPECT_TRUE(LockMarker::isStale(path));
}

TEST(LockMarker, OlderCopiesLiveMarkersAreLeftAlone)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Truong.brx"));
    const QString marker = dir.file(QStringLiteral("Truong.ldb"));
    Connection::open(path, Connection::OpenMode::Create).close();

    // Older copies hold no lock: their text decides.
    struct Case
    {
        const char* what;
        QByteArray content;
    };
    const Case cases[] = {
        {"a running process (init)", markerText(1)},
        {"a process on another machine", markerText(deadPid(), "another-host.example")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        writeFile(marker, k.content);
        EXPECT_TRUE(LockMarker::isLive(path));
        EXPECT_FALSE(LockMarker::isStale(path));
        EXPECT_FALSE(LockMarker::removeStale(path));
        {
            Connection c = Connection::open(path);   // several openers are allowed
            EXPECT_EQ(readAll(marker), k.content);
        }
        EXPECT_TRUE(QFile::exists(marker));
        EXPECT_EQ(readAll(marker), k.content);
    }
}

// A kill between writing the temporary marker and renaming it into place
// leaves the temporary: the next opener sweeps it, unless someone holds it
// (another opener putting its marker in place).
TEST(LockMarker, TemporaryMarkersLeftByAKillAreSwept)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Truong.brx"));
    Connection::open(path, Connection::OpenMode::Create).close();
    const QString leftover = dir.file(QStringLiteral(".Truong.ldb.AbC123"));
    const QString inProgress = dir.file(QStringLiteral(".Truong.ldb.XyZ789"));
    const QString unrelated = dir.file(QStringLiteral(".Truong.ldb.notours"));
    writeFile(leftover, ownMarkerText());
    writeFile(inProgress, ownMarkerText());
    writeFile(unrelated, "x");
    OtherHolder writer(inProgress);

    Connection c = Connection::open(path);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(inProgress));
    EXPECT_TRUE(QFile::exists(unrelated));
}

// A connection still open when the program ends releases its marker during
// the destruction of the statics, after the db layer's own.
TEST(LockMarker, AConnectionOpenAtExitReleasesItsMarker)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Truong.brx"));
    const QString marker = dir.file(QStringLiteral("Truong.ldb"));
    Connection::open(path, Connection::OpenMode::Create).close();
    EXPECT_EXIT(
        {
            KeptUntilExit = Connection::open(path);
            std::exit(QFile::exists(marker) ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(QFile::exists(marker));
}
