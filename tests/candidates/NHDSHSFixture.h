#pragma once
// An exam of entered candidates (data type 1) on a small sample school with
// the exam tables empty (messages scripted as in ExamWindowFixture); helpers
// add groups and candidates and read a group's stored list back.
#include "data/ExamWindowFixture.h"

#include "data/CurrentExam.h"
#include "data/ExamArchive.h"

#include <QStringList>

namespace testsupport {

using namespace Qt::StringLiterals;

class NHDSHSFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 20}));
        ASSERT_TRUE(ClearExamTables(YearConnection));
        YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDataType) VALUES ('KT01', 'Thi', 1)"_s);
        CurrentExam.ExamDataType = 1;
    }

    static void addGroup(const QString& code, const QString& name)
    {
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES (?, ?, NULL, 1)"_s,
                               {code, name});
    }

    // Candidates "<prefix>1" … named "<name> <n>", in name-key order, born
    // on the n-th day of 2010, every second one a boy.
    static void addCandidates(const QString& group, const QString& prefix, const QString& name, int count)
    {
        for (int n = 1; n <= count; ++n)
            YearConnection.execute(
                u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Ngaysinh, Gioitinh) "
                u"VALUES (?, ?, ?, ?, date('2010-01-01', ?), ?)"_s,
                {QString(prefix + QString::number(n)), group, QString(name + u' ' + QString::number(n)),
                 QString(u"k"_s + QString::number(10 + n)), QString(u"+"_s + QString::number(n - 1) + u" days"_s),
                 n % 2 == 0 ? -1 : 0});
    }

    // The group's stored names in name-key order.
    static QStringList storedNames(const QString& group)
    {
        QStringList names;
        db::Statement s(YearConnection, u"SELECT Hoten FROM exmDangKyThi WHERE MaNhom = ? ORDER BY HotenIndex"_s);
        s.bindAll({group});
        while (s.step())
            names << s.value(0).toString();
        return names;
    }
};

} // namespace testsupport
