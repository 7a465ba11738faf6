/*
 * Provides the pieces that turn on-screen mark criteria into a MarkCriteria value. It maps
 * comparison texts to Comparison values, parses typed numbers, loads the subjects to list and
 * converts letter grades among keys, display texts and mark values. CriteriaFromEntries combines
 * these and keeps only the conditions whose operator and value both parse. AcceptsTotalValueKey
 * filters keystrokes in the total-value box.
 */
#include "marks/MarkCriteria.h"

#include "platform/db/Connection.h"
#include "platform/text/VietTextHelper.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace markcriteria {

const QStringList& ComparisonTexts()
{
    // A text's position is taken as its Comparison value, so this order must follow the
    // enumerators.
    static const QStringList texts{u"="_s, u">"_s, u">="_s, u"<"_s, u"<="_s};
    return texts;
}

std::optional<Comparison> ComparisonFromText(const QString& text)
{
    // Exact match after trimming: " >= " gives index 2.
    const qsizetype i = ComparisonTexts().indexOf(text.trimmed());
    if (i < 0)
        return std::nullopt;
    return Comparison(i);
}

QString ComparisonText(Comparison op)
{
    return ComparisonTexts().at(qsizetype(op));
}

bool Compare(double value, Comparison op, double bound)
{
    switch (op) {
    case Comparison::Equal: return value == bound;
    case Comparison::Greater: return value > bound;
    case Comparison::GreaterOrEqual: return value >= bound;
    case Comparison::Less: return value < bound;
    case Comparison::LessOrEqual: return value <= bound;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

// Reads the longest numeric prefix: an optional sign, digits and at most one point or comma as the
// decimal mark. "7,5 điểm" gives 7.5, "3.4.5" gives 3.4, and "-" gives no value.
std::optional<double> ParseCriterionValue(const QString& typed)
{
    const QString text = typed.trimmed();
    QString number;
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        number += text.at(i++);
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            number += c;
            digits = true;
        } else if ((c == u'.' || c == u',') && !point) {
            number += u'.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    // Text that does not convert, or converts to a non-finite value, gives no value.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QList<CriteriaSubject> LoadCriteriaSubjects(const db::Connection& connection, const std::optional<QString>& groupCode)
{
    // With a group, its subjects are ordered by code; without one, distinct rows across all groups
    // are ordered by name, so a subject with two regulation types appears twice.
    db::Statement s(connection,
                    groupCode
                        ? u"SELECT m.Tenmon, p.MaMon, p.RegulationType FROM exmPhanNhomMon p "
                          u"JOIN mDSMonhoc m ON p.MaMon = m.Mamon WHERE p.MaNhom = ? ORDER BY p.MaMon"_s
                        : u"SELECT DISTINCT m.Tenmon, p.MaMon, p.RegulationType FROM exmPhanNhomMon p "
                          u"JOIN mDSMonhoc m ON p.MaMon = m.Mamon ORDER BY m.Tenmon, p.MaMon, p.RegulationType"_s);
    if (groupCode)
        s.bind(1, *groupCode);
    QList<CriteriaSubject> subjects;
    while (s.step()) {
        const QVariant kind = s.value(2);
        // A missing RegulationType counts as 0.
        subjects.append({s.value(0).toString(), s.value(1).toString(), kind.isValid() ? kind.toInt() : 0});
    }
    return subjects;
}

QString SubjectRowText(const CriteriaSubject& subject, int charset)
{
    const QString name = VietTextHelper::decode(subject.name, charset).trimmed();
    return subject.kind == LetterMarks ? name + u" (Điểm xếp loại)"_s : name;
}

QList<const LetterGrade*> GradesInOrder(const LetterGradeSet& grades)
{
    // This fixed order makes the first matching grade win in every lookup below.
    return {&grades.A, &grades.B, &grades.C, &grades.G};
}

const LetterGrade* GradeOfKey(const LetterGradeSet& grades, QChar key)
{
    for (const LetterGrade* g : GradesInOrder(grades))
        if (!g->inputKey.isEmpty() && g->inputKey.at(0).toUpper() == key.toUpper())
            return g;
    return nullptr;
}

const LetterGrade* GradeOfDisplay(const LetterGradeSet& grades, const QString& shown, int charset)
{
    const QString text = shown.trimmed();
    // Empty text matches no grade, even one whose display is empty.
    if (text.isEmpty())
        return nullptr;
    for (const LetterGrade* g : GradesInOrder(grades))
        if (VietTextHelper::decode(g->display, charset) == text)
            return g;
    return nullptr;
}

QString DisplayOfValue(const LetterGradeSet& grades, double value, int charset)
{
    for (const LetterGrade* g : GradesInOrder(grades))
        if (double(g->markValue) == value)
            return VietTextHelper::decode(g->display, charset);
    return {};
}

MarkCriteria CriteriaFromEntries(const CriteriaEntries& entries, const LetterGradeSet& grades, int charset)
{
    MarkCriteria criteria;
    if (entries.totalChecked) {
        const std::optional<Comparison> op = ComparisonFromText(entries.totalOp);
        const std::optional<double> value = ParseCriterionValue(entries.totalValue);
        // The total condition is kept only when it is checked and both its operator and its value
        // parse.
        if (op && value)
            criteria.total = TotalCondition{*op, *value};
    }
    if (!entries.subjectsOn)
        return criteria;
    for (const SubjectEntry& e : entries.subjects) {
        if (!e.checked)
            continue;
        const std::optional<Comparison> op = ComparisonFromText(e.op);
        if (!op)
            continue;
        std::optional<double> value;
        // A subject of any other kind leaves the value empty and is dropped.
        if (e.subject.kind == NumericMarks) {
            value = ParseCriterionValue(e.value);
        } else if (e.subject.kind == LetterMarks) {
            if (const LetterGrade* g = GradeOfDisplay(grades, e.value, charset))
                value = g->markValue;
        }
        if (value)
            criteria.subjects.append({e.subject.name.trimmed(), *op, *value});
    }
    return criteria;
}

bool AcceptsTotalValueKey(const QString& current, QChar key)
{
    // Backspace and digits are always accepted, and a point or comma only while neither is
    // present: after "7.", a ',' is refused.
    if (key == u'\b' || (key >= u'0' && key <= u'9'))
        return true;
    if (key == u'.' || key == u',')
        return !current.contains(u'.') && !current.contains(u',');
    return false;
}

} // namespace markcriteria
