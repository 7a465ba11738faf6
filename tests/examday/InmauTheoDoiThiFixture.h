#pragma once
// Fixture of the exam-forms tests: a small sample school whose school-year
// database holds the exam tables, opened on the shared connections, with no
// groups, subjects or registrations until a test adds them; the report state
// and registrations at their start values; a scripted message host that
// fails the test on any message it was not told to expect; every window
// unloaded afterwards.
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "support/PrintWindowFixture.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace testsupport {

class InmauTheoDoiThiFixture : public PrintWindowFixture
{
protected:
    void SetUp() override
    {
        PrintWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openEmptyExam(
            {.pupils = 12, .seed = 5}, {"exmDiem", "exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom"}));
    }

    void TearDown() override
    {
        PrintWindowFixture::TearDown();
        ResetSchoolSettingsState();
    }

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
};

} // namespace testsupport
