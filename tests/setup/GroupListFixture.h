#pragma once
// Fixture of the exam-group tests: a small sample school whose school-year
// database holds the exam tables, opened on the shared connections; a
// scripted message host that fails the test on any message it was not told
// to expect; every window unloaded afterwards.
//
// addGroup() writes a group row directly; codes() lists the stored codes in
// code order.
#include "data/ExamWindowFixture.h"
#include "data/SchoolData.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace testsupport {

class GroupListFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 12, .seed = 5}));
        YearConnection.execute(QStringLiteral("DELETE FROM exmDangKyThi"));
        YearConnection.execute(QStringLiteral("DELETE FROM exmPhanNhomMon"));
        YearConnection.execute(QStringLiteral("DELETE FROM exmDSnhom"));
    }

    void addGroup(const QString& code, const QVariant& name, const QVariant& symbol = {}, int subjects = 3,
                  int rooms = 0)
    {
        YearConnection.execute(
            QStringLiteral("INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi, SLPhongthi) VALUES (?, ?, ?, ?, ?)"),
            {code, name, symbol, subjects, rooms});
    }

    QStringList codes()
    {
        QStringList out;
        db::Statement read(YearConnection, QStringLiteral("SELECT MaNhom FROM exmDSnhom ORDER BY MaNhom"));
        while (read.step())
            out << read.value(0).toString();
        return out;
    }

    QVariant column(const QString& code, const QString& name)
    {
        return YearConnection.scalar(
            QStringLiteral("SELECT ") + name + QStringLiteral(" FROM exmDSnhom WHERE MaNhom = ?"), {code});
    }
};

} // namespace testsupport
