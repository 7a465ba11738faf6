// Mark criteria values as typed into the criteria dialog (the total's value
// box, a subject's value cell): read by ParseCriterionValue, and the entries
// turned into criteria. Checks that a value read is a finite number that
// the text starts with (after blanks, an optional sign and at most one
// decimal point), that a text without such a digit reads as nothing, and
// that only complete entries become conditions.
#include "marks/MarkCriteria.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;
using namespace markcriteria;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString typed = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<double> value = ParseCriterionValue(typed);
    const QString text = typed.trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    if (i < text.size() && (text.at(i) == u'.' || text.at(i) == u','))
        ++i;
    const bool startsWithDigit = i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9';
    if (value && (!startsWithDigit || !std::isfinite(*value)))
        __builtin_trap();
    // Only digits beyond a double's range make a number unreadable.
    if (!value && startsWithDigit && text.size() < 300)
        __builtin_trap();

    const LetterGradeSet grades;
    const CriteriaSubject numeric{u"Toán"_s, u"TO"_s, NumericMarks};
    const CriteriaSubject letter{u"Thể dục"_s, u"TD"_s, LetterMarks};
    CriteriaEntries entries;
    entries.totalChecked = true;
    entries.totalOp = ComparisonTexts().at(qsizetype(size % 5));
    entries.totalValue = typed;
    entries.subjectsOn = true;
    entries.subjects = {{numeric, true, u"="_s, typed}, {letter, true, u"<"_s, typed}};
    const MarkCriteria criteria = CriteriaFromEntries(entries, grades, 3);
    if (criteria.total.has_value() != value.has_value())
        __builtin_trap();
    const bool letterMatches = GradeOfDisplay(grades, typed, 3) != nullptr;
    if (criteria.subjects.size() != qsizetype(value.has_value()) + qsizetype(letterMatches))
        __builtin_trap();
    return 0;
}
