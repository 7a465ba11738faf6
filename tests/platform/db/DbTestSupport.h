#pragma once
// Small helpers for the database layer's tests.
#include "platform/db/Connection.h"
#include "support/TempDir.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace dbtest {

inline QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Expects `call` to throw DbException with the given number.
template<typename F>
void expectError(qint32 number, F&& call)
{
    try {
        call();
        ADD_FAILURE() << "no DbException thrown, expected " << number;
    } catch (const db::DbException& e) {
        EXPECT_EQ(e.number(), number) << e.what();
        EXPECT_FALSE(e.description().isEmpty());
        EXPECT_TRUE(e.source().startsWith(QStringLiteral("Tessarin.Db"))) << e.what();
    }
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace dbtest
