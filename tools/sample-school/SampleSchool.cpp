/*
 * Builds a sample school in memory from one seed: place, subjects, teachers, classes, pupils with
 * codes, pupils admitted at the start of the year, and operators. It then writes the school
 * database and the year database from that model, with text encoded into the chosen character set.
 * Both files are written under .tmp names and moved into place only after both are complete. The
 * program's settings can then be pointed at the year file. Options are checked, and existing or
 * open files refused, before anything is written.
 */
#include "sample-school/SampleSchool.h"

#include "sample-school/PupilCodes.h"
#include "sample-school/SampleData.h"
#include "sample-school/SchemaSql.h"

#include "platform/db/Connection.h"
#include "platform/files/WholeFile.h"
#include "platform/db/LockMarker.h"
#include "platform/settings/RegistryStore.h"
#include "platform/text/SystemHelper.h"
#include "platform/text/VietTextHelper.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace sampleschool;

namespace {

// ---------------------------------------------------------------------------
// The school in memory, in Unicode; it is encoded into the character set only
// when it is written.

struct Subject
{
    QString code;
    QString name;
    int order = 0;
    int type = 0;
    int markKind = 1;
};

struct Teacher
{
    QString code;
    PersonName name;
    QDate birth;
    bool male = false;
    QString subject;
};

struct SchoolClass
{
    QString name;         // "10A1"
    QString grade;        // "10"
    QString homeroom;     // teacher code
};

struct Pupil
{
    QString code;
    PersonName name;
    QString className;
    int grade = 10;
    QDate birth;
    bool male = false;
    QString birthplace;
    bool left = false;    // no longer attends
    double ability = 6.5; // the pupil's usual mark
};

struct District
{
    QString code;
    QString name;
    QString provinceCode;
};

struct School
{
    QString code;
    QString name;
    QString provinceCode;
    QString districtCode;
    QString address;
    QString phone;
    QList<District> districts;
    QString headmaster;
    QString formerHeadmaster;
    QList<Subject> subjects;
    QList<Teacher> teachers;
    QList<SchoolClass> classes;
    QList<Pupil> pupils;
    QList<Pupil> admitted;   // the start-of-year list when it is not the year's own pupils
    QList<SampleOperator> operators;
};

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QDate randomDay(Rng& rng, int year)
{
    const QDate first(year, 1, 1);
    return first.addDays(rng.below(first.daysInYear()));
}

School buildSchool(const SampleSchoolOptions& options)
{
    // All of the school's randomness comes from this one generator, drawn in a fixed order. The
    // same seed therefore gives the same school, and adding or moving a draw changes every value
    // drawn after it.
    Rng rng(options.seed);
    const NameGenerator names;
    const QList<Province> allProvinces = provinces();
    School school;

    // Where the school stands and what it is called.
    const QList<SchoolPlace> places = schoolPlaces();
    const SchoolPlace& place = places.at(rng.below(int(places.size())));
    school.provinceCode = place.provinceCode.toString();
    QString provinceName;
    // Looks the chosen province's name up by code. Pupils mostly take it as their birthplace, and
    // it stays empty if no province has that code.
    for (const Province& province : allProvinces) {
        if (province.code == place.provinceCode)
            provinceName = province.name.toString();
    }
    // Districts of every listed place are stored, not only the school's own. Codes are the
    // province code plus a two-digit position, so the first district of "27" is "2701".
    for (const SchoolPlace& p : places) {
        for (int i = 0; i < p.districts.size(); ++i)
            school.districts.append({p.provinceCode.toString() + twoDigits(i + 1), p.districts.at(i).toString(),
                                     p.provinceCode.toString()});
    }
    const int district = rng.below(int(place.districts.size()));
    // Uses the same position numbering as the district rows, so the school's district code matches
    // one of them.
    school.districtCode = school.provinceCode + twoDigits(district + 1);
    const QList<QStringView> patrons = schoolPatrons();
    school.name = u"Trường THPT "_s + patrons.at(rng.below(int(patrons.size()))).toString();
    // A three-digit number follows the province code, for example "27" + "482" → "27482".
    school.code = school.provinceCode + QString::number(rng.between(100, 999));
    school.address = u"Số "_s + QString::number(rng.between(1, 250)) + u" đường "_s
                     + place.streets.at(rng.below(int(place.streets.size()))).toString() + u", "_s
                     + place.districts.at(district).toString();
    school.phone = u"0"_s + QString::number(rng.between(203, 299)) + u' '
                   + QString::number(rng.between(3000000, 3999999));

    const QList<SubjectInfo> subjectInfos = subjects();
    for (int i = 0; i < subjectInfos.size(); ++i) {
        const SubjectInfo& info = subjectInfos.at(i);
        school.subjects.append({info.code.toString(), info.name.toString(), i + 1, info.subjectType,
                                info.markKind});
    }

    // Pupils per grade, then classes of at most pupilsPerClass.
    int perGrade[3];
    // Spreads the remainder over the first grades. 100 pupils give 34, 33 and 33.
    for (int g = 0; g < 3; ++g)
        perGrade[g] = options.pupils / 3 + (g < options.pupils % 3 ? 1 : 0);
    int classesPerGrade[3];
    int classCount = 0;
    for (int g = 0; g < 3; ++g) {
        // Rounds up so that no class exceeds pupilsPerClass. 34 pupils at 30 per class need 2
        // classes.
        classesPerGrade[g] = (perGrade[g] + options.pupilsPerClass - 1) / options.pupilsPerClass;
        classCount += classesPerGrade[g];
    }

    // Teachers: about two per class, at least one for every subject; the
    // first is the headmaster, the following ones are homeroom teachers.
    const int teacherCount = std::max(20, 2 * classCount + 1);
    const QList<QStringView> cycle = teacherSubjectCycle();
    // Codes have at least four digits ("GV0001") and more when the count needs them. 12345
    // teachers give a width of 5.
    const int codeWidth = std::max(4, int(QString::number(teacherCount).size()));
    for (int i = 0; i < teacherCount; ++i) {
        Teacher teacher;
        teacher.code = u"GV"_s + QString::number(i + 1).rightJustified(codeWidth, u'0');
        teacher.male = rng.chance(0.3);
        teacher.name = names.make(rng, teacher.male);
        // Teacher 0 becomes the headmaster and is born 45 to 58 years before the school year. The
        // others are born 24 to 60 years before it.
        teacher.birth = i == 0 ? randomDay(rng, rng.between(options.year - 58, options.year - 45))
                               : randomDay(rng, rng.between(options.year - 60, options.year - 24));
        // The subject cycle wraps, so teacher 27 gets the cycle's first subject again.
        teacher.subject = cycle.at(i % cycle.size()).toString();
        school.teachers.append(teacher);
    }
    school.headmaster = school.teachers.first().name.full();
    school.formerHeadmaster = names.make(rng, rng.chance(0.6)).full();

    PupilCodes codes;
    int classIndex = 0;
    for (int g = 0; g < 3; ++g) {
        const int grade = 10 + g;
        for (int c = 0; c < classesPerGrade[g]; ++c) {
            SchoolClass schoolClass;
            schoolClass.grade = QString::number(grade);
            schoolClass.name = schoolClass.grade + u"A"_s + QString::number(c + 1);
            // Teacher 0 is the headmaster, so classes take teachers 1, 2, 3 and so on, one per
            // class in creation order.
            schoolClass.homeroom = school.teachers.at(classIndex + 1).code;
            school.classes.append(schoolClass);
            ++classIndex;

            // Spreads a grade's pupils over its classes, the first classes taking the remainder.
            // 33 pupils in 2 classes give 17 and 16.
            const int size = perGrade[g] / classesPerGrade[g] + (c < perGrade[g] % classesPerGrade[g] ? 1 : 0);
            for (int k = 0; k < size; ++k) {
                Pupil pupil;
                pupil.className = schoolClass.name;
                pupil.grade = grade;
                pupil.male = rng.chance(0.49);
                pupil.name = names.make(rng, pupil.male);
                // Pupils of grade 10 turn 16 in the school's first year; a
                // few repeated a year.
                const int birthYear = options.year - 15 - g - (rng.chance(0.04) ? 1 : 0);
                pupil.birth = randomDay(rng, birthYear);
                pupil.birthplace = rng.chance(0.85)
                                       ? provinceName
                                       : allProvinces.at(rng.below(int(allProvinces.size()))).name.toString();
                pupil.left = rng.chance(0.015);
                // The usual mark is clamped to 2.5–9.8, so the normal draw cannot give an
                // impossible ability.
                pupil.ability = std::clamp(rng.normal(6.6, 1.2), 2.5, 9.8);
                // One PupilCodes object serves the year's pupils and the admitted ones, so no
                // admitted pupil shares a code with a pupil already listed.
                pupil.code = codes.make(pupil.name.familyMiddle(), pupil.name.given, pupil.birth, pupil.male, rng);
                school.pupils.append(pupil);
            }
        }
    }

    // Pupils admitted to each grade for the start of the year, by entrance
    // exam or transfer: not in the pupil list yet, under codes of their own.
    for (int g = 0; g < 3 && options.startOfYearPerGrade > 0; ++g) {
        for (int k = 0; k < options.startOfYearPerGrade; ++k) {
            Pupil pupil;
            pupil.grade = 10 + g;
            pupil.male = rng.chance(0.49);
            pupil.name = names.make(rng, pupil.male);
            pupil.birth = randomDay(rng, options.year - 15 - g - (rng.chance(0.04) ? 1 : 0));
            pupil.ability = std::clamp(rng.normal(6.4, 1.3), 2.0, 9.9);
            pupil.code = codes.make(pupil.name.familyMiddle(), pupil.name.given, pupil.birth, pupil.male, rng);
            school.admitted.append(pupil);
        }
    }

    // Each entry gives user ID, user name, level, password and teacher code. The third operator is
    // tied to teacher 1, the first homeroom teacher.
    school.operators = {
        {u"U00001"_s, u"Admin"_s, 0, QString(), QString()},
        {u"U10001"_s, u"GiaoVu"_s, 1, u"giaovu123"_s, QString()},
        {u"U10002"_s, u"NhapDiem"_s, 1, u"nhapdiem123"_s, school.teachers.at(1).code},
        {u"U20001"_s, u"XemDiem"_s, 2, u"xemdiem123"_s, QString()},
    };
    return school;
}

// ---------------------------------------------------------------------------
// Writing

// One prepared statement, bound and stepped once per row.
class RowWriter
{
public:
    // The statement is prepared once here and reused for every row written through this object.
    RowWriter(const db::Connection& connection, const QString& sql) : m_statement(connection, sql) {}
    void write(const db::Params& values)
    {
        // Reset before new values are bound, so the same prepared statement can run again for the
        // next row.
        m_statement.reset();
        m_statement.bindAll(values);
        m_statement.execute();
    }

private:
    db::Statement m_statement;
};

QVariant boolValue(bool value)
{
    // True is stored as -1 and false as 0.
    return value ? -1 : 0;
}

QVariant textOrNull(const QString& text)
{
    // An empty text is written as NULL rather than as an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString isoDate(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

double roundTo(double value, double step)
{
    // Rounds to the nearest multiple of step. 7.37 with step 0.5 gives 7.5, and with step 0.25
    // gives 7.25.
    return std::round(value / step) * step;
}

double mark(Rng& rng, double skill, double spread, double step)
{
    // Clamped after rounding, so a draw of 11.2 is stored as 10 and one of -0.4 as 0.
    return std::clamp(roundTo(rng.normal(skill, spread), step), 0.0, 10.0);
}

QString displayFont(int charset)
{
    // A font name for each legacy character set, and Times New Roman for any other value.
    switch (charset) {
    case VietTextHelper::TCVN3: return u".VnTime"_s;
    case VietTextHelper::VNI: return u"VNI-Times"_s;
    case VietTextHelper::VISCII: return u"VNtimes new roman"_s;
    default: return u"Times New Roman"_s;
    }
}

// Holds references to the school and the options, so a Writer must not outlive them.
// writeSampleSchool keeps both alive while it writes.
struct Writer
{
    const School& school;
    const SampleSchoolOptions& options;
    QString dirPath;
    int charset;

    // Vietnamese texts pass through here. Codes, dates, numbers and setting keys are written as
    // they are.
    QString enc(const QString& unicode) const { return VietTextHelper::encode(unicode, charset); }

    QString schoolYear() const
    {
        return QString::number(options.year) + u'-' + QString::number(options.year + 1);
    }

    void writeSchoolDatabase(db::Connection& connection, SampleSchoolResult& result) const;
    void writeYearDatabase(db::Connection& connection, SampleSchoolResult& result) const;
};

void Writer::writeSchoolDatabase(db::Connection& connection, SampleSchoolResult& result) const
{
    // The schema and every row are written in one transaction, and commit is the last step. If
    // anything throws, commit is never reached.
    db::Transaction transaction(connection);
    connection.executeScript(schoolSchemaSql());

    RowWriter settings(connection, u"INSERT INTO sysVars (sVar, sEditable, sDefault) VALUES (?, ?, ?)"_s);
    struct Setting
    {
        QString key;
        bool editable;
        QVariant value;
    };
    // Each row gives key, whether it is editable, and value. CHARSET records the set that enc uses
    // for the texts in this file.
    const QList<Setting> rows = {
        {u"VERSION"_s, false, u"5.0"_s},
        {u"CHARSET"_s, false, QString::number(charset)},
        {u"DISPLAYFONT"_s, true, displayFont(charset)},
        {u"DISPLAYFONTSIZE"_s, true, u"11"_s},
        {u"SYSTEMPATH"_s, false, options.systemPath},
        {u"DATAPATH"_s, false, dirPath},
        {u"SCHOOLFILENAME"_s, false, schoolDbFileName(options.name)},
        // letter grades and display rows, as the program adds them
        {u"markSecurity"_s, true, u"1"_s},
        {u"Color_Disable"_s, true, u"&H10000"_s},
        {u"Color_Temprary"_s, true, u"&H50C850"_s},
        {u"Color_NotFixed"_s, true, u"&HFF0050"_s},
        {u"Color_Fixed"_s, true, u"&HFF00FF"_s},
        {u"Color_PermanentFixed"_s, true, u"&HFF"_s},
        {u"FSOnline"_s, true, u"B"_s},
        {u"FSOffline"_s, true, QVariant()},
        {u"bcMarkTypePrinted"_s, true, u"000"_s},
        {u"CharDisplay"_s, true, u"Yes"_s},
        {u"AKeyInput"_s, true, u"A"_s},
        {u"BKeyInput"_s, true, u"B"_s},
        {u"CKeyInput"_s, true, u"C"_s},
        {u"GKeyInput"_s, true, u"G"_s},
        {u"AMarkDisplay"_s, true, u"K"_s},
        {u"BMarkDisplay"_s, true, u"D"_s},
        {u"CMarkDisplay"_s, true, u"KD"_s},
        {u"GMarkDisplay"_s, true, u"G"_s},
        {u"AMarkValue"_s, true, u"7"_s},
        {u"BMarkValue"_s, true, u"5"_s},
        {u"CMarkValue"_s, true, u"4"_s},
        {u"GMarkValue"_s, true, u"9"_s},
        // page set-up, in centimetres on A4 portrait
        {u"UnitMeasure"_s, true, u"1"_s},
        {u"PrintHeader"_s, true, u"True"_s},
        {u"LeftMargin"_s, true, u"2.5"_s},
        {u"RightMargin"_s, true, u"2"_s},
        {u"TopMargin"_s, true, u"2"_s},
        {u"BottomMargin"_s, true, u"2"_s},
        {u"HeaderMargin"_s, true, u"1.25"_s},
        {u"FooterMargin"_s, true, u"1.25"_s},
        {u"Orientation"_s, true, u"1"_s},
        {u"PaperType"_s, true, u"9"_s},
        {u"PrintName"_s, true, QString()},
        {u"HeaderText"_s, true, QString()},
        {u"FooterText"_s, true, QString()},
        // captions of the start-of-year list's score columns
        {u"NName1"_s, true, enc(u"Toán"_s)},
        {u"NName2"_s, true, enc(u"Ngữ văn"_s)},
        {u"NName3"_s, true, enc(u"Tiếng Anh"_s)},
        {u"NName4"_s, true, enc(u"Điểm ưu tiên"_s)},
        {u"NName5"_s, true, enc(u"Điểm khuyến khích"_s)},
    };
    // The editable flag goes through boolValue, so an editable row stores -1.
    for (const Setting& row : rows)
        settings.write({row.key, boolValue(row.editable), row.value});

    RowWriter province(connection, u"INSERT INTO mTinh (Matinh, Tentinh) VALUES (?, ?)"_s);
    for (const Province& p : provinces())
        province.write({p.code.toString(), enc(p.name.toString())});

    RowWriter district(connection, u"INSERT INTO mQH (MaQH, TenQH, Matinh) VALUES (?, ?, ?)"_s);
    for (const District& d : school.districts)
        district.write({d.code, enc(d.name), d.provinceCode});

    RowWriter info(connection, u"INSERT INTO mSchoolinfo (Matruong, Tentruong, Matinh, MaQH, Diachi, Dienthoai) "
                               "VALUES (?, ?, ?, ?, ?, ?)"_s);
    // The school's name and address are encoded, while its codes and phone number are written as
    // built.
    info.write({school.code, enc(school.name), school.provinceCode, school.districtCode, enc(school.address),
                school.phone});

    RowWriter years(connection, u"INSERT INTO mNienkhoa (Nienkhoa, Hieutruong) VALUES (?, ?)"_s);
    // Two school-year rows: the previous year with the former headmaster, and the current one. A
    // year of 2024 gives "2023-2024" and "2024-2025".
    years.write({QString(QString::number(options.year - 1) + u'-' + QString::number(options.year)),
                 enc(school.formerHeadmaster)});
    years.write({schoolYear(), enc(school.headmaster)});

    RowWriter pupil(connection, u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Ngaysinh, Gioitinh, Noisinh) "
                                "VALUES (?, ?, ?, ?, ?)"_s);
    for (const Pupil& p : school.pupils)
        pupil.write({p.code, enc(p.name.full()), isoDate(p.birth), boolValue(p.male), enc(p.birthplace)});

    RowWriter user(connection, u"INSERT INTO mUsers (UserID, UserName, UserLevel, Password, EnablePassword, "
                               "Magiaovien, Mahocsinh, RPermission, APermission) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // Operators with no password get NULL. The others store the transformed form that
    // EncodePassword returns.
    for (const SampleOperator& op : school.operators) {
        // Passwords are kept transformed, never as typed.
        const QVariant password = op.password.isEmpty() ? QVariant()
                                                         : QVariant(VietTextHelper::EncodePassword(op.password));
        user.write({op.userId, op.userName, op.level, password, boolValue(true), textOrNull(op.teacherCode),
                    QVariant(), QVariant(), QVariant()});
    }

    transaction.commit();
    // Filled only after commit succeeded. If any step failed, writeSampleSchool replaces the whole
    // result anyway.
    result.operators = school.operators;
}

void Writer::writeYearDatabase(db::Connection& connection, SampleSchoolResult& result) const
{
    db::Transaction transaction(connection);
    connection.executeScript(yearSchemaSql());
    // A second generator for the marks, seeded from the same seed. Draws added while building the
    // school do not shift the marks, and the same seed still gives the same marks.
    Rng rng(options.seed ^ 0x9E3779B9u);   // marks, independent of the school's make-up

    RowWriter subject(connection, u"INSERT INTO mDSMonhoc (Mamon, Tenmon, STTMon, SubjectType, MarkKind) "
                                  "VALUES (?, ?, ?, ?, ?)"_s);
    // The order written is the position in the subject table, counted from 1.
    for (const Subject& s : school.subjects)
        subject.write({s.code, enc(s.name), s.order, s.type, s.markKind});

    RowWriter teacher(connection, u"INSERT INTO mDSGiaovien (Magiaovien, Hoten, Ngaysinh, Gioitinh, Mamon) "
                                  "VALUES (?, ?, ?, ?, ?)"_s);
    for (const Teacher& t : school.teachers)
        teacher.write({t.code, enc(t.name.full()), isoDate(t.birth), boolValue(t.male), t.subject});

    RowWriter grade(connection, u"INSERT INTO mDSKhoilop (Makhoilop, Tenkhoilop) VALUES (?, ?)"_s);
    // Grade codes "10", "11" and "12", matching SchoolClass::grade and the grade of each admitted
    // pupil.
    for (int g = 10; g <= 12; ++g)
        grade.write({QString::number(g), enc(u"Khối "_s + QString::number(g))});

    RowWriter schoolClass(connection, u"INSERT INTO mDSLophoc (Tenlop, GiaovienCN) VALUES (?, ?)"_s);
    RowWriter classGrade(connection, u"INSERT INTO mPhanKhoiLop (MakhoiLop, TenLop) VALUES (?, ?)"_s);
    // Each class is written twice: once with its homeroom teacher, and once to tie it to its
    // grade.
    for (const SchoolClass& c : school.classes) {
        schoolClass.write({c.name, c.homeroom});
        classGrade.write({c.grade, c.name});
    }

    RowWriter pupil(connection, u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, HotenIndex, Tenlop, Khonghoc) "
                                "VALUES (?, ?, ?, ?, ?)"_s);
    for (const Pupil& p : school.pupils) {
        const QString stored = enc(p.name.full());
        // The stored name is reordered as given name first, then family and middle names. The sort
        // key is computed from its TCVN3 form whatever character set the file uses, and cut to
        // NameSortKeyLength.
        const QString reordered = VietTextHelper::GivenName(stored) + u' ' + VietTextHelper::FamilyMiddleName(stored);
        const QString sortKey = SystemHelper::NameSortKey(
                                    VietTextHelper::Convert(reordered, charset, VietTextHelper::TCVN3))
                                    .left(SystemHelper::NameSortKeyLength);
        pupil.write({p.code, stored, sortKey, p.className, boolValue(p.left)});
        // Pupils who left are still written, marked by Khonghoc, and counted in the result.
        if (p.left)
            ++result.leftPupils;
    }

    // Mark kinds of the grade book: code, name, columns per semester, highest
    // mark, precision, weight.
    RowWriter kind(connection, u"INSERT INTO rPLDiem (Madiem, Tendiem, MaxNumber, MaxValue, Thapphan, Heso) "
                               "VALUES (?, ?, ?, ?, ?, ?)"_s);
    // Oral, 15-minute, one-period and semester-exam marks have 4, 4, 3 and 1 columns and weights
    // 1, 1, 2 and 3.
    kind.write({1, enc(u"Điểm miệng"_s), 4, 10.0, 0, 1});
    kind.write({2, enc(u"Điểm 15 phút"_s), 4, 10.0, 1, 1});
    kind.write({3, enc(u"Điểm 1 tiết"_s), 3, 10.0, 2, 2});
    kind.write({4, enc(u"Điểm thi học kỳ"_s), 1, 10.0, 2, 3});

    // The first semester's first oral and 15-minute marks of every attending
    // pupil in every subject marked with numbers.
    RowWriter gradeBook(connection, u"INSERT INTO mDiem (mahocsinh, madiem, mamon, orders, value, hocky, type) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    // Pupils who left get no marks.
    for (const Pupil& p : school.pupils) {
        if (p.left)
            continue;
        for (const Subject& s : school.subjects) {
            // Only subjects of type 0 marked with numbers get marks. In the shipped table that is
            // 11 of the 15 subjects, so each attending pupil gets 22 rows.
            if (s.type != 0 || s.markKind != 1)
                continue;
            // One subject-level skill is drawn per pupil and subject and shared by both marks, so
            // a pupil's two marks in a subject tend to agree.
            const double skill = p.ability + rng.normal(0.0, 0.7);
            // The oral mark is rounded to whole points and the 15-minute mark to halves. Both go
            // in column 1 of semester 1.
            gradeBook.write({p.code, 1, s.code, 1, mark(rng, skill, 1.3, 1.0), 1, 3});
            gradeBook.write({p.code, 2, s.code, 1, mark(rng, skill, 1.2, 0.5), 1, 3});
            result.marks += 2;
        }
    }

    // The start-of-year list with the entrance marks: the year's own pupils
    // of grade 10, or the pupils admitted to each grade.
    RowWriter startOfYear(connection, u"INSERT INTO TempDShocsinh (mahocsinh, hoten, ngaysinh, gioitinh, khoilop, "
                                      "N1, N2, N3, N4, N5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // Without admitted pupils, the year's attending grade 10 pupils form the list. With admitted
    // pupils, only the admitted ones appear.
    if (school.admitted.isEmpty()) {
        for (const Pupil& p : school.pupils) {
            if (p.grade != 10 || p.left)
                continue;
            // N1 to N3 hold the mathematics, literature and English entrance marks in quarter
            // points, the third drawn 0.3 lower and wider. N4 and N5 are NULL.
            startOfYear.write({p.code, enc(p.name.full()), isoDate(p.birth), boolValue(p.male), u"10"_s,
                               mark(rng, p.ability, 1.0, 0.25), mark(rng, p.ability, 1.0, 0.25),
                               mark(rng, p.ability - 0.3, 1.3, 0.25), QVariant(), QVariant()});
            ++result.startOfYear;
        }
    }
    for (const Pupil& p : school.admitted) {
        // A few admitted pupils carry priority points (0.5 to 2).
        const QVariant priority = rng.chance(0.12) ? QVariant(0.5 * rng.between(1, 4)) : QVariant();
        startOfYear.write({p.code, enc(p.name.full()), isoDate(p.birth), boolValue(p.male),
                           QString::number(p.grade), mark(rng, p.ability, 1.0, 0.25),
                           mark(rng, p.ability, 1.0, 0.25), mark(rng, p.ability - 0.3, 1.3, 0.25), priority,
                           QVariant()});
        ++result.startOfYear;
    }

    // Mark bands of the statistics.
    RowWriter band(connection, u"INSERT INTO rMarkRange (MaxValue, MinValue, RangeName, Decimal) VALUES (?, ?, ?, ?)"_s);
    // Each band runs from its MinValue to its MaxValue, and adjoining bands share their boundary
    // values (8.0, 6.5, 5.0).
    band.write({10.0, 8.0, enc(u"Giỏi"_s), 1});
    band.write({8.0, 6.5, enc(u"Khá"_s), 1});
    band.write({6.5, 5.0, enc(u"Trung bình"_s), 1});
    band.write({5.0, 0.0, enc(u"Dưới trung bình"_s), 1});

    transaction.commit();
}

// Returns the message of the first check that fails, or an empty string when all of them pass.
QString checkOptions(const SampleSchoolOptions& options)
{
    if (options.dir.trimmed().isEmpty())
        return u"No folder given for the sample school."_s;
    static const QString forbidden = u"/\\:*?\"<>|"_s;
    // The name becomes a file name as it stands. It must not be blank, must not start or end with
    // spaces, and must contain no path separators, wildcards or control characters.
    if (options.name.trimmed().isEmpty() || options.name != options.name.trimmed()
        || std::any_of(options.name.cbegin(), options.name.cend(),
                       [](QChar c) { return forbidden.contains(c) || c.unicode() < 32; }))
        return u"The school name \"%1\" cannot be a file name."_s.arg(options.name);
    if (options.year < 1950 || options.year > 2080)
        return u"The school year must start between 1950 and 2080, not %1."_s.arg(options.year);
    if (options.pupils < 1 || options.pupils > 1000000)
        return u"The number of pupils must be between 1 and 1000000, not %1."_s.arg(options.pupils);
    if (!VietTextHelper::isValidCharset(options.charset))
        return u"The character set must be 1 (TCVN3), 2 (VNI), 3 (Unicode) or 4 (VISCII), not %1."_s.arg(
            options.charset);
    if (options.pupilsPerClass < 1)
        return u"A class must hold at least one pupil."_s;
    if (options.startOfYearPerGrade < 0 || options.startOfYearPerGrade > 1000000)
        return u"The admitted pupils of a grade must be between 0 and 1000000, not %1."_s.arg(
            options.startOfYearPerGrade);
    return QString();
}

// Points the program's settings at the year file, as the program itself does
// when it opens school data.
void writeSettings(const QString& settingsFile, const QString& yearDbPath, const QString& dirPath)
{
    // The store's previous location is saved and restored, so the values go to settingsFile
    // without moving the store for later callers.
    const QString previous = RegistryStore::location();
    RegistryStore::setLocation(settingsFile);
    const QString key = u"Software/Kalvoro/Tessarin"_s;
    RegistryStore::setValue(key, u"LastWorkingDB"_s, yearDbPath);
    RegistryStore::setValue(key, u"LastWorkingDir"_s, dirPath);
    RegistryStore::sync();
    RegistryStore::setLocation(previous);
}

QString schemaSection(const QString& section)
{
    // Keeps the lines after a "-- section:" marker whose name matches, up to the next marker.
    // Marker lines themselves are dropped, and an unknown section gives an empty string.
    const QStringList lines = QString::fromUtf8(kSchoolDatabasesSql).split(u'\n');
    const QString marker = u"-- section:"_s;
    QStringList out;
    bool inside = false;
    for (const QString& line : lines) {
        if (line.startsWith(marker)) {
            // Each marker turns copying on or off, so the lines between a marker and the next one
            // belong to the first marker's section.
            inside = line.mid(marker.size()).trimmed() == section;
            continue;
        }
        if (inside)
            out.append(line);
    }
    return out.join(u'\n');
}

} // namespace

QString schoolSchemaSql()
{
    return schemaSection(u"school"_s);
}

QString yearSchemaSql()
{
    return schemaSection(u"year"_s);
}

QString schoolDbFileName(const QString& name)
{
    return name + u".brx"_s;
}

QString yearDbFileName(const QString& name, int year)
{
    // The year is padded to four digits. Name "ABC" and year 2024 give "ABC2024.brx", and year 987
    // would give "ABC0987.brx".
    return name + QString::number(year).rightJustified(4, u'0') + u".brx"_s;
}

SampleSchoolResult writeSampleSchool(const SampleSchoolOptions& options)
{
    SampleSchoolResult result;
    using Failure = SampleSchoolResult::Failure;
    // Replaces the whole result, so a failure carries no paths, counts or operators, only its kind
    // and message.
    const auto fail = [&result](Failure failure, const QString& error) {
        result = SampleSchoolResult();
        result.failure = failure;
        result.error = error;
        return result;
    };

    const QString optionError = checkOptions(options);
    if (!optionError.isEmpty())
        return fail(Failure::BadOptions, optionError);
    if (!QDir().mkpath(options.dir))
        return fail(Failure::WriteFailed, u"Cannot create the folder %1."_s.arg(options.dir));
    const QString dirPath = QDir(options.dir).absolutePath();
    result.schoolDbPath = dirPath + u'/' + schoolDbFileName(options.name);
    result.yearDbPath = dirPath + u'/' + yearDbFileName(options.name, options.year);
    result.schoolYear = QString::number(options.year) + u'-' + QString::number(options.year + 1);

    // Both final files are checked before anything is built or written. Without overwrite an
    // existing file stops the run, and with it a file in use is still refused.
    const QStringList finals = {result.schoolDbPath, result.yearDbPath};
    for (const QString& path : finals) {
        if (!QFileInfo::exists(path))
            continue;
        if (!options.overwrite)
            return fail(Failure::FileExists,
                        u"%1 already exists; nothing was written."_s.arg(QDir::toNativeSeparators(path)));
        if (db::LockMarker::isLive(path))
            return fail(Failure::FileExists, u"%1 is open in another program; nothing was written."_s.arg(
                                                 QDir::toNativeSeparators(path)));
    }

    // Built only after the checks pass, so a refused run draws no random numbers.
    const School school = buildSchool(options);
    const Writer writer{school, options, dirPath, options.charset};

    // Both files are written under temporary names and put in place only
    // when both are complete.
    const QStringList temporaries = {result.schoolDbPath + u".tmp"_s, result.yearDbPath + u".tmp"_s};
    const auto removeTemporaries = [&temporaries] {
        for (const QString& path : temporaries)
            QFile::remove(path);
    };
    // Leftover .tmp files from an earlier run are removed, so each Create starts from an empty
    // file.
    removeTemporaries();
    try {
        {
            db::Connection connection = db::Connection::open(temporaries.at(0), db::Connection::OpenMode::Create);
            writer.writeSchoolDatabase(connection, result);
            connection.close();
        }
        {
            db::Connection connection = db::Connection::open(temporaries.at(1), db::Connection::OpenMode::Create);
            writer.writeYearDatabase(connection, result);
            connection.close();
        }
    } catch (const db::DbException& e) {
        removeTemporaries();
        return fail(Failure::WriteFailed, u"Writing the sample school failed: %1"_s.arg(e.description()));
    } catch (const std::exception& e) {
        removeTemporaries();
        return fail(Failure::WriteFailed,
                    u"Writing the sample school failed: %1"_s.arg(QString::fromLocal8Bit(e.what())));
    }

    // Moved in order: school file, then year file. If the year file cannot be moved, the school
    // file already in place is deleted as well.
    for (int i = 0; i < finals.size(); ++i) {
        if (files::replaceFile(temporaries.at(i), finals.at(i)).failed()) {
            removeTemporaries();
            for (int j = 0; j < i; ++j)
                QFile::remove(finals.at(j));
            return fail(Failure::WriteFailed,
                        u"Cannot put %1 in place."_s.arg(QDir::toNativeSeparators(finals.at(i))));
        }
    }

    // The settings are changed only after both files are in place.
    if (!options.settingsFile.isEmpty())
        writeSettings(options.settingsFile, result.yearDbPath, dirPath);

    result.pupils = int(school.pupils.size());
    result.classes = int(school.classes.size());
    result.teachers = int(school.teachers.size());
    result.subjects = int(school.subjects.size());
    // Set only on this path, after both files are in place and any settings written.
    result.ok = true;
    return result;
}
