#include "DbTestSupport.h"

#include "platform/db/LockMarker.h"

#include <QFile>
#include <QSysInfo>

#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;
using db::Connection;
using db::LockMarker;

namespace {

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

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

TEST(LockMarker, StaleMarkersAreReplacedAndRemovable)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Truong.brx"));
    const QString marker = dir.file(QStringLiteral("Truong.ldb"));
    Connection::open(path, Connection::OpenMode::Create).close();

    writeFile(marker, markerText(deadPid()));
    EXPECT_TRUE(LockMarker::isStale(path));
    EXPECT_FALSE(LockMarker::isLive(path));
    {
        Connection c = Connection::open(path);   // takes the stale marker over
        EXPECT_TRUE(LockMarker::isLive(path));
        EXPECT_TRUE(readAll(marker).startsWith(QByteArray(QByteArray::number(qint64(::getpid())) + '\n')));
    }
    EXPECT_FALSE(QFile::exists(marker));

    writeFile(marker, markerText(deadPid()));
    EXPECT_TRUE(LockMarker::removeStale(path));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(LockMarker, AnotherOpenersMarkerIsLeftAlone)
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
        {"a running process (init)", markerText(1)},
        {"a process on another machine", markerText(deadPid(), "another-host.example")},
        {"unreadable content", QByteArray("\x01\x02garbage")},
        {"an empty marker", QByteArray()},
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
