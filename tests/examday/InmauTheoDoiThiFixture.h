#pragma once
// Fixture of the exam-forms tests: a small sample school whose school-year
// database holds the exam tables, opened on the shared connections, with no
// groups, subjects or registrations until a test adds them; the report state
// and registrations at their start values; a scripted message host that
// fails the test on any message it was not told to expect; every window
// unloaded afterwards.
#include "common/DataFont.h"
#include "data/DataFixture.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "support/FailOnUnexpected.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

class InmauTheoDoiThiFixture : public DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ResetReportState();
        reports::clearRegistrations();
        writeSchool({.pupils = 12, .seed = 5});
        openSchoolConnections(3);
        DataFont = FontSpec{QStringLiteral("Times New Roman"), 11};
        m_messages = std::make_unique<ScriptedMessageScope>(testsupport::failOnUnexpected);
        ASSERT_EQ(PrepareExamTables(YearConnection), ExamTablesStatus::Ready);
        for (const char* table : {"exmDiem", "exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom"})
            YearConnection.execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    }

    void TearDown() override
    {
        for (QWidget* w : Forms::loaded())
            if (w != Forms::mainWindow())
                Forms::unload(w);
        Forms::deleteUnloaded();
        reports::clearRegistrations();
        m_messages.reset();
        ResetReportState();
        ResetSchoolSettingsState();
        DataFixture::TearDown();
    }

    msgbox::ScriptedMessageHost& messages() { return m_messages->host(); }

    void addGroup(const QString& code, const QString& name, const QVariant& rooms)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDSnhom (MaNhom, TenNhom, SLPhongthi) VALUES (?, ?, ?)"),
                               {code, name, rooms});
    }

    // The subject (added to the school year's subjects when missing) examined
    // in the group; regulation 2 marks it with letters.
    void addSubject(const QString& group, const QString& code, const QString& name, int order, int regulation = 1)
    {
        YearConnection.execute(
            QStringLiteral("INSERT OR IGNORE INTO mDSMonhoc (Mamon, Tenmon, STTMon) VALUES (?, ?, ?)"),
            {code, name, order});
        YearConnection.execute(
            QStringLiteral("INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType) VALUES (?, ?, ?)"),
            {group, code, regulation});
    }

    void registerCandidate(const QString& pupil, const QString& group, const QString& number, int room,
                           const QVariant& seat, const QString& name = QStringLiteral("Nguyễn Văn An"),
                           const QVariant& born = QStringLiteral("2004-03-05"), bool male = true)
    {
        YearConnection.execute(
            QStringLiteral("INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, Gioitinh, SBD, PhongThi, "
                           "SttPhongThi) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {pupil, group, name, born, male ? -1 : 0, number, room, seat});
    }

    // `perRoom` candidates in each listed room, seats from 1, codes P<room>_<seat>.
    void fillRooms(const QString& group, std::initializer_list<int> rooms, int perRoom)
    {
        for (const int room : rooms)
            for (int seat = 1; seat <= perRoom; ++seat)
                registerCandidate(QStringLiteral("P%1_%2_%3").arg(group).arg(room).arg(seat), group,
                                  QStringLiteral("S%1%2").arg(room, 2, 10, QChar(u'0')).arg(seat, 2, 10, QChar(u'0')),
                                  room, seat);
    }

private:
    std::unique_ptr<ScriptedMessageScope> m_messages;
};

} // namespace testsupport
