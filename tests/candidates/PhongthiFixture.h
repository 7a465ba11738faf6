#pragma once
// Fixture of the room-division tests: a small sample school whose
// school-year database holds the exam tables, emptied of groups and
// registrations and opened on the shared connections; a scripted message
// host that fails the test on any message it was not told to expect; every
// window unloaded afterwards.
//
// addGroup() writes a group; addCandidates() registers numbered candidates
// in a group (codes "<group>-001", …, numbers "<group>001", …, order index
// 1, 2, …); roomsOf() reads their rooms and seats back in number order.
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

class PhongthiFixture : public DataFixture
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

    void addGroup(const QString& code, const QString& name, int rooms = 0)
    {
        YearConnection.execute(
            QStringLiteral("INSERT INTO exmDSnhom (MaNhom, TenNhom, SLMonthi, SLPhongthi) VALUES (?, ?, 3, ?)"),
            {code, name, rooms});
    }

    static QString codeOf(const QString& group, int i)
    {
        return group + QStringLiteral("-") + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    }
    static QString numberOf(const QString& group, int i)
    {
        return group + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    }

    void addCandidates(const QString& group, int count)
    {
        db::Transaction t(YearConnection);
        db::Statement add(YearConnection,
                          QStringLiteral("INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, Gioitinh, "
                                         "SBD, SBDIndex) VALUES (?, ?, ?, '2010-03-0' || (? % 9 + 1), ? % 2, ?, ?)"));
        for (int i = 1; i <= count; ++i) {
            add.bindAll({codeOf(group, i), group, QStringLiteral("Học sinh %1").arg(i), i, i, numberOf(group, i), i});
            add.execute();
            add.reset();
        }
        t.commit();
    }

    // "room/seat" of each candidate of the group in number order ("-/-" for
    // Null).
    QStringList roomsOf(const QString& group)
    {
        QStringList out;
        db::Statement read(YearConnection,
                           QStringLiteral("SELECT PhongThi, SttPhongThi FROM exmDangKyThi "
                                          "WHERE MaNhom = ? ORDER BY SBDIndex, MaHocSinh"));
        read.bind(1, group);
        while (read.step()) {
            const auto text = [](const QVariant& v) { return v.isNull() ? QStringLiteral("-") : v.toString(); };
            out << text(read.value(0)) + QLatin1Char('/') + text(read.value(1));
        }
        return out;
    }

    QVariant roomCount(const QString& group)
    {
        return YearConnection.scalar(QStringLiteral("SELECT SLPhongthi FROM exmDSnhom WHERE MaNhom = ?"), {group});
    }

private:
    std::unique_ptr<ScriptedMessageScope> m_messages;
};

} // namespace testsupport
