#pragma once
// Fixture of the bag printout tests: a small sample school whose exam tables
// are emptied and opened on the shared connections, an exam with bags and
// codes at the stage "Tiến hành thi", an administrator at work, the data
// font set, the report state and registrations at their start values, a
// scripted message host failing on anything unexpected, and every window
// unloaded afterwards.
//
// addGroup() writes a group; addSubject() a subject (into the subject list)
// given to a group; addCandidate() registers a candidate in a room and seat
// and records which subjects of his group he sat; addBag(), addCode() and
// addMark() write a bag, a paper's code and a mark as stored.
#include "common/DataFont.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "support/PrintWindowFixture.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace testsupport {

class BagPagesFixture : public PrintWindowFixture
{
protected:
    void SetUp() override
    {
        PrintWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openEmptyExam(
            {.pupils = 12, .seed = 3},
            {"exmPhach", "exmTuibaithi", "exmDiem", "exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom"}));
        ExamDataStatus = 1;
        CurrentExam.ExamStatus = 3;
        CurrentExam.KeyPhach = 1;
        CurrentUserLevel = 0;
    }

    void addGroup(const QString& code, const QVariant& name)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES (?, ?)"), {code, name});
    }

    // regulation 2 marks the subject with letters.
    void addSubject(const QString& group, const QString& code, const QString& name, int regulation = 1)
    {
        YearConnection.execute(QStringLiteral("INSERT OR REPLACE INTO mDSMonhoc (Mamon, Tenmon) VALUES (?, ?)"),
                               {code, name});
        YearConnection.execute(
            QStringLiteral("INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType) VALUES (?, ?, ?)"),
            {group, code, regulation});
    }

    // A candidate of the group in the room and seat, numbered `number`, who
    // sat the subjects of `sat` (and missed the group's others).
    void addCandidate(const QString& code, const QString& group, int room, int seat, const QString& number,
                      const QStringList& sat)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, SBD, PhongThi, "
                                              "SttPhongThi) VALUES (?, ?, 'HS', ?, ?, ?)"),
                               {code, group, number, room, seat});
        YearConnection.execute(QStringLiteral("INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) "
                                              "SELECT MaMon, ?, 0 FROM exmPhanNhomMon WHERE MaNhom = ?"),
                               {code, group});
        for (const QString& subject : sat)
            YearConnection.execute(
                QStringLiteral("UPDATE exmChitietThi SET DaThi = -1 WHERE MaHocSinh = ? AND MaMon = ?"),
                {code, subject});
    }

    void addBag(const QString& group, const QString& subject, int room, const QString& code, int papers)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, "
                                              "SLbaithi) VALUES (?, ?, ?, ?, ?)"),
                               {group, subject, room, code, papers});
    }

    void addCode(const QString& pupil, const QString& subject, const QVariant& code)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, ?, ?)"),
                               {pupil, subject, code});
    }

    void addMark(const QString& pupil, const QString& subject, const QVariant& mark)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, ?, ?)"),
                               {pupil, subject, mark});
    }

    // Group 01 "Khối 10" with the subjects TOAN "Toán" and VAN "Văn"; three
    // rooms bagged for TOAN (room 3 stored first), room 2 without codes.
    // Room 1: H01 seat 1 (code T0102), H02 seat 2 (code T0101), H03 absent
    // with a code, H04 sat without a code. Room 3: H05 (code T0301).
    // Group 02 has a candidate of its own in room 1 with a code.
    void standardExam()
    {
        addGroup(QStringLiteral("01"), QStringLiteral("Khối 10"));
        addGroup(QStringLiteral("02"), QStringLiteral("Khối 11"));
        addSubject(QStringLiteral("01"), QStringLiteral("TOAN"), QStringLiteral("Toán"));
        addSubject(QStringLiteral("01"), QStringLiteral("VAN"), QStringLiteral("Văn"));
        addSubject(QStringLiteral("02"), QStringLiteral("TOAN"), QStringLiteral("Toán"));
        const QStringList toan{QStringLiteral("TOAN")};
        addCandidate(QStringLiteral("H01"), QStringLiteral("01"), 1, 1, QStringLiteral("A001"), toan);
        addCandidate(QStringLiteral("H02"), QStringLiteral("01"), 1, 2, QStringLiteral("A002"), toan);
        addCandidate(QStringLiteral("H03"), QStringLiteral("01"), 1, 3, QStringLiteral("A003"), {});
        addCandidate(QStringLiteral("H04"), QStringLiteral("01"), 1, 4, QStringLiteral("A004"), toan);
        addCandidate(QStringLiteral("H06"), QStringLiteral("01"), 2, 1, QStringLiteral("A006"), toan);
        addCandidate(QStringLiteral("H05"), QStringLiteral("01"), 3, 1, QStringLiteral("A005"), toan);
        addCandidate(QStringLiteral("K01"), QStringLiteral("02"), 1, 1, QStringLiteral("B001"), toan);
        addBag(QStringLiteral("01"), QStringLiteral("TOAN"), 3, QStringLiteral("ATOAN3"), 1);
        addBag(QStringLiteral("01"), QStringLiteral("TOAN"), 1, QStringLiteral("ATOAN1"), 3);
        addBag(QStringLiteral("01"), QStringLiteral("TOAN"), 2, QStringLiteral("ATOAN2"), 1);
        addBag(QStringLiteral("02"), QStringLiteral("TOAN"), 1, QStringLiteral("BTOAN1"), 1);
        addCode(QStringLiteral("H01"), QStringLiteral("TOAN"), QStringLiteral("T0102"));
        addCode(QStringLiteral("H02"), QStringLiteral("TOAN"), QStringLiteral("T0101"));
        addCode(QStringLiteral("H03"), QStringLiteral("TOAN"), QStringLiteral("T0100"));
        addCode(QStringLiteral("H05"), QStringLiteral("TOAN"), QStringLiteral("T0301"));
        addCode(QStringLiteral("K01"), QStringLiteral("TOAN"), QStringLiteral("B0101"));
    }
};

} // namespace testsupport
