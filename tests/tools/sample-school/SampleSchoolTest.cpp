// The sample school: sound files, the size asked for, Vietnamese text in the
// chosen character set, the program's settings, codes and sort keys,
// transformed passwords, determinism, refusals and the command line.
#include "sample-school/PupilCodes.h"
#include "sample-school/SampleSchool.h"
#include "support/TempDir.h"

#include "platform/db/Connection.h"
#include "platform/settings/RegistryStore.h"
#include "platform/text/SystemHelper.h"
#include "platform/text/VietTextHelper.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QVariantList>;

Rows query(db::Connection connection, const QString& sql, const db::Params& params = {})
{
    db::Statement statement(connection, sql);
    statement.bindAll(params);
    Rows rows;
    while (statement.step()) {
        QVariantList row;
        for (int i = 0; i < statement.columnCount(); ++i)
            row.append(statement.value(i));
        rows.append(row);
    }
    return rows;
}

// Takes the first column of the first row as a 64-bit integer, so it serves count(*) as well as
// max(n); a NULL, as max() gives over no rows, reads as 0.
qint64 count(db::Connection connection, const QString& sql, const db::Params& params = {})
{
    return connection.scalar(sql, params).toLongLong();
}

// Looks a setting up by its name in sysVars; a missing name gives a null value and so an empty
// string, which fails the comparisons that use it.
QString setting(db::Connection school, const QString& key)
{
    return school.scalar(u"SELECT sDefault FROM sysVars WHERE sVar = ?"_s, {key}).toString();
}

// Every letter of Vietnamese, both cases, composed.
const QString& vietnameseLetters()
{
    // The lambda names its result type: deduced, it would be a string
    // builder referring to `lower` after the lambda has returned.
    static const QString letters = []() -> QString {
        // Only composed forms are listed, so a name whose tone marks are separate combining
        // characters fails the membership test in looksLikeVietnameseName.
        const QString lower = u"aàảãáạăằẳẵắặâầẩẫấậbcdđeèẻẽéẹêềểễếệghiìỉĩíịklmnoòỏõóọôồổỗốộơờởỡớợpqrstuùủũúụưừửữứựvxyỳỷỹýỵ"_s;
        // Capitals come from upper-casing the whole row; the order of the letters does not matter,
        // as the string is only searched with contains().
        return lower + lower.toUpper();
    }();
    return letters;
}

// A name as people write it: words of Vietnamese letters, each starting with
// a capital, separated by one blank. TCVN3 has no capitals with tone marks, so
// there such a word starts with the small letter ("ánh").
bool looksLikeVietnameseName(const QString& name, int charset)
{
    // Under TCVN3 a first letter also counts as a capital when encoding its upper-case form gives
    // the same text as encoding the letter itself, that is when the character set keeps no
    // separate capital for it.
    const auto capital = [charset](QChar c) {
        return c.isUpper()
               || (charset == VietTextHelper::TCVN3
                   && VietTextHelper::encode(QString(c.toUpper()), charset) == VietTextHelper::encode(QString(c), charset));
    };
    // An empty name, or one that NFC normalisation would change, fails before any word is looked
    // at.
    if (name.isEmpty() || name.normalized(QString::NormalizationForm_C) != name)
        return false;
    const QStringList words = name.split(u' ');
    // A single word fails: a name needs at least a family name and a given name.
    if (words.size() < 2)
        return false;
    for (const QString& word : words) {
        // split() keeps empty parts, so a double, leading or trailing blank yields an empty word
        // and fails here.
        if (word.isEmpty() || !capital(word.at(0)))
            return false;
        for (int i = 0; i < word.size(); ++i) {
            // A digit, hyphen or any other character outside the alphabet fails, and so does a
            // capital after the first position of a word.
            if (!vietnameseLetters().contains(word.at(i)) || (i > 0 && word.at(i).isUpper()))
                return false;
        }
    }
    return true;
}

// The TempDir removes its folder when destroyed, so keeping it in the same object as the result
// keeps the written files on disk for as long as the shared school lives.
struct WrittenSchool
{
    testsupport::TempDir dir;
    SampleSchoolOptions options;
    SampleSchoolResult result;
};

// 3000 pupils make three grades of 1000, and 75 classes of exactly 40 pupils, the numbers the
// checks below expect.
constexpr int kPupils = 3000;

// One school per character set, written once and shared by the checks.
const WrittenSchool& schoolIn(int charset)
{
    // Static, so each character set's school is written on the first SetUp of its parameter and
    // reused by every later test; all tests open the files read-only and so leave them unchanged.
    static std::map<int, std::unique_ptr<WrittenSchool>> schools;
    // operator[] inserts an empty pointer the first time a character set is asked for, which the
    // check below turns into a write.
    std::unique_ptr<WrittenSchool>& school = schools[charset];
    if (!school) {
        school = std::make_unique<WrittenSchool>();
        school->options.dir = school->dir.path();
        school->options.pupils = kPupils;
        school->options.charset = charset;
        // A fixed seed makes the school the same from run to run, as IsTheSameSchoolForTheSameSeed
        // checks for a smaller one.
        school->options.seed = 2026;
        // The path is only recorded in the settings; HoldsTheSettingsTheProgramReadsAndWrites
        // compares SYSTEMPATH with it.
        school->options.systemPath = u"/opt/tessarin"_s;
        // A failed result is kept as well: it is not written again, and the assertion in SetUp
        // fails every test of that character set with the same error.
        school->result = writeSampleSchool(school->options);
    }
    return *school;
}

// The parameter is the character set number, 1 to 4, and each value gets its own school.
class SampleSchoolTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        const WrittenSchool& written = schoolIn(GetParam());
        ASSERT_TRUE(written.result.ok) << written.result.error.toStdString();
        m_written = &written;
        // Both files are opened read-only, so no test can change the school the others read.
        m_school = db::Connection::open(written.result.schoolDbPath, db::Connection::OpenMode::ReadOnly);
        m_year = db::Connection::open(written.result.yearDbPath, db::Connection::OpenMode::ReadOnly);
        // The school file is attached under the name "school", so year queries can join
        // school.mDSHocsinh, school.mUsers and school.sysVars as the program's windows do.
        m_year.attach(written.result.schoolDbPath, u"school"_s);
    }
    void TearDown() override
    {
        // Only the connections close; the files stay for the next test of the same character set.
        m_year.close();
        m_school.close();
    }

    int charset() const { return GetParam(); }
    // Turns stored text in this test's character set back into Unicode.
    QString decode(const QVariant& stored) const { return VietTextHelper::decode(stored.toString(), charset()); }

    const WrittenSchool* m_written = nullptr;
    db::Connection m_school;
    db::Connection m_year;
};

TEST_P(SampleSchoolTest, BothFilesAreSoundAndNamedByTheSchoolYear)
{
    const SampleSchoolResult& result = m_written->result;
    EXPECT_EQ(QFileInfo(result.schoolDbPath).fileName(), u"Truong.brx"_s);
    EXPECT_EQ(QFileInfo(result.yearDbPath).fileName(), u"Truong2026.brx"_s);
    EXPECT_EQ(result.schoolYear, u"2026-2027"_s);
    // No *.tmp file is left in the folder after writing.
    EXPECT_TRUE(QDir(m_written->dir.path()).entryList({u"*.tmp"_s}, QDir::Files).isEmpty());

    for (db::Connection* connection : {&m_school, &m_year}) {
        SCOPED_TRACE(connection->path().toStdString());
        // integrity_check answers with the single text "ok" when the file is sound.
        EXPECT_EQ(connection->scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        // Checked on main only, which is the year file for one connection and the school file for
        // the other, so each file's foreign keys are checked exactly once.
        EXPECT_TRUE(query(*connection, u"PRAGMA main.foreign_key_check"_s).isEmpty());
    }
}

TEST_P(SampleSchoolTest, HoldsThePupilsClassesAndTablesAskedFor)
{
    const SampleSchoolResult& result = m_written->result;
    EXPECT_EQ(result.pupils, kPupils);
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mDSHocsinh"_s), kPupils);
    EXPECT_EQ(count(m_school, u"SELECT count(*) FROM mDSHocsinh"_s), kPupils);
    // every pupil of the year stands in the master list with birth date, gender and birthplace
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mDSHocsinh AS y JOIN school.mDSHocsinh AS m "
                              "ON m.Mahocsinh = y.Mahocsinh WHERE m.Ngaysinh IS NOT NULL "
                              "AND m.Gioitinh IN (-1, 0) AND m.Noisinh <> ''"_s),
              kPupils);
    // Pupils with a nonzero Khonghoc have left; there must be some, but fewer than 150 (3000 /
    // 20).
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mDSHocsinh WHERE Khonghoc <> 0"_s), result.leftPupils);
    EXPECT_GT(result.leftPupils, 0);
    EXPECT_LT(result.leftPupils, kPupils / 20);

    // grades 10 to 12 of 1000 pupils each, in classes of at most 40
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mDSKhoilop"_s), 3);
    // 75 classes, each assigned to a grade in mPhanKhoiLop.
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mDSLophoc"_s), 75);
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mPhanKhoiLop"_s), 75);
    // Per grade: how many classes it has and the largest and smallest class; pupils who have left
    // still count towards their class.
    for (const QVariantList& row : query(m_year, u"SELECT p.MakhoiLop, count(*), max(n), min(n) FROM mPhanKhoiLop p "
                                                   "JOIN (SELECT Tenlop, count(*) AS n FROM mDSHocsinh GROUP BY Tenlop) c "
                                                   "ON c.Tenlop = p.TenLop GROUP BY p.MakhoiLop"_s)) {
        SCOPED_TRACE(row.at(0).toString().toStdString());
        // 25 classes per grade, and max and min of 40 both hold, so every class has exactly 40
        // pupils.
        EXPECT_EQ(row.at(1).toInt(), 25);
        EXPECT_EQ(row.at(2).toInt(), 40);
        EXPECT_EQ(row.at(3).toInt(), 40);
    }
    // Every class has a homeroom teacher.
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mDSLophoc WHERE GiaovienCN IS NULL"_s), 0);

    // birth dates fit the grade: pupils of grade 10 turn 15 or 16 in 2026 (17 for a repeater)
    const Rows ages = query(m_year, u"SELECT p.MakhoiLop, min(2026 - CAST(substr(m.Ngaysinh, 1, 4) AS INTEGER)), "
                                      "max(2026 - CAST(substr(m.Ngaysinh, 1, 4) AS INTEGER)) "
                                      "FROM mDSHocsinh y JOIN school.mDSHocsinh m ON m.Mahocsinh = y.Mahocsinh "
                                      "JOIN mPhanKhoiLop p ON p.TenLop = y.Tenlop GROUP BY p.MakhoiLop ORDER BY 1"_s);
    ASSERT_EQ(ages.size(), 3);
    for (int g = 0; g < 3; ++g) {
        // For g = 0, grade 10, the youngest is 15 and the oldest 16; for g = 2, grade 12, they are
        // 17 and 18.
        EXPECT_EQ(ages.at(g).at(1).toInt(), 15 + g);
        EXPECT_EQ(ages.at(g).at(2).toInt(), 16 + g);
    }
    // A nonzero Gioitinh counts as a boy; the count must fall strictly between 1200 and 1800 (3000
    // × 4 / 10 and 3000 × 6 / 10).
    const qint64 boys = count(m_school, u"SELECT count(*) FROM mDSHocsinh WHERE Gioitinh <> 0"_s);
    EXPECT_GT(boys, kPupils * 4 / 10);
    EXPECT_LT(boys, kPupils * 6 / 10);

    // The reported counts of subjects and teachers match the tables, with at least ten subjects of
    // SubjectType 0 and MarkKind 1, at least two with MarkKind 2, and at least as many teachers as
    // classes.
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mDSMonhoc"_s), result.subjects);
    EXPECT_GE(count(m_year, u"SELECT count(*) FROM mDSMonhoc WHERE SubjectType = 0 AND MarkKind = 1"_s), 10);
    EXPECT_GE(count(m_year, u"SELECT count(*) FROM mDSMonhoc WHERE SubjectType = 0 AND MarkKind = 2"_s), 2);
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mDSGiaovien"_s), result.teachers);
    EXPECT_GE(result.teachers, 75);

    // grade book, start-of-year list of grade 10's attending pupils, mark bands, school years
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mDiem"_s), result.marks);
    // More marks than pupils, every one from 0 to 10.
    EXPECT_GT(result.marks, kPupils);
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mDiem WHERE value < 0 OR value > 10"_s), 0);
    // The start-of-year list has one row per attending pupil of grade 10, and every row is of
    // grade '10' with N1 filled in.
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM TempDShocsinh"_s), result.startOfYear);
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM mDSHocsinh y JOIN mPhanKhoiLop p ON p.TenLop = y.Tenlop "
                              "WHERE p.MakhoiLop = '10' AND y.Khonghoc = 0"_s),
              result.startOfYear);
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM TempDShocsinh WHERE khoilop <> '10' OR N1 IS NULL"_s), 0);
    EXPECT_GT(count(m_year, u"SELECT count(*) FROM rMarkRange"_s), 0);
    // The principal of 2026-2027 is stored and decodes to a non-empty text.
    EXPECT_FALSE(decode(m_school.scalar(u"SELECT Hieutruong FROM mNienkhoa WHERE Nienkhoa = '2026-2027'"_s))
                     .isEmpty());
}

TEST_P(SampleSchoolTest, StoresVietnameseTextInTheChosenCharacterSet)
{
    // Counts each family name, the first word of the decoded name.
    QHash<QString, int> familyNames;
    const Rows pupils = query(m_year, u"SELECT y.Hoten, m.Hoten, m.Noisinh FROM mDSHocsinh y "
                                        "JOIN school.mDSHocsinh m ON m.Mahocsinh = y.Mahocsinh"_s);
    for (const QVariantList& row : pupils) {
        const QString stored = row.at(0).toString();
        // Decoding and then encoding again must give the stored text back exactly, and the
        // school's master list must hold the same stored text; ASSERT stops at the first bad pupil
        // instead of reporting thousands.
        const QString name = decode(stored);
        ASSERT_TRUE(looksLikeVietnameseName(name, charset())) << name.toStdString();
        ASSERT_EQ(VietTextHelper::encode(name, charset()), stored) << name.toStdString();
        ASSERT_EQ(row.at(1).toString(), stored);
        ASSERT_FALSE(decode(row.at(2)).isEmpty());
        ++familyNames[name.section(u' ', 0, 0)];
    }
    // names keep their real frequencies: Nguyễn first, by far
    EXPECT_GT(familyNames.value(u"Nguyễn"_s), kPupils * 3 / 10);
    EXPECT_LT(familyNames.value(u"Nguyễn"_s), kPupils / 2);
    EXPECT_GT(familyNames.value(u"Trần"_s), 0);
    EXPECT_GT(familyNames.size(), 15);

    // Teachers' names must pass the same name check as pupils'.
    for (const QVariantList& row : query(m_year, u"SELECT Hoten FROM mDSGiaovien"_s))
        ASSERT_TRUE(looksLikeVietnameseName(decode(row.at(0)), charset())) << decode(row.at(0)).toStdString();

    QStringList subjectNames;
    // Subjects are read in their display order, but each expected name is only looked up, so the
    // order is not checked.
    for (const QVariantList& row : query(m_year, u"SELECT Tenmon FROM mDSMonhoc ORDER BY STTMon"_s))
        subjectNames.append(decode(row.at(0)));
    for (const QString& expected : {u"Toán"_s, u"Vật lý"_s, u"Hoá học"_s, u"Ngữ văn"_s, u"Tiếng Anh"_s, u"Thể dục"_s})
        EXPECT_TRUE(subjectNames.contains(expected)) << expected.toStdString();

    // the school's name, province and district, as the program loads them
    const Rows school = query(m_school, u"select tentruong,tentinh,tenQH from ((mSchoolinfo inner join mTinh on "
                                          "mSchoolinfo.matinh = mtinh.matinh) inner join mQH on "
                                          "mSchoolinfo.maQH = mQH.maQH)"_s);
    ASSERT_EQ(school.size(), 1);
    EXPECT_TRUE(decode(school.at(0).at(0)).startsWith(u"Trường THPT "_s));
    EXPECT_FALSE(decode(school.at(0).at(1)).isEmpty());
    // The province table holds 63 rows.
    EXPECT_EQ(count(m_school, u"SELECT count(*) FROM mTinh"_s), 63);
    // Unlike the plain settings above, the NName1 caption is stored in the chosen character set
    // and must be decoded.
    EXPECT_EQ(decode(m_school.scalar(u"SELECT sDefault FROM sysVars WHERE sVar = 'NName1'"_s)), u"Toán"_s);
}

TEST_P(SampleSchoolTest, GivesPupilsCodesAndNameSortKeysAsTheProgramDoes)
{
    // Twelve characters, each a digit or a capital other than F, J, W and Z.
    const QRegularExpression codeForm(u"^[0-9A-EGHIK-VXY]{12}$"_s);
    for (const QVariantList& row : query(m_year, u"SELECT Mahocsinh, Hoten, HotenIndex FROM mDSHocsinh"_s)) {
        const QString code = row.at(0).toString();
        ASSERT_TRUE(codeForm.match(code).hasMatch()) << code.toStdString();
        const QString stored = row.at(1).toString();
        // The given name is moved in front of the family and middle names on the stored text,
        // which is then converted to TCVN3 before the sort key is made, so HotenIndex comes from
        // TCVN3 text whatever character set the school uses.
        const QString reordered = VietTextHelper::GivenName(stored) + u' ' + VietTextHelper::FamilyMiddleName(stored);
        ASSERT_EQ(row.at(2).toString(),
                  SystemHelper::NameSortKey(VietTextHelper::Convert(reordered, charset(), VietTextHelper::TCVN3)))
            << decode(stored).toStdString();
    }
}

TEST_P(SampleSchoolTest, HoldsTheSettingsTheProgramReadsAndWrites)
{
    EXPECT_EQ(setting(m_school, u"VERSION"_s), u"5.0"_s);
    EXPECT_EQ(setting(m_school, u"charset"_s), QString::number(charset()));   // keys ignore case
    EXPECT_FALSE(setting(m_school, u"DISPLAYFONT"_s).trimmed().isEmpty());
    EXPECT_GE(setting(m_school, u"DISPLAYFONTSIZE"_s).toInt(), 8);
    EXPECT_EQ(setting(m_school, u"SYSTEMPATH"_s), u"/opt/tessarin"_s);
    // DATAPATH is the absolute path of the folder the school was written to.
    EXPECT_EQ(setting(m_school, u"DATAPATH"_s), QDir(m_written->dir.path()).absolutePath());
    EXPECT_EQ(setting(m_school, u"SCHOOLFILENAME"_s), u"Truong.brx"_s);

    // Each key must appear exactly once when compared trimmed and without case, so a second row
    // that differs only in case or blanks fails.
    const QStringList added = {
        u"markSecurity"_s, u"Color_Disable"_s, u"Color_Temprary"_s, u"Color_NotFixed"_s, u"Color_Fixed"_s,
        u"Color_PermanentFixed"_s, u"FSOnline"_s, u"FSOffline"_s, u"bcMarkTypePrinted"_s, u"CharDisplay"_s,
        u"AKeyInput"_s, u"BKeyInput"_s, u"CKeyInput"_s, u"GKeyInput"_s, u"AMarkDisplay"_s, u"BMarkDisplay"_s,
        u"CMarkDisplay"_s, u"GMarkDisplay"_s, u"AMarkValue"_s, u"BMarkValue"_s, u"CMarkValue"_s, u"GMarkValue"_s};
    for (const QString& key : added)
        EXPECT_EQ(count(m_school, u"SELECT count(*) FROM sysVars WHERE upper(trim(sVar)) = upper(?)"_s, {key}), 1)
            << key.toStdString();
    EXPECT_EQ(setting(m_school, u"AMarkDisplay"_s), u"K"_s);
    EXPECT_EQ(setting(m_school, u"GMarkValue"_s), u"9"_s);
    EXPECT_EQ(setting(m_school, u"PaperType"_s), u"9"_s);
}

TEST_P(SampleSchoolTest, StoresOperatorsWithTransformedPasswords)
{
    // The operators the writer reports are checked one by one against mUsers in the school file.
    const QList<SampleOperator>& operators = m_written->result.operators;
    ASSERT_GE(operators.size(), 3);
    int withPassword = 0;
    int teachers = 0;
    for (const SampleOperator& op : operators) {
        SCOPED_TRACE(op.userName.toStdString());
        const Rows rows = query(m_school, u"SELECT UserID, UserLevel, Password, EnablePassword, Magiaovien "
                                            "FROM mUsers WHERE UserName = ?"_s,
                                {op.userName.toUpper()});   // names compare without case
        ASSERT_EQ(rows.size(), 1);
        const QVariantList& row = rows.first();
        EXPECT_EQ(row.at(0).toString(), op.userId);
        // The user ID is U, the level, then four digits: level 2 gives "U2" followed by four
        // digits.
        EXPECT_TRUE(QRegularExpression(u"^U%1\\d{4}$"_s.arg(op.level)).match(op.userId).hasMatch());
        EXPECT_EQ(row.at(1).toInt(), op.level);
        // EnablePassword is set for every operator, including those without a password.
        EXPECT_NE(row.at(3).toInt(), 0);
        // An empty password is stored as NULL, not as an empty text.
        if (op.password.isEmpty()) {
            EXPECT_TRUE(row.at(2).isNull());
        } else {
            ++withPassword;
            const QString stored = row.at(2).toString();
            EXPECT_NE(stored, op.password);
            // The stored value differs from the plain password, and EncodePassword applied to it
            // gives the plain password back.
            EXPECT_EQ(VietTextHelper::EncodePassword(stored), op.password);
        }
        if (!op.teacherCode.isEmpty()) {
            ++teachers;
            EXPECT_EQ(row.at(4).toString(), op.teacherCode);
        }
    }
    // At least two operators have passwords, exactly one is linked to a teacher, and one is Admin
    // at level 0.
    EXPECT_GE(withPassword, 2);
    EXPECT_EQ(teachers, 1);
    EXPECT_TRUE(std::any_of(operators.cbegin(), operators.cend(),
                            [](const SampleOperator& op) { return op.userName == u"Admin"_s && op.level == 0; }));

    // Opening the year copies every operator whose teacher and pupil belong to it.
    EXPECT_EQ(count(m_year, u"SELECT count(*) FROM school.mUsers AS tblUsers "
                              "WHERE ((tblUsers.MaHocsinh IN (SELECT MaHocsinh FROM mDSHocsinh)) OR (tblUsers.MaHocsinh IS NULL)) "
                              "AND ((tblUsers.MaGiaovien IN (SELECT MaGiaovien FROM mDSGiaovien)) OR (tblUsers.MaGiaovien IS NULL))"_s),
              operators.size());
}

// Queries of the windows that name columns without their table: they must not
// find a column twice in the joined tables.
TEST_P(SampleSchoolTest, AnswersTheQueriesOfTheWindows)
{
    // Each case names the window's need for the trace, its SQL and the rows it must return.
    struct Case
    {
        const char* what;
        QString sql;
        qint64 rows;    // -1: at least one
    };
    // The first case lists only attending pupils, so it expects 3000 minus those who left.
    const qint64 attending = kPupils - m_written->result.leftPupils;
    // From the numbers above: grade 11 has 25 classes, there are 3 grades and 4 mark kinds, class
    // 10A1 has one homeroom teacher, the start-of-year list holds only grade 10, and all five
    // score captions exist.
    const Case cases[] = {
        {"pupils with birth data", u"SELECT mDShocsinh.hoten,mDShocsinh.hotenIndex, mDShocsinh.mahocsinh,mDShocsinh.tenlop,"
                                    "f1.ngaysinh,f1.gioitinh FROM mDShocsinh inner join school.mDSHocsinh as f1 on "
                                    "mDShocsinh.mahocsinh = f1.mahocsinh where mDShocsinh.khonghoc = 0 "
                                    "order by tenlop,mDShocsinh.hotenindex"_s,
         attending},
        {"class of a grade", u"SELECT distinct tenlop from mPhankhoilop where (mPhankhoilop.makhoilop = '11')"_s, 25},
        {"grades", u"SELECT makhoilop,tenkhoilop FROM mDSKHOILOP ORDER BY makhoilop"_s, 3},
        {"exam subjects", u"select Mamon,Tenmon from mDSMonhoc where SubjectType=0 order by STTMon"_s, -1},
        {"homeroom teacher", u"SELECT mDSGiaovien.Hoten FROM mDSGiaovien INNER JOIN mDSLophoc ON "
                              "mDSGiaovien.Magiaovien = mDSLophoc.GiaovienCN WHERE mDSLophoc.Tenlop = '10A1'"_s,
         1},
        {"mark kinds", u"SELECT Madiem,Tendiem,MaxNumber,MaxValue,Thapphan FROM rPLDiem"_s, 4},
        {"mark bands", u"SELECT rMarkRange.MaxValue, rMarkRange.MinValue, rMarkRange.RangeName, rMarkRange.Decimal "
                        "From rMarkRange ORDER BY rMarkRange.MaxValue DESC"_s,
         -1},
        {"start-of-year grades", u"select distinct Khoilop from tempDShocsinh"_s, 1},
        {"score captions", u"select sVar, sDefault from school.sysVARS where (sVar = 'NName1') or (sVar = 'NName2') or "
                            "(sVar = 'NName3') or (sVar = 'NName4') or (sVar = 'NName5') order by svar"_s,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every query runs on the year connection with the school attached, as the windows run
        // them.
        const Rows rows = query(m_year, c.sql);
        if (c.rows < 0)
            EXPECT_FALSE(rows.isEmpty());
        else
            EXPECT_EQ(rows.size(), c.rows);
    }
}

std::string charsetName(const ::testing::TestParamInfo<int>& info)
{
    // Indexed by the parameter; the instantiation passes only 1 to 4, so the first entry is never
    // used.
    static const char* const names[] = {"", "TCVN3", "VNI", "Unicode", "VISCII"};
    return names[info.param];
}

// One instance of every test per character set, each named after it through charsetName.
INSTANTIATE_TEST_SUITE_P(Charsets, SampleSchoolTest, ::testing::Values(1, 2, 3, 4), charsetName);

// Every row of every table of a file, for comparing two schools.
QStringList dump(const QString& path, const QStringList& skipSettings = {})
{
    // Tables come in name order and rows in rowid order, so two files with the same contents give
    // equal lists.
    db::Connection connection = db::Connection::open(path, db::Connection::OpenMode::ReadOnly);
    QStringList lines;
    for (const QVariantList& table : query(connection, u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s)) {
        const QString name = table.first().toString();
        for (const QVariantList& row : query(connection, u"SELECT * FROM \"%1\" ORDER BY rowid"_s.arg(name))) {
            // Settings whose name is in skipSettings are left out, for values such as the folder
            // that differ between otherwise equal schools.
            if (name == u"sysVars"_s && skipSettings.contains(row.first().toString()))
                continue;
            QStringList cells;
            for (const QVariant& v : row)
                cells.append(v.isNull() ? u"<null>"_s : v.toString());
            lines.append(name + u": "_s + cells.join(u'|'));
        }
    }
    return lines;
}

TEST(SampleSchool, IsTheSameSchoolForTheSameSeed)
{
    // a and b share seed 77 in different folders; c differs from b only in its seed, 78.
    testsupport::TempDir first, second, third;
    SampleSchoolOptions options;
    options.pupils = 300;
    options.charset = VietTextHelper::VNI;
    options.seed = 77;
    options.dir = first.path();
    const SampleSchoolResult a = writeSampleSchool(options);
    options.dir = second.path();
    const SampleSchoolResult b = writeSampleSchool(options);
    options.dir = third.path();
    options.seed = 78;
    const SampleSchoolResult c = writeSampleSchool(options);
    ASSERT_TRUE(a.ok && b.ok && c.ok);

    // DATAPATH records the folder, which differs between the three.
    const QStringList paths = {u"DATAPATH"_s};   // the folder differs
    EXPECT_EQ(dump(a.schoolDbPath, paths), dump(b.schoolDbPath, paths));
    EXPECT_EQ(dump(a.yearDbPath), dump(b.yearDbPath));
    // Changing the seed alone must change the year file.
    EXPECT_NE(dump(a.yearDbPath), dump(c.yearDbPath));
}

TEST(SampleSchool, FillsClassesUpToTheirSize)
{
    struct Case
    {
        int pupils;
        int perClass;
        int classes;
    };
    // Traced: 120 pupils at 40 a class give 3 classes and 121 give 4; 100 at 7 a class give 15; 1
    // pupil gives 1 class, while 3 pupils give 3.
    const Case cases[] = {{1, 40, 1}, {3, 40, 3}, {120, 40, 3}, {121, 40, 4}, {100, 7, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pupils);
        testsupport::TempDir dir;
        SampleSchoolOptions options;
        options.dir = dir.path();
        options.pupils = c.pupils;
        options.pupilsPerClass = c.perClass;
        const SampleSchoolResult result = writeSampleSchool(options);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.classes, c.classes);
        db::Connection year = db::Connection::open(result.yearDbPath, db::Connection::OpenMode::ReadOnly);
        EXPECT_EQ(count(year, u"SELECT count(*) FROM mDSHocsinh"_s), c.pupils);
        EXPECT_EQ(count(year, u"SELECT count(*) FROM mDSLophoc"_s), c.classes);
        // The largest class may not exceed the size asked for.
        EXPECT_LE(count(year, u"SELECT max(n) FROM (SELECT count(*) AS n FROM mDSHocsinh GROUP BY Tenlop)"_s),
                  c.perClass);
        EXPECT_TRUE(query(year, u"PRAGMA foreign_key_check"_s).isEmpty());
    }
}

TEST(SampleSchool, WritesAStartOfYearListOfAdmittedPupilsByGradeWhenAsked)
{
    testsupport::TempDir dir;
    SampleSchoolOptions options;
    options.dir = dir.path();
    options.pupils = 90;
    options.charset = VietTextHelper::TCVN3;
    // 40 per grade over three grades gives 120 rows, independent of the 90 pupils, who stay 90.
    options.startOfYearPerGrade = 40;
    const SampleSchoolResult result = writeSampleSchool(options);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.startOfYear, 120);
    EXPECT_EQ(result.pupils, 90);
    db::Connection year = db::Connection::open(result.yearDbPath, db::Connection::OpenMode::ReadOnly);
    EXPECT_EQ(query(year, u"SELECT khoilop, count(*) FROM TempDShocsinh GROUP BY khoilop ORDER BY khoilop"_s),
              Rows({{u"10"_s, 40}, {u"11"_s, 40}, {u"12"_s, 40}}));
    // Codes of their own, of the program's form, in no pupil list; names,
    // birth dates and entrance scores as the school keeps them.
    EXPECT_EQ(count(year, u"SELECT count(*) FROM TempDShocsinh t JOIN mDSHocsinh y ON y.Mahocsinh = t.mahocsinh"_s),
              0);
    for (const QVariantList& row : query(year, u"SELECT mahocsinh, hoten FROM TempDShocsinh"_s)) {
        EXPECT_TRUE(sampleschool::PupilCodes::isCode(row.at(0).toString())) << row.at(0).toString().toStdString();
        // Each decoded name holds at least one blank, so at least two words.
        EXPECT_GE(VietTextHelper::decode(row.at(1).toString(), VietTextHelper::TCVN3).count(u' '), 1);
    }
    EXPECT_EQ(count(year, u"SELECT count(*) FROM TempDShocsinh WHERE ngaysinh IS NULL OR N1 IS NULL "
                          u"OR N1 < 0 OR N1 > 10"_s),
              0);
    // With the default year 2026, grade 10 was born only in 2010 or 2011, ages 16 and 15, matching
    // the ages checked per grade above.
    EXPECT_EQ(count(year, u"SELECT count(DISTINCT substr(ngaysinh, 1, 4)) FROM TempDShocsinh WHERE khoilop = '10'"_s
                          u" AND substr(ngaysinh, 1, 4) NOT IN ('2010', '2011')"_s),
              0);
}

TEST(SampleSchool, PacksPupilCodesLikeTheProgram)
{
    // born 15/05/2000 (27528 days after 01/01/1925), flag set, value 1, family
    // number 5, given number 3, random number 100, counter 0 and 1
    const quint64 bits = (27528ull << 44) | (1ull << 43) | (1ull << 37) | (5ull << 24) | (3ull << 15) | (100ull << 5);
    EXPECT_EQ(sampleschool::PupilCodes::encode(bits), u"DE48402H3340"_s);
    // Setting the lowest bit sets the counter to 1, and only the last character changes.
    EXPECT_EQ(sampleschool::PupilCodes::encode(bits | 1), u"DE48402H3341"_s);
}

TEST(SampleSchool, RefusesBadOptionsAndWritesNothing)
{
    struct Case
    {
        const char* what;
        // Captureless lambdas convert to this plain function pointer.
        void (*change)(SampleSchoolOptions&);
    };
    const Case cases[] = {
        {"no folder", [](SampleSchoolOptions& o) { o.dir.clear(); }},
        {"name with a slash", [](SampleSchoolOptions& o) { o.name = u"a/b"_s; }},
        {"empty name", [](SampleSchoolOptions& o) { o.name.clear(); }},
        {"character set 0", [](SampleSchoolOptions& o) { o.charset = 0; }},
        {"character set 5", [](SampleSchoolOptions& o) { o.charset = 5; }},
        {"no pupils", [](SampleSchoolOptions& o) { o.pupils = 0; }},
        {"year before 1950", [](SampleSchoolOptions& o) { o.year = 1900; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        SampleSchoolOptions options;
        // Each case starts from options that would write a school and changes exactly one of them.
        options.dir = dir.path();
        options.pupils = 50;
        c.change(options);
        const SampleSchoolResult result = writeSampleSchool(options);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.failure, SampleSchoolResult::Failure::BadOptions);
        EXPECT_FALSE(result.error.isEmpty());
        // The folder stays empty: a refusal writes nothing, not even a temporary file.
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
}

TEST(SampleSchool, ReplacesExistingFilesOnlyWhenAsked)
{
    testsupport::TempDir dir;
    SampleSchoolOptions options;
    options.dir = dir.path();
    options.pupils = 30;
    ASSERT_TRUE(writeSampleSchool(options).ok);

    options.pupils = 60;
    // Without overwrite, a second write with other options fails with FileExists.
    const SampleSchoolResult refused = writeSampleSchool(options);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.failure, SampleSchoolResult::Failure::FileExists);
    {
        // The braces close this connection before the overwrite writes the same file; the old year
        // must still hold its 30 pupils.
        db::Connection year = db::Connection::open(dir.file(u"Truong2026.brx"_s), db::Connection::OpenMode::ReadOnly);
        EXPECT_EQ(count(year, u"SELECT count(*) FROM mDSHocsinh"_s), 30);
    }

    options.overwrite = true;
    const SampleSchoolResult replaced = writeSampleSchool(options);
    ASSERT_TRUE(replaced.ok) << replaced.error.toStdString();
    db::Connection year = db::Connection::open(replaced.yearDbPath, db::Connection::OpenMode::ReadOnly);
    EXPECT_EQ(count(year, u"SELECT count(*) FROM mDSHocsinh"_s), 60);
}

TEST(SampleSchool, PointsTheSettingsAtTheSchoolYear)
{
    testsupport::TempDir dir;
    const QString before = RegistryStore::location();
    SampleSchoolOptions options;
    // The data folder does not exist yet, so a successful write must create it.
    options.dir = dir.file(u"data"_s);
    options.pupils = 30;
    options.year = 2031;
    options.settingsFile = dir.file(u"registry.ini"_s);
    const SampleSchoolResult result = writeSampleSchool(options);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Writing the settings file leaves the process's own settings location as it was.
    EXPECT_EQ(RegistryStore::location(), before);

    // Reads the written file through RegistryStore and afterwards restores the location; EXPECT
    // failures do not return early, so the restore always runs.
    RegistryStore::setLocation(options.settingsFile);
    const QString key = u"Software/Kalvoro/Tessarin"_s;
    EXPECT_EQ(RegistryStore::value(key, u"LastWorkingDB"_s).toString(), result.yearDbPath);
    EXPECT_EQ(RegistryStore::value(key, u"LastWorkingDir"_s).toString(), QDir(options.dir).absolutePath());
    EXPECT_TRUE(result.yearDbPath.endsWith(u"/Truong2031.brx"_s));
    RegistryStore::setLocation(before);
}

TEST(SampleSchoolCommand, ExitsWithTwoOnBadOptionsAndWritesOnGoodOnes)
{
    // The command is looked for in the build tree named by TESSARIN_BINARY_DIR.
    const QString program = QString::fromUtf8(TESSARIN_BINARY_DIR) + u"/tools/sample-school/sample-school"_s;
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    testsupport::TempDir dir;
    // Waits without a time limit and gives the exit code, or -1 if the process did not exit
    // normally.
    const auto run = [&program](const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(-1);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };

    struct Case
    {
        const char* what;
        QStringList arguments;
    };
    // Every one of these must exit with code 2.
    const Case refused[] = {
        {"no folder", {u"--pupils"_s, u"30"_s}},
        {"unknown option", {u"--dir"_s, dir.path(), u"--classes"_s, u"3"_s}},
        {"pupils not a number", {u"--dir"_s, dir.path(), u"--pupils"_s, u"many"_s}},
        {"character set 7", {u"--dir"_s, dir.path(), u"--charset"_s, u"7"_s}},
        {"year missing its value", {u"--dir"_s, dir.path(), u"--year"_s}},
        {"stray argument", {u"--dir"_s, dir.path(), u"extra"_s}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.arguments), 2);
    }
    // No refused command line may leave anything in the folder.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    const QStringList good = {u"--dir"_s, dir.path(), u"--name"_s, u"Truong"_s, u"--year"_s, u"2026"_s,
                              u"--pupils"_s, u"60"_s, u"--charset"_s, u"1"_s, u"--settings"_s,
                              dir.file(u"registry.ini"_s)};
    // A good command line exits with 0 and writes the school, the year and the settings file.
    EXPECT_EQ(run(good), 0);
    EXPECT_TRUE(QFileInfo::exists(dir.file(u"Truong.brx"_s)));
    EXPECT_TRUE(QFileInfo::exists(dir.file(u"Truong2026.brx"_s)));
    EXPECT_TRUE(QFileInfo::exists(dir.file(u"registry.ini"_s)));
    // Exit code 1 tells existing files apart from the bad options that give 2.
    EXPECT_EQ(run(good), 1);   // the files exist now
}

} // namespace
