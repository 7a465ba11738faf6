#pragma once
// A sample school with its school-year data open, the exam tables ready and
// the school's operators in exmUsers, the exam-period commands plugged in and
// a stand-in main window host (caption, menus, login). Helpers make an exam
// with groups, subjects, candidates and marks, log an operator in, and take a
// snapshot of the nine archived tables to compare exams by content.
#include "data/DataFixture.h"

#include "data/CurrentExam.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "mainwin/ExamCreation.h"
#include "mainwin/ExamPeriodWindows.h"
#include "common/MainWindowCommands.h"
#include "mainwin/MainWindowState.h"
#include "platform/db/Catalog.h"
#include "platform/forms/Forms.h"

#include <QMap>
#include <QStringList>
#include <memory>

namespace testsupport {

using namespace Qt::StringLiterals;

class ExamPeriodFixture : public DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        m_hostScope = std::make_unique<ScopedDataHost>(&host);
        writeSchool({.pupils = 60});
        openSchoolConnections(3);
        ASSERT_EQ(PrepareExamTables(YearConnection), ExamTablesStatus::Ready);
        ASSERT_TRUE(ClearExamTables(YearConnection));
        CopyOperatorsFromSchool(YearConnection, SchoolDbPath, CopiedPasswords::Hashed);
        ResetMainWindowState();
        mainwin::MainWindowCommands::clear();
        RegisterExamPeriodWindows();
        loginAs(u"Admin"_s);
    }

    void TearDown() override
    {
        for (QWidget* w : Forms::loaded())
            if (w != Forms::mainWindow())
                Forms::unload(w);
        Forms::deleteUnloaded();
        mainwin::MainWindowCommands::clear();
        ResetMainWindowState();
        m_hostScope.reset();
        DataFixture::TearDown();
    }

    // Creates the exam in the working tables and loads it, as the new-exam
    // dialog does.
    void createExam(const QString& code, const QString& name = QStringLiteral("Kiểm tra học kỳ I"),
                    quint8 keyPhach = 0)
    {
        ExamSettings exam;
        exam.code = code;
        exam.name = name;
        exam.date = QDate(2026, 12, 15);
        exam.objective = QStringLiteral("Khối 10, 11");
        exam.keyPhach = keyPhach;
        exam.markInputType = keyPhach ? 3 : 1;
        CreateExam(YearConnection, SchoolDbPath, CurrentSchoolYear, u"2.0"_s, exam, DataCharset);
        CurrentExam = ExamInfo();
        ASSERT_TRUE(LoadCurrentExamInfo(YearConnection));
        ExamDataStatus = 1;
    }

    // One group with `subjects` subjects, `candidates` candidates, a mark and
    // an exam-day record for each candidate and subject.
    void fillExam(int candidates, int subjects)
    {
        db::Connection year(YearConnection);
        db::Transaction t(year);
        year.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi, SLPhongthi) VALUES ('01', ?, 'A', ?, 2)"_s,
                     {u"Nhóm một"_s, subjects});
        for (int s = 0; s < subjects; ++s)
            year.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi, ThoiGianThi, Coefficient) "
                         u"VALUES ('01', ?, '2026-12-15 07:30:00', 90, 1)"_s,
                         {QString(u"M"_s + QString::number(s))});
        for (int c = 0; c < candidates; ++c) {
            const QString pupil = u"HS"_s + QString::number(c).rightJustified(5, u'0');
            year.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, SBD, PhongThi) "
                         u"VALUES (?, '01', ?, ?, ?, ?)"_s,
                         {pupil, QString(u"Nguyễn Văn "_s + QString::number(c)), u"van#nguyen"_s,
                          QString(u"A"_s + QString::number(c)), c % 2 + 1});
            for (int s = 0; s < subjects; ++s) {
                const QString subject = u"M"_s + QString::number(s);
                year.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, ?, ?)"_s,
                             {pupil, subject, (c * 7 + s * 3) % 101 / 10.0});
                year.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES (?, ?, -1)"_s,
                             {subject, pupil});
            }
        }
        t.commit();
    }

    // The operator logged in, as the login leaves the shared values.
    void loginAs(const QString& name)
    {
        db::Statement s(YearConnection, u"SELECT UserName, Password, UserLevel FROM exmUsers WHERE UserName = ?"_s);
        s.bindAll({name});
        ASSERT_TRUE(s.step()) << name.toStdString();
        CurrentUser = name;
        CurrentPasswordEncoded = s.value(1).toString();
        CurrentUserLevel = quint8(s.value(2).toInt());
    }

    // Every row of the nine archived tables, each row as text, sorted.
    static QMap<QString, QStringList> snapshot()
    {
        QMap<QString, QStringList> tables;
        const db::Catalog catalog(YearConnection);
        for (const QString& table : ArchivedExamTables()) {
            QStringList rows;
            db::Statement s(YearConnection, u"SELECT * FROM "_s + db::Catalog::quoteIdentifier(table));
            while (s.step()) {
                QStringList cells;
                for (int i = 0; i < s.columnCount(); ++i) {
                    const QVariant v = s.value(i);
                    cells << (v.isNull() ? u"<null>"_s : v.toString());
                }
                rows << cells.join(u'|');
            }
            rows.sort();
            tables.insert(table, rows);
        }
        return tables;
    }

    static qint64 count(const QString& sql, const db::Params& params = {})
    {
        return YearConnection.scalar(sql, params).toLongLong();
    }

    static QString storedExamDataStatus()
    {
        return YearConnection.scalar(u"SELECT sDefault FROM exmSYSVARS WHERE sVar = 'examDataStatus'"_s).toString();
    }

    QString yearCaption() const { return u"Tessarin ["_s + YearFileName(YearDbPath) + u"]"_s; }

    FakeDataHost host;

private:
    std::unique_ptr<ScopedDataHost> m_hostScope;
};

} // namespace testsupport
