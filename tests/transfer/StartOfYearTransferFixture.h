#pragma once
// An exam of entered candidates (data type 1) with three groups: "01" with
// Toán, Ngữ văn (numeric) and Thể dục (letter-marked), "02" with Toán and
// "03" without candidates; the candidates of "01" cover every admission
// case, and the start-of-year list holds one of them in the target grade
// "10" and one in grade "11". Messages go to a scripted host that fails the
// test on a message it did not expect.
#include "data/ExamWindowFixture.h"

#include "common/MainWindowCommands.h"
#include "data/CurrentExam.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/text/VietTextHelper.h"

#include <QStringList>

namespace testsupport {

using namespace Qt::StringLiterals;

class StartOfYearTransferFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.charset = 1, .pupils = 12, .pointRegistry = false}));
        ASSERT_TRUE(ClearExamTables(YearConnection));
        YearConnection.execute(
            u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus, ExamDataType, "
            u"VersionDB, Nienkhoa, ScoringType) VALUES ('TS10', 'x', '2026-06-10', 2, 1, '2.0', ?, 1)"_s,
            {CurrentSchoolYear});
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES ('01', ?), ('02', ?), ('03', ?)"_s,
                               {enc(u"Nhóm <A>"_s), enc(u"Nhóm B"_s), enc(u"Nhóm C"_s)});
        YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType) VALUES "
                               u"('01', 'TOAN', 1), ('01', 'VAN', 1), ('01', 'TD', 2), ('02', 'TOAN', 1), "
                               u"('03', 'TOAN', 1)"_s);
        // code, total, Toán, Ngữ văn, Thể dục (letter: its grade's value)
        const struct
        {
            const char16_t* code;
            QVariant total, toan, van, td;
        } candidates[] = {
            {u"C01", 25, 8, 7.25, 9},      // admitted
            {u"C02", 20, 4.5, 8, 7},       // Toán below 5
            {u"C03", QVariant(), 9, 9, 9}, // no total yet
            {u"C04", 22, {}, {}, {}},      // no mark at all
            {u"C'05", 30, 9, 6, 4},        // Thể dục graded C
            {u"C06", 24, 7, 7, 7},         // stands in grade 11
            {u"C07", 23, 6, {}, 5},        // stands in grade 10, no Ngữ văn mark
            {u"C09", 12, 5, 5, 5},         // lowest total
        };
        for (const auto& c : candidates) {
            const QString code = QString::fromUtf16(c.code);
            YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, Gioitinh, "
                                   u"MarkTotal) VALUES (?, '01', ?, '2011-03-04', -1, ?)"_s,
                                   {code, enc(u"Học sinh "_s + code), c.total});
            const QVariant marks[] = {c.toan, c.van, c.td};
            const QString subjects[] = {u"TOAN"_s, u"VAN"_s, u"TD"_s};
            for (int i = 0; i < 3; ++i)
                if (marks[i].isValid())
                    YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, ?, ?)"_s,
                                           {code, subjects[i], marks[i]});
        }
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, MarkTotal) "
                               u"VALUES ('C08', '02', 'x', 30)"_s);
        YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES ('C08', 'TOAN', 9)"_s);
        resetList();
        ASSERT_TRUE(LoadCurrentExamInfo(YearConnection));
        ExamDataStatus = 1;
    }

    void TearDown() override
    {
        ExamWindowFixture::TearDown();
        mainwin::MainWindowCommands::clear();
    }

    QString enc(const QString& unicode) const { return VietTextHelper::encode(unicode, 1); }

    // The list back to its first state: C06 in grade 11, C07 in grade 10
    // with scores N1 1 and N3 1.5, nobody else of the exam.
    void resetList()
    {
        YearConnection.execute(u"DELETE FROM TempDShocsinh WHERE mahocsinh LIKE 'C%'"_s);
        YearConnection.execute(u"INSERT INTO TempDShocsinh (mahocsinh, hoten, ngaysinh, gioitinh, khoilop, N1, N3) "
                               u"VALUES ('C06', 'Sáu', NULL, 0, '11', NULL, NULL), "
                               u"('c07', 'Bảy cũ', '2010-01-01', 0, '10', 1, 1.5)"_s);
    }

    // The list's rows of the exam's codes: "code/grade/name/N1/N2/N3/N4/N5",
    // in code order (Null shown as "-").
    QStringList listRows() const
    {
        QStringList rows;
        db::Statement s(YearConnection,
                        u"SELECT mahocsinh, khoilop, hoten, N1, N2, N3, N4, N5 FROM TempDShocsinh "
                        u"WHERE mahocsinh LIKE 'C%' ORDER BY upper(mahocsinh)"_s);
        while (s.step()) {
            QStringList cells;
            for (int i = 0; i < 8; ++i)
                cells << (s.value(i).isNull() ? u"-"_s : s.value(i).toString());
            rows << cells.join(u'/');
        }
        return rows;
    }
    QStringList listCodes(const QString& grade) const
    {
        QStringList codes;
        db::Statement s(YearConnection,
                        u"SELECT mahocsinh FROM TempDShocsinh WHERE khoilop = ? AND mahocsinh LIKE 'C%' "
                        u"ORDER BY upper(mahocsinh)"_s);
        s.bindAll({grade});
        while (s.step())
            codes << s.value(0).toString();
        return codes;
    }
};

} // namespace testsupport
