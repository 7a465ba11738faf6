#pragma once
// Fixture of the totaliser's tests: a small sample school with empty exam
// tables and an exam row of the given scoring type, and a group of three
// subjects whose figures the tests work out by hand:
//
//   group 01: TO numeric, coefficient 2; VA numeric, coefficient 1;
//             TD letter-marked (coefficient 3, never applied)
//   group 02: TO numeric, coefficient 1
//
// Letter marks are stored as the mark values of the school's letter grades.
// Every candidate starts with a stale total (MarkSum = MarkTotal) of its own.
#include "data/ExamWindowFixture.h"
#include "data/SchoolSettings.h"

#include <QVariant>

#include <optional>

namespace testsupport {

using namespace Qt::StringLiterals;

class MarkTotalsFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 12}));
        for (const char* table :
             {"exmPhach", "exmDiem", "exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom", "exmInfo"})
            YearConnection.execute(u"DELETE FROM "_s + QString::fromLatin1(table));
        setScoringType(0);
    }

    void setScoringType(const QVariant& type)
    {
        YearConnection.execute(u"DELETE FROM exmInfo"_s);
        YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ScoringType) VALUES ('HK1', 'Học kỳ I', ?)"_s,
                               {type});
    }

    void addGroup(const QString& code, const QString& name)
    {
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES (?, ?)"_s, {code, name});
    }

    void addSubject(const QString& group, const QString& subject, int regulationType, int coefficient)
    {
        YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType, Coefficient) "
                               u"VALUES (?, ?, ?, ?)"_s,
                               {group, subject, regulationType, coefficient});
    }

    void addCandidate(const QString& pupil, const QString& group, const QVariant& room, const QVariant& staleTotal)
    {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, PhongThi, MarkSum, MarkTotal) "
                               u"VALUES (?, ?, 'HS', ?, ?, ?)"_s,
                               {pupil, group, room, staleTotal, staleTotal});
    }

    // The exam-day record of a subject (sat or not) and, unless `mark` is
    // absent, its mark row (an invalid QVariant() for a Null mark).
    void sat(const QString& pupil, const QString& subject, bool didSit, std::optional<QVariant> mark)
    {
        YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES (?, ?, ?)"_s,
                               {subject, pupil, didSit ? -1 : 0});
        if (mark)
            addMark(pupil, subject, *mark);
    }
    void addMark(const QString& pupil, const QString& subject, const QVariant& mark)
    {
        YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, ?, ?)"_s,
                               {pupil, subject, mark});
    }

    // MarkTotal of the candidate; MarkSum is checked to hold the same.
    QVariant total(const QString& pupil)
    {
        db::Statement read(YearConnection, u"SELECT MarkSum, MarkTotal FROM exmDangKyThi WHERE MaHocSinh = ?"_s);
        read.bind(1, pupil);
        if (!read.step())
            return u"no row"_s;
        EXPECT_EQ(read.value(0), read.value(1)) << pupil.toStdString();
        return read.value(1);
    }

    // The hand-worked exam (see the figures beside each candidate in
    // MarkTotalsTest.cpp).
    void fillExam()
    {
        addGroup(u"01"_s, u"Khối 10"_s);
        addGroup(u"02"_s, u"Khối 11"_s);
        addGroup(u"03"_s, u"Khối 12"_s); // no candidates, no rooms
        addSubject(u"01"_s, u"TO"_s, 1, 2);
        addSubject(u"01"_s, u"VA"_s, 1, 1);
        addSubject(u"01"_s, u"TD"_s, 2, 3);
        addSubject(u"02"_s, u"TO"_s, 1, 1);
        const int G = LetterGrades.G.markValue, A = LetterGrades.A.markValue;
        // HS01, room 1: 2 × 7.5 + 6.25, letter G.
        addCandidate(u"HS01"_s, u"01"_s, 1, 1.5);
        sat(u"HS01"_s, u"TO"_s, true, 7.5);
        sat(u"HS01"_s, u"VA"_s, true, 6.25);
        sat(u"HS01"_s, u"TD"_s, true, G);
        // HS02, room 1: 2 × 3.65 (7.3, which a single-precision sum holds
        // as 7.30000019), VA not sat with a Null mark (0), letter A.
        addCandidate(u"HS02"_s, u"01"_s, 1, 2.5);
        sat(u"HS02"_s, u"TO"_s, true, 3.65);
        sat(u"HS02"_s, u"VA"_s, false, QVariant());
        sat(u"HS02"_s, u"TD"_s, true, A);
        // HS03, room 1: sat VA, which has no mark row.
        addCandidate(u"HS03"_s, u"01"_s, 1, 99);
        sat(u"HS03"_s, u"TO"_s, true, 8);
        sat(u"HS03"_s, u"VA"_s, true, std::nullopt);
        // HS04, room 2: sat VA, whose mark is Null.
        addCandidate(u"HS04"_s, u"01"_s, 2, 50);
        sat(u"HS04"_s, u"TO"_s, true, 5);
        sat(u"HS04"_s, u"VA"_s, true, QVariant());
        // HS05, room 2: 2 × 9.5 + 4.75; sat the letter subject without a mark.
        addCandidate(u"HS05"_s, u"01"_s, 2, 5.5);
        sat(u"HS05"_s, u"TO"_s, true, 9.5);
        sat(u"HS05"_s, u"VA"_s, true, 4.75);
        sat(u"HS05"_s, u"TD"_s, true, QVariant());
        // HS06, room 2: no record, no mark.
        addCandidate(u"HS06"_s, u"01"_s, 2, 12);
        // HS07, room 2: 2 × 4; VA marked without an exam-day record and LY,
        // no subject of the group, do not count.
        addCandidate(u"HS07"_s, u"01"_s, 2, 7.5);
        sat(u"HS07"_s, u"TO"_s, true, 4);
        addMark(u"HS07"_s, u"VA"_s, 6);
        sat(u"HS07"_s, u"LY"_s, true, 10);
        // HS10, room 1: 2 × 0.1 + 0.1 (0.30000000000000004 in doubles).
        addCandidate(u"HS10"_s, u"01"_s, 1, 3.5);
        sat(u"HS10"_s, u"TO"_s, true, 0.1);
        sat(u"HS10"_s, u"VA"_s, true, 0.1);
        // HS09, room 3 of group 01 and HS08 of group 02: never ticked.
        addCandidate(u"HS09"_s, u"01"_s, 3, 33);
        sat(u"HS09"_s, u"TO"_s, true, 1);
        addCandidate(u"HS08"_s, u"02"_s, 1, 77);
        sat(u"HS08"_s, u"TO"_s, true, 6);
    }
};

} // namespace testsupport
