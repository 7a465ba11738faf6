#pragma once
// Fixture of the bag printout tests: a small sample school opened on the
// shared connections with its exam tables ready and emptied of groups,
// subjects, registrations and bags; an exam loaded at the stage of the exam
// itself, with bags and codes, for an administrator; the report code of the
// lock-code table; the data font set; report registrations, openers and the
// selection list's memory at their start values; a scripted message host
// that fails the test on any message it was not told to expect.
//
// standardGroups() makes group 01 "Khối 10" with four subjects, by name
// Anh văn (no bags), Hoá học (rooms 1 and 2, room 2 without a code), Toán
// (rooms 1 to 3) and Vật lý (no bags), and group 02 "Khối 11" with Toán
// (one bag).
#include "anonymise/frmDSTuibt.h"
#include "common/DataFont.h"
#include "common/MainWindowCommands.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "support/PrintWindowFixture.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace testsupport {

class BagPrintoutsFixture : public PrintWindowFixture
{
protected:
    void SetUp() override
    {
        PrintWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ResetSelectionListState();
        ASSERT_NO_FATAL_FAILURE(openEmptyExam(
            {.pupils = 4, .seed = 3},
            {"exmPhach", "exmTuibaithi", "exmDiem", "exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom"}));
        ExamDataStatus = 1;
        CurrentExam.ExamStatus = 3;
        CurrentExam.KeyPhach = 1;
        CurrentUserLevel = 0;
        CurrentReportCode = ReportCode::BagLockCodes;
    }

    void TearDown() override
    {
        mainwin::MainWindowCommands::clear();
        ResetSelectionListState();
        PrintWindowFixture::TearDown();
    }

    static void addGroup(const QString& code, const QString& name)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES (?, ?)"), {code, name});
    }

    // A subject of the school's list (replacing one of the same code),
    // given to the group.
    static void addSubject(const QString& group, const QString& code, const QString& name)
    {
        YearConnection.execute(QStringLiteral("INSERT OR REPLACE INTO mDSMonhoc (Mamon, Tenmon) VALUES (?, ?)"),
                               {code, name});
        assign(group, code);
    }
    static void assign(const QString& group, const QString& subject)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES (?, ?)"),
                               {group, subject});
    }

    static void addBag(const QString& group, const QString& subject, int room, const QVariant& code,
                       const QVariant& papers)
    {
        YearConnection.execute(QStringLiteral("INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, "
                                              "SLbaithi) VALUES (?, ?, ?, ?, ?)"),
                               {group, subject, room, code, papers});
    }

    static void standardGroups()
    {
        addGroup(QStringLiteral("01"), QStringLiteral("Khối 10"));
        addGroup(QStringLiteral("02"), QStringLiteral("Khối 11"));
        // Given out of name order: the subjects come by name.
        addSubject(QStringLiteral("01"), QStringLiteral("VL"), QStringLiteral("Vật lý"));
        addSubject(QStringLiteral("01"), QStringLiteral("TO"), QStringLiteral("Toán"));
        addSubject(QStringLiteral("01"), QStringLiteral("AV"), QStringLiteral("Anh văn"));
        addSubject(QStringLiteral("01"), QStringLiteral("HO"), QStringLiteral("Hoá học"));
        assign(QStringLiteral("02"), QStringLiteral("TO"));
        // Rooms stored out of order: the bags come by room.
        addBag(QStringLiteral("01"), QStringLiteral("HO"), 2, QVariant(), 9);
        addBag(QStringLiteral("01"), QStringLiteral("HO"), 1, QStringLiteral("AHO1"), 12);
        addBag(QStringLiteral("01"), QStringLiteral("TO"), 3, QStringLiteral("ATO3"), 7);
        addBag(QStringLiteral("01"), QStringLiteral("TO"), 1, QStringLiteral("ATO1"), 11);
        addBag(QStringLiteral("01"), QStringLiteral("TO"), 2, QStringLiteral("ATO2"), QVariant());
        addBag(QStringLiteral("02"), QStringLiteral("TO"), 1, QStringLiteral("BTO1"), 20);
    }
};

} // namespace testsupport
