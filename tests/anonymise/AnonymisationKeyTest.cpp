// The anonymisation key: its shape and randomness, kept only as a hash,
// replaced only with the current key, a hard key's file written with the
// database (both or neither), proved when opening, and its state flipped in
// the database before the program follows.
#include "KeyPhachFixture.h"
#include "anonymise/KeyFile.h"
#include "data/PasswordHash.h"
#include "platform/db/DbError.h"
#include "platform/settings/RegistryStore.h"

#include <QDir>
#include <QSet>
#include <QTemporaryFile>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace anonkey;

namespace {

class AnonymisationKeyTest : public testsupport::KeyPhachFixture
{
};

TEST(AnonymisationKeyShape, GeneratedKeysHaveTheShapeAndDoNotRepeat)
{
    QSet<QString> keys;
    QSet<QChar> used;
    for (int i = 0; i < 300; ++i) {
        const QString key = GenerateKey();
        ASSERT_TRUE(IsKeyShape(key)) << key.toStdString();
        EXPECT_EQ(key, key.toUpper());
        keys.insert(key);
        for (QChar c : key)
            used.insert(c);
    }
    EXPECT_EQ(keys.size(), 300);
    EXPECT_EQ(used.size(), 33); // the 32 key characters and the dash
    for (const QChar alike : {u'I', u'O', u'0', u'1'})
        EXPECT_FALSE(used.contains(alike));

    struct Case
    {
        QString text;
        bool shape;
    };
    const Case cases[] = {
        {u"AB22-CD34-EF56"_s, true}, {u"ab22-CD34-EF56"_s, false}, {u"AB22CD34EF56"_s, false},
        {u"AB22-CD34-EF5"_s, false}, {u"AB22_CD34-EF56"_s, false}, {u"--"_s, false},
        {QString(), false},          {u"AB2Đ-CD34-EF56"_s, false}, {u"AB22-CD34-EF50"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsKeyShape(c.text), c.shape) << c.text.toStdString();
    EXPECT_EQ(TypedKey(u"ab22"_s, u"Cd34"_s, u"ef56"_s), u"AB22-CD34-EF56"_s);
}

TEST_F(AnonymisationKeyTest, SoftKeyIsKeptAsAHashAndProvedByTheTypedKey)
{
    const QString key = setUpKey(1);
    const StoredKey s = stored();
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.status, 0);
    EXPECT_TRUE(IsPasswordHash(s.keyHash));
    EXPECT_TRUE(s.fileHash.isEmpty());
    EXPECT_EQ(CurrentExam.KeyPhachType, 1);
    EXPECT_EQ(CurrentExam.KeyPhachPassword1, s.keyHash);
    // the hash stays whole when the exam is loaded again
    ASSERT_TRUE(LoadCurrentExamInfo(YearConnection));
    EXPECT_EQ(CurrentExam.KeyPhachPassword1, s.keyHash);

    const QString lower = key.toLower();
    QString wrong = key;
    wrong[0] = wrong[0] == u'A' ? u'B' : u'A';
    struct Case
    {
        const char* name;
        QString typed, confirmation;
        OpenCheck result;
    };
    const Case cases[] = {
        {"right key", key, key, OpenCheck::Ok},
        {"typed in small letters", lower, key, OpenCheck::Ok},
        {"confirmation differs", key, wrong, OpenCheck::ConfirmationDiffers},
        {"wrong key", wrong, wrong, OpenCheck::WrongKey},
        {"nothing typed", u"--"_s, u"--"_s, OpenCheck::WrongKey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckKey(s, c.typed, c.confirmation, u"/no/file.key"_s), c.result) << c.name;
}

TEST_F(AnonymisationKeyTest, HardKeyNeedsTheKeyAndItsOwnFile)
{
    const QString key = setUpKey(2);
    const StoredKey s = stored();
    EXPECT_EQ(s.type, 2);
    EXPECT_EQ(s.fileName, keyFilePath());
    EXPECT_TRUE(IsPasswordHash(s.keyHash));
    EXPECT_TRUE(IsPasswordHash(s.fileHash));
    const QByteArray file = fileBytes(keyFilePath());
    ASSERT_EQ(file.size(), 85);
    EXPECT_EQ(quint8(file.at(83)), 1);
    EXPECT_EQ(quint8(file.at(84)), 2);
    // the file's key field carries a secret of its own, never the key
    EXPECT_TRUE(IsKeyShape(keyfile::ReadKeyPhachFile(keyFilePath())));
    EXPECT_NE(keyfile::ReadKeyPhachFile(keyFilePath()), key);

    // a file of another exam's key: same layout, another secret
    const QString other = dataDir() + u"/other.key"_s;
    ASSERT_TRUE(keyfile::WriteKeyPhachFile(u"Thi học kỳ II"_s, CurrentSchoolYear, GenerateKey(), 1, 2, other));
    // a file holding the key itself is no key file of this exam either
    const QString keyItself = dataDir() + u"/itself.key"_s;
    ASSERT_TRUE(keyfile::WriteKeyPhachFile(CurrentExam.ExamName, CurrentSchoolYear, key, 1, 2, keyItself));
    QString wrong = key;
    wrong[5] = wrong[5] == u'Z' ? u'Y' : u'Z';
    struct Case
    {
        const char* name;
        QString typed;
        QString path;
        OpenCheck result;
    };
    const Case cases[] = {
        {"right key and file", key, keyFilePath(), OpenCheck::Ok},
        {"wrong key, right file", wrong, keyFilePath(), OpenCheck::WrongKey},
        {"file of another exam", key, other, OpenCheck::WrongFile},
        {"file holding the key", key, keyItself, OpenCheck::WrongFile},
        {"missing file", key, dataDir() + u"/gone.key"_s, OpenCheck::WrongFile},
        {"no file named", key, u"  "_s, OpenCheck::NoFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckKey(s, c.typed, c.typed, c.path), c.result) << c.name;
}

TEST_F(AnonymisationKeyTest, AKeyIsReplacedOrRemovedOnlyWithTheCurrentKey)
{
    const QString first = setUpKey(2);
    const StoredKey before = stored();
    const QByteArray fileBefore = fileBytes(keyFilePath());
    QString wrong = first;
    wrong[13] = wrong[13] == u'Q' ? u'R' : u'Q';
    struct Case
    {
        const char* name;
        quint8 type;
        QString current;
        SetupOutcome result;
    };
    const Case refused[] = {
        {"new soft key, no current key", 1, QString(), SetupOutcome::CurrentKeyNeeded},
        {"new soft key, boxes left empty", 1, u"--"_s, SetupOutcome::CurrentKeyNeeded},
        {"new hard key, wrong current key", 2, wrong, SetupOutcome::WrongCurrentKey},
        {"no key, wrong current key", 0, wrong, SetupOutcome::WrongCurrentKey},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        KeySetup setup{.type = c.type, .key = GenerateKey(), .keyFilePath = keyFilePath(), .currentKey = c.current};
        EXPECT_EQ(SaveKey(YearConnection, ExamCode, setup), c.result);
        const StoredKey after = stored();
        EXPECT_EQ(after.type, before.type);
        EXPECT_EQ(after.keyHash, before.keyHash);
        EXPECT_EQ(after.fileHash, before.fileHash);
        EXPECT_EQ(fileBytes(keyFilePath()), fileBefore);
        EXPECT_EQ(CurrentExam.KeyPhachType, 2);
    }

    // with the current key (typed in small letters) the key is replaced ...
    const QString second = setUpKey(1, first.toLower());
    EXPECT_EQ(CheckKey(stored(), second, second, QString()), OpenCheck::Ok);
    EXPECT_EQ(CheckKey(stored(), first, first, QString()), OpenCheck::WrongKey);
    // ... and then removed with the new one; no key asks for no current key
    KeySetup none{.type = 0, .currentKey = second};
    EXPECT_EQ(SaveKey(YearConnection, ExamCode, none), SetupOutcome::Saved);
    EXPECT_EQ(stored().type, 0);
    EXPECT_EQ(CurrentExam.KeyPhachType, 0);
    setUpKey(1);
}

TEST_F(AnonymisationKeyTest, NoKeyNoFileAndNoDatabaseChangeAloneAreEverSaved)
{
    // an empty or misshapen key is never stored
    for (const QString& key : {QString(), u"--"_s, u"abcd-efgh-ijkl"_s}) {
        KeySetup setup{.type = 1, .key = key};
        EXPECT_EQ(SaveKey(YearConnection, ExamCode, setup), SetupOutcome::NoKey) << key.toStdString();
    }
    EXPECT_EQ(stored().type, 0);
    EXPECT_TRUE(info(u"KeyPhachPassword1"_s).isNull());

    // a file that cannot be written: the database keeps what it held
    KeySetup lost{.type = 2, .key = GenerateKey(), .keyFilePath = dataDir() + u"/no-such-folder/KeyPhach.key"_s};
    EXPECT_EQ(SaveKey(YearConnection, ExamCode, lost), SetupOutcome::FileNotWritten);
    EXPECT_EQ(stored().type, 0);
    EXPECT_TRUE(info(u"KeyPhachFileName"_s).isNull());
    EXPECT_EQ(CurrentExam.KeyPhachType, 0);

    // a database that refuses the change: no file appears, no temporary file stays
    YearConnection.execute(u"CREATE TEMP TRIGGER refuseKey BEFORE UPDATE ON exmInfo "
                           u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    KeySetup refused{.type = 2, .key = GenerateKey(), .keyFilePath = keyFilePath()};
    EXPECT_THROW(SaveKey(YearConnection, ExamCode, refused), db::DbException);
    EXPECT_FALSE(QFile::exists(keyFilePath()));
    EXPECT_TRUE(QDir(dataDir()).entryList({u"*.tmp"_s}, QDir::Files).isEmpty());
    EXPECT_EQ(CurrentExam.KeyPhachType, 0);
    YearConnection.execute(u"DROP TRIGGER refuseKey"_s);

    // a folder whose name holds a quote reaches the database bound
    const QString quoted = dataDir() + u"/O'Neil; DROP"_s;
    ASSERT_TRUE(QDir().mkpath(quoted));
    KeySetup setup{.type = 2,
                   .key = GenerateKey(),
                   .keyFilePath = KeyFilePath(quoted, u"KeyPhach"_s),
                   .examName = u"Thi"_s,
                   .schoolYear = CurrentSchoolYear};
    EXPECT_EQ(SaveKey(YearConnection, ExamCode, setup), SetupOutcome::Saved);
    EXPECT_EQ(stored().fileName, quoted + u"/KeyPhach.key"_s);
    EXPECT_EQ(fileBytes(stored().fileName).size(), 85);
}

TEST_F(AnonymisationKeyTest, ARefusedCommitPutsTheEarlierKeyFileBack)
{
    const QString first = setUpKey(2);
    const StoredKey before = stored();
    const QByteArray fileBefore = fileBytes(keyFilePath());
    // a key check deferred to the commit makes the commit itself fail
    YearConnection.execute(u"CREATE TEMP TABLE keyParent (id INTEGER PRIMARY KEY)"_s);
    YearConnection.execute(u"CREATE TEMP TABLE keyChild (id INTEGER REFERENCES keyParent (id) "
                           u"DEFERRABLE INITIALLY DEFERRED)"_s);
    YearConnection.execute(u"CREATE TEMP TRIGGER refuseAtCommit AFTER UPDATE ON exmInfo "
                           u"BEGIN INSERT INTO keyChild (id) VALUES (7); END"_s);
    const QString elsewhere = dataDir() + u"/elsewhere.key"_s;
    for (const QString& path : {keyFilePath(), elsewhere}) {
        SCOPED_TRACE(path.toStdString());
        KeySetup setup{.type = 2, .key = GenerateKey(), .keyFilePath = path, .currentKey = first};
        EXPECT_THROW(SaveKey(YearConnection, ExamCode, setup), db::DbException);
        EXPECT_EQ(stored().keyHash, before.keyHash);
        EXPECT_EQ(stored().fileName, before.fileName);
        EXPECT_EQ(CurrentExam.KeyPhachFileName, before.fileName);
    }
    // the earlier file is back as it was; a file at a new path is gone again
    EXPECT_EQ(fileBytes(keyFilePath()), fileBefore);
    EXPECT_FALSE(QFile::exists(elsewhere));
    EXPECT_TRUE(QDir(dataDir()).entryList({u"*.tmp"_s}, QDir::Files).isEmpty());
    YearConnection.execute(u"DROP TRIGGER refuseAtCommit"_s);
    EXPECT_EQ(CheckKey(stored(), first, first, keyFilePath()), OpenCheck::Ok);
}

TEST_F(AnonymisationKeyTest, AStopBetweenAnyTwoStepsLeavesOneKeyWithItsOwnFile)
{
    struct Stopped
    {
    };
    struct Stop
    {
        SetupStep step;
        bool newKeyHolds;
    };
    const Stop stops[] = {
        {SetupStep::Checked, false},  {SetupStep::FileWaiting, false}, {SetupStep::DatabaseChanged, false},
        {SetupStep::Committed, true}, {SetupStep::FilePlaced, true},
    };
    const QString elsewhere = dataDir() + u"/elsewhere.key"_s;
    QString current;
    for (const QString& path : {keyFilePath(), elsewhere}) {
        for (const Stop& stop : stops) {
            SCOPED_TRACE(path.toStdString() + " stopped at step " + std::to_string(int(stop.step)));
            // A hard key with its file at the usual path ...
            QFile::remove(elsewhere);
            current = setUpKey(2, current);
            const QByteArray oldFile = fileBytes(keyFilePath());
            ASSERT_EQ(oldFile.size(), 85);

            // ... replaced by a set-up that stops (as a kill would) after the step.
            KeySetup setup{.type = 2,
                           .key = GenerateKey(),
                           .keyFilePath = path,
                           .currentKey = current,
                           .examName = CurrentExam.ExamName,
                           .schoolYear = CurrentSchoolYear,
                           .stepHook = [&stop](SetupStep step) {
                               if (step == stop.step)
                                   throw Stopped{};
                           }};
            EXPECT_THROW(SaveKey(YearConnection, ExamCode, setup), Stopped);
            EXPECT_FALSE(YearConnection.inTransaction());
            if (stop.step == SetupStep::Committed) {
                // the database holds the new key, the path still the old file
                EXPECT_EQ(fileBytes(keyFilePath()), oldFile);
                EXPECT_TRUE(QFile::exists(keyfile::WaitingPath(path)));
            }

            // Opened again, by a connection of its own: exactly one key opens,
            // with the file at the stored path.
            db::Connection again = db::Connection::open(YearDbPath);
            const StoredKey s = ReadStoredKey(again, ExamCode);
            const bool oldOpens = CheckKey(s, current, current, s.fileName) == OpenCheck::Ok;
            const bool newOpens = CheckKey(s, setup.key, setup.key, s.fileName) == OpenCheck::Ok;
            EXPECT_EQ(oldOpens, !stop.newKeyHolds);
            EXPECT_EQ(newOpens, stop.newKeyHolds);
            EXPECT_EQ(s.fileName, stop.newKeyHolds ? path : keyFilePath());
            if (!stop.newKeyHolds) {
                EXPECT_EQ(fileBytes(keyFilePath()), oldFile);
                EXPECT_FALSE(QFile::exists(elsewhere));
            }
            EXPECT_FALSE(QFile::exists(keyfile::WaitingPath(path)));
            EXPECT_TRUE(QDir(dataDir()).entryList({u"*.tmp"_s}, QDir::Files).isEmpty());
            again.close();
            if (newOpens)
                current = setup.key;
        }
    }
}

TEST_F(AnonymisationKeyTest, AKeyFileThatCannotBeReplacedNowIsRefusedBeforeAnythingIsWritten)
{
    const QString key = setUpKey(2);
    const QVariantList before = keyColumns();
    const QString folderAtPath = dataDir() + u"/folder.key"_s;
    ASSERT_TRUE(QDir().mkpath(folderAtPath));
    setMode(keyFilePath(), 0444);
    for (const QString& path : {keyFilePath(), folderAtPath}) {
        SCOPED_TRACE(path.toStdString());
        QList<SetupStep> steps;
        KeySetup setup{.type = 2,
                       .key = GenerateKey(),
                       .keyFilePath = path,
                       .currentKey = key,
                       .stepHook = [&steps](SetupStep step) { steps << step; }};
        EXPECT_EQ(SaveKey(YearConnection, ExamCode, setup), SetupOutcome::FileNotWritten);
        EXPECT_EQ(steps, QList<SetupStep>{SetupStep::Checked});
        EXPECT_EQ(keyColumns(), before);
        EXPECT_TRUE(writingsLeftIn(dataDir()).isEmpty());
    }
    EXPECT_EQ(CheckKey(stored(), key, key, keyFilePath()), OpenCheck::Ok);
}

TEST_F(AnonymisationKeyTest, AKeyFileThatCannotTakeItsPlaceAfterTheCommitPutsTheOldKeyBack)
{
    // The path changes between the check and the placing (the commit step is
    // where the test changes it). The old key keeps its file at the usual
    // path throughout.
    struct Stopped
    {
    };
    const QString elsewhere = dataDir() + u"/elsewhere.key"_s;
    struct Case
    {
        const char* name;
        QString path;
        std::function<void()> spoil, mend;
        bool stopAfterPuttingBack; // as a kill would, before the waiting file goes
    };
    const Case cases[] = {
        {"the key file made read-only", keyFilePath(), [this] { setMode(keyFilePath(), 0444); },
         [this] { setMode(keyFilePath(), 0644); }, false},
        {"a folder put at a new path", elsewhere, [&elsewhere] { QDir().mkpath(elsewhere); },
         [&elsewhere] { QDir(elsewhere).removeRecursively(); }, false},
        {"read-only, stopped after putting back", keyFilePath(), [this] { setMode(keyFilePath(), 0444); },
         [this] { setMode(keyFilePath(), 0644); }, true},
    };
    const QString key = setUpKey(2);
    const QVariantList before = keyColumns();
    const QByteArray oldFile = fileBytes(keyFilePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeySetup setup{.type = 2,
                       .key = GenerateKey(),
                       .keyFilePath = c.path,
                       .currentKey = key,
                       .examName = CurrentExam.ExamName,
                       .schoolYear = CurrentSchoolYear,
                       .stepHook = [&c](SetupStep step) {
                           if (step == SetupStep::Committed)
                               c.spoil();
                           if (step == SetupStep::PutBack && c.stopAfterPuttingBack)
                               throw Stopped{};
                       }};
        if (c.stopAfterPuttingBack) {
            EXPECT_THROW(SaveKey(YearConnection, ExamCode, setup), Stopped);
            EXPECT_TRUE(QFile::exists(keyfile::WaitingPath(c.path)));
        } else {
            EXPECT_EQ(SaveKey(YearConnection, ExamCode, setup), SetupOutcome::FileNotWritten);
            EXPECT_FALSE(QFile::exists(keyfile::WaitingPath(c.path)));
        }
        EXPECT_FALSE(YearConnection.inTransaction());
        EXPECT_EQ(keyColumns(), before);
        EXPECT_EQ(CurrentExam.KeyPhachPassword1, before[1].toString());
        EXPECT_EQ(CurrentExam.KeyPhachFileName, keyFilePath());

        // Read again by another copy of the program: the old key opens with
        // the old file, the new one with none; a file left waiting by the
        // stop is removed, never placed.
        db::Connection again = db::Connection::open(YearDbPath);
        const StoredKey s = ReadStoredKey(again, ExamCode);
        EXPECT_EQ(s.fileName, keyFilePath());
        EXPECT_EQ(CheckKey(s, key, key, s.fileName), OpenCheck::Ok);
        EXPECT_EQ(CheckKey(s, setup.key, setup.key, s.fileName), OpenCheck::WrongKey);
        EXPECT_EQ(fileBytes(keyFilePath()), oldFile);
        EXPECT_TRUE(writingsLeftIn(dataDir()).isEmpty());
        again.close();
        c.mend();
    }
}

// Another copy of the program sets a key up just after this set-up's commit:
// its reading of the key places this set-up's waiting file, and its own
// set-up then replaces both. This set-up finds no file left to place; it held
// until the other, and is no failure: the other's key opens with its file.
TEST_F(AnonymisationKeyTest, ASetUpReplacedByAnotherProgramsBeforeItPlacedItsFileHeld)
{
    const QString key = setUpKey(2);
    const QString otherKey = GenerateKey();
    KeySetup other{.type = 2,
                   .key = otherKey,
                   .keyFilePath = keyFilePath(),
                   .currentKey = key,
                   .examName = CurrentExam.ExamName,
                   .schoolYear = CurrentSchoolYear};
    db::Connection otherProgram = db::Connection::open(YearDbPath);
    KeySetup setup{.type = 2,
                   .key = key,
                   .keyFilePath = keyFilePath(),
                   .currentKey = key,
                   .examName = CurrentExam.ExamName,
                   .schoolYear = CurrentSchoolYear,
                   .stepHook = [&](SetupStep step) {
                       if (step == SetupStep::Committed) {
                           ASSERT_EQ(SaveKey(otherProgram, ExamCode, other), SetupOutcome::Saved);
                       }
                   }};
    EXPECT_EQ(SaveKey(YearConnection, ExamCode, setup), SetupOutcome::Saved);

    const StoredKey s = ReadStoredKey(otherProgram, ExamCode);
    EXPECT_EQ(CheckKey(s, otherKey, otherKey, keyFilePath()), OpenCheck::Ok);
    EXPECT_FALSE(QFile::exists(keyfile::WaitingPath(keyFilePath())));
    EXPECT_TRUE(writingsLeftIn(dataDir()).isEmpty());
    otherProgram.close();
}

// Just after this set-up's commit, the file waiting beside the key file is
// another copy's, whose set-up was killed before it committed (written over
// this one's). It is never put in place for this set-up's secret: the old key
// is put back and opens with its old file, and the next reading removes the
// stranger's file.
TEST_F(AnonymisationKeyTest, AFileWaitingThatIsNotTheSetUpsOwnIsNeverPlaced)
{
    const QString key = setUpKey(2);
    const QVariantList before = keyColumns();
    const QByteArray oldFile = fileBytes(keyFilePath());
    const QByteArray stranger
        = *keyfile::KeyFileBytes(CurrentExam.ExamName, CurrentSchoolYear, GenerateKey(), 1, 2);
    KeySetup setup{.type = 2,
                   .key = GenerateKey(),
                   .keyFilePath = keyFilePath(),
                   .currentKey = key,
                   .examName = CurrentExam.ExamName,
                   .schoolYear = CurrentSchoolYear,
                   .stepHook = [&](SetupStep step) {
                       if (step == SetupStep::Committed) {
                           keyfile::PendingFile killed(keyfile::WaitingPath(keyFilePath()), stranger);
                           ASSERT_TRUE(killed.place());
                       }
                   }};
    EXPECT_EQ(SaveKey(YearConnection, ExamCode, setup), SetupOutcome::FileNotWritten);
    EXPECT_EQ(keyColumns(), before);
    EXPECT_EQ(fileBytes(keyFilePath()), oldFile);

    db::Connection again = db::Connection::open(YearDbPath);
    const StoredKey s = ReadStoredKey(again, ExamCode);
    EXPECT_EQ(CheckKey(s, key, key, s.fileName), OpenCheck::Ok);
    EXPECT_FALSE(QFile::exists(keyfile::WaitingPath(keyFilePath())));
    EXPECT_TRUE(writingsLeftIn(dataDir()).isEmpty());
    again.close();
}

TEST_F(AnonymisationKeyTest, ASetUpKeepsTheKeyFilesPermissionsAndANewFileFollowsTheUmask)
{
    QString key = setUpKey(2);
    const QString linked = dataDir() + u"/linked.key"_s;
    ASSERT_TRUE(QFile::link(keyFilePath(), linked));
    struct Case
    {
        QString path;
        int mode;
    };
    const Case cases[] = {{keyFilePath(), 0600}, {keyFilePath(), 0640}, {linked, 0600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(c.mode));
        setMode(keyFilePath(), c.mode);
        KeySetup setup{.type = 2,
                       .key = GenerateKey(),
                       .keyFilePath = c.path,
                       .currentKey = key,
                       .examName = CurrentExam.ExamName,
                       .schoolYear = CurrentSchoolYear};
        ASSERT_EQ(SaveKey(YearConnection, ExamCode, setup), SetupOutcome::Saved);
        key = setup.key;
        EXPECT_EQ(modeOf(keyFilePath()), c.mode);
        EXPECT_TRUE(QFileInfo(linked).isSymLink());
        EXPECT_EQ(CheckKey(stored(), key, key, c.path), OpenCheck::Ok);
    }
    // A new key file: 0666 less the umask.
    const mode_t umask = ::umask(027);
    const QString fresh = dataDir() + u"/fresh.key"_s;
    KeySetup setup{.type = 2, .key = GenerateKey(), .keyFilePath = fresh, .currentKey = key};
    const SetupOutcome outcome = SaveKey(YearConnection, ExamCode, setup);
    ::umask(umask);
    ASSERT_EQ(outcome, SetupOutcome::Saved);
    EXPECT_EQ(modeOf(fresh), 0640);
}

TEST_F(AnonymisationKeyTest, WhatAKilledWritingOfTheKeyFileLeftGoesAtTheNextReadingOrSetUp)
{
    const QString key = setUpKey(2);
    const QString elsewhere = dataDir() + u"/elsewhere.key"_s;
    // A kill while the new file or its waiting copy was being written leaves
    // the temporary file, holding the secret of a key never committed.
    const auto killedWriting = [](const QString& path) {
        for (const QString& target : {path, keyfile::WaitingPath(path)}) {
            QTemporaryFile file(target + u".XXXXXX.tmp"_s);
            file.setAutoRemove(false);
            ASSERT_TRUE(file.open());
            file.write(*keyfile::KeyFileBytes(u"Thi"_s, u"2026-2027"_s, GenerateKey(), 1, 2));
            ASSERT_TRUE(QFile::exists(file.fileName())); // named as the program's writing names it
        }
    };
    const QString foreign = keyFilePath() + u".copy.tmp"_s;
    QFile(foreign).open(QIODevice::WriteOnly);
    ASSERT_NO_FATAL_FAILURE(killedWriting(keyFilePath()));
    ASSERT_NO_FATAL_FAILURE(killedWriting(elsewhere));
    ASSERT_EQ(keyfile::LeftoverFiles(keyFilePath()).size(), 2);

    // The next reading of the key, by another copy of the program, removes
    // those beside the key's path; the key still opens with its file.
    {
        db::Connection again = db::Connection::open(YearDbPath);
        const StoredKey s = ReadStoredKey(again, ExamCode);
        EXPECT_TRUE(keyfile::LeftoverFiles(keyFilePath()).isEmpty());
        EXPECT_EQ(keyfile::LeftoverFiles(elsewhere).size(), 2);
        EXPECT_EQ(CheckKey(s, key, key, s.fileName), OpenCheck::Ok);
        again.close();
    }
    // A set-up at another path removes those beside that path before it
    // writes; a file of another's making stays.
    KeySetup setup{.type = 2,
                   .key = GenerateKey(),
                   .keyFilePath = elsewhere,
                   .currentKey = key,
                   .examName = CurrentExam.ExamName,
                   .schoolYear = CurrentSchoolYear};
    ASSERT_EQ(SaveKey(YearConnection, ExamCode, setup), SetupOutcome::Saved);
    EXPECT_TRUE(keyfile::LeftoverFiles(elsewhere).isEmpty());
    EXPECT_EQ(QDir(dataDir()).entryList({u"*.tmp"_s}, QDir::Files), QStringList{QFileInfo(foreign).fileName()});
    EXPECT_FALSE(QFile::exists(keyfile::WaitingPath(elsewhere)));
    EXPECT_EQ(CheckKey(stored(), setup.key, setup.key, elsewhere), OpenCheck::Ok);
}

TEST_F(AnonymisationKeyTest, EachStepChecksLevelStageAndKeyStateItself)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool setup, openClose;
    };
    const Case cases[] = {
        {"stage in progress, key closed", [] {}, true, false},
        {"key open", [] { YearConnection.execute(u"UPDATE exmInfo SET KeyPhachStatus = 1"_s); }, false, false},
        {"data entry operator", [] { CurrentUserLevel = 1; }, false, false},
        {"no bags and codes", [] { YearConnection.execute(u"UPDATE exmInfo SET KeyPhach = 0"_s); }, false, false},
        {"stage of marks", [] { CurrentExam.ExamStatus = 4; }, false, true},
        {"stage of marks, key open",
         [] {
             CurrentExam.ExamStatus = 4;
             YearConnection.execute(u"UPDATE exmInfo SET KeyPhachStatus = 1"_s);
         },
         false, true},
        {"stage of marks, no exam loaded",
         [] {
             CurrentExam.ExamStatus = 4;
             ExamDataStatus = 0;
         },
         false, false},
    };
    setUpKey(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YearConnection.execute(u"UPDATE exmInfo SET KeyPhach = 1, KeyPhachStatus = 0"_s);
        CurrentExam.ExamStatus = 3;
        CurrentUserLevel = 0;
        ExamDataStatus = 1;
        c.change();
        EXPECT_EQ(SetupAllowed(stored()), c.setup);
        EXPECT_EQ(OpenCloseAllowed(stored()), c.openClose);
        if (!c.setup) {
            KeySetup setup{.type = 1, .key = GenerateKey()};
            EXPECT_EQ(SaveKey(YearConnection, ExamCode, setup), SetupOutcome::NotAllowed);
        }
    }
    // an exam without a key cannot be opened or closed
    CurrentExam.ExamStatus = 4;
    YearConnection.execute(u"UPDATE exmInfo SET KeyPhach = 1, KeyPhachType = 0"_s);
    EXPECT_FALSE(OpenCloseAllowed(stored()));
}

TEST_F(AnonymisationKeyTest, StateFlipsOnlyOnceTheDatabaseTookIt)
{
    setUpKey(1);
    EXPECT_EQ(FlipKeyStatus(YearConnection, ExamCode, 0), 1);
    EXPECT_EQ(info(u"KeyPhachStatus"_s).toInt(), 1);
    EXPECT_EQ(CurrentExam.KeyPhachStatus, 1);

    YearConnection.execute(u"CREATE TEMP TRIGGER refuseKey BEFORE UPDATE ON exmInfo "
                           u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    EXPECT_THROW(FlipKeyStatus(YearConnection, ExamCode, 1), db::DbException);
    EXPECT_EQ(CurrentExam.KeyPhachStatus, 1);
    YearConnection.execute(u"DROP TRIGGER refuseKey"_s);

    EXPECT_EQ(FlipKeyStatus(YearConnection, ExamCode, 1), 0);
    EXPECT_EQ(CurrentExam.KeyPhachStatus, 0);
    // an exam that has no row changes nothing
    EXPECT_THROW(FlipKeyStatus(YearConnection, u"XX"_s, 0), db::DbException);
    EXPECT_EQ(CurrentExam.KeyPhachStatus, 0);
}

TEST_F(AnonymisationKeyTest, NoFileOrDatabaseHoldsTheKeyInAReversibleForm)
{
    QStringList keys;
    keys << setUpKey(1);
    keys << setUpKey(2, keys.last());
    const QString archive = ExamArchivePath(ExamCode);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(archive).path()));
    ASSERT_TRUE(BackupExamData(YearConnection, archive));
    YearConnection.execute(u"PRAGMA wal_checkpoint(FULL)"_s);

    const QString files[] = {YearDbPath, archive, RegistryStore::location(), keyFilePath()};
    for (const QString& key : std::as_const(keys)) {
        QString bare = key;
        bare.remove(u'-');
        const QByteArray scrambled = keyfile::KeyFileBytes(u"x"_s, u"y"_s, key, 1, 2)->mid(keyfile::KeyFieldOffset, 14);
        const QByteArray utf16(reinterpret_cast<const char*>(key.utf16()), key.size() * 2);
        const QByteArray forms[]
            = {key.toLatin1(), bare.toLatin1(), key.toLower().toLatin1(), key.toLatin1().toHex(), utf16, scrambled};
        for (const QString& path : files) {
            const QByteArray bytes = fileBytes(path) + fileBytes(path + u"-wal"_s);
            ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();
            for (const QByteArray& form : forms)
                EXPECT_FALSE(bytes.contains(form)) << path.toStdString() << " holds " << form.toStdString();
        }
    }
}

} // namespace
