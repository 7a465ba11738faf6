#pragma once
// Fixture of the statistics reads: a small sample school whose exam tables
// are emptied and filled with a hand-worked exam of one grade "T1":
//
//   groups   G1: ZT numeric ×2, ZV numeric ×1, ZL letter-marked
//            G2: ZT numeric ×1 (the subject with two coefficients), ZN numeric ×1, ZL and ZV
//                letter-marked (ZV numeric in G1)
//   classes  XA (G1: P1, P2), XB split (G1: P3, G2: P4), XC (G2: P5, P6),
//            XD (G1: P9, who sat nothing); P7 is registered (G1) but not a pupil of the year
//
//   pupil  ZT    ZV            ZN               result
//   P1     9     7.5           -                (18 + 7.5) / 3 = 8.5   Giỏi    (ZL: letter G)
//   P2     4     sat, no mark  -                8 / 3 → 2.7            Không đạt
//   P3     8     6.5           -                (16 + 6.5) / 3 = 7.5   Khá
//   P4     7     (letter 0)    5                (7 + 5) / 2 = 6        Trung bình  (ZV is letter-marked in G2)
//   P5     10    -             9                19 / 2 = 9.5           Giỏi
//   P6     5     -             absent           5 / 2 = 2.5            Không đạt
//   P7     3 (not in the year's pupil list: nowhere)
//   P9     mark row of ZT without a value; every record "did not sit"
#include "data/ExamWindowFixture.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"

#include <QVariant>

namespace testsupport {

using namespace Qt::StringLiterals;

class StatisticsQueriesFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 12}));
        for (const char* table :
             {"exmPhach", "exmDiem", "exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom", "rMarkRange"})
            YearConnection.execute(u"DELETE FROM "_s + QString::fromLatin1(table));
        fillExam();
    }

    void exec(const QString& sql, const db::Params& params = {}) { YearConnection.execute(sql, params); }

    void fillExam()
    {
        exec(u"INSERT INTO mDSKhoilop (Makhoilop, Tenkhoilop) VALUES ('T1', 'Khối thử')"_s);
        exec(u"INSERT INTO mDSGiaovien (Magiaovien, Hoten) VALUES ('GVX1', ' Cô Lan ')"_s);
        exec(u"INSERT INTO mDSLophoc (Tenlop, GiaovienCN) VALUES ('XA', 'GVX1'), ('XB', NULL), ('XC', NULL), "
             u"('XD', NULL)"_s);
        exec(u"INSERT INTO mPhanKhoiLop (MakhoiLop, TenLop) VALUES ('T1', 'XA'), ('T1', 'XB'), ('T1', 'XC'), "
             u"('T1', 'XD')"_s);
        exec(u"INSERT INTO mDSMonhoc (Mamon, Tenmon, STTMon) VALUES ('ZT', 'Toán', 91), ('ZV', 'Văn', 92), "
             u"('ZL', 'Thể dục', 93), ('ZN', 'Ngoại ngữ', 94)"_s);
        exec(u"INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES ('G1', 'Nhóm 1'), ('G2', 'Nhóm 2')"_s);
        exec(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType, Coefficient) VALUES "
             u"('G1', 'ZT', 1, 2), ('G1', 'ZV', 1, 1), ('G1', 'ZL', 2, 1), "
             u"('G2', 'ZT', 1, 1), ('G2', 'ZN', 1, 1), ('G2', 'ZL', 2, 1), ('G2', 'ZV', 2, 1)"_s);
        const struct
        {
            const char* pupil;
            const char* cls;
            const char* group;
            int room;
        } pupils[] = {{"P1", "XA", "G1", 1}, {"P2", "XA", "G1", 1}, {"P3", "XB", "G1", 1}, {"P4", "XB", "G2", 2},
                      {"P5", "XC", "G2", 2}, {"P6", "XC", "G2", 2}, {"P9", "XD", "G1", 1}};
        int index = 0;
        for (const auto& p : pupils) {
            exec(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Tenlop) VALUES (?, ?, ?)"_s,
                 {QString::fromLatin1(p.pupil), QString(u"HS "_s + QString::fromLatin1(p.pupil)),
                  QString::fromLatin1(p.cls)});
            exec(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, PhongThi, SBDIndex) VALUES (?, ?, ?, ?, ?)"_s,
                 {QString::fromLatin1(p.pupil), QString::fromLatin1(p.group), u"HS"_s, p.room, ++index});
        }
        exec(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, PhongThi) VALUES ('P7', 'G1', 'HS', 1)"_s);

        sat(u"P1"_s, u"ZT"_s, true, 9);
        sat(u"P1"_s, u"ZV"_s, true, 7.5);
        sat(u"P1"_s, u"ZL"_s, true, 9);
        sat(u"P2"_s, u"ZT"_s, true, 4);
        sat(u"P2"_s, u"ZV"_s, true, std::nullopt);
        sat(u"P3"_s, u"ZT"_s, true, 8);
        sat(u"P3"_s, u"ZV"_s, true, 6.5);
        sat(u"P4"_s, u"ZT"_s, true, 7);
        sat(u"P4"_s, u"ZV"_s, true, 0);
        sat(u"P4"_s, u"ZN"_s, true, 5);
        sat(u"P5"_s, u"ZT"_s, true, 10);
        sat(u"P5"_s, u"ZN"_s, true, 9);
        sat(u"P6"_s, u"ZT"_s, true, 5);
        sat(u"P6"_s, u"ZN"_s, false, QVariant());
        sat(u"P7"_s, u"ZT"_s, true, 3);
        sat(u"P9"_s, u"ZT"_s, false, QVariant());
        sat(u"P9"_s, u"ZV"_s, false, std::nullopt);
    }

    // The exam-day record and, unless `mark` is absent, the mark row (an
    // invalid QVariant() for a row without a value).
    void sat(const QString& pupil, const QString& subject, bool didSit, std::optional<QVariant> mark)
    {
        exec(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES (?, ?, ?)"_s,
             {subject, pupil, didSit ? -1 : 0});
        if (mark)
            exec(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, ?, ?)"_s, {pupil, subject, *mark});
    }
};

} // namespace testsupport
