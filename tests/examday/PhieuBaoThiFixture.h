#pragma once
// Fixture of the exam-notice tests: a small sample school opened on the
// shared connections with its exam tables ready and emptied of groups,
// subjects and registrations; the data font set; the report state and
// registrations at their start values; a scripted message host that fails
// the test on any message it was not told to expect; every window unloaded
// afterwards.
#include "common/DataFont.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "support/PrintWindowFixture.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace testsupport {

class PhieuBaoThiFixture : public PrintWindowFixture
{
protected:
    void SetUp() override
    {
        PrintWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(
            openEmptyExam({.pupils = 12, .seed = 5}, {"exmDangKyThi", "exmPhanNhomMon", "exmDSnhom"}));
        db::Statement subjects(YearConnection, QStringLiteral("SELECT Mamon FROM mDSMonhoc ORDER BY Mamon"));
        while (subjects.step())
            m_subjects << subjects.value(0).toString();
    }

    void addGroup(const QString& code, const QString& name, const QVariant& rooms)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDSnhom (MaNhom, TenNhom, SLPhongthi) VALUES (?, ?, ?)"),
                               {code, name, rooms});
    }

    // Gives the group the subject of the school's list at that index.
    void addSubject(const QString& group, int subject)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES (?, ?)"),
                               {group, m_subjects.at(subject)});
    }

    QString subjectName(int subject)
    {
        db::Statement s(YearConnection, QStringLiteral("SELECT Tenmon FROM mDSMonhoc WHERE Mamon = ?"));
        s.bind(1, m_subjects.at(subject));
        return s.step() ? s.value(0).toString() : QString();
    }

    // A registration under its own code (the name sort key is the name).
    void addCandidate(const QString& code, const QString& group, const QString& name, const QVariant& number,
                      const QVariant& room, const QVariant& birth = QDate(2010, 3, 4))
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, "
                                              "Ngaysinh, SBD, PhongThi) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                               {code, group, name, name, birth, number, room});
    }

    // `count` registrations of the group in the room, coded and numbered
    // from `first`.
    void fillRoom(const QString& group, int room, int count, int first)
    {
        for (int i = first; i < first + count; ++i)
            addCandidate(QStringLiteral("P%1").arg(i, 3, 10, QChar(u'0')), group,
                         QStringLiteral("Hoc sinh %1").arg(i, 3, 10, QChar(u'0')),
                         QStringLiteral("A%1").arg(i, 3, 10, QChar(u'0')), room);
    }

private:
    QStringList m_subjects;
};

} // namespace testsupport
