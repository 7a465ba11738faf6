#pragma once
// A sample school whose start-of-year list holds admitted pupils of grades
// 10 to 12 (codes not in the pupil list), its school-year data open with the
// exam tables ready, and an exam of entered candidates (data type 1) with
// two groups, "01" and "02". Messages go to a scripted host that fails the
// test on a message it did not expect.
#include "data/DataFixture.h"

#include "common/MainWindowCommands.h"
#include "data/CurrentExam.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/text/VietTextHelper.h"
#include "sample-school/SampleSchool.h"
#include "support/FailOnUnexpected.h"

#include <QStringList>
#include <memory>

namespace testsupport {

using namespace Qt::StringLiterals;

class NhomKhoiFixture : public DataFixture
{
protected:
    static constexpr int PerGrade = 25;

    void SetUp() override
    {
        DataFixture::SetUp();
        messages = std::make_unique<ScriptedMessageScope>(testsupport::failOnUnexpected);
        SampleSchoolOptions options;
        options.dir = tempFile(u"data"_s);
        options.pupils = 60;
        options.charset = charset();
        options.startOfYearPerGrade = PerGrade;
        options.systemPath = appDir();
        m_sample = writeSampleSchool(options);
        ASSERT_TRUE(m_sample.ok) << m_sample.error.toStdString();
        SchoolDbPath = m_sample.schoolDbPath;
        YearDbPath = m_sample.yearDbPath;
        CurrentSchoolYear = m_sample.schoolYear;
        SchoolConnection = db::Connection::open(SchoolDbPath);
        YearConnection = db::Connection::open(YearDbPath);
        DataCharset = charset();
        ASSERT_EQ(PrepareExamTables(YearConnection), ExamTablesStatus::Ready);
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
        for (QWidget* w : Forms::loaded())
            if (w != Forms::mainWindow())
                Forms::unload(w);
        Forms::deleteUnloaded();
        mainwin::MainWindowCommands::clear();
        messages.reset();
        DataFixture::TearDown();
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

    msgbox::ScriptedMessageHost& host() { return messages->host(); }

    std::unique_ptr<ScriptedMessageScope> messages;
    SampleSchoolResult m_sample;
};

} // namespace testsupport
