/*
 * Turns stored values into the text shown in windows, printouts and exports: dates as dd/MM/yyyy,
 * genders, room labels and marks. Each QVariant overload handles an invalid or Null value first,
 * then converts and passes to the plain-value form.
 */
#include "common/ShownValues.h"

#include "common/LegacyRuntime.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

const QString DateFormat = u"dd/MM/yyyy"_s;

} // namespace

QString ShownDate(const QVariant& stored, NotADate other)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate().toString(DateFormat);
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().date().toString(DateFormat);
    const QString text = stored.toString();
    // Trimmed, then only the first ten characters are parsed, so a stored text like yyyy-MM-dd
    // hh:mm:ss yields its date.
    const QDate date = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    if (date.isValid())
        return date.toString(DateFormat);
    return other == NotADate::ShownAsStored ? text : QString();
}

QString ShownDateOfText(const QString& shown)
{
    const QString text = shown.trimmed();
    // Tried in order and the first valid parse wins; the two-digit forms come before the one-digit
    // ones.
    static const QString formats[] = {u"dd/MM/yyyy"_s, u"yyyy-MM-dd"_s, u"dd-MM-yyyy"_s, u"dd.MM.yyyy"_s,
                                      u"d/M/yyyy"_s,   u"d-M-yyyy"_s,   u"d.M.yyyy"_s};
    for (const QString& format : formats) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date.toString(DateFormat);
    }
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODate);
    if (stamp.isValid())
        return stamp.date().toString(DateFormat);
    // No format matched: the untrimmed original is returned.
    return shown;
}

QString ShownGender(bool male)
{
    return male ? u"Nam"_s : u"Nữ"_s;
}

QString ShownRoom(qint64 room)
{
    return u"Phòng thi số "_s + QString::number(room);
}

QString ShownGender(const QVariant& stored, NoGender none)
{
    // With ShownFemale, a Null goes on to IsTrue like any other value.
    if ((!stored.isValid() || stored.isNull()) && none == NoGender::ShownEmpty)
        return {};
    return ShownGender(IsTrue(stored));
}

QString ShownMark(double mark)
{
    // -0.0 compares equal to 0, so it is replaced by +0.0 and never shown as "-0".
    return QString::number(mark == 0 ? 0.0 : mark, 'g', 7);
}

QString ExactMark(double mark)
{
    return QString::number(mark == 0 ? 0.0 : mark, 'g', QLocale::FloatingPointShortest);
}

QString ShownMark(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    bool ok = false;
    const double mark = stored.toDouble(&ok);
    return ok ? ShownMark(mark) : stored.toString();
}
