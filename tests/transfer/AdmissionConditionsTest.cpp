// The typed numbers of the start-of-year transfer, the admission conditions
// (shown again, checked and written back) and the check of the transfer
// options.
#include "StartOfYearTransferFixture.h"

#include "data/SettingsRows.h"
#include "transfer/AdmissionConditions.h"
#include "transfer/StartOfYearNumbers.h"
#include "transfer/StartOfYearOptions.h"
#include "transfer/StartOfYearTransfer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace admission;
using startofyear::OptionRow;
using startofyear::ParseStrictDecimal;

namespace {

const ConditionSubject Toan{u"TOAN"_s, u"Toán"_s, NumericMarks};
const ConditionSubject TheDuc{u"TD"_s, u"Thể dục"_s, LetterMarks};

TEST(StartOfYearNumbers, ReadOnlyPlainDecimalsWithinTheirRange)
{
    const struct
    {
        const char16_t* text;
        std::optional<double> value; // read within 0 to 10
    } cases[] = {
        {u"7", 7},    {u"7.5", 7.5},   {u"7,5", 7.5},  {u" 8 ", 8},  {u".5", 0.5},    {u"7.", 7},    {u"0", 0},
        {u"10", 10},  {u"010.00", 10}, {u"", {}},      {u"  ", {}},  {u".", {}},      {u",", {}},    {u"-1", {}},
        {u"+1", {}},  {u"1e3", {}},    {u"1E0", {}},   {u"0x1", {}}, {u"1.2.3", {}},  {u"7,5.", {}}, {u"7 5", {}},
        {u"inf", {}}, {u"nan", {}},    {u"10.01", {}}, {u"٣", {}},   {u"5\u00a0", 5}, {u"１", {}},   {u"11", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // The text is streamed into the failure message so a failing case can be told from the
        // others.
        EXPECT_EQ(ParseStrictDecimal(text, 0, 10), c.value) << text.toStdString();
    }
    // The ranges of the three kinds.
    EXPECT_EQ(startofyear::ParseCoefficient(u"0"_s), std::nullopt);
    // A coefficient must lie from 0.01 to 10. Zero and 10.5 are refused, while 0.01 is the
    // smallest accepted.
    EXPECT_EQ(startofyear::ParseCoefficient(u"0.01"_s), 0.01);
    EXPECT_EQ(startofyear::ParseCoefficient(u"10.5"_s), std::nullopt);
    // A minimum total may go up to 999.99, so 1000 is the first refused value.
    EXPECT_EQ(startofyear::ParseMinimumTotal(u"999.99"_s), 999.99);
    EXPECT_EQ(startofyear::ParseMinimumTotal(u"1000"_s), std::nullopt);
    // DecimalText drops trailing zeros: 5.50 is written "5.5".
    EXPECT_EQ(startofyear::DecimalText(5.50), u"5.5"_s);
    EXPECT_EQ(startofyear::DecimalText(4.5), u"4.5"_s);
}

TEST(AdmissionConditions, AHeldMinimumIsShownNeverLowerAndSavedAgainUnchanged)
{
    LetterGradeSet grades; // G 9, A 7 (K), B 5 (D), C 4 (KD)
    // Each case gives the minimum held for a subject and what PrefillRow puts in the cell. A
    // numeric subject shows the held text as it is. A letter subject shows a grade worth at least
    // the held value: held 6 shows K, worth 7, rather than D, worth 5. Held 9.5, above G, shows
    // nothing.
    const struct
    {
        ConditionSubject subject;
        const char16_t* held;
        bool ticked;
        const char16_t* shown;
    } cases[] = {
        {Toan, u"", false, u""},
        {Toan, u"5", true, u"5"},
        {Toan, u"4.5", true, u"4.5"},
        {TheDuc, u"", false, u""},
        {TheDuc, u"5", true, u"D"},
        {TheDuc, u"6", true, u"K"},
        {TheDuc, u"9", true, u"G"},
        {TheDuc, u"4", true, u"KD"},
        {TheDuc, u"9.5", true, u""},
        // Below every grade: no grade stands for it, the cell waits for one.
        {TheDuc, u"0", true, u""},
        {TheDuc, u"3.99", true, u""},
    };
    for (const auto& c : cases) {
        const QString held = QString::fromUtf16(c.held);
        SCOPED_TRACE(c.subject.code.toStdString() + " " + held.toStdString());
        // The trailing 3 is passed unchanged to ValidateConditions below, so both calls read the
        // grades alike.
        const ConditionRow row = PrefillRow(c.subject, held, grades, 3);
        EXPECT_EQ(row.ticked, c.ticked);
        EXPECT_EQ(row.minimum, QString::fromUtf16(c.shown));
        // An empty cell gives nothing to save, so the round trip is only checked for a shown
        // minimum.
        if (row.minimum.isEmpty())
            continue;
        // Saved again, the minimum is at least what was held.
        const ConditionsCheck check = ValidateConditions({u"0"_s, {row}}, grades, 3);
        ASSERT_TRUE(check.conditions) << check.message.toStdString();
        // The code is given in lower case while the rows carry upper case, so the lookup in
        // MinimumsForOptions must ignore case to find the row.
        const QString saved = MinimumsForOptions({c.subject.code.toLower()}, *check.conditions).at(0);
        EXPECT_GE(saved.toDouble(), held.toDouble());
        // The saved text equals the held text for every numeric subject. For a letter subject it
        // does so only where the held value is itself a grade's value (5, 9 or 4). Held 6 is shown
        // as K and saved as K's value, which is above 6.
        EXPECT_EQ(saved == held, c.subject.kind == NumericMarks || held == u"5"_s || held == u"9"_s || held == u"4"_s);
    }
}

TEST(AdmissionConditions, TheTotalBoxIsLeftOnlyHoldingANumberOrNothing)
{
    const QString refused = u"Giá trị tổng điểm phải là kiểu số.<ix><bo Đóng>"_s;
    // LeaveTotalBox turns every comma into a point, even in text it then refuses ("1,2x" becomes
    // "1.2x"). It leaves blanks in place, and it lets an empty or blank-only box go without a
    // message. A sign or an exponent is refused and kept as typed.
    const struct
    {
        const char16_t* typed;
        const char16_t* kept;
        bool refused;
    } cases[] = {
        {u"", u"", false},         {u"   ", u"   ", false},  {u"12", u"12", false},      {u"2,5", u"2.5", false},
        {u" 7. ", u" 7. ", false}, {u"1,2x", u"1.2x", true}, {u"1,2,3", u"1.2.3", true}, {u",", u".", true},
        {u"-3", u"-3", true},      {u"1e3", u"1e3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        const TotalBoxLeft left = LeaveTotalBox(QString::fromUtf16(c.typed));
        EXPECT_EQ(left.text, QString::fromUtf16(c.kept));
        // An accepted box gives an empty message, not the refusal text.
        EXPECT_EQ(left.message, c.refused ? refused : QString());
    }
}

TEST(AdmissionConditions, RefusesEachBadEntryWithItsMessage)
{
    LetterGradeSet grades;
    // B's display is stored encoded, and the letter-subject refusal lists the grades with B shown
    // as "Đạt". The grade names in the message are therefore decoded from what is stored.
    grades.B.display = VietTextHelper::encode(u"Đạt"_s, 1);
    // The name holds "<b>" and is already encoded, so the loop below leaves it alone. Its message
    // must show the name escaped as "<lt>b>" so the markup is not broken.
    const ConditionSubject tricky{u"LY"_s, VietTextHelper::encode(u"Lý <b>"_s, 1), NumericMarks};
    const auto entries = [](const QString& total, QList<ConditionRow> rows) { return ConditionsEntries{total, rows}; };
    const struct
    {
        const char* what;
        ConditionsEntries entries;
        QString message; // empty: accepted
    } cases[] = {
        {"no total", entries(u" "_s, {}), u"Phải nhập giá trị tổng điểm tối thiểu.<ix><bo Đóng>"_s},
        {"a total with a sign", entries(u"-1"_s, {}), u"Giá trị tổng điểm tối thiểu phải là kiểu số.<ix><bo Đóng>"_s},
        {"a total with an exponent", entries(u"1e3"_s, {}),
         u"Giá trị tổng điểm tối thiểu phải là kiểu số.<ix><bo Đóng>"_s},
        {"a total too large", entries(u"1000"_s, {}),
         u"Giá trị tổng điểm tối thiểu phải từ 0 đến 999.99.<ix><bo Đóng>"_s},
        {"a ticked subject without a minimum", entries(u"20"_s, {{tricky, true, u""_s}}),
         u"Chưa nhập điểm giới hạn cho môn học <b>Lý <lt>b><nb>.<ix><bo Đóng>"_s},
        {"a numeric minimum that is no number", entries(u"20"_s, {{Toan, true, u"D"_s}}),
         u"Giá trị điểm giới hạn cho môn học <b>Toán<nb> phải là giá trị kiểu số.<ix><bo Đóng>"_s},
        {"a numeric minimum above 10", entries(u"20"_s, {{Toan, true, u"11"_s}}),
         u"Giá trị điểm giới hạn cho môn học <b>Toán<nb> phải từ 0 đến 10.<ix><bo Đóng>"_s},
        {"a number on a letter subject", entries(u"20"_s, {{TheDuc, true, u"5"_s}}),
         u"Giá trị điểm giới hạn cho môn học <b>Thể dục<nb> phải là một loại điểm: G, K, Đạt, KD.<ix><bo Đóng>"_s},
        {"an unknown grade", entries(u"20"_s, {{TheDuc, true, u"X"_s}}),
         u"Giá trị điểm giới hạn cho môn học <b>Thể dục<nb> phải là một loại điểm: G, K, Đạt, KD.<ix><bo Đóng>"_s},
        {"unticked rows are not checked", entries(u"20,5"_s, {{Toan, false, u"x"_s}, {TheDuc, true, u"đạt"_s}}),
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Subject names are held as stored, in TCVN3 here.
        ConditionsEntries stored = c.entries;
        for (ConditionRow& row : stored.rows)
            if (row.subject.code != u"LY"_s)
                row.subject.name = VietTextHelper::encode(row.subject.name, 1);
        // The encoding passed, 1, is the one the names and grade display were stored in, so the
        // messages decode them correctly.
        const ConditionsCheck check = ValidateConditions(stored, grades, 1);
        EXPECT_EQ(check.message, c.message);
        // Conditions are returned exactly when no message is given.
        EXPECT_EQ(check.conditions.has_value(), c.message.isEmpty());
    }
    // The accepted entries: the total, and the grade's value for a letter
    // subject chosen in other capitals; an unticked subject has no minimum.
    const ConditionsCheck ok
        = ValidateConditions({u"20,5"_s, {{Toan, false, u"x"_s}, {TheDuc, true, u"đạt"_s}}}, grades, 1);
    ASSERT_TRUE(ok.conditions);
    // The total "20,5" is read with the comma as the point.
    EXPECT_EQ(ok.conditions->total, 20.5);
    // One entry comes back per code asked, in order. Unticked TOAN gives an empty string, and TD
    // gives B's value "5" from the grade chosen. VAN, which is in no row, gives an empty string as
    // well.
    EXPECT_EQ(MinimumsForOptions({u"TOAN"_s, u"TD"_s, u"VAN"_s}, *ok.conditions),
              (QStringList{QString(), u"5"_s, QString()}));
}

TEST(AdmissionConditions, BeforeTheyAreSetOnlyTickedNumericSubjectsCarryAMinimum)
{
    const struct
    {
        int kind;
        bool ticked, set;
        const char16_t* held;
        std::optional<double> minimum;
    } cases[] = {
        {NumericMarks, true, false, u"5", 5},     {NumericMarks, false, false, u"5", {}},
        {LetterMarks, true, false, u"5", {}},     {LetterMarks, true, true, u"5", 5},
        {NumericMarks, false, true, u"4.5", 4.5}, {NumericMarks, true, true, u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EffectiveMinimum(QString::fromUtf16(c.held), c.kind, c.ticked, c.set), c.minimum)
            << c.kind << c.ticked << c.set;
}

TEST(AdmissionConditions, TheTotalBoxTakesDigitsAndOnePointAfterADigit)
{
    // A digit is taken in an empty box, but a point is not until a digit stands before it. A comma
    // is taken as the one point, and a second point, a minus sign or an exponent letter is
    // refused.
    EXPECT_TRUE(AcceptsTotalKey(u""_s, u'7'));
    EXPECT_FALSE(AcceptsTotalKey(u""_s, u'.'));
    EXPECT_TRUE(AcceptsTotalKey(u"7"_s, u','));
    EXPECT_FALSE(AcceptsTotalKey(u"7.5"_s, u'.'));
    EXPECT_FALSE(AcceptsTotalKey(u"7"_s, u'-'));
    EXPECT_FALSE(AcceptsTotalKey(u"7"_s, u'e'));
}

TEST(StartOfYearOptions, RefusesTheFirstBadOptionAndOtherwiseGivesTheTransfer)
{
    const auto row = [](const QString& code, bool ticked, const QString& coefficient, const QString& caption,
                        const QString& target, int kind = NumericMarks) {
        // Every row holds "5" as its minimum, which surfaces as subjects.at(0).minimum. Each name
        // ends in " <x>" so every message must show it escaped as "<lt>x>".
        return OptionRow{code, code + u" <x>"_s, kind, ticked, coefficient, caption, u"5"_s, target};
    };
    const struct
    {
        const char* what;
        int registrations;
        QList<OptionRow> rows;
        QString message;
    } cases[] = {
        {"no candidate",
         0,
         {row(u"A"_s, true, u"1"_s, u"Toán"_s, u"N1"_s)},
         u"Không tồn tại học sinh trong nhóm thi này.<ix><bo Đóng>"_s},
        {"nothing ticked",
         3,
         {row(u"A"_s, false, u"1"_s, QString(), QString())},
         u"Bạn phải chọn môn thi để chuyển nhập điểm.<ix><bo Đóng>"_s},
        {"a coefficient with a sign",
         3,
         {row(u"A"_s, true, u"-1"_s, u"Toán"_s, u"N1"_s)},
         u"Phải nhập <b>hệ số chuyển<nb> cho môn học <b>A <lt>x><nb><ix><bo Đóng>"_s},
        {"a coefficient with an exponent",
         3,
         {row(u"A"_s, true, u"1e3"_s, u"Toán"_s, u"N1"_s)},
         u"Phải nhập <b>hệ số chuyển<nb> cho môn học <b>A <lt>x><nb><ix><bo Đóng>"_s},
        {"a coefficient of 0",
         3,
         {row(u"A"_s, true, u"0"_s, u"Toán"_s, u"N1"_s)},
         u"Hệ số chuyển của môn học <b>A <lt>x><nb> phải từ 0.01 đến 10.<ix><bo Đóng>"_s},
        {"no target",
         3,
         {row(u"A"_s, true, u"1"_s, u" "_s, QString())},
         u"Bạn chưa chọn kiểu điểm đích để chuyển sang cho môn học <b>A <lt>x><nb>.<ix><bo Đóng>"_s},
        {"a target taken twice",
         3,
         {row(u"A"_s, true, u"1"_s, u"Toán"_s, u"N1"_s), row(u"B"_s, false, u"1"_s, QString(), QString()),
          row(u"C"_s, true, u"2"_s, u"Toán <1>"_s, u"n1"_s)},
         u"Chọn trùng kiểu điểm đích <b>Toán <lt>1><nb><ix><bo Đóng>"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const startofyear::OptionsCheck check
            = startofyear::ValidateTransferOptions(u"01"_s, u"10"_s, c.registrations, 0, c.rows, false);
        EXPECT_EQ(check.message, c.message);
        // No refusal returns options alongside its message.
        EXPECT_FALSE(check.options);
    }
    // Coefficient "1,5" reads 1.5. Unticked B's "x" coefficient is not checked, yet B still
    // appears, in place, among the three subjects.
    const startofyear::OptionsCheck ok = startofyear::ValidateTransferOptions(
        u"01"_s, u"10"_s, 3, 12.5,
        {row(u"A"_s, true, u"1,5"_s, u"Toán"_s, u"N2"_s), row(u"B"_s, false, u"x"_s, QString(), QString()),
         row(u"C"_s, true, u"2"_s, u"Thể dục"_s, u"N1"_s, LetterMarks)},
        false);
    ASSERT_TRUE(ok.options) << ok.message.toStdString();
    EXPECT_EQ(ok.options->minimumTotal, 12.5);
    ASSERT_EQ(ok.options->subjects.size(), 3);
    EXPECT_EQ(ok.options->subjects.at(0).coefficient, 1.5);
    EXPECT_EQ(ok.options->subjects.at(0).target, u"N2"_s);
    EXPECT_EQ(ok.options->subjects.at(0).minimum, 5);
    // Untouched conditions: no minimum for the unticked or letter-marked subject.
    EXPECT_EQ(ok.options->subjects.at(1).target, QString());
    EXPECT_EQ(ok.options->subjects.at(1).minimum, std::nullopt);
    EXPECT_EQ(ok.options->subjects.at(2).minimum, std::nullopt);
}

class StartOfYearSourcesTest : public testsupport::StartOfYearTransferFixture
{
};

TEST_F(StartOfYearSourcesTest, ReadsWhatTheDialogOffersAndTellsWhatIsMissing)
{
    startofyear::TransferSources sources;
    // LoadTransferSources fills sources from both connections and reports the first thing missing.
    ASSERT_EQ(startofyear::LoadTransferSources(YearConnection, SchoolConnection, sources),
              startofyear::LoadProblem::None);
    ASSERT_EQ(sources.groups.size(), 3);
    EXPECT_EQ(sources.groups.at(0).name, enc(u"Nhóm <A>"_s));
    EXPECT_EQ(sources.subjectsOf(u"01"_s).size(), 3);
    EXPECT_EQ(sources.registrationsOf(u"01"_s), 8);
    EXPECT_EQ(sources.registrationsOf(u"03"_s), 0);
    EXPECT_EQ(sources.gradeCount(u"11"_s), 1);
    // The count for khoilop 10 is checked against a direct count of that table rather than a fixed
    // number.
    EXPECT_EQ(sources.gradeCount(u"10"_s),
              YearConnection.scalar(u"SELECT count(*) FROM TempDShocsinh WHERE khoilop = '10'"_s).toInt());
    EXPECT_EQ(sources.gradeCount(u"7"_s), 0);
    ASSERT_EQ(sources.targets.size(), 5);
    EXPECT_EQ(sources.targets.at(1).column, u"N2"_s);
    EXPECT_EQ(sources.targets.at(1).caption, enc(u"Ngữ văn"_s));

    // Without some caption keys only those left are offered; without any the
    // dialog says so instead of failing.
    SchoolConnection.execute(u"DELETE FROM sysVars WHERE sVar IN ('NName2', 'NName4')"_s);
    ASSERT_EQ(startofyear::LoadTransferSources(YearConnection, SchoolConnection, sources),
              startofyear::LoadProblem::None);
    // With NName2 and NName4 gone, three targets remain and N3 moves into the second place.
    EXPECT_EQ(sources.targets.size(), 3);
    EXPECT_EQ(sources.targets.at(1).column, u"N3"_s);
    // upper() and LIKE remove every caption key whatever its case, leaving no target at all.
    SchoolConnection.execute(u"DELETE FROM sysVars WHERE upper(sVar) LIKE 'NNAME%'"_s);
    EXPECT_EQ(startofyear::LoadTransferSources(YearConnection, SchoolConnection, sources),
              startofyear::LoadProblem::NoTargets);
    EXPECT_FALSE(startofyear::LoadProblemMessage(startofyear::LoadProblem::NoTargets).isEmpty());

    YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
    // Targets are still missing here, yet NoRegistrations is reported, so registrations are
    // checked before targets.
    EXPECT_EQ(startofyear::LoadTransferSources(YearConnection, SchoolConnection, sources),
              startofyear::LoadProblem::NoRegistrations);
    YearConnection.execute(u"DELETE FROM exmPhanNhomMon"_s);
    // With registrations and targets also gone, NoSubjects is reported, so subjects are checked
    // before both.
    EXPECT_EQ(startofyear::LoadTransferSources(YearConnection, SchoolConnection, sources),
              startofyear::LoadProblem::NoSubjects);
}

TEST_F(StartOfYearSourcesTest, ListsTheGroupsSubjectsForTheConditionsByScoringType)
{
    QStringList codes;
    for (const ConditionSubject& s : LoadConditionSubjects(YearConnection, u"01"_s, 1))
        codes << s.code + u'/' + QString::number(s.kind);
    EXPECT_EQ(codes, (QStringList{u"TOAN/1"_s, u"VAN/1"_s, u"TD/2"_s}));
    EXPECT_EQ(LoadConditionSubjects(YearConnection, u"01"_s, 0).size(), 2);
    // A code holding a quote finds nothing and does not make the query fail.
    EXPECT_TRUE(LoadConditionSubjects(YearConnection, u"0'1"_s, 1).isEmpty());
}

} // namespace
