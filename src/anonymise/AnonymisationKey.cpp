#include "anonymise/AnonymisationKey.h"

#include "anonymise/KeyFile.h"
#include "data/CurrentExam.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

using namespace Qt::StringLiterals;

namespace anonkey {

namespace {

// Capitals and digits without I, O, 0 and 1, which read alike on paper.
const QString KeyAlphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789"_s;
constexpr quint8 StageInProgress = 3;
constexpr quint8 StageMarkEntry = 4;

quint8 byteOr0(const QVariant& value)
{
    return value.isNull() ? 0 : quint8(value.toInt());
}

QString textOrEmpty(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

bool examLoadedAt(quint8 stage)
{
    return YearConnection.isOpen() && ExamDataStatus == 1 && CurrentExam.ExamStatus == stage && CurrentUserLevel == 0;
}

bool matches(const QString& hash, const QString& key)
{
    // An empty stored form would match the empty text: a key never does.
    return !hash.isEmpty() && IsKeyShape(key) && VerifyPassword(hash, key);
}

StoredKey readKeyColumns(db::Connection& year, const QString& examCode)
{
    db::Recordset rs;
    rs.open(year,
            u"SELECT KeyPhach, KeyPhachType, KeyPhachStatus, KeyPhachPassword1, KeyPhachPassword2, "
            u"KeyPhachFileName FROM exmInfo WHERE ExamCode = ?"_s,
            {examCode.trimmed()});
    if (rs.eof())
        throw db::DbException(3021, u"The exam has no information row."_s, u"Tessarin.AnonymisationKey"_s,
                              u"Bản ghi thông tin kỳ thi không có trong dữ liệu."_s);
    StoredKey key;
    key.keyPhach = byteOr0(rs.value(u"KeyPhach"_s));
    key.type = byteOr0(rs.value(u"KeyPhachType"_s));
    key.status = byteOr0(rs.value(u"KeyPhachStatus"_s));
    key.keyHash = textOrEmpty(rs.value(u"KeyPhachPassword1"_s)).trimmed();
    key.fileHash = textOrEmpty(rs.value(u"KeyPhachPassword2"_s)).trimmed();
    key.fileName = textOrEmpty(rs.value(u"KeyPhachFileName"_s));
    return key;
}

// The set-up's columns as the row holds them (Nulls kept), for putting them
// back: KeyPhachType, KeyPhachPassword1, KeyPhachPassword2, KeyPhachFileName.
QList<QVariant> setupColumns(db::Connection& year, const QString& code)
{
    db::Recordset rs;
    rs.open(year,
            u"SELECT KeyPhachType, KeyPhachPassword1, KeyPhachPassword2, KeyPhachFileName "
            u"FROM exmInfo WHERE ExamCode = ?"_s,
            {code});
    if (rs.eof())
        throw db::DbException(3021, u"The exam has no information row."_s, u"Tessarin.AnonymisationKey"_s,
                              u"Bản ghi thông tin kỳ thi không có trong dữ liệu."_s);
    return {rs.value(u"KeyPhachType"_s), rs.value(u"KeyPhachPassword1"_s), rs.value(u"KeyPhachPassword2"_s),
            rs.value(u"KeyPhachFileName"_s)};
}

bool waitingFileAt(const QString& path)
{
    return !path.isEmpty() && QFileInfo(keyfile::WaitingPath(path)).isFile();
}

// Whether a set-up that stopped part-way left a file beside the path: the
// new file waiting, or a temporary file of its writing.
bool leftBehindAt(const QString& path)
{
    return waitingFileAt(path) || !keyfile::LeftoverFiles(path).isEmpty();
}

// Settles a key file left waiting beside `path` by a set-up that stopped
// before it was done. The caller holds the write lock and `key` is what the
// database holds now: a file whose secret the database took is put in place
// (the set-up had committed), any other is removed (it never did).
// A temporary file of a writing that was stopped goes in any case: no set-up
// is writing while the lock is held, and none that stopped committed it.
void settleWaitingFile(const StoredKey& key, const QString& path)
{
    keyfile::RemoveLeftoverFiles(path);
    if (!waitingFileAt(path))
        return;
    const QString waiting = keyfile::WaitingPath(path);
    if (key.type == 2 && key.fileName == path && matches(key.fileHash, keyfile::ReadKeyPhachFile(waiting)))
        keyfile::PlaceWaitingFile(path);
    else
        QFile::remove(waiting);
}

// Puts a hard key's committed file in place: only a file waiting that
// carries this set-up's own secret, never one that another copy's set-up
// left there (a later one's not yet committed, or one killed before its
// commit). True when the file is in place, or when another copy placed it or
// replaced this set-up since (the set-up held).
// When it cannot take its place (the file at the path was made read-only, or
// a folder put there, after the check) the database gets back the columns it
// held before, so that the old key opens with the old file again, and the
// waiting file goes: put back first and removed after, so that a stop in
// between leaves a waiting file whose secret the database no longer holds,
// which the next reading removes and never places. False then.
bool placeCommittedFile(db::Connection& year, const QString& code, const QList<QVariant>& before,
                        const QString& path, const QString& fileHash,
                        const std::function<void(SetupStep)>& reached)
{
    const QString waiting = keyfile::WaitingPath(path);
    if (matches(fileHash, keyfile::ReadKeyPhachFile(waiting))) {
        // A file placed whose folder could not be flushed is in place.
        if (const files::FileError placed = keyfile::PlaceWaitingFile(path); !placed.failed() || placed.placed)
            return true;
    }
    db::Transaction transaction(year);
    // placed meanwhile by another copy of the program reading the key
    if (!matches(fileHash, keyfile::ReadKeyPhachFile(waiting)) && matches(fileHash, keyfile::ReadKeyPhachFile(path)))
        return true;
    const int putBack = year.execute(u"UPDATE exmInfo SET KeyPhachType = ?, KeyPhachPassword1 = ?, "
                                     u"KeyPhachPassword2 = ?, KeyPhachFileName = ? "
                                     u"WHERE ExamCode = ? AND KeyPhachPassword2 = ?"_s,
                                     before + QList<QVariant>{code, fileHash});
    transaction.commit();
    reached(SetupStep::PutBack);
    // The database no longer holds this set-up's secret: a set-up since, by
    // another copy of the program, replaced it (that copy's reading of the
    // key placed this one's file first, so none was left to place here). It
    // is left as it is, with whatever it left waiting, and this set-up did
    // not fail: it held until that one.
    if (putBack == 0)
        return true;
    // Only this set-up's own file goes; any other waiting there is settled
    // by the next reading of the key.
    if (matches(fileHash, keyfile::ReadKeyPhachFile(waiting)))
        QFile::remove(waiting);
    return false;
}

} // namespace

QString GenerateKey()
{
    const QString k = RandomText(12, KeyAlphabet);
    return k.mid(0, 4) + u'-' + k.mid(4, 4) + u'-' + k.mid(8, 4);
}

bool IsKeyShape(const QString& key)
{
    if (key.size() != KeyLength)
        return false;
    for (int i = 0; i < KeyLength; ++i) {
        const bool dash = i == 4 || i == 9;
        if (dash ? key.at(i) != u'-' : !KeyAlphabet.contains(key.at(i)))
            return false;
    }
    return true;
}

QString TypedKey(const QString& first, const QString& second, const QString& third)
{
    return (first + u'-' + second + u'-' + third).toUpper();
}

StoredKey ReadStoredKey(db::Connection& year, const QString& examCode)
{
    StoredKey key = readKeyColumns(year, examCode);
    if (leftBehindAt(key.fileName)) {
        // Decided under the write lock, so that a set-up running now has
        // either not committed yet (its file is not waiting yet) or has.
        db::Transaction transaction(year);
        key = readKeyColumns(year, examCode);
        settleWaitingFile(key, key.fileName);
        transaction.commit();
    }
    return key;
}

bool SetupAllowed(const StoredKey& key)
{
    return examLoadedAt(StageInProgress) && key.keyPhach == 1 && !(key.type != 0 && key.status != 0);
}

bool OpenCloseAllowed(const StoredKey& key)
{
    return examLoadedAt(StageMarkEntry) && key.keyPhach == 1 && key.type != 0;
}

QString KeyFilePath(const QString& folder, const QString& name)
{
    return QDir(folder.trimmed()).filePath(name.trimmed() + u".key"_s);
}

SetupOutcome SaveKey(db::Connection& year, const QString& examCode, const KeySetup& setup)
{
    const QString code = examCode.trimmed();
    const std::function<void(SetupStep)> reached = [&setup](SetupStep step) {
        if (setup.stepHook)
            setup.stepHook(step);
    };
    // Read, checked and written under the write lock: another copy of the
    // program cannot change the key between the check and the write.
    db::Transaction transaction(year);
    const StoredKey stored = ReadStoredKey(year, code);
    if (!SetupAllowed(stored) || setup.type > 2)
        return SetupOutcome::NotAllowed;
    if (stored.type != 0) {
        if (setup.currentKey.isEmpty() || setup.currentKey == u"--"_s)
            return SetupOutcome::CurrentKeyNeeded;
        if (!matches(stored.keyHash, setup.currentKey.toUpper()))
            return SetupOutcome::WrongCurrentKey;
    }
    reached(SetupStep::Checked);

    if (setup.type == 0) {
        year.execute(u"UPDATE exmInfo SET KeyPhachType = 0 WHERE ExamCode = ?"_s, {code});
        transaction.commit();
        CurrentExam.KeyPhachType = 0;
        return SetupOutcome::Saved;
    }
    if (!IsKeyShape(setup.key))
        return SetupOutcome::NoKey;
    const QString keyHash = HashPassword(setup.key);

    if (setup.type == 1) {
        year.execute(u"UPDATE exmInfo SET KeyPhachType = 1, KeyPhachPassword1 = ?, KeyPhachPassword2 = NULL "
                     u"WHERE ExamCode = ?"_s,
                     {keyHash, code});
        transaction.commit();
        CurrentExam.KeyPhachType = 1;
        CurrentExam.KeyPhachPassword1 = keyHash;
        return SetupOutcome::Saved;
    }

    // The file carries a secret of its own, never the key. It waits whole
    // and flushed beside its path while the database takes its secret, and
    // replaces the file at the path only after the commit: until then the
    // old file stays with the old key. A stop after the commit leaves it
    // waiting, and the next reading of the key (ReadStoredKey) puts it in
    // place; a stop before leaves one the next reading removes.
    const QString path = setup.keyFilePath;
    const QString fileSecret = GenerateKey();
    const QString fileHash = HashPassword(fileSecret);
    const auto bytes = keyfile::KeyFileBytes(setup.examName, setup.schoolYear, fileSecret, stored.keyPhach, 2);
    if (!bytes || path.trimmed().isEmpty())
        return SetupOutcome::FileNotWritten;
    // A key file that a save could not replace now (a folder at the path, a
    // read-only file, a folder that may not be written) is refused before
    // anything is written.
    if (files::checkReplaceable(path).failed())
        return SetupOutcome::FileNotWritten;
    // What an earlier set-up to this path left when it stopped goes first
    // (at the stored path the reading above has settled it already).
    if (path != stored.fileName)
        settleWaitingFile(stored, path);
    const QList<QVariant> before = setupColumns(year, code);
    // The new file takes the old one's permissions (a key file kept from
    // other users stays so); a new one gets 0666 less the umask.
    const std::optional<mode_t> mode = keyfile::FileMode(path);
    try {
        {
            keyfile::PendingFile waiting(keyfile::WaitingPath(path), *bytes, mode);
            if (!waiting.place())
                return SetupOutcome::FileNotWritten; // nothing written; the transaction rolls back
        }
        reached(SetupStep::FileWaiting);
        year.execute(u"UPDATE exmInfo SET KeyPhachType = 2, KeyPhachPassword1 = ?, KeyPhachPassword2 = ?, "
                     u"KeyPhachFileName = ? WHERE ExamCode = ?"_s,
                     {keyHash, fileHash, path, code});
        reached(SetupStep::DatabaseChanged);
        transaction.commit();
    } catch (...) {
        // Whatever the database holds now decides the waiting file's fate,
        // as the next reading would (a commit that failed may yet have
        // reached the disk).
        try {
            transaction.rollback();
            db::Transaction settle(year);
            settleWaitingFile(readKeyColumns(year, code), path);
            settle.commit();
        } catch (const db::DbException&) {
            // Left for the next reading of the key to settle; the first
            // error is the one reported.
        }
        throw;
    }
    reached(SetupStep::Committed);
    // One that cannot be placed (the path changed since the check) puts the
    // old key back.
    if (!placeCommittedFile(year, code, before, path, fileHash, reached))
        return SetupOutcome::FileNotWritten;
    reached(SetupStep::FilePlaced);
    CurrentExam.KeyPhachType = 2;
    CurrentExam.KeyPhachPassword1 = keyHash;
    CurrentExam.KeyPhachFileName = path;
    return SetupOutcome::Saved;
}

OpenCheck CheckKey(const StoredKey& key, const QString& typed, const QString& confirmation, const QString& keyFilePath)
{
    if (typed.toUpper() != confirmation.toUpper())
        return OpenCheck::ConfirmationDiffers;
    if (!matches(key.keyHash, typed.toUpper()))
        return OpenCheck::WrongKey;
    if (key.type == 2) {
        if (keyFilePath.trimmed().isEmpty())
            return OpenCheck::NoFile;
        if (!matches(key.fileHash, keyfile::ReadKeyPhachFile(keyFilePath.trimmed())))
            return OpenCheck::WrongFile;
    }
    return OpenCheck::Ok;
}

quint8 FlipKeyStatus(db::Connection& year, const QString& examCode, quint8 status)
{
    const quint8 next = status == 0 ? 1 : 0;
    const int changed
        = year.execute(u"UPDATE exmInfo SET KeyPhachStatus = ? WHERE ExamCode = ?"_s, {int(next), examCode.trimmed()});
    if (changed != 1)
        throw db::DbException(3021, u"The exam has no information row."_s, u"Tessarin.AnonymisationKey"_s,
                              u"Bản ghi thông tin kỳ thi không có trong dữ liệu."_s);
    CurrentExam.KeyPhachStatus = next;
    return next;
}

} // namespace anonkey
