#include "DbTestSupport.h"

#include "platform/db/DurableFile.h"

#include <QFileInfo>
#include <QScopeGuard>

using namespace dbtest;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The new file reaches the disk before it takes the old one's name, and the
// folder (the rename) after: a power loss leaves the old file or the new one.
TEST(DurableFile, FlushesTheFileBeforeTheRenameAndTheFolderAfter)
{
    testsupport::TempDir dir;
    const QString target = dir.file(QStringLiteral("Exam.exm"));
    const QString temporary = dir.file(QStringLiteral("Exam.abc123.tmp"));
    writeFile(target, "old");
    writeFile(temporary, "new");

    QStringList flushed;
    QByteArrayList underTheName;   // what the final name held at each flush
    db::setSyncObserver([&](const QString& path) {
        flushed << path;
        underTheName << readAll(target);
    });
    const auto restore = qScopeGuard([] { db::setSyncObserver({}); });
    db::replaceFile(temporary, target);

    EXPECT_EQ(flushed, (QStringList{temporary, QFileInfo(target).absolutePath()}));
    EXPECT_EQ(underTheName, (QByteArrayList{"old", "new"}));
    EXPECT_EQ(readAll(target), "new");
    EXPECT_FALSE(QFileInfo::exists(temporary));
}

TEST(DurableFile, AFailedReplacementLeavesTheOldFile)
{
    testsupport::TempDir dir;
    const QString target = dir.file(QStringLiteral("Exam.exm"));
    writeFile(target, "old");
    expectError(db::ErrorCode::GeneralFailure, [&] { db::replaceFile(dir.file(QStringLiteral("missing")), target); });
    EXPECT_EQ(readAll(target), "old");

    // A folder in the way of the name: the temporary file stays for its writer.
    const QString temporary = dir.file(QStringLiteral("new.tmp"));
    writeFile(temporary, "new");
    QDir(dir.path()).mkdir(QStringLiteral("taken"));
    writeFile(dir.file(QStringLiteral("taken/inside")), "x");
    expectError(db::ErrorCode::GeneralFailure, [&] { db::replaceFile(temporary, dir.file(QStringLiteral("taken"))); });
    EXPECT_EQ(readAll(temporary), "new");
}
