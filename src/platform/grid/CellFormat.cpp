/*
 * Turns a grid column's settings into what its cells show and accept: display formats, edit masks,
 * drop-down list strings, alignment codes and lenient number reading. formatCellText chooses by
 * the characters of the format: a '0' or '#' makes a number pattern, read through readNumber and
 * rewritten by formatNumber in the C locale. Failing that, any date or time letter makes a date
 * pattern, whose text is read by readDateTime from a fixed list of forms and printed with the
 * format. Mask translation, combo parsing and leadingNumber are each a single pass over their
 * string.
 */
#include "platform/grid/CellFormat.h"

#include "platform/grid/FlexGridTypes.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

using namespace Qt::StringLiterals;

namespace grid {

namespace {

// Checked before date patterns, so any format holding '0' or '#' is treated as numeric even when
// it also holds date letters.
bool isNumberPattern(const QString& format)
{
    for (QChar ch : format)
        if (ch == u'0' || ch == u'#')
            return true;
    return false;
}

bool isDateTimePattern(const QString& format)
{
    // Letters that Qt date-time formats give a meaning to.
    static const QString letters = u"hHmsdMyAaPp"_s;
    for (QChar ch : format)
        if (letters.contains(ch))
            return true;
    return false;
}

QString formatNumber(double value, const QString& format)
{
    // A '%' anywhere scales by 100 and appends the sign: "##0.0%" turns 0.125 into "12.5%".
    const bool percent = format.contains(u'%');
    if (percent)
        value *= 100.0;
    const int dot = format.indexOf(u'.');
    int decimals = 0;
    if (dot >= 0) {
        // Decimals are the '0' and '#' characters that follow the first '.' without a break.
        for (int i = dot + 1; i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i)
            ++decimals;
    }
    // A ',' anywhere in the format turns on the C locale's thousands grouping.
    const bool grouping = format.contains(u',');
    QLocale c = QLocale::c();
    if (!grouping)
        c.setNumberOptions(QLocale::OmitGroupSeparator);
    else
        c.setNumberOptions({});
    QString out = c.toString(value, 'f', decimals);
    // Optional decimals ('#') drop trailing zeros beyond the required ones.
    if (dot >= 0) {
        int required = 0;
        // Only the '0' characters right after the point are required; the '#' characters after
        // them may be dropped. With "0.0#", 2.5 prints as "2.50" and is trimmed to "2.5"; with
        // "0.##", 3 prints as "3.00" and becomes "3".
        for (int i = dot + 1; i < format.size() && format[i] == u'0'; ++i)
            ++required;
        if (required < decimals) {
            const int point = out.indexOf(u'.');
            int end = out.size();
            while (end > point + 1 + required && out[end - 1] == u'0')
                --end;
            // When every decimal is gone, the point goes too.
            if (end == point + 1)
                --end;
            out.truncate(end);
        }
    }
    return percent ? out + u'%' : out;
}

QDateTime readDateTime(const QString& text, bool* hasDate, bool* hasTime)
{
    const QString t = text.trimmed();
    // Time-only forms are tried first and get the day 1899-12-30, so the QDateTime is valid and
    // date letters in the format print that day.
    static const char* const timeForms[] = {"H:mm", "H:mm:ss", "HH:mm", "HH:mm:ss"};
    for (const char* form : timeForms) {
        const QTime time = QTime::fromString(t, QLatin1StringView(form));
        if (time.isValid()) {
            *hasDate = false;
            *hasTime = true;
            return QDateTime(QDate(1899, 12, 30), time);
        }
    }
    // Day-first forms with slashes come before ISO; "05/03/2024" reads as 5 March.
    static const char* const dateForms[] = {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"};
    for (const char* form : dateForms) {
        const QDate date = QDate::fromString(t, QLatin1StringView(form));
        if (date.isValid()) {
            *hasDate = true;
            *hasTime = false;
            return QDateTime(date, QTime(0, 0));
        }
    }
    static const char* const bothForms[] = {"dd/MM/yyyy HH:mm", "dd/MM/yyyy H:mm", "dd/MM/yyyy HH:mm:ss",
                                            "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"};
    for (const char* form : bothForms) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1StringView(form));
        if (dt.isValid()) {
            *hasDate = true;
            *hasTime = true;
            return dt;
        }
    }
    *hasDate = *hasTime = false;
    return {};
}

} // namespace

QString formatCellText(const QString& text, const QString& format)
{
    // An empty format or a blank text returns the text unchanged, blanks included.
    if (format.isEmpty() || text.trimmed().isEmpty())
        return text;
    if (isNumberPattern(format)) {
        double value = 0;
        if (readNumber(text, &value))
            return formatNumber(value, format);
        return text;
    }
    if (isDateTimePattern(format)) {
        bool hasDate = false, hasTime = false;
        const QDateTime dt = readDateTime(text, &hasDate, &hasTime);
        if (!dt.isValid())
            return text;
        // The format goes straight to Qt's date-time formatting in the C locale, so month and day
        // names come out in English.
        return QLocale::c().toString(dt, format);
    }
    return text;
}

QString toQtInputMask(const QString& mask)
{
    // Characters that QLineEdit reads as mask codes and must be escaped when
    // they stand as literals.
    static const QString qtCodes = u"AaNnXx90Dd#HhBb><!\\;[]{}"_s;
    QString out;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar ch = mask[i];
        switch (ch.unicode()) {
        // Qt's '0', 'a', 'n' and 'x' are the optional forms of digit, letter, letter-or-digit and
        // any character, so every position may stay empty. For example, "##/##" becomes "00/00; ".
        case '0': case '9': case '#': out += u'0'; break;
        case '?': case 'L': out += u'a'; break;
        case 'A': case 'a': out += u'n'; break;
        case '&': case 'C': out += u'x'; break;
        case '>': out += u'>'; break;
        case '<': out += u'<'; break;
        case '\\':
            // A backslash at the very end is dropped.
            if (i + 1 < mask.size()) {
                ++i;
                if (qtCodes.contains(mask[i]))
                    out += u'\\';
                out += mask[i];
            }
            break;
        default:
            // A literal that Qt would read as a code is escaped: "D-9" becomes "\D-0; ".
            if (qtCodes.contains(ch))
                out += u'\\';
            out += ch;
        }
    }
    // An empty result means no mask at all.
    if (out.isEmpty())
        return {};
    // The "; " tail makes a blank the empty mark, which is what maskedEditorText trims.
    return out + u"; "_s;
}

QString maskedEditorText(const QString& displayText, const QString& mask)
{
    static const QString placeholders = u"09#?LAa&C"_s;
    bool literals = false;
    // An escaped character counts as a literal, and the scan skips past it.
    for (int i = 0; i < mask.size(); ++i) {
        if (mask[i] == u'\\') {
            literals = true;
            ++i;
        } else if (!placeholders.contains(mask[i]) && mask[i] != u'>' && mask[i] != u'<') {
            literals = true;
        }
    }
    if (literals)
        return displayText;
    QString out = displayText;
    // Only trailing blanks go: "12 " under "999" gives "12".
    while (!out.isEmpty() && out.back() == u' ')
        out.chop(1);
    return out;
}

int ComboList::indexOf(const QString& text) const
{
    // The first exact, case-sensitive match on the shown text; -1 when there is none.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].text == text)
            return i;
    return -1;
}

ComboList parseComboList(const QString& list)
{
    ComboList result;
    if (list.isEmpty())
        return result;
    QString body = list;
    // "|a|b" gives an editable list with the items a and b.
    if (body.startsWith(u'|')) {
        result.editable = true;
        body.remove(0, 1);
    }
    // Empty parts stay as empty items: "a||b" gives three items, and a list of just "|" gives one
    // empty item.
    const QStringList parts = body.split(u'|');
    for (const QString& part : parts) {
        ComboItem item;
        // "#1;One" shows One and carries 1; a '#' with no ';' is plain text.
        if (part.startsWith(u'#') && part.contains(u';')) {
            const int semi = part.indexOf(u';');
            item.data = part.mid(1, semi - 1);
            item.text = part.mid(semi + 1);
        } else {
            item.text = part;
        }
        result.items.append(item);
    }
    return result;
}

Qt::Alignment toQtAlignment(int alignment)
{
    if (alignment < 0 || alignment > AlignRightBottom)
        return Qt::AlignLeft | Qt::AlignVCenter;
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // Division by 3 picks the horizontal part and the remainder picks the vertical one, so 0 is
    // left-top, 1 is left-centre and 4 is centre-centre.
    return horizontal[alignment / 3] | vertical[alignment % 3];
}

bool readNumber(const QString& text, double* value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // A single ',' with no '.' is the decimal sign: "3,5" reads as 3.5, and so does "1,234" as
    // 1.234.
    if (!t.contains(u'.') && t.count(u',') == 1)
        t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // value may be null, to test the text only.
    if (ok && value)
        *value = v;
    return ok;
}

double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    // An optional sign, then digits, then one '.' or ',' with digits after it.
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    const int digitsStart = i;
    while (i < t.size() && t[i].isDigit())
        ++i;
    if (i < t.size() && (t[i] == u'.' || t[i] == u',')) {
        int j = i + 1;
        while (j < t.size() && t[j].isDigit())
            ++j;
        // The separator is taken only when digits stand on at least one side: "1,5kg" gives 1.5,
        // ".5" gives 0.5, and "-" or "abc" gives 0.
        if (j > i + 1 || i > digitsStart)
            i = j;
    }
    QString number = t.left(i);
    number.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(number, &ok);
    return ok ? v : 0.0;
}

} // namespace grid
