#pragma once
// Fixture of the search-by-marks tests: a small sample school whose exam
// tables hold no groups, subjects or registrations until a test adds them,
// with helpers that add them in the data character set (texts are given in
// Unicode and stored encoded). The report state and registrations start
// clean; every window is unloaded afterwards.
#include "common/DataFont.h"
#include "data/CurrentExam.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/text/VietTextHelper.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "support/PrintWindowFixture.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace testsupport {

class MarkSearchFixture : public PrintWindowFixture
{
protected:
    void SetUp() override { SetUpCharset(3); }

    void SetUpCharset(int charset)
    {
        PrintWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openEmptyExam({.charset = charset, .pupils = 4},
                                              {"exmDiem", "exmChitietThi", "exmPhach", "exmTuibaithi", "exmDangKyThi",
                                               "exmPhanNhomMon", "exmDSnhom", "exmInfo"}));
        YearConnection.execute(QStringLiteral("INSERT INTO exmInfo (ExamCode, ExamName) VALUES ('HK1', ?)"),
                               {stored(QStringLiteral("Thi học kỳ I"))});
        CurrentExam.ExamName = stored(QStringLiteral("Thi học kỳ I"));
    }

    static QString stored(const QString& text) { return VietTextHelper::encode(text, DataCharset); }

    void addGroup(const QString& code, const QString& name)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES (?, ?)"),
                               {code, stored(name)});
    }

    // A subject of the school-year list (replacing one of that code) given
    // to the group with its mark kind.
    void addSubject(const QString& group, const QString& code, const QString& name, int kind = 1)
    {
        YearConnection.execute(QStringLiteral("INSERT OR REPLACE INTO mDSMonhoc (Mamon, Tenmon) VALUES (?, ?)"),
                               {code, stored(name)});
        YearConnection.execute(
            QStringLiteral("INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType) VALUES (?, ?, ?)"),
            {group, code, kind});
    }

    struct Candidate
    {
        QString code;
        QString group;
        QString name;
        QVariant birth = QStringLiteral("2010-05-06");
        QVariant male = true;
        QVariant number{};
        QVariant room = 1;
        QVariant total{};
        QVariant nameKey{}; // HotenIndex; Null leaves the order to the names
    };

    void addCandidate(const Candidate& c)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, "
                                              "Ngaysinh, Gioitinh, SBD, PhongThi, MarkTotal) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               {c.code, c.group, stored(c.name), c.nameKey, c.birth,
                                c.male.isValid() ? QVariant(c.male.toBool() ? -1 : 0) : QVariant(), c.number, c.room,
                                c.total});
    }

    void setMark(const QString& pupil, const QString& subject, const QVariant& value)
    {
        YearConnection.execute(
            QStringLiteral("INSERT OR REPLACE INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, ?, ?)"),
            {pupil, subject, value});
    }
};

} // namespace testsupport
