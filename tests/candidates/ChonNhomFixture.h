#pragma once
// Fixture of the group chooser and room-list tests: a small sample school
// whose school-year database holds the exam tables, opened on the shared
// connections, one exam row of the given data type, no groups or
// registrations until a test adds them; the report state and registrations
// at their start values; a scripted message host that fails the test on any
// message it was not told to expect; every window unloaded afterwards.
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "support/PrintWindowFixture.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace testsupport {

class ChonNhomFixture : public PrintWindowFixture
{
protected:
    void SetUp() override
    {
        PrintWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(
            openEmptyExam({.pupils = 60, .seed = 7}, {"exmDangKyThi", "exmPhanNhomMon", "exmDSnhom"}));
        setDataType(0);
        db::Statement pupils(YearConnection, QStringLiteral("SELECT Mahocsinh FROM mDSHocsinh ORDER BY Mahocsinh"));
        while (pupils.step())
            m_pupils << pupils.value(0).toString();
    }

    void setDataType(int type)
    {
        YearConnection.execute(QStringLiteral("DELETE FROM exmInfo"));
        YearConnection.execute(
            QStringLiteral("INSERT INTO exmInfo (ExamCode, ExamName, ExamDataType) VALUES ('HK1', 'Thi học kỳ I', ?)"),
            {type});
    }

    void addGroup(const QString& code, const QString& name)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDSnhom (MaNhom, TenNhom, GP) VALUES (?, ?, NULL)"),
                               {code, name});
    }

    // Registers `count` pupils of the school-year list (from the index
    // `first`) into the group, numbered and seated `perRoom` to a room,
    // seats counting from `firstSeat`.
    void registerSeated(const QString& group, int first, int count, int perRoom, int firstSeat = 1)
    {
        for (int i = 0; i < count; ++i)
            registerPupil(m_pupils.at(first + i), group, QStringLiteral("A%1").arg(first + i + 1, 3, 10, QChar(u'0')),
                          i / perRoom + 1, i % perRoom + firstSeat);
    }

    void registerPupil(const QString& pupil, const QString& group, const QVariant& number, const QVariant& room,
                       const QVariant& seat)
    {
        YearConnection.execute(
            QStringLiteral("INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, Gioitinh, SBD, PhongThi, "
                           "SttPhongThi) SELECT Mahocsinh, ?, Hoten, Ngaysinh, Gioitinh, ?, ?, ? FROM ")
                + SchoolDbAlias() + QStringLiteral(".mDSHocsinh WHERE Mahocsinh = ?"),
            {group, number, room, seat, pupil});
    }

    QString SchoolDbAlias() { return YearConnection.attachFile(SchoolDbPath); }

    const QStringList& pupils() const { return m_pupils; }

private:
    QStringList m_pupils;
};

} // namespace testsupport
