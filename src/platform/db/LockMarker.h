#pragma once
// The lock marker kept beside an open database: the file's path with its last
// three characters replaced by "ldb" (School.brx -> School.ldb).
//
// A process that has the database open holds a shared advisory lock (flock)
// on the marker for as long as it keeps it open; the marker is live while
// anyone holds that lock, and stale as soon as nobody does, whatever its text
// says (a killed process, or a power loss, leaves a marker nobody holds). The
// text, "<pid>\n<host>\nflock\n", only tells a person who holds the file; it
// is written to a temporary file that is locked first and then renamed into
// place, so the marker never appears without its text or its lock.
//
// Markers written by older copies of the program carry no "flock" line and
// are held by no lock: for those the text decides, as it did then (a marker
// of another host, or of a running process, is live).
#include <QString>

namespace db {

class LockMarker
{
public:
    static QString markerPath(const QString& databasePath);

    // True when the marker exists and someone holds it (this process
    // included), or it is an older copy's marker naming a running process.
    // A marker that cannot be opened counts as live; an empty or unreadable
    // one that nobody holds is stale.
    static bool isLive(const QString& databasePath);
    // True when a marker exists but nobody holds it.
    static bool isStale(const QString& databasePath);
    // Deletes a stale marker; never deletes a live one. Returns true when no
    // marker remains.
    static bool removeStale(const QString& databasePath);
    // Deletes what a kill left of a marker being written for the database:
    // its hidden temporary files ("." + the marker's name + "." + six
    // characters) that nobody holds. A marker whose writing was killed before
    // it got its name leaves only such a file, and the next marker of the
    // same database sweeps it; this is for names no marker will take again.
    static void removeStaleTemporaries(const QString& databasePath);

    // Holds this process's share of the marker for the database (the
    // connection does this while it is open): joins the marker when it is
    // live, otherwise writes a new one. Releasing the last share anywhere
    // removes the file.
    explicit LockMarker(const QString& databasePath);
    ~LockMarker();
    LockMarker(const LockMarker&) = delete;
    LockMarker& operator=(const LockMarker&) = delete;

private:
    QString m_marker;
    bool m_owned = false;
};

} // namespace db
