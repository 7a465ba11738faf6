#include "anonymise/KeyFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace keyfile;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QString Key = u"AB3D-9XYZ-0K7Q"_s;

} // namespace

TEST(KeyFileTest, WrittenFileHasTheLayoutAndReadsBackTheKey)
{
    testsupport::TempDir dir;
    const QString path = dir.file(u"KeyPhach.key"_s);
    ASSERT_TRUE(WriteKeyPhachFile(u"Thi hoc ky 1"_s, u"2026-2027"_s, Key, 1, 2, path));

    const QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 85);
    EXPECT_EQ(bytes.left(10), QByteArray("TSN 2.0000"));
    EXPECT_EQ(quint8(bytes.at(83)), 1);
    EXPECT_EQ(quint8(bytes.at(84)), 2);
    // the short exam name leaves plain blanks after its 12 scrambled bytes
    EXPECT_EQ(bytes.mid(22, 38), QByteArray(38, ' '));
    EXPECT_NE(bytes.mid(10, 12), QByteArray("Thi hoc ky 1"));
    // no text is written plain
    EXPECT_FALSE(bytes.contains("2026-2027"));
    EXPECT_FALSE(bytes.contains(Key.toLatin1()));
    EXPECT_EQ(ReadKeyPhachFile(path), Key);
    // nothing but the file is left in the folder
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"KeyPhach.key"_s});
}

TEST(KeyFileTest, FieldsAreCutAfterScramblingAndEveryPrintableCharacterComesBack)
{
    const auto longName = KeyFileBytes(QString(70, u'N'), u"2026-2027"_s, Key, 1, 2);
    const auto shortName = KeyFileBytes(QString(50, u'N'), u"2026-2027"_s, Key, 1, 2);
    ASSERT_TRUE(longName && shortName);
    EXPECT_EQ(longName->size(), 85);
    EXPECT_EQ(*longName, *shortName);

    // every printable single-byte character of a key field survives the round trip
    for (int c = 32; c <= 255; c += 14) {
        QString text;
        for (int i = 0; i < 14; ++i)
            text.append(QChar(char16_t(qMin(255, c + i))));
        const auto bytes = KeyFileBytes(u"x"_s, u"y"_s, text, 0, 2);
        ASSERT_TRUE(bytes) << c;
        EXPECT_EQ(KeyFromBytes(*bytes), text) << c;
    }
    // a control character lies below the fields' offsets and cannot be written
    EXPECT_FALSE(KeyFileBytes(u"a\u0001b"_s, u"2026-2027"_s, Key, 1, 2));
}

TEST(KeyFileTest, ReaderGivesTheEmptyTextForWhatIsNoKeyFile)
{
    testsupport::TempDir dir;
    const QByteArray good = *KeyFileBytes(u"Thi"_s, u"2026-2027"_s, Key, 1, 2);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool read; // the key comes back
    };
    QByteArray otherHeader = good;
    otherHeader.replace(0, 10, "XXXXXXXXXX");
    const Case cases[] = {
        {"nine bytes", good.left(9), false},
        {"empty", QByteArray(), false},
        {"key field cut short", good.left(80), false},
        {"header not checked", otherHeader, true},
        {"longer file read to its 85th byte", good + QByteArray(1000, 'z'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromLatin1(c.name) + u".key"_s);
        writeBytes(path, c.bytes);
        EXPECT_EQ(ReadKeyPhachFile(path), c.read ? Key : QString());
    }
    EXPECT_EQ(ReadKeyPhachFile(QString()), QString());
    EXPECT_EQ(ReadKeyPhachFile(dir.file(u"missing.key"_s)), QString());
    EXPECT_EQ(ReadKeyPhachFile(dir.path()), QString());
}

TEST(KeyFileTest, WritingReplacesAWholeFileOrLeavesTheEarlierOne)
{
    testsupport::TempDir dir;
    const QString path = dir.file(u"KeyPhach.key"_s);
    ASSERT_TRUE(WriteKeyPhachFile(u"Thi"_s, u"2026-2027"_s, Key, 1, 2, path));
    ASSERT_TRUE(WriteKeyPhachFile(u"Thi"_s, u"2026-2027"_s, u"ZZZZ-ZZZZ-ZZZZ"_s, 1, 2, path));
    EXPECT_EQ(ReadKeyPhachFile(path), u"ZZZZ-ZZZZ-ZZZZ"_s);

    // a text that cannot be scrambled fails before the earlier file is touched
    EXPECT_FALSE(WriteKeyPhachFile(u"\u0002"_s, u"2026-2027"_s, Key, 1, 2, path));
    EXPECT_EQ(ReadKeyPhachFile(path), u"ZZZZ-ZZZZ-ZZZZ"_s);

    // a folder that does not exist: false, nothing made
    const QString lost = dir.file(u"no-such-folder/KeyPhach.key"_s);
    EXPECT_FALSE(WriteKeyPhachFile(u"Thi"_s, u"2026-2027"_s, Key, 1, 2, lost));
    EXPECT_FALSE(QFile::exists(lost));
    EXPECT_FALSE(QDir(dir.file(u"no-such-folder"_s)).exists());
    EXPECT_FALSE(WriteKeyPhachFile(u"Thi"_s, u"2026-2027"_s, Key, 1, 2, QString()));

    // a pending file never placed leaves nothing behind
    {
        PendingFile pending(dir.file(u"other.key"_s), QByteArray("abc"));
        EXPECT_TRUE(pending.written());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"KeyPhach.key"_s});
}

TEST(KeyFileTest, LeftoversAreTheStoppedWritingsOfThePathAndItsWaitingFileOnly)
{
    testsupport::TempDir dir;
    const QString path = dir.file(u"KeyPhach.key"_s);
    ASSERT_TRUE(WriteKeyPhachFile(u"Thi"_s, u"2026-2027"_s, Key, 1, 2, path));
    const QByteArray keyBytes = *KeyFileBytes(u"Thi"_s, u"2026-2027"_s, Key, 1, 2);
    // The names that writings of the file and of its waiting file make, left
    // as a kill before they were placed leaves them.
    // (A writing whose file has no name until it is placed leaves one only
    // between its naming and its rename: named so.)
    const QStringList made = {u"KeyPhach.key.a1B2c3.tmp"_s, u"KeyPhach.key.new.d4E5f6.tmp"_s};
    for (const QString& name : std::as_const(made))
        writeBytes(dir.file(name), keyBytes);
    // Names of others' making, a folder and a link of the shape.
    const QStringList others = {
        u"KeyPhach.key.tmp"_s,
        u"KeyPhach.key.abc.tmp"_s,
        u"KeyPhach.key.AbCdEfG.tmp"_s,
        u"KeyPhach.key.AbC-Ef.tmp"_s,
        u"KeyPhach.key.new.new.AbCdEf.tmp"_s,
        u"KeyPhach.key.AbCdEf.tmp.bak"_s,
        u"KeyPhach.key.AbCdEf.TMP"_s,
        u"Other.key.AbCdEf.tmp"_s,
        u"xKeyPhach.key.AbCdEf.tmp"_s,
        u"KeyPhachXkey.AbCdEf.tmp"_s,
        u"KeyPhach.key.old.AbCdEf.tmp"_s,
    };
    for (const QString& name : others)
        writeBytes(dir.file(name), QByteArray("other"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"KeyPhach.key.QwErTy.tmp"_s));
    ASSERT_TRUE(QFile::link(path, dir.file(u"KeyPhach.key.LnKaBc.tmp"_s)));

    QStringList found;
    for (const QString& file : LeftoverFiles(path))
        found << QFileInfo(file).fileName();
    found.sort();
    EXPECT_EQ(found, made);
    {
        // A writing still under way, as another copy's would be, is no
        // leftover: neither listed nor removed.
        const PendingFile live(WaitingPath(path), keyBytes);
        ASSERT_EQ(LeftoverFiles(path).size(), 2);
        EXPECT_EQ(RemoveLeftoverFiles(path), 2);
        EXPECT_TRUE(LeftoverFiles(path).isEmpty());
        // (its file, where the file system gives it a name while it is written, stays)
        EXPECT_LE(QDir(dir.path()).entryList({u"KeyPhach.key.new.??????.tmp"_s}, QDir::Files).size(), 1);
        EXPECT_TRUE(live.written());
    }
    EXPECT_TRUE(LeftoverFiles(path).isEmpty());
    for (const QString& name : others)
        EXPECT_TRUE(QFile::exists(dir.file(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file(u"KeyPhach.key.QwErTy.tmp"_s)).isDir());
    EXPECT_TRUE(QFileInfo(dir.file(u"KeyPhach.key.LnKaBc.tmp"_s)).isSymLink());
    EXPECT_EQ(ReadKeyPhachFile(path), Key);

    EXPECT_TRUE(LeftoverFiles(QString()).isEmpty());
    EXPECT_EQ(RemoveLeftoverFiles(dir.file(u"no-such-folder/KeyPhach.key"_s)), 0);
}

// What is listed as left over is exactly what is removed, for a key path
// that is a link as for a plain one: the writings follow the link and leave
// their files beside the key file itself, never beside the link.
TEST(KeyFileTest, LeftoversListedAreThoseRemovedForAPlainAndALinkedPath)
{
    const QByteArray keyBytes = *KeyFileBytes(u"Thi"_s, u"2026-2027"_s, Key, 1, 2);
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked key path" : "plain key path");
        testsupport::TempDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath(u"real"_s) && QDir(dir.path()).mkpath(u"links"_s));
        const QString file = dir.file(u"real/KeyPhach.key"_s);
        ASSERT_TRUE(WriteKeyPhachFile(u"Thi"_s, u"2026-2027"_s, Key, 1, 2, file));
        const QString path = linked ? dir.file(u"links/KeyPhach.key"_s) : file;
        if (linked) {
            ASSERT_EQ(::symlink("../real/KeyPhach.key", QFile::encodeName(path).constData()), 0);
        }

        // The files two writings stopped by a kill leave, where they make them.
        // (a writing's file has no name until it is placed: named as it is then)
        const QStringList made = {dir.file(u"real/KeyPhach.key.a1B2c3.tmp"_s),
                                  dir.file(u"real/KeyPhach.key.new.d4E5f6.tmp"_s)};
        for (const QString& name : std::as_const(made))
            writeBytes(name, keyBytes);
        // The same names beside the link are no writing's: the user's own.
        QStringList kept;
        if (linked) {
            for (const QString& name : std::as_const(made)) {
                kept << dir.file(u"links/"_s + QFileInfo(name).fileName());
                writeBytes(kept.last(), keyBytes);
            }
        }

        QStringList listed = LeftoverFiles(path);
        listed.sort();
        EXPECT_EQ(listed, made);
        EXPECT_EQ(RemoveLeftoverFiles(path), made.size());
        for (const QString& name : std::as_const(made))
            EXPECT_FALSE(QFile::exists(name)) << name.toStdString();
        for (const QString& name : std::as_const(kept))
            EXPECT_EQ(readAll(name), keyBytes) << name.toStdString();
        EXPECT_TRUE(LeftoverFiles(path).isEmpty());
        EXPECT_EQ(ReadKeyPhachFile(path), Key);
    }
}

// A file named as a stopped writing's leftover is one only when it holds what
// such a writing holds, a key file's 85 bytes under its header: the user's own
// file of that name stays, whatever it holds.
TEST(KeyFileTest, AFileOfTheLeftoversNameWithOtherContentsStays)
{
    testsupport::TempDir dir;
    const QString path = dir.file(u"KeyPhach.key"_s);
    const QByteArray keyBytes = *KeyFileBytes(u"Thi"_s, u"2026-2027"_s, Key, 1, 2);
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool ours;
    } files[] = {
        {"KeyPhach.key.abc123.tmp", keyBytes, true},
        {"KeyPhach.key.new.Zx9Yw8.tmp", *KeyFileBytes(u"Khác"_s, u"2025-2026"_s, Key, 0, 2), true},
        {"KeyPhach.key.def456.tmp", QByteArray("ghi chu cua toi"), false},
        {"KeyPhach.key.ghi789.tmp", QByteArray(85, 'x'), false},
        {"KeyPhach.key.jkl012.tmp", keyBytes + '\n', false},
        {"KeyPhach.key.mno345.tmp", keyBytes.left(84), false},
        {"KeyPhach.key.pqr678.tmp", "TSN 2.0001" + keyBytes.mid(10), false},
        {"KeyPhach.key.stu901.tmp", QByteArray(), true}, // a writing killed before it wrote a byte
    };
    QStringList ours;
    for (const auto& f : files) {
        writeBytes(dir.file(QString::fromUtf8(f.name)), f.bytes);
        if (f.ours)
            ours << dir.file(QString::fromUtf8(f.name));
    }
    QStringList found = LeftoverFiles(path);
    found.sort();
    ours.sort();
    EXPECT_EQ(found, ours);
    EXPECT_EQ(RemoveLeftoverFiles(path), 3);
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString file = dir.file(QString::fromUtf8(f.name));
        EXPECT_EQ(QFile::exists(file), !f.ours);
        if (!f.ours) {
            EXPECT_EQ(readAll(file), f.bytes);
        }
    }
}
