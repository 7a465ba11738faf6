#pragma once
// Fixture of the operator and exam-stage tests: a small sample school whose
// school-year database holds the exam tables made by the data layer, opened
// on the shared connections; a scripted message host that fails the test on
// any message it was not told to expect; every window unloaded afterwards.
//
// setOperators() replaces the operators of exmUsers with the rows given
// (passwords given in clear are stored as hashes).
#include "data/CurrentExam.h"
#include "data/ExamWindowFixture.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <optional>

namespace testsupport {

struct OperatorSpec
{
    QVariant userId;                      // Null: no ID
    QString userName;
    int level = 0;
    std::optional<QString> password = std::nullopt;   // none: Null; a text: stored as its hash
    bool enablePassword = true;
};

class OperatorTestFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 12, .seed = 3}));
    }

    void setOperators(const QList<OperatorSpec>& operators)
    {
        YearConnection.execute(QStringLiteral("DELETE FROM exmUsers"));
        for (const OperatorSpec& o : operators) {
            const QVariant password =
                o.password ? QVariant(HashPassword(*o.password)) : QVariant();
            YearConnection.execute(
                QStringLiteral("INSERT INTO exmUsers (UserID, UserName, UserLevel, Password, EnablePassword) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {o.userId, o.userName, o.level, password, o.enablePassword});
        }
    }

    // "name=ID" of the level's operators in ID text order ("-" for no ID).
    QStringList idsOf(int level)
    {
        QStringList out;
        db::Statement read(YearConnection,
                           QStringLiteral("SELECT UserName, UserID FROM exmUsers WHERE UserLevel = ? "
                                          "ORDER BY UserID, UserName"));
        read.bindAll({level});
        while (read.step()) {
            const QVariant id = read.value(1);
            out << read.value(0).toString() + QStringLiteral("=")
                    + (id.isNull() ? QStringLiteral("-") : id.toString());
        }
        return out;
    }

    QVariant column(const QString& userName, const QString& name)
    {
        return YearConnection.scalar(QStringLiteral("SELECT ") + name
                                         + QStringLiteral(" FROM exmUsers WHERE UserName = ?"),
                                     {userName});
    }

    qint64 operatorCount()
    {
        return YearConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM exmUsers")).toLongLong();
    }

};

} // namespace testsupport
