/*
 * Turns the rows of the start-of-year options grid into the TransferOptions of a transfer,
 * checking them in grid order and stopping at the first refusal, whose message is the mark-up
 * shown to the user. Every row becomes a subject of the options, ticked or not, so the minimums of
 * unticked rows still take part in the transfer's conditions. Only ticked rows get their own
 * coefficient and score column; the others keep coefficient 1 and an empty target.
 */
#include "transfer/StartOfYearOptions.h"

#include "platform/msgbox/MessageMarkup.h"
#include "transfer/AdmissionConditions.h"
#include "transfer/StartOfYearNumbers.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace startofyear {

namespace {

// The name, trimmed and escaped, set in the bold mark-up of a refusal message.
QString named(const QString& name)
{
    return u"<b>"_s + msgbox::escapeMarkup(name.trimmed()) + u"<nb>"_s;
}

OptionsCheck refused(const QString& message)
{
    OptionsCheck check;
    check.message = message;
    return check;
}

} // namespace

OptionsCheck ValidateTransferOptions(const QString& group, const QString& grade, int registrations, double minimumTotal,
                                     const QList<OptionRow>& rows, bool conditionsSet)
{
    if (registrations <= 0)
        return refused(u"Không tồn tại học sinh trong nhóm thi này.<ix><bo Đóng>"_s);
    bool anyTicked = false;
    for (const OptionRow& row : rows)
        anyTicked = anyTicked || row.ticked;
    if (!anyTicked)
        return refused(u"Bạn phải chọn môn thi để chuyển nhập điểm.<ix><bo Đóng>"_s);

    TransferOptions options{group, grade, minimumTotal, {}};
    QSet<QString> taken;
    for (const OptionRow& row : rows) {
        TransferSubject subject{
            row.code, 1, admission::EffectiveMinimum(row.minimum, row.kind, row.ticked, conditionsSet), QString()};
        if (row.ticked) {
            // Read with no real upper bound, so that text that is no number gets the
            // missing-coefficient message while a number outside 0.01 to 10 (say 12) gets the
            // range message below.
            const std::optional<double> coefficient = ParseStrictDecimal(row.coefficient, 0, 1e300);
            if (!coefficient)
                return refused(u"Phải nhập <b>hệ số chuyển<nb> cho môn học "_s + named(row.name) + u"<ix><bo Đóng>"_s);
            if (*coefficient < CoefficientLow || *coefficient > CoefficientHigh)
                return refused(u"Hệ số chuyển của môn học "_s + named(row.name) + u" phải từ "_s
                               + DecimalText(CoefficientLow) + u" đến "_s + DecimalText(CoefficientHigh)
                               + u".<ix><bo Đóng>"_s);
            if (row.caption.trimmed().isEmpty())
                return refused(u"Bạn chưa chọn kiểu điểm đích để chuyển sang cho môn học "_s + named(row.name)
                               + u".<ix><bo Đóng>"_s);
            const QString target = row.target.trimmed().toUpper();
            // An empty target is never a duplicate, so several ticked rows may lack a column; in
            // makePlan such a subject writes no score.
            if (!target.isEmpty() && taken.contains(target))
                return refused(u"Chọn trùng kiểu điểm đích "_s + named(row.caption) + u"<ix><bo Đóng>"_s);
            taken.insert(target);
            subject.coefficient = *coefficient;
            subject.target = target;
        }
        options.subjects.append(subject);
    }
    return {options, QString()};
}

} // namespace startofyear
