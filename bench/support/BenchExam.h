#pragma once
// A realistic exam in the working tables of a sample school, for the
// benchmarks: three groups of nine subjects, the first `candidates` pupils
// registered, 24 to a room, with exam-day records, marks, anonymisation codes
// and paper bags for every candidate and subject, and the exam state stored.
#include "platform/db/Connection.h"

#include <QString>

namespace benchsupport {

using namespace Qt::StringLiterals;

// The candidates of the archive and lock benchmarks, passed as their argument.
inline constexpr int SmallExam = 5000;
inline constexpr int MediumExam = 20000;
inline constexpr int LargeExam = 80000;

inline void FillBenchExam(db::Connection& c, int stage, int candidates)
{
    db::Transaction transaction(c);
    c.execute(u"INSERT INTO exmList (ExamCode, ExamDate, ExamName) VALUES ('KT01', '2026-12-15', 'HK1')"_s);
    c.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus, ExamDataType, MarkInputType, "
              u"VersionDB, Nienkhoa, KeyPhach) VALUES ('KT01', ?, '2026-12-15', ?, 0, 3, '2.0', '2026-2027', 1)"_s,
              {u"Kiểm tra học kỳ I"_s, stage});
    c.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES "
              u"('01', ?, 'A', 9), ('02', ?, 'B', 9), ('03', ?, 'C', 9)"_s,
              {u"Khối 10"_s, u"Khối 11"_s, u"Khối 12"_s});
    c.execute(u"CREATE TEMP TABLE subjects (MaMon TEXT, n INTEGER)"_s);
    c.execute(u"INSERT INTO subjects VALUES ('TO', 1), ('VA', 2), ('AV', 3), ('LY', 4), ('HO', 5), ('SI', 6), "
              u"('SU', 7), ('DI', 8), ('GD', 9)"_s);
    c.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi, ThoiGianThi, RegulationType, Coefficient) "
              u"SELECT g.MaNhom, s.MaMon, '2026-12-15 07:30:00', 90, 1, 1 FROM exmDSnhom g, subjects s"_s);
    c.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Gioitinh, SBD, SBDIndex, PhongThi, "
              u"SttPhongThi, MarkSum, MarkTotal) "
              u"SELECT Mahocsinh, printf('%02d', (rn - 1) % 3 + 1), Hoten, HotenIndex, -(rn % 2), "
              u"printf('K%05d', rn), rn, (rn - 1) / 3 / 24 + 1, (rn - 1) / 3 % 24 + 1, 60.5, 60.5 "
              u"FROM (SELECT *, row_number() OVER (ORDER BY Mahocsinh) AS rn FROM mDSHocsinh) LIMIT ?"_s,
              {candidates});
    c.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, KyLuat, SoToThi) "
              u"SELECT s.MaMon, k.MaHocSinh, -1, 0, 2 FROM exmDangKyThi k, subjects s"_s);
    c.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) "
              u"SELECT k.MaHocSinh, s.MaMon, (k.SBDIndex * 7 + s.n * 3) % 41 * 0.25 FROM exmDangKyThi k, subjects s"_s);
    c.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) "
              u"SELECT k.MaHocSinh, s.MaMon, printf('%s%05d', s.MaMon, k.SBDIndex) FROM exmDangKyThi k, subjects s"_s);
    c.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
              u"SELECT k.MaNhom, s.MaMon, k.PhongThi, s.MaMon || k.MaNhom || k.PhongThi, count(*) "
              u"FROM exmDangKyThi k, subjects s GROUP BY k.MaNhom, s.MaMon, k.PhongThi"_s);
    c.execute(u"DROP TABLE temp.subjects"_s);
    c.execute(u"UPDATE exmSYSVARS SET sDefault = '1' WHERE sVar = 'examDataStatus'"_s);
    transaction.commit();
}

// Empties what FillBenchExam fills (every key among these tables) and stores
// the state "no exam", so that an exam of another size can be filled in.
inline void EmptyBenchExam(db::Connection& c)
{
    db::ForeignKeysSuspended keys(c);
    db::Transaction transaction(c);
    for (const QString& table : {u"exmTuibaithi"_s, u"exmPhach"_s, u"exmDiem"_s, u"exmChitietThi"_s,
                                 u"exmDangKyThi"_s, u"exmPhanNhomMon"_s, u"exmDSnhom"_s, u"exmInfo"_s, u"exmList"_s})
        c.execute(u"DELETE FROM "_s + table);
    c.execute(u"UPDATE exmSYSVARS SET sDefault = '0' WHERE sVar = 'examDataStatus'"_s);
    transaction.commit();
}

} // namespace benchsupport
