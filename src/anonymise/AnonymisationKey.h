#pragma once
// The anonymisation key of the working exam: how it is made, kept and proved.
//
// The key is 12 characters drawn from the capitals and digits but I, O, 0 and
// 1 by libsodium's random source, written in three groups of four:
// "XXXX-XXXX-XXXX". exmInfo keeps
// only a libsodium hash of it (KeyPhachPassword1, as operators' passwords
// are kept), never a form the key can be read back from.
//
// A hard key (type 2) adds a key file (KeyFile.h) that the operator carries.
// Its key field holds a second random secret of the key's shape, made for
// that file alone; exmInfo keeps a hash of it in KeyPhachPassword2. Opening a
// hard key needs both: the typed key and the file. The file never holds the
// typed key, so neither a copy of the file (by default it lies in the data
// folder) nor the database gives the key away.
//
// The key's state (KeyPhachStatus, 0 closed, 1 open) only steers the menus.
// CurrentExam follows a change only after the database accepted it.
#include "platform/db/Connection.h"

#include <QString>

#include <functional>

namespace anonkey {

inline constexpr int KeyLength = 14; // "XXXX-XXXX-XXXX"

// A new key from libsodium's random source, in its written shape. Throws
// db::DbException when the library cannot be started.
QString GenerateKey();
// Whether the text is a key of the shape GenerateKey makes.
bool IsKeyShape(const QString& key);
// The key typed into three boxes: the groups joined by "-", in capitals.
QString TypedKey(const QString& first, const QString& second, const QString& third);

// The key columns of the exam's exmInfo row.
struct StoredKey
{
    quint8 keyPhach = 0; // 1 the exam works with bags and anonymisation codes
    quint8 type = 0;     // 0 no key, 1 key only, 2 key and key file
    quint8 status = 0;   // 0 closed (also when never written), 1 open
    QString keyHash;     // hash of the key
    QString fileHash;    // hash of the key file's secret (type 2)
    QString fileName;    // path of the key file as set up (type 2)
};

// Reads the exam's key columns (the code bound as given). A hard key's file
// left waiting beside its path by a set-up that stopped part-way is settled
// first, under the write lock: put in place when the database took its
// secret, else removed; the temporary files of a writing that was stopped
// (keyfile::LeftoverFiles) are removed with it. Throws db::DbException when the columns cannot be
// read or the exam has no row.
StoredKey ReadStoredKey(db::Connection& year, const QString& examCode);

// Whether the key set-up may run now: an exam loaded at the stage "Tiến hành
// thi", an administrator, an exam with bags and codes, and no key of it open.
bool SetupAllowed(const StoredKey& key);
// Whether the key may be opened or closed now: an exam loaded at the stage
// "Nhập kết quả thi", an administrator, an exam with bags and codes and a key.
bool OpenCloseAllowed(const StoredKey& key);

// The key file's path: the folder, the name and ".key".
QString KeyFilePath(const QString& folder, const QString& name);

// The steps of a hard key's set-up, in order; tests stop it after each.
enum class SetupStep {
    Checked,         // the write lock taken, the current key proved
    FileWaiting,     // the new key file written and flushed beside its path
    DatabaseChanged, // the new hashes written, not committed
    Committed,       // the database committed
    FilePlaced,      // the new key file renamed over its path
    PutBack,         // the new file could not be renamed over its path: the database
                     // holds the old key again, the new file still waits
};

struct KeySetup
{
    quint8 type = 1;       // 0 no key, 1 key only, 2 key and key file
    QString key{};         // the new key (types 1 and 2)
    QString keyFilePath{}; // type 2
    QString currentKey{};  // the key set up before, typed; needed when the exam has one
    QString examName{};    // written into the key file
    QString schoolYear{};  // written into the key file
    // Called as each step is reached; for tests, which stop the set-up there
    // by throwing.
    std::function<void(SetupStep)> stepHook{};
};

enum class SetupOutcome {
    Saved,
    NotAllowed,       // SetupAllowed refused
    NoKey,            // types 1 and 2: the new key is not of the key's shape (never an empty key)
    CurrentKeyNeeded, // the exam has a key and none was typed
    WrongCurrentKey,  // the exam has a key and the typed one is not it
    FileNotWritten,   // type 2: the key file could not be written or put in place; nothing changed
};

// Stores the set-up, reading and checking the stored key under the write
// lock. The exam's current key must be typed when it has one. Type 0 stores
// the type alone (the hashes stay, matching no key in use); type 1 the key's
// hash; type 2 the key's hash, the key file's path and its secret's hash, and
// the key file itself. The new file waits whole beside its path
// (keyfile::WaitingPath) until the database has committed, and only then
// replaces the file at the path, so a stop at any moment leaves the old key
// with its old file or the new key with its new file: a file left waiting is
// placed or removed by the next ReadStoredKey, or removed by the next set-up
// of a hard key at its path, and so are the temporary files of a writing
// that was stopped (keyfile::LeftoverFiles). A key file that a save could
// not replace now (files::checkReplaceable: a folder at the path, a
// read-only file, a folder that may not be written) is refused before
// anything is written; one that still cannot take its place after the commit
// (the path changed in between) puts the columns the row held back in a
// transaction of their own, and the waiting file goes: FileNotWritten, the
// old key opening with the old file. The new file carries the permissions of
// the file it replaces (a new one 0666 less the umask). KeyPhachStatus is not
// touched. On Saved, CurrentExam's key fields follow; on any other outcome
// they stay. Throws db::DbException when the database refuses (then nothing
// changed, or, when the putting back is refused, the new key stands with its
// file waiting, which the next reading of the key places).
SetupOutcome SaveKey(db::Connection& year, const QString& examCode, const KeySetup& setup);

enum class OpenCheck {
    Ok,
    ConfirmationDiffers, // the two typings differ
    WrongKey,            // the typed key is not the exam's
    NoFile,              // hard key: no key file named
    WrongFile,           // hard key: the file is missing, damaged or of another key
};

// Checks the typed key (and, for a hard key, the key file at the path)
// against the stored hashes. A key with no stored hash matches nothing.
OpenCheck CheckKey(const StoredKey& key, const QString& typed, const QString& confirmation, const QString& keyFilePath);

// Stores the opposite of the key's state and returns it; CurrentExam's
// KeyPhachStatus takes it once the database accepted it. Throws
// db::DbException when the database refuses (CurrentExam unchanged).
quint8 FlipKeyStatus(db::Connection& year, const QString& examCode, quint8 status);

} // namespace anonkey
