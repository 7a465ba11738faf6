#pragma once
// Fixture of the mark summaries' tests: a small sample school with empty
// exam tables and a hand-worked exam (the figures are worked out beside the
// tests in MarkSummaryTest.cpp):
//
//   group 01 "Khối 10", 2 rooms counted, subjects TOAN and VAN (numbers) and
//   TD (letter marks):
//     room 1, seats 1-3: HS01, HS02, HS03;  room 2: HS04;
//     HS05 without a room, HS06 in room 0;
//   group 02: no subject, HS07 in room 1;
//   group 03: room count 0;  group 04: room count Null;
//   group 05: 2 rooms counted, no candidate;
//   group 0'6: a quote in its code, HS08 in room 7, subject TOAN.
#include "common/DataFont.h"
#include "common/MainWindowCommands.h"
#include "data/ExamWindowFixture.h"
#include "data/SchoolSettings.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"

#include <QVariant>

namespace testsupport {

using namespace Qt::StringLiterals;

class MarkSummaryFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 12}));
        for (const char* table :
             {"exmPhach", "exmDiem", "exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom"})
            YearConnection.execute(u"DELETE FROM "_s + QString::fromLatin1(table));
        LetterGrades = LetterGradeSet{}; // G 9 "G", A 7 "K", B 5 "D", C "KD"
        DataFont = FontSpec{u"Times New Roman"_s, 11};
        ResetReportState();
        reports::clearRegistrations();
        mainwin::MainWindowCommands::clear();
        fillExam();
    }

    void TearDown() override
    {
        ExamWindowFixture::TearDown();
        reports::clearRegistrations();
        mainwin::MainWindowCommands::clear();
        ResetReportState();
    }

    void addGroup(const QString& code, const QString& name, const QVariant& rooms)
    {
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, SLPhongthi) VALUES (?, ?, ?)"_s,
                               {code, name, rooms});
    }
    void addSubject(const QString& group, const QString& subject, int regulationType)
    {
        YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType) VALUES (?, ?, ?)"_s,
                               {group, subject, regulationType});
    }
    struct Pupil
    {
        QString code, group;
        QVariant room, seat, number, name, birth, gender, add, ex, total;
    };
    void addCandidate(const Pupil& p)
    {
        YearConnection.execute(
            u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, PhongThi, SttPhongThi, SBD, Hoten, "
            u"Ngaysinh, Gioitinh, MarkAdd, MarkEx, MarkTotal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {p.code, p.group, p.room, p.seat, p.number, p.name, p.birth, p.gender, p.add, p.ex, p.total});
    }
    void mark(const QString& pupil, const QString& subject, const QVariant& value)
    {
        YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, ?, ?)"_s,
                               {pupil, subject, value});
    }
    void examDay(const QString& pupil, const QString& subject, bool sat, int level = 0)
    {
        YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, KyLuat) VALUES (?, ?, ?, ?)"_s,
                               {subject, pupil, sat ? -1 : 0, level});
    }

    // 7.3 as a single-precision mark holds it.
    static double singleSevenThree() { return double(7.3f); }

    void fillExam()
    {
        const QVariant none;
        addGroup(u"01"_s, u"Khối 10"_s, 2);
        addGroup(u"02"_s, u"Khối 11"_s, 1);
        addGroup(u"03"_s, u"Khối 12"_s, 0);
        addGroup(u"04"_s, u"Khối 9"_s, none);
        addGroup(u"05"_s, u"Khối 8"_s, 2);
        addGroup(u"0'6"_s, u"Khối 7"_s, 1);
        addSubject(u"01"_s, u"TOAN"_s, 1);
        addSubject(u"01"_s, u"VAN"_s, 1);
        addSubject(u"01"_s, u"TD"_s, 2);
        addSubject(u"05"_s, u"TOAN"_s, 1);
        addSubject(u"0'6"_s, u"TOAN"_s, 1);

        addCandidate({u"HS01"_s, u"01"_s, 1, 1, u"A01"_s, u"Nguyễn Văn An"_s, u"2008-03-05"_s, -1, 0.5, none, 21.25});
        addCandidate({u"HS02"_s, u"01"_s, 1, 2, u"A02"_s, u"Trần Thị Bình"_s, none, none, 0, 1, singleSevenThree()});
        addCandidate({u"HS03"_s, u"01"_s, 1, 3, none, u"Lê Cường"_s, u"2008-12-31"_s, 0, none, none, none});
        addCandidate({u"HS04"_s, u"01"_s, 2, 1, u"A04"_s, u"Phạm Dũng"_s, none, -1, none, 0.25, 10});
        addCandidate({u"HS05"_s, u"01"_s, none, none, u"A05"_s, u"Võ Em"_s, none, -1, none, none, none});
        addCandidate({u"HS06"_s, u"01"_s, 0, 1, u"A06"_s, u"Đỗ Giang"_s, none, 0, none, none, none});
        addCandidate({u"HS07"_s, u"02"_s, 1, 1, u"B01"_s, u"Hồ Hà"_s, none, 0, none, none, none});
        addCandidate({u"HS08"_s, u"0'6"_s, 7, 1, u"C01"_s, u"Mai Khánh"_s, none, 0, none, none, 8});

        mark(u"HS01"_s, u"TOAN"_s, 7.5);
        mark(u"HS01"_s, u"VAN"_s, 6.25);
        mark(u"HS01"_s, u"TD"_s, 9); // exactly G's value
        mark(u"HS02"_s, u"TOAN"_s, singleSevenThree());
        mark(u"HS02"_s, u"TD"_s, 6.5);
        mark(u"HS03"_s, u"VAN"_s, 4); // absent, shown all the same
        mark(u"HS04"_s, u"TOAN"_s, 10);
        mark(u"HS08"_s, u"TOAN"_s, 8);

        examDay(u"HS01"_s, u"TOAN"_s, true);
        examDay(u"HS01"_s, u"VAN"_s, true, 1);
        examDay(u"HS01"_s, u"TD"_s, true);
        examDay(u"HS02"_s, u"TOAN"_s, true);
        examDay(u"HS02"_s, u"VAN"_s, false);
        examDay(u"HS02"_s, u"TD"_s, true, 3);
        examDay(u"HS03"_s, u"TOAN"_s, false);
        examDay(u"HS03"_s, u"VAN"_s, false, 2); // a level without sitting counts nowhere
    }
};

} // namespace testsupport
