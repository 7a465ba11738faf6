#pragma once
// The lock marker kept beside an open database: the file's path with its last
// three characters replaced by "ldb" (School.brx -> School.ldb), holding the
// id of the process that has the database open. A marker whose process is no
// longer running is stale and counts as absent.
#include <QString>

namespace db {

class LockMarker
{
public:
    static QString markerPath(const QString& databasePath);

    // True when the marker exists and names a running process (this one
    // included). A marker that cannot be read counts as live.
    static bool isLive(const QString& databasePath);
    // True when a marker exists but its process is gone.
    static bool isStale(const QString& databasePath);
    // Deletes a stale marker; never deletes a live one. Returns true when no
    // marker remains.
    static bool removeStale(const QString& databasePath);

    // Writes this process's marker for the database (the connection does this
    // while it is open) and removes it when released.
    explicit LockMarker(const QString& databasePath);
    ~LockMarker();
    LockMarker(const LockMarker&) = delete;
    LockMarker& operator=(const LockMarker&) = delete;

private:
    QString m_marker;
    bool m_owned = false;
};

} // namespace db
