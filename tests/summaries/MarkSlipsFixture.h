#pragma once
// Fixture of the mark-slip tests: a small sample school opened on the
// shared connections with its exam tables ready and emptied of groups,
// subjects, registrations and marks; the data font set; the report state and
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

class MarkSlipsFixture : public PrintWindowFixture
{
protected:
    void SetUp() override
    {
        PrintWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openEmptyExam(
            {.pupils = 12, .seed = 7}, {"exmDiem", "exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom"}));
        db::Statement subjects(YearConnection, QStringLiteral("SELECT Mamon, Tenmon FROM mDSMonhoc ORDER BY Mamon"));
        while (subjects.step()) {
            m_subjects << subjects.value(0).toString();
            m_subjectNames << subjects.value(1).toString();
        }
    }

    void addGroup(const QString& code, const QString& name)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES (?, ?)"), {code, name});
    }

    // Gives the group the subject of the school's list at that index;
    // regulation 2 marks it with letters.
    void addSubject(const QString& group, int subject, int regulation = 1)
    {
        YearConnection.execute(
            QStringLiteral("INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType) VALUES (?, ?, ?)"),
            {group, m_subjects.at(subject), regulation});
    }
    QString subjectCode(int subject) const { return m_subjects.at(subject); }
    QString subjectName(int subject) const { return m_subjectNames.at(subject); }

    struct Candidate
    {
        QString code;
        QString group;
        QVariant room;
        QVariant name = QStringLiteral("Lê Văn An");
        QVariant number{};
        QVariant birth = QDate(2010, 3, 4);
        QVariant male = true;
        QVariant markAdd{};
        QVariant markEx{};
        QVariant markTotal{};
    };
    void addCandidate(const Candidate& c)
    {
        YearConnection.execute(
            QStringLiteral("INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, PhongThi, Hoten, HotenIndex, "
                           "SBD, Ngaysinh, Gioitinh, MarkAdd, MarkEx, MarkTotal) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {c.code, c.group, c.room, c.name, c.name, c.number, c.birth, c.male, c.markAdd, c.markEx, c.markTotal});
    }
    // `count` candidates of the group in the room, coded and numbered from
    // `first`.
    void fillRoom(const QString& group, const QVariant& room, int count, int first)
    {
        for (int i = first; i < first + count; ++i)
            addCandidate({.code = QStringLiteral("P%1").arg(i, 3, 10, QChar(u'0')),
                          .group = group,
                          .room = room,
                          .name = QStringLiteral("Hoc sinh %1").arg(i, 3, 10, QChar(u'0')),
                          .number = QStringLiteral("A%1").arg(i, 3, 10, QChar(u'0'))});
    }
    void addMark(const QString& candidate, int subject, const QVariant& mark)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, ?, ?)"),
                               {candidate, m_subjects.at(subject), mark});
    }

private:
    QStringList m_subjects;
    QStringList m_subjectNames;
};

} // namespace testsupport
