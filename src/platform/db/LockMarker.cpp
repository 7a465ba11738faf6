#include "platform/db/LockMarker.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace db {

namespace {

// Markers this process wrote, by absolute marker path, with the number of
// LockMarker objects sharing each: the file goes when the last one is released,
// so two connections to one file do not take each other's marker away.
struct Registry
{
    QMutex mutex;
    QHash<QString, int> owners;
};

Registry& registry()
{
    static Registry r;
    return r;
}

QString absoluteMarker(const QString& databasePath)
{
    return QFileInfo(LockMarker::markerPath(databasePath)).absoluteFilePath();
}

enum class MarkerState { Absent, Live, Stale };

// A marker holds "<pid>\n<host>\n". A marker of another host cannot be tested
// and counts as live, and so does one that cannot be read or parsed.
MarkerState readState(const QString& marker, qint64* pidOut = nullptr)
{
    QFile file(marker);
    if (!file.exists())
        return MarkerState::Absent;
    if (!file.open(QIODevice::ReadOnly))
        return MarkerState::Live;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return MarkerState::Live;
    if (pidOut)
        *pidOut = pid;
    const QByteArray host = lines.value(1).trimmed();
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toUtf8())
        return MarkerState::Live;
    if (pid == qint64(::getpid()))
        return MarkerState::Live;
    if (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
        return MarkerState::Live;
    return MarkerState::Stale;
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
    return readState(absoluteMarker(databasePath)) == MarkerState::Live;
}

bool LockMarker::isStale(const QString& databasePath)
{
    return readState(absoluteMarker(databasePath)) == MarkerState::Stale;
}

bool LockMarker::removeStale(const QString& databasePath)
{
    const QString marker = absoluteMarker(databasePath);
    switch (readState(marker)) {
    case MarkerState::Absent:
        return true;
    case MarkerState::Live:
        return false;
    case MarkerState::Stale:
        QFile::remove(marker);
        return !QFile::exists(marker);
    }
    return false;
}

LockMarker::LockMarker(const QString& databasePath)
    : m_marker(absoluteMarker(databasePath))
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.owners.find(m_marker);
    if (it != r.owners.end()) {
        ++it.value();
        m_owned = true;
        return;
    }
    if (readState(m_marker) == MarkerState::Live)
        return;   // another opener's marker: leave it alone
    QFile file(m_marker);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;   // a folder we cannot write to: no marker, as with a read-only share
    const QByteArray content = QByteArray::number(qint64(::getpid())) + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
    if (file.write(content) != content.size()) {
        file.close();
        QFile::remove(m_marker);
        return;
    }
    file.close();
    r.owners.insert(m_marker, 1);
    m_owned = true;
}

LockMarker::~LockMarker()
{
    if (!m_owned)
        return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.owners.find(m_marker);
    if (it == r.owners.end())
        return;
    if (--it.value() > 0)
        return;
    r.owners.erase(it);
    qint64 pid = 0;
    readState(m_marker, &pid);
    if (pid == qint64(::getpid()))
        QFile::remove(m_marker);
}

} // namespace db
