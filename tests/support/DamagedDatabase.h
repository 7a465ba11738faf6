#pragma once
// Damage done to a sound SQLite file by patching its bytes, as a failing disk
// or an interrupted write leaves it: the tests make their damaged files from
// good ones rather than keep damaged files of their own.
#include "platform/db/Connection.h"

#include <QFile>
#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>
#include <utility>

namespace testsupport {

namespace detail {

inline quint32 headerField(QFile& file, qint64 offset)
{
    file.seek(offset);
    return qFromBigEndian<quint32>(file.read(4).constData());
}

} // namespace detail

// Gives the file free pages (rows written to a table of its own and deleted
// again, no VACUUM), then writes a page number far beyond the file's end into
// the header's first free-list trunk field (offset 32). The quick check
// refuses the file, while every table still reads and copies whole.
inline void breakFreeList(const QString& path)
{
    {
        db::Connection c = db::Connection::open(path);
        c.execute(QStringLiteral("CREATE TABLE scratch (b BLOB)"));
        for (int i = 0; i < 40; ++i)
            c.execute(QStringLiteral("INSERT INTO scratch VALUES (zeroblob(4000))"));
        c.execute(QStringLiteral("DELETE FROM scratch"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(detail::headerField(file, 36), 0u) << "the file has no free pages";
    const quint32 bogus = detail::headerField(file, 28) + 100000; // the page count, and far beyond it
    uchar bytes[4];
    qToBigEndian<quint32>(bogus, bytes);
    file.seek(32);
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes), 4), 4);
}

// The root page of a table or index and the file's page size.
inline std::pair<qint64, qint64> rootPage(const QString& path, const QString& name)
{
    db::Connection c = db::Connection::open(path, db::Connection::OpenMode::ReadOnly);
    const qint64 root
        = c.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {name}).toLongLong();
    return {root, c.scalar(QStringLiteral("PRAGMA page_size")).toLongLong()};
}

// Overwrites the root page of the table with bytes no page holds: the table
// cannot be read, so no copy of the file can be whole.
inline void overwriteRootPage(const QString& path, const QString& table)
{
    const auto [root, pageSize] = rootPage(path, table);
    ASSERT_GT(root, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek((root - 1) * pageSize);
    ASSERT_EQ(file.write(QByteArray(int(pageSize), char(0xA5))), pageSize);
}

// Makes an index whose root page is its only page hold one entry less (the
// page's cell count lowered by one): the table's rows read and copy, but the
// copy's index lacks a row, as the source's does.
inline void dropIndexEntry(const QString& path, const QString& index)
{
    const auto [root, pageSize] = rootPage(path, index);
    ASSERT_GT(root, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 page = (root - 1) * pageSize;
    file.seek(page);
    ASSERT_EQ(file.read(1), QByteArray(1, char(0x0A))) << "not an index leaf page";
    file.seek(page + 3);
    const quint16 cells = qFromBigEndian<quint16>(file.read(2).constData());
    ASSERT_GT(cells, 1);
    uchar bytes[2];
    qToBigEndian<quint16>(quint16(cells - 1), bytes);
    file.seek(page + 3);
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes), 2), 2);
}

} // namespace testsupport
