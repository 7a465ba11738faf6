#pragma once
// A sample school whose start-of-year list holds admitted pupils of grades
// 10 to 12 (codes not in the pupil list), its school-year data open with the
// exam tables ready, and an exam of entered candidates (data type 1) with
// two groups, "01" and "02". Messages go to a scripted host that fails the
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

class NhomKhoiFixture : public ExamWindowFixture
{
protected:
    static constexpr int PerGrade = 25;

    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool(
            {.charset = charset(), .pupils = 60, .pointRegistry = false, .startOfYearPerGrade = PerGrade}));
        ASSERT_TRUE(ClearExamTables(YearConnection));
        YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus, ExamDataType, "
                               u"VersionDB, Nienkhoa) VALUES ('TS10', ?, '2026-06-10', 2, 1, '2.0', ?)"_s,
                               {enc(u"Tuyển sinh lớp 10"_s), CurrentSchoolYear});
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES ('01', ?, 'A', 3), "
                               u"('02', ?, 'B', 3)"_s,
                               {enc(u"Nhóm Tự nhiên"_s), enc(u"Nhóm Xã hội"_s)});
        ASSERT_TRUE(LoadCurrentExamInfo(YearConnection));
        ExamDataStatus = 1;
    }

    void TearDown() override
    {
        ExamWindowFixture::TearDown();
        mainwin::MainWindowCommands::clear();
    }

    // The data character set of the sample school (TCVN3 shows recoding).
    virtual int charset() const { return 1; }
    QString enc(const QString& unicode) const { return VietTextHelper::encode(unicode, charset()); }

    qint64 count(const QString& sql, const db::Params& params = {}) const
    {
        return YearConnection.scalar(sql, params).toLongLong();
    }
    // The codes of the list's pupils of the grade, in code order.
    QStringList listCodes(const QString& grade) const
    {
        QStringList codes;
        db::Statement s(YearConnection, u"SELECT mahocsinh FROM TempDShocsinh WHERE khoilop = ? ORDER BY 1"_s);
        s.bindAll({grade});
        while (s.step())
            codes << s.value(0).toString();
        return codes;
    }
    // The registrations as "code/group", in code order.
    QStringList registrations() const
    {
        QStringList rows;
        db::Statement s(YearConnection, u"SELECT MaHocSinh || '/' || MaNhom FROM exmDangKyThi ORDER BY 1"_s);
        while (s.step())
            rows << s.value(0).toString();
        return rows;
    }
};

} // namespace testsupport
