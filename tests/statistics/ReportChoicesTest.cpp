// What the statistics choosers offer and how they check a choice: the lists
// over the fixture's exam, the refusals of the three kinds of choice, the
// codes each chooser serves, and the refusal messages.
#include "statistics/ReportChoices.h"

#include "ReportChoicesFixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statistics;

class ReportChoicesTest : public testsupport::ReportChoicesFixture
{
};

namespace {

QStringList codesOf(const std::vector<CodeName>& items)
{
    QStringList out;
    for (const CodeName& item : items)
        out << item.code;
    return out;
}

} // namespace

TEST_F(ReportChoicesTest, TheListsOfferWhatTheExamHolds)
{
    // Subjects marked with numbers by some group, once, by display order; the
    // letter-marked one is left out.
    EXPECT_EQ(codesOf(ReadNumericSubjects(YearConnection)), (QStringList{u"ZN"_s, u"ZT"_s, u"ZV"_s}));
    EXPECT_EQ(ReadNumericSubjects(YearConnection).front().name, u"Ngoại ngữ"_s);

    // Grades with a registered pupil, whether or not anybody sat, by code; the
    // sample's grades and T3 have none.
    EXPECT_EQ(codesOf(ReadExamGrades(YearConnection)), (QStringList{u"0"_s, u"T1"_s, u"T2"_s, u"T4"_s}));

    // Classes whose pupils are candidates, whatever their grade code: the
    // grade coded "0" is no filter, and classes without a candidate (XZ, XN,
    // the sample's) are not offered.
    EXPECT_EQ(ReadExamClasses(YearConnection),
              (QStringList{u"X'Q"_s, u"X0"_s, u"XA"_s, u"XB"_s, u"XE"_s, u"XL"_s, u"XS"_s, u"XT"_s}));

    // Stored codes and names are trimmed.
    exec(u"INSERT INTO mDSLophoc (Tenlop) VALUES (' XW ')"_s);
    exec(u"INSERT INTO mDSKhoilop (Makhoilop, Tenkhoilop) VALUES ('T5 ', ' Khối năm ')"_s);
    exec(u"INSERT INTO mPhanKhoiLop (MakhoiLop, TenLop) VALUES ('T5 ', ' XW ')"_s);
    exec(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Tenlop) VALUES ('PW', 'HS', ' XW ')"_s);
    exec(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, PhongThi) VALUES ('PW', 'G1', 'HS', 1)"_s);
    EXPECT_TRUE(ReadExamClasses(YearConnection).contains(u"XW"_s));
    EXPECT_EQ(ReadExamGrades(YearConnection).back(), (CodeName{u"T5"_s, u"Khối năm"_s}));
}

TEST_F(ReportChoicesTest, AChoiceIsCheckedAgainstWhatItsReportNeeds)
{
    using R = ChoiceRefusal;
    const auto grade = [](const char* code) { return CodeName{QString::fromUtf8(code), u"Khối"_s}; };
    const CodeName maths{u"ZT"_s, u"Toán"_s};

    struct SubjectCase
    {
        const char* grade;
        R expected;
    } subjectCases[] = {
        {"T1", R::None},
        {"0", R::None},
        {"T4", R::None},              // sat, if only a letter-marked subject
        {"T2", R::GradeWithoutClass}, // registered, nobody sat
        {"T3", R::GradeWithoutClass}, // no candidate
        {"", R::NoSelection},
    };
    for (const auto& c : subjectCases) {
        SCOPED_TRACE(c.grade);
        EXPECT_EQ(CheckSubjectGradeChoice(YearConnection, {maths, grade(c.grade)}), c.expected);
    }
    EXPECT_EQ(CheckSubjectGradeChoice(YearConnection, {CodeName{}, grade("T1")}), R::NoSelection);

    struct ClassCase
    {
        const char* cls;
        ReportCode report;
        R expected;
    } classCases[] = {
        {"XA", ReportCode::ClassResults, R::None},
        {"XB", ReportCode::ClassMarkList, R::None},                // split across the groups
        {"X'Q", ReportCode::ClassResults, R::None},                // bound, not spliced
        {" XA ", ReportCode::ClassResults, R::None},               // compared trimmed
        {"XL", ReportCode::ClassResults, R::ClassWithoutSubject},  // only a letter-marked subject
        {"XS", ReportCode::ClassMarkList, R::ClassWithoutSubject}, // a subject outside his own group
        {"XE", ReportCode::ClassResults, R::ClassWithoutSubject},  // nobody sat
        {"XE", ReportCode::ClassAttendance, R::None},              // attendance needs no mark
        {"XA", ReportCode::GradeResults, R::NoReport},             // the class chooser serves no such report
        {"", ReportCode::ClassResults, R::NoSelection},
    };
    for (const auto& c : classCases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(int(c.report)));
        EXPECT_EQ(CheckClassChoice(YearConnection, {QString::fromUtf8(c.cls), c.report}), c.expected);
    }

    struct GradeCase
    {
        const char* grade;
        ReportCode report;
        R expected;
    } gradeCases[] = {
        {"T1", ReportCode::GradeResults, R::None},
        {"T1", ReportCode::ClassResultQuality, R::None},
        {"0", ReportCode::ClassPassQuality, R::None},
        {"T4", ReportCode::GradeResults, R::GradeWithoutSubject}, // sat, but only letters
        {"T2", ReportCode::ClassPassQuality, R::GradeWithoutSubject},
        {"T3", ReportCode::ClassResultQuality, R::GradeWithoutSubject},
        {"T1", ReportCode::ClassResults, R::NoReport},
        {"", ReportCode::GradeResults, R::NoSelection},
    };
    for (const auto& c : gradeCases) {
        SCOPED_TRACE(std::string(c.grade) + " " + std::to_string(int(c.report)));
        EXPECT_EQ(CheckGradeChoice(YearConnection, {grade(c.grade), c.report}), c.expected);
    }
}

TEST_F(ReportChoicesTest, TheAttendanceReportIsRefusedForAnExamOfEnteredCandidates)
{
    exec(u"UPDATE exmInfo SET ExamDataType = 1"_s);
    EXPECT_EQ(CheckClassChoice(YearConnection, {u"XA"_s, ReportCode::ClassAttendance}), ChoiceRefusal::NotSchoolPupils);
    // The mark reports are not concerned.
    EXPECT_EQ(CheckClassChoice(YearConnection, {u"XA"_s, ReportCode::ClassResults}), ChoiceRefusal::None);
}

TEST_F(ReportChoicesTest, EachChooserServesTheReportOfItsKind)
{
    // The class chooser: code 51 wins over any kind.
    EXPECT_EQ(ClassReportFor(ReportCode::ClassAttendance, 2), ReportCode::ClassAttendance);
    EXPECT_EQ(ClassReportFor(ReportCode::ClassAttendance, 0), ReportCode::ClassAttendance);
    EXPECT_EQ(ClassReportFor(ReportCode::ClassMarkList, 1), ReportCode::ClassResults);
    EXPECT_EQ(ClassReportFor(ReportCode::ClassResults, 2), ReportCode::ClassMarkList);
    EXPECT_EQ(ClassReportFor(ReportCode::ClassResults, 0), ReportCode::NoReport);
    // Kinds and types go both ways for the scope button.
    for (const ReportCode code : {ReportCode::ClassResults, ReportCode::ClassMarkList})
        EXPECT_EQ(ClassReportFor(code, ClassKindFor(code)), code);
    for (const ReportCode code :
         {ReportCode::GradeResults, ReportCode::ClassResultQuality, ReportCode::ClassPassQuality})
        EXPECT_EQ(GradeReportFor(GradeTypeFor(code)), code);
    EXPECT_EQ(GradeReportFor(6), ReportCode::NoReport);
    EXPECT_EQ(GradeTypeFor(ReportCode::SubjectQuality), 0);
    EXPECT_EQ(ClassKindFor(ReportCode::ClassAttendance), 0);
}

TEST_F(ReportChoicesTest, EveryRefusalThatStopsAChoiceSaysSoInPlainWords)
{
    const QRegularExpression doubled(u"\\b(\\w+)\\s+\\1\\b"_s,
                                     QRegularExpression::UseUnicodePropertiesOption
                                         | QRegularExpression::CaseInsensitiveOption);
    using R = ChoiceRefusal;
    for (const R r : {R::GradeWithoutClass, R::GradeWithoutSubject, R::ClassWithoutSubject, R::NotSchoolPupils}) {
        SCOPED_TRACE(int(r));
        const QString message = RefusalMessage(r);
        EXPECT_FALSE(message.isEmpty());
        EXPECT_FALSE(doubled.match(message).hasMatch()) << message.toStdString();
    }
    for (const R r : {R::None, R::NoSelection, R::NoReport})
        EXPECT_TRUE(RefusalMessage(r).isEmpty());
}
