/*
 * Checks and converts the conditions-dialog entries into Conditions, and converts them back into
 * grid rows and option texts. LoadConditionSubjects supplies the subjects, and PrefillRow turns
 * each subject's held minimum into a row. ValidateConditions reads the edited rows back, mapping a
 * letter-grade text to that grade's mark value. MinimumsForOptions then turns the result into
 * option texts; subject codes are trimmed and upper-cased on both sides so the lookups match. The
 * box helpers filter typing into the total box and normalise it when the box is left.
 */
#include "transfer/AdmissionConditions.h"

#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"
#include "transfer/StartOfYearNumbers.h"

using namespace Qt::StringLiterals;
using startofyear::DecimalText;
using startofyear::ParseStrictDecimal;

namespace admission {

namespace {

// Upper bound for ParseStrictDecimal, so that a too-large number still parses and the range check
// against TotalHigh or MarkHigh can give its own message.
constexpr double Unbounded = 1e300;

// Escapes the trimmed subject name so its characters are not read as message mark-up, and wraps it
// in the name tags.
QString named(const QString& name)
{
    return u"<b>"_s + msgbox::escapeMarkup(name.trimmed()) + u"<nb>"_s;
}

} // namespace

QList<ConditionSubject> LoadConditionSubjects(const db::Connection& connection, const QString& group, int scoringType)
{
    db::Connection year(connection);
    db::Statement s(year,
                    u"SELECT p.MaMon, m.Tenmon, p.RegulationType FROM exmPhanNhomMon p "
                    u"INNER JOIN mDSMonhoc m ON p.MaMon = m.Mamon WHERE p.MaNhom = ? "
                    u"ORDER BY m.STTMon, p.MaMon"_s);
    s.bindAll({group});
    QList<ConditionSubject> subjects;
    while (s.step()) {
        // A Null RegulationType counts as numerically marked; with scoring type 0 every other kind
        // is skipped.
        const int kind = s.value(2).isNull() ? NumericMarks : s.value(2).toInt();
        if (scoringType == 0 && kind != NumericMarks)
            continue;
        subjects.append({s.value(0).toString(), s.value(1).toString(), kind});
    }
    return subjects;
}

QList<const LetterGrade*> GradesForConditions(const LetterGradeSet& grades)
{
    // Pointers into `grades`, so the list is usable only while that set lives.
    return {&grades.G, &grades.A, &grades.B, &grades.C};
}

QStringList GradeTexts(const LetterGradeSet& grades, int charset)
{
    QStringList texts;
    for (const LetterGrade* g : GradesForConditions(grades))
        texts << VietTextHelper::decode(g->display, charset);
    return texts;
}

ConditionRow PrefillRow(const ConditionSubject& subject, const QString& heldMinimum, const LetterGradeSet& grades,
                        int charset)
{
    // A blank held minimum gives an unticked row with an empty cell.
    ConditionRow row{subject, false, QString()};
    const QString held = heldMinimum.trimmed();
    if (held.isEmpty())
        return row;
    row.ticked = true;
    if (subject.kind == NumericMarks) {
        // A numeric subject shows the held text as it is, unparsed.
        row.minimum = held;
        return row;
    }
    // An unreadable held minimum leaves the row ticked but with an empty cell.
    const std::optional<double> m = ParseStrictDecimal(held, 0, Unbounded);
    if (!m)
        return row;
    // Picks the lowest grade whose value is not below the minimum. With example values G 8, A 6.5,
    // B 5, C 3.5: held 5.5 picks A, held 2 sets belowEvery and shows nothing, and held 9 finds no
    // grade.
    const LetterGrade* least = nullptr;
    bool belowEvery = true;
    for (const LetterGrade* g : GradesForConditions(grades)) {
        if (g->markValue >= *m && (!least || g->markValue < least->markValue))
            least = g;
        belowEvery = belowEvery && *m < g->markValue;
    }
    if (least && !belowEvery)
        row.minimum = VietTextHelper::decode(least->display, charset);
    return row;
}

ConditionsCheck ValidateConditions(const ConditionsEntries& entries, const LetterGradeSet& grades, int charset)
{
    ConditionsCheck check;
    const QString total = entries.total.trimmed();
    if (total.isEmpty()) {
        // Checks run in a fixed order and stop at the first refusal: blank total, unreadable
        // total, total over TotalHigh, then each ticked row from the top.
        check.message = u"Phải nhập giá trị tổng điểm tối thiểu.<ix><bo Đóng>"_s;
        return check;
    }
    const std::optional<double> totalValue = ParseStrictDecimal(total, 0, Unbounded);
    if (!totalValue) {
        check.message = u"Giá trị tổng điểm tối thiểu phải là kiểu số.<ix><bo Đóng>"_s;
        return check;
    }
    if (*totalValue > startofyear::TotalHigh) {
        check.message = u"Giá trị tổng điểm tối thiểu phải từ 0 đến "_s + DecimalText(startofyear::TotalHigh)
            + u".<ix><bo Đóng>"_s;
        return check;
    }
    Conditions conditions;
    conditions.total = *totalValue;
    const QStringList gradeTexts = GradeTexts(grades, charset);
    const QList<const LetterGrade*> gradeList = GradesForConditions(grades);
    // Unticked rows are skipped entirely, whatever their cell holds.
    for (const ConditionRow& row : entries.rows) {
        if (!row.ticked)
            continue;
        const QString name = VietTextHelper::decode(row.subject.name, charset);
        const QString v = row.minimum.trimmed();
        if (v.isEmpty()) {
            check.message = u"Chưa nhập điểm giới hạn cho môn học "_s + named(name) + u".<ix><bo Đóng>"_s;
            return check;
        }
        double minimum = 0;
        if (row.subject.kind == NumericMarks) {
            const std::optional<double> value = ParseStrictDecimal(v, 0, Unbounded);
            if (!value) {
                check.message = u"Giá trị điểm giới hạn cho môn học "_s + named(name)
                    + u" phải là giá trị kiểu số.<ix><bo Đóng>"_s;
                return check;
            }
            if (*value > startofyear::MarkHigh) {
                check.message
                    = u"Giá trị điểm giới hạn cho môn học "_s + named(name) + u" phải từ 0 đến 10.<ix><bo Đóng>"_s;
                return check;
            }
            minimum = *value;
        } else {
            // The first grade text equal to the entry, ignoring case, wins; its mark value becomes
            // the minimum.
            qsizetype found = -1;
            for (qsizetype i = 0; i < gradeTexts.size() && found < 0; ++i)
                if (gradeTexts.at(i).compare(v, Qt::CaseInsensitive) == 0)
                    found = i;
            if (found < 0) {
                check.message = u"Giá trị điểm giới hạn cho môn học "_s + named(name) + u" phải là một loại điểm: "_s
                    + msgbox::escapeMarkup(gradeTexts.join(u", "_s)) + u".<ix><bo Đóng>"_s;
                return check;
            }
            minimum = gradeList.at(found)->markValue;
        }
        // The key is trimmed and upper-cased, as MinimumsForOptions looks it up; a second row with
        // the same code overwrites the first.
        conditions.minimums.insert(row.subject.code.trimmed().toUpper(), minimum);
    }
    check.conditions = conditions;
    return check;
}

QStringList MinimumsForOptions(const QStringList& optionCodes, const Conditions& conditions)
{
    QStringList minimums;
    for (const QString& code : optionCodes) {
        const auto found = conditions.minimums.constFind(code.trimmed().toUpper());
        // A code without a condition gives an empty string, so the list stays aligned with
        // optionCodes.
        minimums << (found == conditions.minimums.cend() ? QString() : DecimalText(*found));
    }
    return minimums;
}

std::optional<double> EffectiveMinimum(const QString& heldMinimum, int kind, bool ticked, bool conditionsSet)
{
    // Before conditions are set, an unticked row or a letter-marked subject carries no minimum;
    // otherwise the held text must parse within MarkLow to MarkHigh, or there is none.
    if (!conditionsSet && (!ticked || kind != NumericMarks))
        return std::nullopt;
    return ParseStrictDecimal(heldMinimum, startofyear::MarkLow, startofyear::MarkHigh);
}

TotalBoxLeft LeaveTotalBox(const QString& text)
{
    // A blank text is returned untrimmed and without a message.
    if (text.trimmed().isEmpty())
        return {text, QString()};
    // Every comma becomes a point before parsing, so "7,5" is kept as "7.5".
    TotalBoxLeft left{QString(text).replace(u',', u'.'), QString()};
    if (!ParseStrictDecimal(left.text, 0, Unbounded))
        left.message = u"Giá trị tổng điểm phải là kiểu số.<ix><bo Đóng>"_s;
    return left;
}

bool AcceptsTotalKey(const QString& current, QChar key)
{
    if (key >= u'0' && key <= u'9')
        return true;
    // A separator needs a non-blank text without a point or comma: "7" takes ',', "7.5" refuses
    // it, "" refuses '.'. Every other character is refused.
    if (key == u'.' || key == u',')
        return !current.trimmed().isEmpty() && !current.contains(u'.') && !current.contains(u',');
    return false;
}

} // namespace admission
