// The search by marks over a small exam: the crosstab (one row per
// registration, one column per subject name shared across groups), the grid
// texts, and every kind of condition alone and combined, with typed text
// matched literally and subject names holding "]".
#include "marks/MarkSearch.h"

#include "MarkSearchFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace marksearch;
using markcriteria::Comparison;

namespace {

// Every test starts from the exam that fill adds. The legacy subclass replays the same fill under
// character set 1, so each expectation here must hold under both encodings.
class MarkSearchTest : public testsupport::MarkSearchFixture
{
protected:
    // A fatal ASSERT inside the base SetUp returns only from that function, so HasFatalFailure is
    // checked here before fill writes to an exam that may not have opened.
    void SetUp() override
    {
        MarkSearchFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        fill();
    }

    // Two groups; "Toán" of group 01 and "toán" of group 02 share a column.
    // A1 and A2 are alike in every row heading.
    void fill()
    {
        addGroup(u"01"_s, u"Khối 10"_s);
        addGroup(u"02"_s, u"Khối 11"_s);
        addSubject(u"01"_s, u"XTO"_s, u"Toán"_s);
        addSubject(u"01"_s, u"XVA"_s, u"Ngữ văn"_s);
        // Kind 2 is the letter-marked kind. Its numeric marks show as grade letters in the grid (K
        // and G below) but are compared as numbers in conditions.
        addSubject(u"01"_s, u"XTD"_s, u"Thể dục"_s, 2);
        // Only the case differs from group 01's "Toán", so both subjects fall into one column.
        // That leaves four columns for five subjects.
        addSubject(u"02"_s, u"YTO"_s, u"toán"_s);
        addSubject(u"02"_s, u"YAV"_s, u"Tiếng Anh"_s);
        addCandidate({.code = u"A1"_s, .group = u"01"_s, .name = u"Nguyễn Văn An"_s, .room = 1});
        addCandidate({.code = u"A2"_s, .group = u"01"_s, .name = u"Nguyễn Văn An"_s, .room = 1});
        // A_02 sits beside B1's A102 so a wildcard reading would show. As a LIKE pattern, "A_0"
        // would also match the "A10" of A102 and wrongly return B1.
        addCandidate({.code = u"A3"_s,
                      .group = u"01"_s,
                      .name = u"Trần Thị Anh"_s,
                      .birth = u"2009-12-31"_s,
                      .male = false,
                      .number = u"A_02"_s,
                      .room = 2,
                      .total = 20.0});
        // B1 has a Null birth date and sex, which give empty cells. Its total is 0.0, which shows
        // as "0" and sits below 13.
        addCandidate({.code = u"B1"_s,
                      .group = u"02"_s,
                      .name = u"Phạm Minh Khoa"_s,
                      .birth = QVariant(),
                      .male = QVariant(),
                      .number = u"A102"_s,
                      .room = 1,
                      .total = 0.0});
        // A1 and A2 share the total 15.5. An equal condition on 15.5 must find both, and a
        // greater-than-16 condition must find neither.
        YearConnection.execute(u"UPDATE exmDangKyThi SET MarkTotal = 15.5 WHERE MaHocSinh IN ('A1', 'A2')"_s);
        setMark(u"A1"_s, u"XTO"_s, 7.3);
        setMark(u"A1"_s, u"XVA"_s, 8.25);
        // A1's letter subject is stored as 7. It shows as K and is found by the condition Thể dục
        // = 7.
        setMark(u"A1"_s, u"XTD"_s, 7);
        setMark(u"A2"_s, u"XTO"_s, 5);
        setMark(u"A2"_s, u"XTD"_s, 8);
        setMark(u"A3"_s, u"XTO"_s, 9.5);
        setMark(u"A3"_s, u"XTD"_s, 9);
        setMark(u"B1"_s, u"YTO"_s, 6);
        setMark(u"B1"_s, u"YAV"_s, QVariant()); // a Null mark is no mark
    }

    // Codes are kept in result order, so each comparison checks the row order as well as which
    // rows were found.
    static QStringList codes(const SearchResult& r)
    {
        QStringList out;
        for (const FoundCandidate& f : r.rows)
            out << f.pupilCode;
        return out;
    }

    // Comparisons are made in capitals because the tests do not pin which spelling, "Toán" or
    // "toán", names the shared column.
    static QStringList upperSubjects(const SearchResult& r)
    {
        QStringList out;
        for (const QString& s : r.subjects)
            out << s.toUpper();
        return out;
    }
};

TEST_F(MarkSearchTest, EveryRegistrationIsARowAndEverySubjectNameAColumn)
{
    // An empty request has no filter, so all four registrations come back, ordered by name.
    const SearchResult r = RunSearch(YearConnection, {}, DataCharset);
    EXPECT_EQ(upperSubjects(r), (QStringList{u"NGỮ VĂN"_s, u"THỂ DỤC"_s, u"TIẾNG ANH"_s, u"TOÁN"_s}));
    // Kinds follow the subject order, so the 2 marks Thể dục.
    EXPECT_EQ(r.kinds, (std::vector<int>{1, 2, 1, 1}));
    // The two alike candidates stay apart, each with his own marks.
    ASSERT_EQ(codes(r), (QStringList{u"A1"_s, u"A2"_s, u"B1"_s, u"A3"_s}));
    const LetterGradeSet grades;
    // Each row holds the row number, name, birth date as day/month/year, sex and candidate number.
    // Then come the four subject columns in name order and the total. A2's absent Ngữ văn mark and
    // B1's Null Tiếng Anh mark leave empty cells.
    const QStringList expected[] = {
        {u"1"_s, u"Nguyễn Văn An"_s, u"06/05/2010"_s, u"Nam"_s, {}, u"8.25"_s, u"K"_s, {}, u"7.3"_s, u"15.5"_s},
        {u"2"_s, u"Nguyễn Văn An"_s, u"06/05/2010"_s, u"Nam"_s, {}, {}, {}, {}, u"5"_s, u"15.5"_s},
        {u"3"_s, u"Phạm Minh Khoa"_s, {}, {}, u"A102"_s, {}, {}, {}, u"6"_s, u"0"_s},
        {u"4"_s, u"Trần Thị Anh"_s, u"31/12/2009"_s, u"Nữ"_s, u"A_02"_s, {}, u"G"_s, {}, u"9.5"_s, u"20"_s},
    };
    // The row number passed is i + 1, which gives the "1" to "4" in the first column.
    for (size_t i = 0; i < r.rows.size(); ++i)
        EXPECT_EQ(RowTexts(r, i, int(i) + 1, grades, DataCharset), expected[i]) << i;
    // The subject captions take positions 5 to 8, directly after the five heading columns.
    EXPECT_EQ(Captions(r, DataCharset).mid(5, 4).join(u'|').toUpper(), u"NGỮ VĂN|THỂ DỤC|TIẾNG ANH|TOÁN"_s);
    EXPECT_EQ(Captions(r, DataCharset).constLast(), u"Tổng điểm"_s);
}

TEST_F(MarkSearchTest, ConditionsAloneAndCombined)
{
    using SC = markcriteria::SubjectCondition;
    const auto total = [](Comparison op, double v) { return markcriteria::TotalCondition{op, v}; };
    struct Case
    {
        const char* what;
        SearchRequest request;
        QStringList found;
    };
    // Worked examples: " An " is trimmed and matches the start of any word, so it finds Anh but
    // not Khoa. Exact "an" needs the whole word, so it misses Anh. Toán ≥ 6 finds 7.3, 9.5 and
    // B1's 6 in the shared column, but not A2's 5. Name, group and total > 16 leaves only A3 at
    // 20.
    const Case cases[] = {
        {"given name begins a later word", {.givenName = u" An "_s}, {u"A1"_s, u"A2"_s, u"A3"_s}},
        {"given name exact", {.givenName = u"an"_s, .exact = true}, {u"A1"_s, u"A2"_s}},
        {"family name anywhere, without regard to case", {.familyName = u"văn"_s}, {u"A1"_s, u"A2"_s}},
        {"family name exact begins the name", {.familyName = u"Nguyễn  Văn"_s, .exact = true}, {u"A1"_s, u"A2"_s}},
        {"family name exact is no middle part", {.familyName = u"Văn"_s, .exact = true}, {}},
        {"group", {.groupCode = u"02"_s}, {u"B1"_s}},
        {"room in every group", {.room = 1}, {u"A1"_s, u"A2"_s, u"B1"_s}},
        {"group and room", {.groupCode = u"01"_s, .room = 1}, {u"A1"_s, u"A2"_s}},
        {"candidate number part", {.candidateNumber = u"02"_s}, {u"B1"_s, u"A3"_s}},
        {"an underscore is no wildcard", {.candidateNumber = u"A_0"_s}, {u"A3"_s}},
        {"a percent sign is no wildcard", {.givenName = u"%"_s}, {}},
        {"total at least", {.criteria = {total(Comparison::GreaterOrEqual, 15), {}}}, {u"A1"_s, u"A2"_s, u"A3"_s}},
        {"total below", {.criteria = {total(Comparison::Less, 13), {}}}, {u"B1"_s}},
        {"total equal keeps its decimals", {.criteria = {total(Comparison::Equal, 15.5), {}}}, {u"A1"_s, u"A2"_s}},
        {"subject of a shared column",
         {.criteria = {{}, {SC{u"Toán"_s, Comparison::GreaterOrEqual, 6}}}},
         {u"A1"_s, u"B1"_s, u"A3"_s}},
        {"subject mark equal as stored", {.criteria = {{}, {SC{u"Toán"_s, Comparison::Equal, 7.3}}}}, {u"A1"_s}},
        {"letter subject by its grade value", {.criteria = {{}, {SC{u"Thể dục"_s, Comparison::Equal, 7}}}}, {u"A1"_s}},
        {"subject name in other capitals", {.criteria = {{}, {SC{u"TOÁN"_s, Comparison::Greater, 9}}}}, {u"A3"_s}},
        {"two subjects",
         {.criteria = {{}, {SC{u"Toán"_s, Comparison::Greater, 5}, SC{u"Ngữ văn"_s, Comparison::GreaterOrEqual, 8}}}},
         {u"A1"_s}},
        {"no mark fails every subject condition",
         {.criteria = {{}, {SC{u"Tiếng Anh"_s, Comparison::LessOrEqual, 10}}}},
         {}},
        {"name, group and total",
         {.givenName = u"An"_s, .groupCode = u"01"_s, .criteria = {total(Comparison::Greater, 16), {}}},
         {u"A3"_s}},
    };
    for (const Case& c : cases) {
        // The trace names the failing case in the output, because all cases share one EXPECT.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codes(RunSearch(YearConnection, c.request, DataCharset)), c.found);
    }
}

TEST_F(MarkSearchTest, AnEmptyTotalValueListsEveryoneRatherThanTotalsOfZero)
{
    markcriteria::CriteriaEntries entries;
    entries.totalChecked = true;
    entries.totalOp = u"="_s;
    SearchRequest request;
    request.criteria = markcriteria::CriteriaFromEntries(entries, LetterGrades, DataCharset);
    // The total is ticked with an operator but no value. If that were read as a total equal to
    // zero, B1 alone would be found.
    EXPECT_EQ(RunSearch(YearConnection, request, DataCharset).rows.size(), 4u);
}

TEST_F(MarkSearchTest, SubjectNamesWithBracketsAndQuotesAreColumnsLikeAnyOther)
{
    addSubject(u"01"_s, u"XLY"_s, u"Lý] or [x"_s);
    addSubject(u"01"_s, u"XTI"_s, u"Tin 'học'"_s);
    setMark(u"A3"_s, u"XLY"_s, 8);
    setMark(u"A1"_s, u"XTI"_s, 6.5);
    SearchRequest request;
    request.criteria.subjects
        = {{u"Lý] or [x"_s, Comparison::GreaterOrEqual, 8}, {u"Tin 'học'"_s, Comparison::Equal, 6.5}};
    // A3 has the bracketed subject but no Tin mark, and A1 has the reverse, so no one meets both
    // conditions.
    EXPECT_TRUE(codes(RunSearch(YearConnection, request, DataCharset)).isEmpty());
    // Without the Tin condition, A3's 8 in the bracketed subject matches.
    request.criteria.subjects.removeLast();
    const SearchResult r = RunSearch(YearConnection, request, DataCharset);
    ASSERT_EQ(codes(r), QStringList{u"A3"_s});
    const qsizetype column = r.subjects.indexOf(u"Lý] or [x"_s);
    ASSERT_GE(column, 0);
    EXPECT_EQ(r.kinds[size_t(column)], 1);
    // The column found by name maps into the row texts at FirstSubjectColumn plus its index, and
    // there the mark reads "8".
    EXPECT_EQ(RowTexts(r, 0, 1, LetterGrades, DataCharset).at(FirstSubjectColumn + column), u"8"_s);
}

TEST_F(MarkSearchTest, ASubjectConditionWithoutItsColumnFails)
{
    SearchRequest request;
    request.groupCode = u"02"_s;
    request.criteria.subjects = {{u"Thể dục"_s, Comparison::Equal, 7}}; // a subject of group 01 only
    // A condition on a subject that has no column in the chosen group throws, rather than quietly
    // finding nobody.
    EXPECT_THROW(RunSearch(YearConnection, request, DataCharset), UnknownSubject);
}

TEST(MarkSearchText, MarksAndTotalsShowUpToSevenSignificantDigits)
{
    // Worked examples: double(7.3f) holds 7.30000019, which shows as 7.3 at seven digits.
    // 123.456789 becomes 123.4568. Negative zero shows as "0", and an invalid value gives an empty
    // text.
    const std::pair<QVariant, QString> cases[] = {
        {7.3, u"7.3"_s},       {double(7.3f), u"7.3"_s},    {15.25, u"15.25"_s},   {8.0, u"8"_s},
        {0.1 + 0.2, u"0.3"_s}, {123.456789, u"123.4568"_s}, {qint64(10), u"10"_s}, {0.0, u"0"_s},
        {-0.0, u"0"_s},        {QVariant(), QString()},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(MarkText(value), text) << value.toDouble();
}

class MarkSearchLegacyTest : public MarkSearchTest
{
protected:
    void SetUp() override
    {
        // This calls SetUpCharset directly instead of the inherited SetUp, so the base fixture is
        // set up once, under character set 1.
        SetUpCharset(1);
        ASSERT_FALSE(HasFatalFailure());
        fill();
    }
};

TEST_F(MarkSearchLegacyTest, TypedNamesAreMatchedInTheStoredCharacterSetAndShownInUnicode)
{
    // "Anh" is typed in Unicode and must be encoded before it is compared with the stored name.
    const SearchResult r = RunSearch(YearConnection, {.givenName = u"Anh"_s, .exact = true}, DataCharset);
    ASSERT_EQ(codes(r), QStringList{u"A3"_s});
    const QStringList texts = RowTexts(r, 0, 1, LetterGrades, DataCharset);
    // The stored name comes back decoded to Unicode in the grid text.
    EXPECT_EQ(texts.at(1), u"Trần Thị Anh"_s);
    // "Toán" and "toán" still share one column in the stored character set.
    EXPECT_EQ(RunSearch(YearConnection, {}, DataCharset).subjects.size(), 4);
}

} // namespace
