#include "platform/files/WholeFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <QScopeGuard>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The new file reaches the disk before it takes the old one's name, and the
// folder (the rename) after: a power loss leaves the old file or the new one.
TEST(ReplaceFile, FlushesTheFileBeforeTheRenameAndTheFolderAfter)
{
    testsupport::TempDir dir;
    const QString target = dir.file(QStringLiteral("Exam.exm"));
    const QString temporary = dir.file(QStringLiteral("Exam.abc123.tmp"));
    writeFile(target, "old");
    writeFile(temporary, "new");

    QStringList flushed;
    QByteArrayList underTheName;   // what the final name held at each flush
    files::setSyncObserver([&](const QString& path) {
        flushed << path;
        underTheName << readAll(target);
    });
    const auto restore = qScopeGuard([] { files::setSyncObserver({}); });
    ASSERT_FALSE(files::replaceFile(temporary, target).failed());

    EXPECT_EQ(flushed, (QStringList{temporary, QFileInfo(target).absolutePath()}));
    EXPECT_EQ(underTheName, (QByteArrayList{"old", "new"}));
    EXPECT_EQ(readAll(target), "new");
    EXPECT_FALSE(QFileInfo::exists(temporary));
}

TEST(ReplaceFile, AFailedReplacementLeavesTheOldFile)
{
    testsupport::TempDir dir;
    const QString target = dir.file(QStringLiteral("Exam.exm"));
    writeFile(target, "old");
    EXPECT_TRUE(files::replaceFile(dir.file(QStringLiteral("missing")), target).failed());
    EXPECT_EQ(readAll(target), "old");

    // A folder in the way of the name: the temporary file stays for its writer.
    const QString temporary = dir.file(QStringLiteral("new.tmp"));
    writeFile(temporary, "new");
    QDir(dir.path()).mkdir(QStringLiteral("taken"));
    writeFile(dir.file(QStringLiteral("taken/inside")), "x");
    EXPECT_EQ(files::replaceFile(temporary, dir.file(QStringLiteral("taken"))).cause, files::Cause::Folder);
    EXPECT_EQ(readAll(temporary), "new");
}

namespace {

const files::TemporaryKind Marked{".", "", "\x7FTSNtest"};

} // namespace

// Whatever its size and however it is handed over, the file holds exactly the bytes given:
// shorter than the mark, across the buffer's end, larger than the buffer in one piece.
TEST(WholeFile, WritesExactlyTheBytesGivenInAnyChunks)
{
    testsupport::TempDir dir;
    const QString target = dir.file(QStringLiteral("out.bin"));
    for (const qsizetype size : {0, 3, 8, 9, 65535, 65537, 300000}) {
        for (const qsizetype chunk : {1, 7, 4096, 100000}) {
            if (chunk == 1 && size > 70000)
                continue;
            SCOPED_TRACE(size);
            SCOPED_TRACE(chunk);
            QByteArray data(size, '\0');
            for (qsizetype i = 0; i < size; ++i)
                data[i] = char(i * 31 + i / 256);
            writeFile(target, "an older and longer file than some of the new ones");
            files::WholeFile file(target, Marked);
            ASSERT_FALSE(file.open().failed());
            for (qsizetype at = 0; at < size; at += chunk)
                ASSERT_FALSE(file.write(data.constData() + at, std::min(chunk, size - at)).failed());
            ASSERT_FALSE(file.commit().failed());
            EXPECT_TRUE(readAll(target) == data);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.bin")});
        }
    }
}

// The reason follows the error number, the same for every writer.
TEST(FileError, TheCauseFollowsTheErrorNumber)
{
    const struct
    {
        int error;
        files::Cause cause;
    } cases[] = {
        {EISDIR, files::Cause::Folder},         {ENOSPC, files::Cause::DiskFull},
        {EDQUOT, files::Cause::DiskFull},       {EFBIG, files::Cause::DiskFull},
        {EACCES, files::Cause::NoPermission},   {EPERM, files::Cause::NoPermission},
        {EROFS, files::Cause::NoPermission},    {ENOENT, files::Cause::FolderMissing},
        {EIO, files::Cause::Io},                {ENOMEM, files::Cause::OutOfMemory},
    };
    QStringList reasons;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const files::FileError e = files::FileError::fromErrno(c.error, files::FileError::Step::Write, QString());
        EXPECT_EQ(e.cause, c.cause);
        EXPECT_TRUE(e.reason().startsWith(files::reasonOf(c.cause)));
        EXPECT_TRUE(e.reason().endsWith(QStringLiteral("Tệp cũ (nếu có) vẫn được giữ nguyên.")));
        reasons << files::reasonOf(c.cause);
    }
    reasons.removeDuplicates();
    EXPECT_EQ(reasons.size(), 6); // one reason a cause
}
