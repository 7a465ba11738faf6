// A lock marker's text as another program, an older copy or a damaged disk
// may leave it: judged live or stale, and a stale one removed.
#include "platform/db/LockMarker.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

const QString& scratchDir()
{
    static QTemporaryDir dir(QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/tessarin-fuzz-XXXXXX"_s
                                                           : QDir::tempPath() + u"/tessarin-fuzz-XXXXXX"_s);
    static const QString path = dir.path();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString database = scratchDir() + u"/Truong.brx"_s;
    {
        QFile marker(db::LockMarker::markerPath(database));
        if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        marker.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const bool live = db::LockMarker::isLive(database);
    db::LockMarker::isStale(database);
    // a stale marker goes; a live one stays
    if (db::LockMarker::removeStale(database) == live)
        __builtin_trap();
    QFile::remove(db::LockMarker::markerPath(database));
    return 0;
}
