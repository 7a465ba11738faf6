#include "RegistrationFixture.h"

#include "setup/Registration.h"

#include <QDate>

using namespace Qt::StringLiterals;
using namespace registration;

namespace {

class RegistrationTest : public testsupport::RegistrationFixture
{
protected:
    static QStringList codes(const QList<PupilRow>& rows)
    {
        QStringList list;
        for (const PupilRow& row : rows)
            list << row.code;
        return list;
    }
};

// By grade, by class: attending pupils only, of the master list only, never a
// pupil of another group; ordered by name sort key.
TEST_F(RegistrationTest, CandidatesLeaveOutOtherGroupsLeaversAndPupilsMissingFromTheMasterList)
{
    const QStringList tenA1 = attendingOfClass(u"10A1"_s);
    const QStringList tenA2 = attendingOfClass(u"10A2"_s);
    ASSERT_GE(tenA1.size(), 10);
    const QString inOtherGroup = tenA1.at(0);
    const QString inThisGroup = tenA1.at(1);
    const QString leaver = tenA1.at(2);
    const QString notInMaster = tenA2.at(0);
    store(inOtherGroup, u"02"_s);
    store(inThisGroup, u"01"_s);
    YearConnection.execute(u"UPDATE mDSHocsinh SET Khonghoc = -1 WHERE Mahocsinh = ?"_s, {leaver});
    SchoolConnection.execute(u"DELETE FROM mDSHocsinh WHERE Mahocsinh = ?"_s, {notInMaster});

    QSet<QString> expected = codeSet(tenA1) + codeSet(tenA2);
    expected -= QSet<QString>{inOtherGroup, leaver, notInMaster};

    const struct
    {
        const char* what;
        QList<PupilRow> rows;
    } cases[] = {
        {"grade 10", CandidatesOfGrades(YearConnection, SchoolDbPath, u"01"_s, {u"10"_s})},
        {"classes 10A1, 10A2", CandidatesOfClasses(YearConnection, SchoolDbPath, u"01"_s, {u"10A1"_s, u"10A2"_s})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codeSet(codes(c.rows)), expected);
        EXPECT_EQ(c.rows.size(), expected.size());
        for (qsizetype i = 1; i < c.rows.size(); ++i)
            EXPECT_LE(c.rows.at(i - 1).sortKey, c.rows.at(i).sortKey);
    }
    // Birth date and gender come from the master list.
    const PupilRow first = cases[0].rows.first();
    EXPECT_EQ(
        first.birthDate.toString(),
        SchoolConnection.scalar(u"SELECT Ngaysinh FROM mDSHocsinh WHERE Mahocsinh = ?"_s, {first.code}).toString());
    EXPECT_TRUE(CandidatesOfGrades(YearConnection, SchoolDbPath, u"01"_s, {}).isEmpty());

    // The batch leaves out the pupil already in the group.
    RegistrationBatch batch;
    batch.load(YearConnection, u"01"_s);
    const QList<PupilRow> fresh = WithoutRegistered(cases[0].rows, batch);
    EXPECT_FALSE(codes(fresh).contains(inThisGroup));
    EXPECT_EQ(fresh.size(), expected.size() - 1);
}

TEST_F(RegistrationTest, AClassNamedWithAQuoteRegistersByClassAndByGrade)
{
    const QStringList moved = makeQuotedClass(3);
    EXPECT_EQ(codeSet(codes(CandidatesOfClasses(YearConnection, SchoolDbPath, u"01"_s, {u"10A'1"_s}))), codeSet(moved));
    const QSet<QString> grade = codeSet(codes(CandidatesOfGrades(YearConnection, SchoolDbPath, u"01"_s, {u"10"_s})));
    EXPECT_TRUE(grade.contains(codeSet(moved)));
    // A group code with a quote reaches SQL bound as well.
    EXPECT_NO_THROW(CandidatesOfGrades(YearConnection, SchoolDbPath, u"0'"_s, {u"10"_s}));
    EXPECT_NO_THROW(ReadGroupRegistrations(YearConnection, u"0'"_s));
}

// The same grade registered twice adds nobody the second time; the save
// writes the registration row from the pupil lists.
TEST_F(RegistrationTest, SavingWritesTheRowsAndASecondRegistrationAddsNobody)
{
    RegistrationBatch batch;
    batch.load(YearConnection, u"01"_s);
    const QList<PupilRow> candidates = CandidatesOfGrades(YearConnection, SchoolDbPath, u"01"_s, {u"10"_s});
    for (const PupilRow& row : WithoutRegistered(candidates, batch))
        EXPECT_TRUE(batch.add(row));
    EXPECT_TRUE(batch.hasChanges());
    batch.save(YearConnection);
    EXPECT_FALSE(batch.hasChanges());
    EXPECT_EQ(codeSet(registeredIn(u"01"_s)), codeSet(codes(candidates)));

    const PupilRow& one = candidates.first();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmDangKyThi r JOIN mDSHocsinh y ON y.Mahocsinh = r.MaHocSinh "
                    u"WHERE r.MaHocSinh = ? AND r.Hoten = y.Hoten AND r.HotenIndex = y.HotenIndex "
                    u"AND r.Ngaysinh = ? AND r.Gioitinh = ? AND r.SBD IS NULL"_s,
                    {one.code, one.birthDate, one.male}),
              1);

    const QList<PupilRow> again = CandidatesOfGrades(YearConnection, SchoolDbPath, u"01"_s, {u"10"_s});
    EXPECT_TRUE(WithoutRegistered(again, batch).isEmpty());
    // Nor does another group get them.
    EXPECT_TRUE(CandidatesOfGrades(YearConnection, SchoolDbPath, u"02"_s, {u"10"_s}).isEmpty());
}

// Removing a registration takes its marks, exam-day records and
// anonymisation codes with it, also where the tables lack cascading keys;
// a pupil removed and added back before saving keeps them.
TEST_F(RegistrationTest, RemovalTakesMarksRecordsAndCodesWithIt)
{
    for (const bool foreignKeys : {true, false}) {
        SCOPED_TRACE(foreignKeys ? "with cascading keys" : "without foreign keys");
        YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
        YearConnection.execute(foreignKeys ? u"PRAGMA foreign_keys = ON"_s : u"PRAGMA foreign_keys = OFF"_s);
        const QStringList pupils = attendingOfClass(u"11A1"_s).mid(0, 3);
        for (const QString& code : pupils) {
            store(code, u"01"_s);
            YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, 'TO', 7.5)"_s,
                                   {code});
            YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES ('TO', ?, -1)"_s,
                                   {code});
            YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, 'TO', 'P1')"_s, {code});
        }
        RegistrationBatch batch;
        batch.load(YearConnection, u"01"_s);
        EXPECT_TRUE(batch.remove(pupils.at(0)));
        EXPECT_TRUE(batch.remove(pupils.at(1)));
        EXPECT_FALSE(batch.contains(pupils.at(1)));
        // Added back before the save: the stored row stays.
        EXPECT_TRUE(batch.add(PupilRow{pupils.at(1), u"x"_s, {}, {}, {}, {}, {}}));
        EXPECT_FALSE(batch.remove(u"NOBODY"_s));
        batch.save(YearConnection);

        EXPECT_EQ(codeSet(registeredIn(u"01"_s)), (QSet<QString>{pupils.at(1), pupils.at(2)}));
        for (const QString& table : {u"exmDiem"_s, u"exmChitietThi"_s, u"exmPhach"_s}) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(count(u"SELECT COUNT(*) FROM "_s + table + u" WHERE MaHocSinh = ?"_s, {pupils.at(0)}), 0);
            EXPECT_EQ(count(u"SELECT COUNT(*) FROM "_s + table + u" WHERE MaHocSinh = ?"_s, {pupils.at(1)}), 1);
            EXPECT_EQ(count(u"SELECT COUNT(*) FROM "_s + table + u" WHERE MaHocSinh = ?"_s, {pupils.at(2)}), 1);
        }
        YearConnection.execute(u"DELETE FROM exmDiem"_s);
        YearConnection.execute(u"DELETE FROM exmChitietThi"_s);
        YearConnection.execute(u"DELETE FROM exmPhach"_s);
    }
    YearConnection.execute(u"PRAGMA foreign_keys = ON"_s);
}

// A save that fails writes nothing and keeps every change pending.
TEST_F(RegistrationTest, AFailedSaveWritesNothingAndKeepsTheChanges)
{
    const QStringList pupils = attendingOfClass(u"12A1"_s);
    store(pupils.at(0), u"01"_s);
    RegistrationBatch batch;
    batch.load(YearConnection, u"01"_s);
    const QList<PupilRow> candidates = CandidatesOfClasses(YearConnection, SchoolDbPath, u"01"_s, {u"12A1"_s});
    for (const PupilRow& row : WithoutRegistered(candidates, batch))
        batch.add(row);
    batch.remove(pupils.at(0));
    // Meanwhile another group took one of the pupils.
    store(pupils.at(5), u"02"_s);
    EXPECT_THROW(batch.save(YearConnection), db::DbException);
    EXPECT_EQ(registeredIn(u"01"_s), QStringList{pupils.at(0)});
    EXPECT_TRUE(batch.hasChanges());
    EXPECT_EQ(batch.removed().size(), 1);
    EXPECT_EQ(batch.added().size(), pupils.size() - 1);

    // Once the other group lets the pupil go, the same changes are saved.
    YearConnection.execute(u"DELETE FROM exmDangKyThi WHERE MaHocSinh = ?"_s, {pupils.at(5)});
    batch.save(YearConnection);
    EXPECT_FALSE(batch.hasChanges());
    EXPECT_EQ(codeSet(registeredIn(u"01"_s)), codeSet(pupils.mid(1)));
}

// The picker's completion of the master list: code and name only, bound (a
// name with a quote), once.
TEST_F(RegistrationTest, MasterListCompletionAddsCodeAndNameOnceEach)
{
    const QStringList pupils = attendingOfClass(u"11A2"_s).mid(0, 3);
    YearConnection.execute(u"UPDATE mDSHocsinh SET Hoten = ? WHERE Mahocsinh = ?"_s,
                           {u"Nguyễn Văn O'Hara"_s, pupils.at(0)});
    for (const QString& code : pupils)
        SchoolConnection.execute(u"DELETE FROM mDSHocsinh WHERE Mahocsinh = ?"_s, {code});
    const qint64 before = SchoolConnection.scalar(u"SELECT COUNT(*) FROM mDSHocsinh"_s).toLongLong();

    EXPECT_EQ(CompleteMasterList(YearConnection, SchoolConnection, SchoolDbPath), 3);
    EXPECT_EQ(SchoolConnection.scalar(u"SELECT COUNT(*) FROM mDSHocsinh"_s).toLongLong(), before + 3);
    EXPECT_EQ(SchoolConnection.scalar(u"SELECT Hoten FROM mDSHocsinh WHERE Mahocsinh = ?"_s, {pupils.at(0)}).toString(),
              u"Nguyễn Văn O'Hara"_s);
    for (const QString& code : pupils)
        EXPECT_EQ(SchoolConnection
                      .scalar(u"SELECT COUNT(*) FROM mDSHocsinh WHERE Mahocsinh = ? AND Ngaysinh IS NULL "
                              u"AND Gioitinh IS NULL AND Noisinh IS NULL"_s,
                              {code})
                      .toLongLong(),
                  1);
    EXPECT_EQ(CompleteMasterList(YearConnection, SchoolConnection, SchoolDbPath), 0);
    // Now they are offered, with no birth date and gender "Nữ".
    const QList<PupilRow> listed = ReadPickerPupils(YearConnection, SchoolDbPath);
    const auto it
        = std::find_if(listed.begin(), listed.end(), [&](const PupilRow& r) { return r.code == pupils.at(1); });
    ASSERT_NE(it, listed.end());
    EXPECT_EQ(RegistrationDateText(it->birthDate), QString());
    EXPECT_EQ(RegistrationGenderText(it->male), u"Nữ"_s);
}

} // namespace

// The pupil grids show a stored birth date as every other list does: a text
// that is no date stays as it was typed into the school's list.
TEST(RegistrationTexts, BirthDatesAndGendersAsTheOtherListsShowThem)
{
    struct Case
    {
        QVariant birth;
        QString shown;
    };
    const QList<Case> cases = {
        {QVariant(QDate(2010, 1, 2)), u"02/01/2010"_s},
        {QVariant(u"2010-01-02 00:00:00"_s), u"02/01/2010"_s},
        {QVariant(u"đầu năm 2010"_s), u"đầu năm 2010"_s},
        {QVariant(QMetaType::fromType<QString>()), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegistrationDateText(c.birth), c.shown) << c.birth.toString().toStdString();
    EXPECT_EQ(RegistrationGenderText(QVariant(1)), u"Nam"_s);
    EXPECT_EQ(RegistrationGenderText(QVariant(0)), u"Nữ"_s);
}
