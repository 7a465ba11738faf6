#pragma once
// Fixture of the mark-entry tests: a small sample school with empty exam
// tables, an exam at the stage of mark entry, and group 01 "Khối 10" with
// the numeric subject TOAN and the letter-marked TD:
//
//   room 1: HS01 seat 1 (sat), HS02 seat 2 (absent), HS03 seat 3 (sat, TOAN
//           7.5 stored), HS04 seat 4 (sat, TOAN 9.3 stored)
//   room 2: HS05 seat 1 (sat), HS06 seat 2 (sat)
//
// Every candidate has exam-day records of both subjects and, except HS02,
// an anonymisation code of TOAN (P + room + seat); TOAN has the bags T01 (3
// papers) and T02 (2 papers). Every write to exmDiem is logged in
// markLog() ("I HS01", "U HS04", "D HS03").
#include "data/CurrentExam.h"
#include "data/ExamWindowFixture.h"
#include "data/SchoolSettings.h"
#include "examday/frmNhomMonthi.h"

#include <QStringList>
#include <QVariant>

namespace testsupport {

using namespace Qt::StringLiterals;

class MarkEntryFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 12}));
        for (const char* table :
             {"exmPhach", "exmTuibaithi", "exmDiem", "exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom"})
            YearConnection.execute(u"DELETE FROM "_s + QString::fromLatin1(table));
        ResetNhomMonthiState();
        ExamDataStatus = 1;
        CurrentExam.ExamStatus = 4;
        CurrentExam.MarkInputType = 1;
        CurrentUserLevel = 1;
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES ('01', 'Khối 10')"_s);
        YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType) VALUES "
                               u"('01', 'TOAN', 1), ('01', 'TD', 2)"_s);
        const struct
        {
            const char16_t* pupil;
            int room;
            int seat;
            bool sat;
        } candidates[] = {{u"HS01", 1, 1, true}, {u"HS02", 1, 2, false}, {u"HS03", 1, 3, true},
                          {u"HS04", 1, 4, true}, {u"HS05", 2, 1, true},  {u"HS06", 2, 2, true}};
        for (const auto& c : candidates) {
            const QString pupil = QString::fromUtf16(c.pupil);
            YearConnection.execute(
                u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, SBD, PhongThi, SttPhongThi) "
                u"VALUES (?, '01', ?, ?, ?, ?)"_s,
                {pupil, QString(u"Tên "_s + pupil), QString(u"A0"_s + pupil.right(2)), c.room, c.seat});
            for (const QString& subject : {u"TOAN"_s, u"TD"_s})
                YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES (?, ?, ?)"_s,
                                       {subject, pupil, c.sat ? -1 : 0});
            if (c.sat)
                YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, 'TOAN', ?)"_s,
                                       {pupil, u"P%1%2"_s.arg(c.room).arg(c.seat)});
        }
        YearConnection.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) VALUES "
                               u"('01', 'TOAN', 1, ' T01 ', 3), ('01', 'TOAN', 2, 'T02', 2)"_s);
        YearConnection.execute(u"CREATE TEMP TABLE MarkLog (Entry TEXT)"_s);
        for (const char* kind : {"INSERT", "UPDATE", "DELETE"}) {
            const QString k = QString::fromLatin1(kind);
            const QString row = k == u"DELETE"_s ? u"OLD"_s : u"NEW"_s;
            YearConnection.execute(u"CREATE TEMP TRIGGER MarkLog"_s + k + u" AFTER "_s + k
                                   + u" ON exmDiem BEGIN INSERT INTO MarkLog VALUES ('"_s + k.left(1) + u" ' || "_s
                                   + row + u".MaHocSinh); END"_s);
        }
        addMark(u"HS03"_s, u"TOAN"_s, 7.5);
        addMark(u"HS04"_s, u"TOAN"_s, 9.3);
    }

    void TearDown() override
    {
        ExamWindowFixture::TearDown();
        ResetNhomMonthiState();
    }

    void choose(const QString& group, const QString& subject)
    {
        frmNhomMonthi::p_MaNhom = group;
        frmNhomMonthi::p_TenNhom = u"Khối 10"_s;
        frmNhomMonthi::p_MaMon = subject;
        frmNhomMonthi::p_TenMon = subject == u"TD"_s ? u"Thể dục"_s : u"Toán"_s;
    }

    void addMark(const QString& pupil, const QString& subject, const QVariant& mark)
    {
        YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, ?, ?)"_s,
                               {pupil, subject, mark});
        YearConnection.execute(u"DELETE FROM MarkLog"_s);
    }

    // The stored mark ("" none, "null" for a Null mark).
    QString mark(const QString& pupil, const QString& subject = u"TOAN"_s)
    {
        db::Statement read(YearConnection, u"SELECT MarkValue FROM exmDiem WHERE MaHocSinh = ? AND MaMon = ?"_s);
        read.bind(1, pupil);
        read.bind(2, subject);
        if (!read.step())
            return {};
        return read.value(0).isNull() ? u"null"_s : QString::number(read.value(0).toDouble(), 'g', 17);
    }

    QStringList markLog()
    {
        QStringList out;
        db::Statement read(YearConnection, u"SELECT Entry FROM MarkLog ORDER BY rowid"_s);
        while (read.step())
            out << read.value(0).toString();
        out.sort();
        return out;
    }
};

} // namespace testsupport
