#pragma once
// A sample school (Unicode) with its school-year data open, the exam tables
// empty and an exam of entered candidates (data type 1) whose information row
// carries the prefix "K"; helpers add groups and candidates and read the
// stored numbers back.
#include "data/DataFixture.h"

#include "data/CurrentExam.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "platform/forms/Forms.h"

#include <QStringList>

namespace testsupport {

using namespace Qt::StringLiterals;

class DanhSBDFixture : public DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        writeSchool({.pupils = 40});
        openSchoolConnections(3);
        ASSERT_EQ(PrepareExamTables(YearConnection), ExamTablesStatus::Ready);
        ASSERT_TRUE(ClearExamTables(YearConnection));
        YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDataType, SBDPrefix) "
                               u"VALUES ('KT01', 'Tuyển sinh', 1, 'K')"_s);
        CurrentExam.ExamDataType = 1;
    }

    void TearDown() override
    {
        for (QWidget* w : Forms::loaded())
            if (w != Forms::mainWindow())
                Forms::unload(w);
        Forms::deleteUnloaded();
        DataFixture::TearDown();
    }

    static void addGroup(const QString& code, const QString& name, const QVariant& symbol)
    {
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES (?, ?, ?, 3)"_s,
                               {code, name, symbol});
    }

    // Candidates <group>-01 … <group>-<count> named "Thí sinh <n>", whose name
    // keys run backwards (the last is first by name), born on the n-th day
    // of 2010, every second one a boy; numbered when `numbers` is given.
    static void addCandidates(const QString& group, int count, const QStringList& numbers = {})
    {
        for (int n = 1; n <= count; ++n) {
            const QString code = group + u'-' + QString::number(n).rightJustified(2, u'0');
            YearConnection.execute(
                u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Ngaysinh, Gioitinh, SBD, SBDIndex) "
                u"VALUES (?, ?, ?, ?, date('2010-01-01', ?), ?, ?, ?)"_s,
                {code, group, QString(u"Thí sinh "_s + QString::number(n)),
                 QString(u"key"_s + QString::number(100 - n)), QString(u"+"_s + QString::number(n - 1) + u" days"_s),
                 n % 2 == 0 ? -1 : 0, n <= numbers.size() ? QVariant(numbers.at(n - 1)) : QVariant(),
                 n <= numbers.size() ? QVariant(n) : QVariant()});
        }
    }

    // The group's "MaHocSinh=SBD#SBDIndex" in order index order.
    static QStringList stored(const QString& group)
    {
        QStringList rows;
        db::Statement s(YearConnection,
                        u"SELECT MaHocSinh, SBD, SBDIndex FROM exmDangKyThi WHERE MaNhom = ? "
                        u"ORDER BY SBDIndex, MaHocSinh"_s);
        s.bindAll({group});
        while (s.step())
            rows << s.value(0).toString() + u'=' + s.value(1).toString() + u'#' + s.value(2).toString();
        return rows;
    }
};

} // namespace testsupport
