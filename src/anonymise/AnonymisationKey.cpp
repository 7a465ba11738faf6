#include "anonymise/AnonymisationKey.h"

#include "anonymise/KeyFile.h"
#include "data/CurrentExam.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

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

// What lies at the path now, to be put back when the database refuses after
// the new file was placed; nullopt when no file lies there.
std::optional<QByteArray> earlierFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(64 * 1024);
}

void restoreEarlierFile(const QString& path, const std::optional<QByteArray>& earlier)
{
    if (earlier) {
        keyfile::PendingFile file(path, *earlier);
        file.place();
    } else {
        QFile::remove(path);
    }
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
    db::Recordset rs;
    rs.open(year,
            u"SELECT KeyPhach, KeyPhachType, KeyPhachStatus, KeyPhachPassword1, KeyPhachPassword2, "
            u"KeyPhachFileName FROM exmInfo WHERE ExamCode = ?"_s,
            {examCode.trimmed()});
    if (rs.eof())
        throw db::DbException(3021, u"The exam has no information row."_s, u"Tessarin.AnonymisationKey"_s);
    StoredKey key;
    key.keyPhach = byteOr0(rs.value(u"KeyPhach"_s));
    key.type = byteOr0(rs.value(u"KeyPhachType"_s));
    key.status = byteOr0(rs.value(u"KeyPhachStatus"_s));
    key.keyHash = textOrEmpty(rs.value(u"KeyPhachPassword1"_s)).trimmed();
    key.fileHash = textOrEmpty(rs.value(u"KeyPhachPassword2"_s)).trimmed();
    key.fileName = textOrEmpty(rs.value(u"KeyPhachFileName"_s));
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
    const StoredKey stored = ReadStoredKey(year, code);
    if (!SetupAllowed(stored) || setup.type > 2)
        return SetupOutcome::NotAllowed;
    if (stored.type != 0) {
        if (setup.currentKey.isEmpty() || setup.currentKey == u"--"_s)
            return SetupOutcome::CurrentKeyNeeded;
        if (!matches(stored.keyHash, setup.currentKey.toUpper()))
            return SetupOutcome::WrongCurrentKey;
    }

    if (setup.type == 0) {
        year.execute(u"UPDATE exmInfo SET KeyPhachType = 0 WHERE ExamCode = ?"_s, {code});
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
        CurrentExam.KeyPhachType = 1;
        CurrentExam.KeyPhachPassword1 = keyHash;
        return SetupOutcome::Saved;
    }

    // The file carries a secret of its own, never the key.
    const QString path = setup.keyFilePath;
    const QString fileSecret = GenerateKey();
    const QString fileHash = HashPassword(fileSecret);
    const auto bytes = keyfile::KeyFileBytes(setup.examName, setup.schoolYear, fileSecret, stored.keyPhach, 2);
    if (!bytes || path.trimmed().isEmpty())
        return SetupOutcome::FileNotWritten;
    keyfile::PendingFile file(path, *bytes);
    if (!file.written())
        return SetupOutcome::FileNotWritten;
    const std::optional<QByteArray> earlier = earlierFile(path);

    db::Transaction transaction(year);
    year.execute(u"UPDATE exmInfo SET KeyPhachType = 2, KeyPhachPassword1 = ?, KeyPhachPassword2 = ?, "
                 u"KeyPhachFileName = ? WHERE ExamCode = ?"_s,
                 {keyHash, fileHash, path, code});
    if (!file.place())
        return SetupOutcome::FileNotWritten; // the transaction rolls back
    try {
        transaction.commit();
    } catch (...) {
        restoreEarlierFile(path, earlier);
        throw;
    }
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
        throw db::DbException(3021, u"The exam has no information row."_s, u"Tessarin.AnonymisationKey"_s);
    CurrentExam.KeyPhachStatus = next;
    return next;
}

} // namespace anonkey
