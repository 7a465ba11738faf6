#pragma once
// A sample school (Unicode, 14 exam subjects from TOAN to MT) with its
// school-year data open and the exam tables empty; helpers add exam groups,
// stored subject rows, a registration with a mark or an exam-day record, and
// read exmPhanNhomMon back.
#include "data/ExamWindowFixture.h"

#include "data/ExamArchive.h"

#include <QStringList>

namespace testsupport {

using namespace Qt::StringLiterals;

class SubjectAssignmentFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 40}));
        ASSERT_TRUE(ClearExamTables(YearConnection));
    }

    static void addGroup(const QString& code, const QString& name, int subjectCount)
    {
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES (?, ?, ?, ?)"_s,
                               {code, name, code, subjectCount});
    }

    static void addStored(const QString& group, const QString& subject, const QVariant& when, int minutes = 90,
                          int kind = 1, int coefficient = 1)
    {
        YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi, ThoiGianThi, "
                               u"RegulationType, Coefficient) VALUES (?, ?, ?, ?, ?, ?)"_s,
                               {group, subject, when, minutes, kind, coefficient});
    }

    // A candidate of the group with a mark (or only an exam-day record) in the subject.
    static void addCandidate(const QString& group, const QString& subject, bool withMark)
    {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten) VALUES ('HS001', ?, ?)"_s,
                               {group, u"Nguyễn Văn An"_s});
        if (withMark)
            YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES ('HS001', ?, 7)"_s,
                                   {subject});
        else
            YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES (?, 'HS001', -1)"_s,
                                   {subject});
    }

    // The group's rows as "MaMon|NgayGioThi|ThoiGianThi|RegulationType|Coefficient", by subject.
    static QStringList stored(const QString& group)
    {
        QStringList rows;
        db::Statement s(YearConnection,
                        u"SELECT MaMon, NgayGioThi, ThoiGianThi, RegulationType, Coefficient "
                        u"FROM exmPhanNhomMon WHERE MaNhom = ? ORDER BY MaMon"_s);
        s.bindAll({group});
        while (s.step()) {
            QStringList cells;
            for (int i = 0; i < 5; ++i)
                cells << (s.value(i).isNull() ? u"<null>"_s : s.value(i).toString());
            rows << cells.join(u'|');
        }
        return rows;
    }
};

} // namespace testsupport
