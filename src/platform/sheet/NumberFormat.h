#pragma once

#include "platform/sheet/SheetCell.h"

#include <QStringView>

namespace sheet {

// What a cell's number format shows its number as. A spreadsheet keeps dates
// and times as numbers, days since its epoch, and tells them apart only by
// their format.
enum class NumberShape { Number, Date, DateTime, Time };

// The shape of a format the file format builds in (indexes below 164), which
// a workbook uses without a FORMAT record of its own.
NumberShape BuiltInFormatShape(int index);

// The shape of a format string: its first section with a day, month or year
// is a date, with hours or seconds a time, with both a date-time. Quoted and
// escaped text, colours and conditions count for nothing.
NumberShape FormatShape(QStringView format);

// The cell for a number shown in `shape`: a date, a date-time or a time of day
// counted in days from 1900 (as Excel counts, with its 29 February 1900) or from
// 1904, to the nearest second. A number that is no day of the years 1900 to 9999
// stays a number.
SheetCell NumberCell(double value, NumberShape shape, bool from1904);

} // namespace sheet
