#pragma once
// The anonymisation-key file (*.key) of a hard key: exactly 85 single-byte
// characters, no line ends.
//
//   offset  width  content
//        0     10  "TSN 2.0000", plain
//       10     50  exam name, scrambled, then padded with blanks or cut
//       60      9  school year ("2026-2027"), scrambled, then padded or cut
//       69     14  key field ("XXXX-XXXX-XXXX"), scrambled, then padded or cut
//       83      1  the exam's bags-and-codes flag, plain
//       84      1  key type (2), plain
//
// Each text field is scrambled character by character: its single-byte code
// less the field's own offset, exclusive-or a mask the three fields share.
// The padding blanks are added after scrambling and are not scrambled.
// Characters beyond one byte are written as '?'. The functions touch no
// database and show no message.
#include "platform/files/WholeFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

namespace keyfile {

inline constexpr int FileSize = 85;
inline constexpr int KeyFieldOffset = 69;
inline constexpr int KeyFieldWidth = 14;

// The 85 bytes of the file; nullopt when a character of a text field lies
// below its field's offset (it cannot be scrambled).
std::optional<QByteArray> KeyFileBytes(const QString& examName, const QString& schoolYear, const QString& keyText,
                                       quint8 keyUse, quint8 keyType);

// The key field of the file's bytes, unscrambled, its padding blanks
// included (14 characters); the empty text when the bytes are shorter than
// the key field's end or a byte unscrambles beyond one byte. The header is
// not checked.
QString KeyFromBytes(const QByteArray& bytes);

// Bytes written beside the path's file under a temporary name
// (<name>.XXXXXX.tmp) and put in place by place(), which renames them over
// the file in one step (files::WholeFile): a file already there is replaced
// whole or left as it was. A pending file that was never placed is removed
// when the object goes. While the object lives it holds an exclusive lock on
// its file, so that the clearing of leftovers (RemoveLeftoverFiles) by any
// copy of the program passes it over.
//
// The file gets exactly `mode` when one is given (not less the umask): a
// waiting file that will take another file's place carries that file's
// permissions. Without one, a file at the path keeps its own and a new file
// gets 0666 less the umask.
class PendingFile
{
public:
    PendingFile(const QString& path, const QByteArray& bytes, std::optional<mode_t> mode = std::nullopt);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Whether the bytes were written whole (false: missing folder, no right
    // to write).
    bool written() const { return m_written; }
    // False when the file was not written or cannot be renamed over the path.
    bool place();

private:
    files::WholeFile m_file;
    bool m_written = false;
};

// Where a new key file waits, whole and flushed, while the database takes the
// set-up that goes with it: "<file>.new", beside the file it will replace
// (the path's links followed).
QString WaitingPath(const QString& path);

// The permissions of the plain file the path names (its links followed);
// none when there is no such file.
std::optional<mode_t> FileMode(const QString& path);

// Renames the waiting file over the path (files::replaceFile). A failure when
// there is no waiting file or it cannot be renamed; the file at the path is
// then as it was, unless the error says it was placed (only its folder could
// not be flushed).
files::FileError PlaceWaitingFile(const QString& path);

// What a PendingFile stopped by a kill before it was placed leaves beside
// the key file, or beside its waiting file: "<name>.XXXXXX.tmp" and
// "<name>.new.XXXXXX.tmp" in the folder of the file the path finally names
// (its links followed, as the writing follows them), <name> that file's name
// and XXXXXX six letters or digits, as the temporary names are made, that
// hold what such a writing holds: 85 bytes under the key file's header or
// under the mark a writing begins with. Plain files only, never a folder or
// a link, nor a file of that name with other contents (the user's own), nor
// one that a writing under way holds locked; none when the path is empty or
// its folder cannot be read. One rule with RemoveLeftoverFiles
// (files::findLeftovers and files::removeLeftovers).
QStringList LeftoverFiles(const QString& path);
// Removes what LeftoverFiles lists and returns how many went.
int RemoveLeftoverFiles(const QString& path);

// Writes the file through a PendingFile. False when nothing was written (a
// character that cannot be scrambled, an empty path, a folder that does not
// exist, no right to write); an earlier file at the path is then untouched.
bool WriteKeyPhachFile(const QString& examName, const QString& schoolYear, const QString& keyText, quint8 keyUse,
                       quint8 keyType, const QString& path);

// The key field of the file at the path (KeyFromBytes); the empty text when
// the path is empty, the file is missing or unreadable, or it is shorter than
// 10 bytes. At most the file's first 85 bytes are read.
QString ReadKeyPhachFile(const QString& path);

} // namespace keyfile
