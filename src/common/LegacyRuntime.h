#pragma once
// The legacy runtime: the conversions, tests and comparisons the program's
// code makes the way its original language made them. The conversions follow
// the SQL functions of platform/db (platform/db/Conversions.h), so that a value
// converts alike in a query and in code.
//
// Errors are thrown as db::DbException with the legacy numbers and texts
// (source "Tessarin"): 6 "Overflow", 13 "Type mismatch", 94 "Invalid use of
// Null".
//
// Null (an invalid or null QVariant) given to a conversion raises 94, as the
// original conversions do. A caller that gives Null a meaning of its own (a
// default, "not set") tests for it first: value.isNull() ? 1 : ToByte(value).
#include <QString>
#include <QStringView>
#include <QVariant>

#include <functional>

// CByte, CInt and CLng: whole numbers, decimals, Booleans (True is -1) and
// texts that read as a number (blanks around it ignored, "." as the decimal
// point) or as "True"/"False"; rounded to a whole number with banker's
// rounding (halves to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0). Outside
// 0..255, -32768..32767, or the 32-bit range: 6. Another text or kind of
// value: 13. Null: 94.
quint8 ToByte(const QVariant& value);
qint16 ToInteger(const QVariant& value);
qint32 ToLong(const QVariant& value);

// Whether a stored Boolean is true: a number (or a text reading as one) other
// than 0, a Boolean, or the text "True" (trimmed, any case); "False" and 0
// are false. Null counts as false (a column or setting not set); another
// text or kind of value is 13.
bool IsTrue(const QVariant& value);

// The text without the blanks (spaces) at its ends; tabs and line breaks
// stay, as the original Trim and the SQL TRIM leave them.
QString TrimBlanks(const QString& text);
// The same part of a text seen through a view, without a copy.
QStringView TrimBlanks(QStringView text);

// Whether two names are the same: blanks at their ends ignored, case not
// regarded (Unicode: "đức" is "ĐỨC"). The comparison the SQL writes
// UCASE(TRIM(a)) = UCASE(TRIM(b)); codes, user names, table names and
// setting keys compare this way.
bool SameName(const QString& a, const QString& b);

// Runs one step whose failure the caller passes over (the original "resume
// next" for one statement): the exception it throws (db::DbException, or
// another std::exception such as a window loaded while it loads) is dropped,
// and the last error is left as it was. True when the step completed.
bool IgnoreFailure(const std::function<void()>& step);
