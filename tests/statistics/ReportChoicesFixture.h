#pragma once
// Fixture of the statistics choosers: a small sample school whose exam tables
// are emptied and filled with an exam of two groups over four grades:
//
//   groups   G1: ZT and ZV marked with numbers, ZL with letters
//            G2: ZT and ZN marked with numbers, ZL with letters
//   grade T1 XA   P1 (G1) sat ZT, ZV;   P2 (G1) sat ZT
//            XB   P3 (G1) sat ZT;       P4 (G2) sat ZN        (split across the groups)
//            XL   P5 (G1) sat only ZL, the letter-marked subject
//            XS   P6 (G2) sat only ZV, which is no subject of his group
//   grade T2 XE   P8 (G1) registered, sat nothing
//   grade 0  X0   P0 (G1) sat ZT; XZ has pupils but no candidate
//   grade T3 XN   no candidate at all
//   grade T4 XT   P10 (G2) sat only ZL
//   class "X'Q" (grade T1) P9 (G2) sat ZN: a name with a quote
//   P7 is registered (G1, sat ZT) but not a pupil of the year: in no list.
// The sample school's own grades have no candidate left.
#include "data/ExamWindowFixture.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"

#include <QVariant>

namespace testsupport {

using namespace Qt::StringLiterals;

class ReportChoicesFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 12}));
        for (const char* table : {"exmDiem", "exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom", "exmInfo"})
            exec(u"DELETE FROM "_s + QString::fromLatin1(table));
        exec(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDataType) VALUES ('HK1', 'Thi thử', 0)"_s);
        fillExam();
    }

    void exec(const QString& sql, const db::Params& params = {}) { YearConnection.execute(sql, params); }

    void fillExam()
    {
        exec(u"DELETE FROM mDSKhoilop WHERE Makhoilop IN ('T1', 'T2', 'T3', 'T4', '0')"_s);
        exec(u"INSERT INTO mDSKhoilop (Makhoilop, Tenkhoilop) VALUES ('T2', 'Khối hai'), ('T1', 'Khối một'), "
             u"('0', 'Khối không'), ('T3', 'Khối ba'), ('T4', 'Khối bốn')"_s);
        exec(u"INSERT INTO mDSLophoc (Tenlop) VALUES ('XA'), ('XB'), ('XL'), ('XS'), ('XE'), ('X0'), ('XZ'), "
             u"('XN'), ('X''Q'), ('XT')"_s);
        exec(u"INSERT INTO mPhanKhoiLop (MakhoiLop, TenLop) VALUES ('T1', 'XA'), ('T1', 'XB'), ('T1', 'XL'), "
             u"('T1', 'XS'), ('T2', 'XE'), ('0', 'X0'), ('0', 'XZ'), ('T3', 'XN'), ('T1', 'X''Q'), ('T4', 'XT')"_s);
        exec(u"INSERT INTO mDSMonhoc (Mamon, Tenmon, STTMon) VALUES ('ZT', 'Toán', 91), ('ZV', 'Văn', 92), "
             u"('ZL', 'Thể dục', 93), ('ZN', 'Ngoại ngữ', 90)"_s);
        exec(u"INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES ('G1', 'Nhóm 1'), ('G2', 'Nhóm 2')"_s);
        exec(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType, Coefficient) VALUES "
             u"('G1', 'ZT', 1, 2), ('G1', 'ZV', 1, 1), ('G1', 'ZL', 2, 1), "
             u"('G2', 'ZT', 1, 1), ('G2', 'ZN', 1, 1), ('G2', 'ZL', 2, 1)"_s);
        const struct
        {
            const char* pupil;
            const char* cls; // nullptr: not a pupil of the year
            const char* group;
        } pupils[] = {{"P1", "XA", "G1"},  {"P2", "XA", "G1"},  {"P3", "XB", "G1"},   {"P4", "XB", "G2"},
                      {"P5", "XL", "G1"},  {"P6", "XS", "G2"},  {"P8", "XE", "G1"},   {"P0", "X0", "G1"},
                      {"P9", "X'Q", "G2"}, {"P10", "XT", "G2"}, {"P7", nullptr, "G1"}};
        for (const auto& p : pupils) {
            if (p.cls)
                exec(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Tenlop) VALUES (?, ?, ?)"_s,
                     {QString::fromLatin1(p.pupil), u"HS"_s, QString::fromUtf8(p.cls)});
            exec(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, PhongThi) VALUES (?, ?, 'HS', 1)"_s,
                 {QString::fromLatin1(p.pupil), QString::fromLatin1(p.group)});
        }
        exec(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Tenlop) VALUES ('PZ', 'HS', 'XZ'), ('PN', 'HS', 'XN')"_s);

        sat(u"P1"_s, u"ZT"_s);
        sat(u"P1"_s, u"ZV"_s);
        sat(u"P2"_s, u"ZT"_s);
        sat(u"P2"_s, u"ZV"_s, false);
        sat(u"P3"_s, u"ZT"_s);
        sat(u"P4"_s, u"ZN"_s);
        sat(u"P5"_s, u"ZL"_s);
        sat(u"P5"_s, u"ZT"_s, false);
        sat(u"P6"_s, u"ZV"_s);
        sat(u"P6"_s, u"ZT"_s, false);
        sat(u"P8"_s, u"ZT"_s, false);
        sat(u"P0"_s, u"ZT"_s);
        sat(u"P9"_s, u"ZN"_s);
        sat(u"P10"_s, u"ZL"_s);
        sat(u"P7"_s, u"ZT"_s);
    }

    void sat(const QString& pupil, const QString& subject, bool didSit = true)
    {
        exec(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES (?, ?, ?)"_s,
             {subject, pupil, didSit ? -1 : 0});
    }
};

} // namespace testsupport
