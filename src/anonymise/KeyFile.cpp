#include "anonymise/KeyFile.h"

#include "platform/files/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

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
    RemoveLeftoverFiles(path);
    PendingFile file(path, *bytes);
    return file.place();
}

namespace {

// Whether the bytes are what a PendingFile of a key file writes: the file's
// 85 bytes under its header, or under the mark its writing begins with. A
// file of the same name and any other contents is someone else's.
constexpr char Mark[] = "\x7FTSNkey\x7F";

bool holdsKeyFile(const QByteArray& head, qint64 size)
{
    return size == FileSize
        && (head.startsWith(QByteArray(Header, HeaderSize))
            || head.startsWith(QByteArray::fromRawData(Mark, files::MarkSize)));
}

bool keyLeftover(const QString&, const QByteArray& head, qint64 size)
{
    return holdsKeyFile(head, size);
}

const files::TemporaryKind KeyTemporary{"", ".tmp", Mark, keyLeftover};

} // namespace

PendingFile::PendingFile(const QString& path, const QByteArray& bytes, std::optional<mode_t> mode)
    : m_file(path, KeyTemporary)
{
    if (path.isEmpty())
        return;
    // the key's leftovers go through RemoveLeftoverFiles, beside the path and its waiting file
    files::OpenOptions options{.removeLeftovers = false};
    if (mode) {
        options.mode = *mode;
        options.exactMode = true;
    }
    m_written = !m_file.open(options).failed() && !m_file.write(bytes).failed() && !m_file.flush().failed();
}

PendingFile::~PendingFile() = default;

bool PendingFile::place()
{
    if (!m_written)
        return false;
    m_written = false;
    return !m_file.commit().failed();
}

QStringList LeftoverFiles(const QString& path)
{
    if (path.isEmpty())
        return {};
    return files::findLeftovers(path, KeyTemporary) + files::findLeftovers(WaitingPath(path), KeyTemporary);
}

int RemoveLeftoverFiles(const QString& path)
{
    if (path.isEmpty())
        return 0;
    return files::removeLeftovers(path, KeyTemporary) + files::removeLeftovers(WaitingPath(path), KeyTemporary);
}

QString WaitingPath(const QString& path)
{
    // beside the key file itself where the path is a link, so that it can take its place
    return files::finalPath(path) + u".new"_s;
}

std::optional<mode_t> FileMode(const QString& path)
{
    struct stat st = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return mode_t(st.st_mode & 07777);
}

files::FileError PlaceWaitingFile(const QString& path)
{
    const QString waiting = WaitingPath(path);
    if (path.isEmpty() || !QFileInfo(waiting).isFile())
        return files::FileError::fromErrno(ENOENT, files::FileError::Step::Place, u"No waiting key file"_s);
    return files::replaceFile(waiting, path);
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
