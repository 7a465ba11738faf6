#pragma once
// A sample school of 240 pupils (grades 10 to 12, two classes each) with its
// school-year data open, the exam tables ready and two exam groups, "01" and
// "02". Helpers read the school's pupils and the stored registrations.
#include "data/ExamWindowFixture.h"

#include "data/ExamArchive.h"

#include <QSet>
#include <QStringList>

namespace testsupport {

using namespace Qt::StringLiterals;

class RegistrationFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 240}));
        ASSERT_TRUE(ClearExamTables(YearConnection));
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi, SLPhongthi) VALUES "
                               u"('01', ?, 'A', 0, 0), ('02', ?, 'B', 0, 0)"_s,
                               {u"Nhóm khối 10"_s, u"Nhóm khối 11"_s});
        ExamDataStatus = 1;
    }

    static QStringList column(const QString& sql, const db::Params& params = {})
    {
        QStringList values;
        db::Statement s(YearConnection, sql);
        s.bindAll(params);
        while (s.step())
            values << s.value(0).toString();
        return values;
    }

    static QSet<QString> codeSet(const QStringList& codes) { return QSet<QString>(codes.begin(), codes.end()); }

    // Codes of the attending pupils of a class, by name sort key.
    static QStringList attendingOfClass(const QString& className)
    {
        return column(u"SELECT Mahocsinh FROM mDSHocsinh WHERE Tenlop = ? AND Khonghoc = 0 ORDER BY HotenIndex"_s,
                      {className});
    }

    static QStringList registeredIn(const QString& group)
    {
        return column(u"SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ? ORDER BY MaHocSinh"_s, {group});
    }

    static qint64 count(const QString& sql, const db::Params& params = {})
    {
        return YearConnection.scalar(sql, params).toLongLong();
    }

    // Stores a registration directly, as an earlier save would have.
    static void store(const QString& code, const QString& group)
    {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex) "
                               u"SELECT Mahocsinh, ?, Hoten, HotenIndex FROM mDSHocsinh WHERE Mahocsinh = ?"_s,
                               {group, code});
    }

    // A class named with a quote, "10A'1", in grade 10, holding the first
    // `pupils` attending pupils of 10A1; returns their codes.
    static QStringList makeQuotedClass(int pupils)
    {
        const QString name = u"10A'1"_s;
        YearConnection.execute(u"INSERT INTO mDSLophoc (Tenlop) VALUES (?)"_s, {name});
        YearConnection.execute(u"INSERT INTO mPhanKhoiLop (MakhoiLop, TenLop) VALUES ('10', ?)"_s, {name});
        const QStringList moved = attendingOfClass(u"10A1"_s).mid(0, pupils);
        for (const QString& code : moved)
            YearConnection.execute(u"UPDATE mDSHocsinh SET Tenlop = ? WHERE Mahocsinh = ?"_s, {name, code});
        return moved;
    }
};

} // namespace testsupport
