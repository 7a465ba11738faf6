#pragma once
// Fixture of the exam-group tests: a small sample school whose school-year
// database holds the exam tables, opened on the shared connections; a
// scripted message host that fails the test on any message it was not told
// to expect; every window unloaded afterwards.
//
// addGroup() writes a group row directly; codes() lists the stored codes in
// code order.
#include "data/DataFixture.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "support/FailOnUnexpected.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

class GroupListFixture : public DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        writeSchool({.pupils = 12, .seed = 5});
        openSchoolConnections(3);
        m_messages = std::make_unique<ScriptedMessageScope>(testsupport::failOnUnexpected);
        ASSERT_EQ(PrepareExamTables(YearConnection), ExamTablesStatus::Ready);
        YearConnection.execute(QStringLiteral("DELETE FROM exmDangKyThi"));
        YearConnection.execute(QStringLiteral("DELETE FROM exmPhanNhomMon"));
        YearConnection.execute(QStringLiteral("DELETE FROM exmDSnhom"));
    }

    void TearDown() override
    {
        for (QWidget* w : Forms::loaded())
            if (w != Forms::mainWindow())
                Forms::unload(w);
        Forms::deleteUnloaded();
        m_messages.reset();
        DataFixture::TearDown();
    }

    msgbox::ScriptedMessageHost& messages() { return m_messages->host(); }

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

private:
    std::unique_ptr<ScriptedMessageScope> m_messages;
};

} // namespace testsupport
