#pragma once
// Fixture of the overall summary's tests: a small sample school with empty
// exam tables and three subjects of its own, and an exam whose figures are
// worked out by hand beside each candidate (fillExam):
//
//   group 01: S1 "Toán" numeric, S2 "Văn" numeric, S3 "Giáo dục" letter-marked
//   group 02: S1
//   group 03: S1, no marks at all
//   group 04: no subject, one mark
//
// Default letter grades: G from 9, K (A) from 7, D (B) from 5, KD below.
#include "data/ExamWindowFixture.h"
#include "data/SchoolSettings.h"

#include <QVariant>

#include <optional>

namespace testsupport {

using namespace Qt::StringLiterals;

class OverallSummaryFixture : public ExamWindowFixture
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
        // Listed in the display order S1, S2, S3 although their codes sort
        // otherwise under another order.
        const struct
        {
            const char16_t* code;
            const char16_t* name;
            int order;
        } subjects[] = {{u"S1", u"Toán", 901}, {u"S2", u"Văn", 902}, {u"S3", u"Giáo dục", 903}};
        for (const auto& s : subjects)
            YearConnection.execute(u"INSERT INTO mDSMonhoc (Mamon, Tenmon, STTMon) VALUES (?, ?, ?)"_s,
                                   {QString::fromUtf16(s.code), QString::fromUtf16(s.name), s.order});
    }

    void addGroup(const QString& code, const QString& name)
    {
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES (?, ?)"_s, {code, name});
    }
    void addSubject(const QString& group, const QString& subject, int regulationType)
    {
        YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType) VALUES (?, ?, ?)"_s,
                               {group, subject, regulationType});
    }
    void addCandidate(const QString& pupil, const QString& group, const QVariant& room)
    {
        YearConnection.execute(
            u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, PhongThi) VALUES (?, ?, 'HS', ?)"_s,
            {pupil, group, room});
    }
    // The exam-day record of a subject (sat or not) and, unless `mark` is
    // absent, its mark row (QVariant() for a Null mark).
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

    void fillExam()
    {
        addGroup(u"01"_s, u"Khối 10"_s);
        addGroup(u"02"_s, u"Khối 11"_s);
        addGroup(u"03"_s, u"Khối 12"_s);
        addGroup(u"04"_s, u"Khối 9"_s);
        addSubject(u"01"_s, u"S3"_s, 2);
        addSubject(u"01"_s, u"S2"_s, 1);
        addSubject(u"01"_s, u"S1"_s, 1);
        addSubject(u"02"_s, u"S1"_s, 1);
        addSubject(u"03"_s, u"S1"_s, 1);

        // Room 1: S1 (8 + 6 + 5.5) / 3 = 6.5; S2 7.3 alone (A2 absent with a
        // mark, A3's mark Null); S3 (9 + 7) / 2 = 8 → K; total 21.8 / 3.
        addCandidate(u"A1"_s, u"01"_s, 1);
        sat(u"A1"_s, u"S1"_s, true, 8);
        sat(u"A1"_s, u"S2"_s, true, 7.3);
        sat(u"A1"_s, u"S3"_s, true, 9);
        sat(u"A1"_s, u"LY"_s, true, 2); // no subject of the group
        addCandidate(u"A2"_s, u"01"_s, 1);
        sat(u"A2"_s, u"S1"_s, true, 6);
        sat(u"A2"_s, u"S2"_s, false, 10);
        sat(u"A2"_s, u"S3"_s, true, 7);
        addCandidate(u"A3"_s, u"01"_s, 1);
        sat(u"A3"_s, u"S1"_s, true, 5.5);
        sat(u"A3"_s, u"S2"_s, true, QVariant());
        // Room 2: S1 (7 + 6) / 2 = 6.5 (B3's mark has no exam-day record);
        // S2 6.5; S3 4 → KD; total 17 / 3.
        addCandidate(u"B1"_s, u"01"_s, 2);
        sat(u"B1"_s, u"S1"_s, true, 7);
        sat(u"B1"_s, u"S2"_s, true, 6.5);
        sat(u"B1"_s, u"S3"_s, true, 4);
        addCandidate(u"B2"_s, u"01"_s, 2);
        sat(u"B2"_s, u"S1"_s, true, 6);
        addCandidate(u"B3"_s, u"01"_s, 2);
        addMark(u"B3"_s, u"S1"_s, 10);
        // Room 0 is a room: S1 4.
        addCandidate(u"C1"_s, u"01"_s, 0);
        sat(u"C1"_s, u"S1"_s, true, 4);
        // Room 3: only a Null mark, so no figure at all.
        addCandidate(u"D1"_s, u"01"_s, 3);
        sat(u"D1"_s, u"S2"_s, true, QVariant());
        // Without a room: counts nowhere.
        addCandidate(u"N1"_s, u"01"_s, QVariant());
        sat(u"N1"_s, u"S1"_s, true, 10);
        sat(u"N1"_s, u"S2"_s, true, 10);
        // Group 02, room 1: S1 1.
        addCandidate(u"E1"_s, u"02"_s, 1);
        sat(u"E1"_s, u"S1"_s, true, 1);
        // Group 03: a candidate who sat nothing. Group 04: a mark, no subject.
        addCandidate(u"F1"_s, u"03"_s, 1);
        sat(u"F1"_s, u"S1"_s, false, std::nullopt);
        addCandidate(u"G1"_s, u"04"_s, 1);
        sat(u"G1"_s, u"S1"_s, true, 5);
    }
};

} // namespace testsupport
