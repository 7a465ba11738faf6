#include "anonymise/KeyFile.h"

#include "platform/db/DbError.h"
#include "platform/db/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace keyfile {

namespace {

constexpr char Header[] = "TSN 2.0000";
constexpr int HeaderSize = 10;
constexpr int NameWidth = 50;
constexpr int YearWidth = 9;

// The fields' own offsets and the shared mask. Every printable character
// (from the blank up) lies at or above each offset.
constexpr int NameOffset = 7;
constexpr int YearOffset = 19;
constexpr int KeyOffset = 29;
constexpr quint8 Mask = 0xA7;

// The text scrambled into a field of the given width; nullopt when a
// character lies below the offset.
std::optional<QByteArray> scrambledField(const QString& text, int offset, int width)
{
    QByteArray out;
    out.reserve(width);
    for (const QChar c : text) {
        const int code = c.unicode() > 0xFF ? int('?') : int(c.unicode());
        if (code < offset)
            return std::nullopt;
        out.append(char(quint8(code - offset) ^ Mask));
    }
    // cut after scrambling; the padding blanks stay plain
    out.truncate(width);
    return out.leftJustified(width, ' ');
}

} // namespace

std::optional<QByteArray> KeyFileBytes(const QString& examName, const QString& schoolYear, const QString& keyText,
                                       quint8 keyUse, quint8 keyType)
{
    const auto name = scrambledField(examName, NameOffset, NameWidth);
    const auto year = scrambledField(schoolYear, YearOffset, YearWidth);
    const auto key = scrambledField(keyText, KeyOffset, KeyFieldWidth);
    if (!name || !year || !key)
        return std::nullopt;
    QByteArray bytes(Header, HeaderSize);
    bytes += *name;
    bytes += *year;
    bytes += *key;
    bytes.append(char(keyUse));
    bytes.append(char(keyType));
    Q_ASSERT(bytes.size() == FileSize);
    return bytes;
}

QString KeyFromBytes(const QByteArray& bytes)
{
    if (bytes.size() < KeyFieldOffset + KeyFieldWidth)
        return QString();
    QString key;
    key.reserve(KeyFieldWidth);
    for (int i = KeyFieldOffset; i < KeyFieldOffset + KeyFieldWidth; ++i) {
        const int code = int(quint8(bytes.at(i)) ^ Mask) + KeyOffset;
        if (code > 0xFF)
            return QString();
        key.append(QChar(char16_t(code)));
    }
    return key;
}

bool WriteKeyPhachFile(const QString& examName, const QString& schoolYear, const QString& keyText, quint8 keyUse,
                       quint8 keyType, const QString& path)
{
    // Scrambled first: a text that cannot be scrambled leaves any earlier
    // file untouched.
    const auto bytes = KeyFileBytes(examName, schoolYear, keyText, keyUse, keyType);
    if (!bytes || path.isEmpty())
        return false;
    PendingFile file(path, *bytes);
    return file.place();
}

namespace {

// The temporary name's pattern: six random letters or digits in place of
// the X's, then the suffix.
const QString TemporarySuffix = u".XXXXXX.tmp"_s;

} // namespace

PendingFile::PendingFile(const QString& path, const QByteArray& bytes)
    : m_path(path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return;
    QTemporaryFile file(path + TemporarySuffix);
    file.setAutoRemove(false);
    if (!file.open())
        return;
    // Locked before anything is written, and for as long as the object lives:
    // the lock goes with the last descriptor, a kill's included.
    m_lock = ::dup(file.handle());
    if (m_lock >= 0 && ::flock(m_lock, LOCK_EX) != 0) {
        ::close(m_lock);
        m_lock = -1;
    }
    const bool whole = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!whole) {
        QFile::remove(file.fileName());
        return;
    }
    m_temporary = file.fileName();
}

PendingFile::~PendingFile()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    if (m_lock >= 0)
        ::close(m_lock);
}

bool PendingFile::place()
{
    if (m_temporary.isEmpty())
        return false;
    try {
        db::replaceFile(m_temporary, m_path);
    } catch (...) {
        return false;
    }
    m_temporary.clear();
    return true;
}

namespace {

// Whether the open file holds what a PendingFile of a key file writes: the
// file's 85 bytes under its header. A file of the same name and any other
// contents is someone else's.
bool holdsKeyFile(QFile& file)
{
    if (file.size() != FileSize)
        return false;
    return file.read(HeaderSize) == QByteArray(Header, HeaderSize);
}

bool holdsKeyFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && holdsKeyFile(file);
}

} // namespace

QStringList LeftoverFiles(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty())
        return {};
    // A pending file of the path itself or of its waiting file.
    const QRegularExpression made(u"\\A"_s + QRegularExpression::escape(info.fileName())
                                  + u"(?:\\.new)?\\.[A-Za-z0-9]{6}\\.tmp\\z"_s);
    const QDir folder = info.dir();
    QStringList found;
    for (const QFileInfo& entry :
         folder.entryInfoList({u"*.tmp"_s}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (made.match(entry.fileName()).hasMatch() && entry.isFile() && !entry.isSymLink()
            && holdsKeyFile(entry.filePath()))
            found.append(entry.filePath());
    }
    return found;
}

int RemoveLeftoverFiles(const QString& path)
{
    int removed = 0;
    for (const QString& file : LeftoverFiles(path)) {
        // A file whose writer still lives holds its lock: pass it over.
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // read again under the lock: no writing can be under way now
            QFile locked;
            if (locked.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) && holdsKeyFile(locked))
                removed += QFile::remove(file) ? 1 : 0;
        }
        ::close(fd);
    }
    return removed;
}

QString WaitingPath(const QString& path)
{
    return path + u".new"_s;
}

bool PlaceWaitingFile(const QString& path)
{
    const QString waiting = WaitingPath(path);
    if (path.isEmpty() || !QFileInfo(waiting).isFile())
        return false;
    try {
        db::replaceFile(waiting, path);
    } catch (const db::DbException&) {
        return false;
    }
    return true;
}

QString ReadKeyPhachFile(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.read(FileSize);
    if (bytes.size() < HeaderSize)
        return QString();
    return KeyFromBytes(bytes);
}

} // namespace keyfile
