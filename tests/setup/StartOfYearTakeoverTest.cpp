// Taking a grade of the start-of-year list over into an exam group: what a
// registration receives, who is passed over, and that a failure or a cancel
// part-way leaves the registrations as they were.
#include "NhomKhoiFixture.h"

#include "common/Progress.h"
#include "platform/db/DbError.h"
#include "platform/text/SystemHelper.h"
#include "platform/text/VietTextHelper.h"
#include "setup/StartOfYearTakeover.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using setup::TakeoverResult;
using setup::TakeOverStartOfYearList;
using SystemHelper::RegistrationSortKey;

namespace {

// Fixture for the takeover tests: takeOver fixes the connection and charset so each test passes
// only a group and a grade, and dictionaryRows counts the two name dictionaries on the system
// connection.
class TakeoverTest : public testsupport::NhomKhoiFixture
{
protected:
    // Every takeover runs on YearConnection with the fixture's DataCharset. The grade is passed as
    // a QVariant, as the list stores it.
    TakeoverResult takeOver(const QString& group, const QVariant& grade)
    {
        return TakeOverStartOfYearList(YearConnection, group, grade, DataCharset);
    }
    // Adds the row counts of rNamesVN and rFamilyNamesVN in one scalar query. The tests compare it
    // before and after a takeover to show that no name reached either dictionary.
    qint64 dictionaryRows() const
    {
        return SystemConnection
            .scalar(u"SELECT (SELECT count(*) FROM rNamesVN) + "
                    u"(SELECT count(*) FROM rFamilyNamesVN)"_s)
            .toLongLong();
    }
};

TEST_F(TakeoverTest, RegistersEveryPupilOfTheGradeWithTheListsValues)
{
    // SilentProgress records starts, ends, steps and totals. The scope installs it, so the
    // takeover below reports to it.
    SilentProgress progress;
    ProgressScope installed(progress);
    // The registration table must hold exactly PerGrade rows afterwards, so it starts empty and
    // all PerGrade pupils are new: registered equals pupils and alreadyRegistered is 0.
    const TakeoverResult r = takeOver(u"01"_s, u"10"_s);
    EXPECT_EQ(r.pupils, PerGrade);
    EXPECT_EQ(r.registered, PerGrade);
    EXPECT_EQ(r.alreadyRegistered, 0);
    EXPECT_FALSE(r.cancelled);

    // Every pupil of grade 10 and nobody else, under the list's own code, with
    // the list's name, birth date and gender, and no number, room or seat yet.
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDangKyThi"_s), PerGrade);
    // The join on the list's code proves the code was kept. IS instead of = lets a NULL birth date
    // or gender on the list match a NULL in the registration. The four exam columns must stay NULL
    // until numbers and rooms are given out.
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDangKyThi k JOIN TempDShocsinh t ON t.mahocsinh = k.MaHocSinh "
                    u"WHERE t.khoilop = '10' AND k.MaNhom = '01' AND k.Hoten = t.hoten "
                    u"AND k.Ngaysinh IS t.ngaysinh AND k.Gioitinh IS t.gioitinh AND k.SBD IS NULL "
                    u"AND k.SBDIndex IS NULL AND k.PhongThi IS NULL AND k.SttPhongThi IS NULL"_s),
              PerGrade);
    // Each stored HotenIndex must equal the sort key computed from the stored name under the same
    // charset.
    db::Statement keys(YearConnection, u"SELECT Hoten, HotenIndex FROM exmDangKyThi"_s);
    while (keys.step())
        EXPECT_EQ(keys.value(1).toString(), RegistrationSortKey(keys.value(0).toString(), DataCharset));

    // One step per pupil, in one piece of work.
    EXPECT_EQ(progress.starts, 1);
    EXPECT_EQ(progress.ends, 1);
    EXPECT_EQ(progress.steps, PerGrade);
    EXPECT_EQ(progress.total, PerGrade);
    EXPECT_EQ(progress.done, PerGrade);
}

TEST_F(TakeoverTest, TakingTheSameGradeOverAgainRegistersNobodyTwiceAndKeepsWhatHangsOnARegistration)
{
    // The snapshot is taken before the first takeover, so the final check covers both takeovers.
    const qint64 dictionaries = dictionaryRows();
    ASSERT_EQ(takeOver(u"01"_s, u"10"_s).registered, PerGrade);
    const QString first = listCodes(u"10"_s).first();
    // A mark, an exam-day record and a Phach code are hung on the first pupil. A takeover that
    // recreated or re-coded the registration would leave these three rows pointing at nothing.
    YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, 'TO', 7.5)"_s, {first});
    YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES ('TO', ?, -1)"_s, {first});
    YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, 'TO', 'P001')"_s, {first});
    const QStringList before = registrations();

    // Group 02 comes first to show that a pupil already in 01 is neither moved nor copied into
    // another group. Group 01 then repeats the same takeover.
    for (const QString& group : {u"02"_s, u"01"_s}) {
        SCOPED_TRACE(group.toStdString());
        const TakeoverResult again = takeOver(group, u"10"_s);
        EXPECT_EQ(again.pupils, PerGrade);
        EXPECT_EQ(again.registered, 0);
        EXPECT_EQ(again.alreadyRegistered, PerGrade);
        // The whole registration list must be unchanged after each repeat, not just the counts.
        EXPECT_EQ(registrations(), before);
    }
    // The registration kept its code, so its mark, record and code stay with it.
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDiem WHERE MaHocSinh = ? AND MarkValue = 7.5"_s, {first}), 1);
    EXPECT_EQ(count(u"SELECT count(*) FROM exmChitietThi WHERE MaHocSinh = ?"_s, {first}), 1);
    EXPECT_EQ(count(u"SELECT count(*) FROM exmPhach WHERE MaHocSinh = ? AND Phach = 'P001'"_s, {first}), 1);
    // No code was generated, so no name reached the name dictionaries.
    EXPECT_EQ(dictionaryRows(), dictionaries);
}

TEST_F(TakeoverTest, PassesOverPupilsRegisteredElsewhereAndTakesNoOtherGrade)
{
    // A pupil of grade 10 registered in the other group before, his code
    // written in other capitals; a grade and codes holding quotes.
    const QString registered = listCodes(u"10"_s).at(3);
    // The pupil is put in group 02 under a lower-cased code. The takeover must still match him,
    // count him as already registered and leave his row in 02.
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten) VALUES (?, '02', 'x')"_s,
                           {registered.toLower()});
    // Two pupils of grade 1'0 whose codes hold a quote are written with doubled quotes in the SQL
    // text. Their names pass through the fixture's enc.
    YearConnection.execute(u"INSERT INTO TempDShocsinh (mahocsinh, hoten, khoilop) VALUES "
                           u"('AB''1', ?, '1''0'), ('AB''2', ?, '1''0')"_s,
                           {enc(u"Đỗ Thị Hà"_s), enc(u"Trần Văn Đức"_s)});

    const TakeoverResult r = takeOver(u"01"_s, u"10"_s);
    // PerGrade - 1: only the pupil registered in 02 is passed over.
    EXPECT_EQ(r.registered, PerGrade - 1);
    EXPECT_EQ(r.alreadyRegistered, 1);
    EXPECT_EQ(
        count(u"SELECT count(*) FROM exmDangKyThi WHERE MaHocSinh = ? AND MaNhom = '02'"_s, {registered.toLower()}), 1);
    // At this point no registration may belong to a pupil of another grade, including the two 1'0
    // pupils.
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDangKyThi k JOIN TempDShocsinh t ON t.mahocsinh = k.MaHocSinh "
                    u"WHERE t.khoilop <> '10'"_s),
              0);

    // Both quoted codes are expected in group 02, which a grade or code spliced into SQL text
    // would break.
    const TakeoverResult quoted = takeOver(u"02"_s, u"1'0"_s);
    EXPECT_EQ(quoted.registered, 2);
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDangKyThi WHERE MaHocSinh IN ('AB''1', 'AB''2') AND MaNhom = '02'"_s), 2);
    // The list has no grade 9 pupil, so nothing is counted.
    EXPECT_EQ(takeOver(u"01"_s, u"9"_s).pupils, 0);
}

TEST_F(TakeoverTest, AFailureOrACancelPartWayChangesNothing)
{
    // A registration already exists before the cases run, so a rollback that emptied the table
    // would fail the comparison with before.
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten) VALUES ('CU0001', '02', 'x')"_s);
    const QStringList before = registrations();
    const QStringList codes = listCodes(u"10"_s);

    struct Case
    {
        const char* what;
        QString group;
        QString prepare; // SQL run first (dropped again afterwards)
        QString cleanUp;
        // The number 94 in the second case is compared as written.
        qint32 error = 0; // the error expected; 0: the user cancels at the tenth pupil
    };
    // The trigger aborts at the thirteenth code, after twelve rows went in. It is TEMP, so it
    // lives only on this connection until cleanUp drops it. The group 07 case runs with nothing
    // prepared.
    const Case cases[] = {
        {"the database refuses a row", u"01"_s,
         u"CREATE TEMP TRIGGER refuse BEFORE INSERT ON exmDangKyThi WHEN NEW.MaHocSinh = '%1' "
         u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s.arg(codes.at(12)),
         u"DROP TRIGGER temp.refuse"_s, db::ErrorCode::IntegrityViolation},
        {"a pupil without a code", u"01"_s,
         u"INSERT INTO TempDShocsinh (mahocsinh, hoten, khoilop) VALUES (' ', 'x', '10')"_s,
         u"DELETE FROM TempDShocsinh WHERE mahocsinh = ' '"_s, 94},
        {"the group is gone", u"07"_s, QString(), QString(), db::ErrorCode::IntegrityViolation},
        {"the user cancels", u"01"_s, QString(), QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.prepare.isEmpty())
            YearConnection.execute(c.prepare);
        SilentProgress progress;
        // Only the cancel case asks the progress to cancel, at step 10. The others use 0.
        progress.cancelAtStep = c.error == 0 ? 10 : 0;
        ProgressScope installed(progress);
        if (c.error == 0) {
            const TakeoverResult r = takeOver(c.group, u"10"_s);
            EXPECT_TRUE(r.cancelled);
            EXPECT_EQ(r.registered, 0);
            // Cancelled at the tenth step, and the nine pupils handled before it are not counted
            // as registered.
            EXPECT_EQ(progress.steps, 10);
        } else {
            try {
                takeOver(c.group, u"10"_s);
                // Reached only if the takeover returned instead of throwing.
                ADD_FAILURE() << "no error";
            } catch (const db::DbException& e) {
                // The description is streamed so a wrong error code shows the database's own text.
                EXPECT_EQ(e.number(), c.error) << e.description().toStdString();
            }
            // Even on an exception every started piece of progress must be ended.
            EXPECT_EQ(progress.ends, progress.starts);
        }
        // Each case must leave no open transaction and the registrations exactly as before.
        EXPECT_FALSE(YearConnection.inTransaction());
        EXPECT_EQ(registrations(), before);
        // The cleanup runs after the checks, so the next case starts from the fixture's list
        // again.
        if (!c.cleanUp.isEmpty())
            YearConnection.execute(c.cleanUp);
    }
}

} // namespace
