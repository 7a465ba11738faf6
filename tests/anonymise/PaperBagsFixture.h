#pragma once
// Fixture of the bag and code tests: a small sample school whose exam tables
// are emptied and opened on the shared connections, an exam at the stage
// "Tiến hành thi" with bags and codes, an administrator at work, a scripted
// message host failing on anything unexpected, and every window unloaded
// afterwards.
//
// addGroup() writes a group with its symbol; addSubject() a subject (into the
// subject list when it is not there) and gives it to a group; addCandidate()
// registers a candidate in a room and seat and records whether he sat each
// subject of his group.
#include "data/CurrentExam.h"
#include "data/ExamWindowFixture.h"

#include <QStringList>
#include <QVariant>

namespace testsupport {

class PaperBagsFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 12}));
        for (const char16_t* table : {u"exmPhach", u"exmTuibaithi", u"exmChitietThi", u"exmDiem", u"exmDangKyThi",
                                      u"exmPhanNhomMon", u"exmDSnhom"})
            YearConnection.execute(QStringLiteral("DELETE FROM ") + QString::fromUtf16(table));
        ExamDataStatus = 1;
        CurrentExam.ExamStatus = 3;
        CurrentExam.KeyPhach = 1;
        CurrentUserLevel = 0;
    }

    void addGroup(const QString& code, const QString& name, const QString& symbol)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDSnhom (MaNhom, TenNhom, GP) VALUES (?, ?, ?)"),
                               {code, name, symbol});
    }

    void addSubject(const QString& group, const QString& code, const QString& name)
    {
        YearConnection.execute(QStringLiteral("INSERT OR REPLACE INTO mDSMonhoc (Mamon, Tenmon) VALUES (?, ?)"),
                               {code, name});
        YearConnection.execute(QStringLiteral("INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES (?, ?)"),
                               {group, code});
    }

    // A candidate of the group in the room and seat, numbered `number`, who
    // sat the subjects of `sat` (and missed the group's others).
    void addCandidate(const QString& code, const QString& group, const QVariant& room, int seat, const QString& number,
                      const QStringList& sat)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, SBD, SBDIndex, "
                                              "PhongThi, SttPhongThi) VALUES (?, ?, 'HS', ?, ?, ?, ?)"),
                               {code, group, number, seat, room, seat});
        YearConnection.execute(QStringLiteral("INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) "
                                              "SELECT MaMon, ?, 0 FROM exmPhanNhomMon WHERE MaNhom = ?"),
                               {code, group});
        for (const QString& subject : sat)
            YearConnection.execute(
                QStringLiteral("UPDATE exmChitietThi SET DaThi = -1 WHERE MaHocSinh = ? AND MaMon = ?"),
                {code, subject});
    }

    // The stored bags of the group and subject as "room:code:papers", by room.
    QStringList storedBags(const QString& group, const QString& subject)
    {
        QStringList out;
        db::Statement read(YearConnection,
                           QStringLiteral("SELECT PhongThi, IFNULL(Tuibaithi, ''), SLbaithi FROM exmTuibaithi "
                                          "WHERE MaNhom = ? AND MaMon = ? ORDER BY PhongThi"));
        read.bindAll({group, subject});
        while (read.step())
            out << read.value(0).toString() + u':' + read.value(1).toString() + u':' + read.value(2).toString();
        return out;
    }

    // The stored codes of the subject as "pupil:code", by pupil code.
    QStringList storedCodes(const QString& subject)
    {
        QStringList out;
        db::Statement read(YearConnection,
                           QStringLiteral("SELECT MaHocSinh, IFNULL(Phach, '') FROM exmPhach "
                                          "WHERE MaMon = ? ORDER BY MaHocSinh"));
        read.bind(1, subject);
        while (read.step())
            out << read.value(0).toString() + u':' + read.value(1).toString();
        return out;
    }
};

} // namespace testsupport
