#pragma once
// Fixture of the exam-day records tests: a sample school with the exam
// tables ready and emptied of groups, subjects, registrations and records,
// two subjects of its own ("ZT" Toán, "ZV" Văn); helpers add groups,
// candidates and records and read the stored records back. The chooser's
// hand-off, the report state and the registrations start clean; a scripted
// message host fails the test on any message it was not told to expect;
// every window is unloaded afterwards.
#include "common/DataFont.h"
#include "common/MainWindowCommands.h"
#include "data/ExamWindowFixture.h"
#include "data/SchoolData.h"
#include "examday/frmNhomMonthi.h"
#include "platform/db/Connection.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"

#include <QVariant>

namespace testsupport {

class ExamDayRecordsFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ResetReportState();
        ResetNhomMonthiState();
        reports::clearRegistrations();
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 12, .seed = 5}));
        DataFont = FontSpec{QStringLiteral("Times New Roman"), 11};
        for (const char* table : {"exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom"})
            YearConnection.execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        YearConnection.execute(QStringLiteral("INSERT INTO mDSMonhoc (Mamon, Tenmon, STTMon) VALUES "
                                              "('ZT', 'Toán ', 90), ('ZV', 'Văn', 91)"));
    }

    void TearDown() override
    {
        ExamWindowFixture::TearDown();
        mainwin::MainWindowCommands::clear();
        reports::clearRegistrations();
        ResetNhomMonthiState();
        ResetReportState();
    }

    void addGroup(const QString& code, const QString& name, const QStringList& subjects = {})
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES (?, ?)"), {code, name});
        for (const QString& s : subjects)
            YearConnection.execute(QStringLiteral("INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES (?, ?)"),
                                   {code, s});
    }

    void addCandidate(const QString& code, const QString& group, const QVariant& room, const QVariant& index,
                      const QString& number, const QString& name = QStringLiteral("Học sinh"))
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, "
                                              "Gioitinh, SBD, SBDIndex, PhongThi) VALUES (?, ?, ?, '2010-03-04', "
                                              "-1, ?, ?, ?)"),
                               {code, group, name, number, index, room});
    }

    void addRecord(const QString& subject, const QString& code, bool sat, const QVariant& level, const QVariant& sheets,
                   const QVariant& notes = QVariant())
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, KyLuat, SoToThi, "
                                              "Notes) VALUES (?, ?, ?, ?, ?, ?)"),
                               {subject, code, sat ? -1 : 0, level, sheets, notes});
    }

    // The stored record as "DaThi|KyLuat|SoToThi|Notes" (Null as "-"), or
    // "none".
    QString record(const QString& subject, const QString& code)
    {
        db::Statement read(YearConnection,
                           QStringLiteral("SELECT DaThi, KyLuat, SoToThi, Notes FROM exmChitietThi "
                                          "WHERE MaMon = ? AND MaHocSinh = ?"));
        read.bind(1, subject);
        read.bind(2, code);
        if (!read.step())
            return QStringLiteral("none");
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts << (read.value(i).isNull() ? QStringLiteral("-") : read.value(i).toString());
        return parts.join(u'|');
    }

    int recordCount()
    {
        db::Statement read(YearConnection, QStringLiteral("SELECT count(*) FROM exmChitietThi"));
        read.step();
        return read.value(0).toInt();
    }
};

} // namespace testsupport
