#pragma once
// Candidates brought in from a spreadsheet file: the range copied from the
// sheet into the mapping grid, the operator's column keys and ticks, the
// check of that mapping and the rows to append to the own candidate list.
// Plain functions, without widgets; the window (frmImHSExcel) only wires them.
#include "platform/sheet/SheetCell.h"

#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

namespace candidateimport {

// What a column of the mapping grid holds; the keys are the list grid's.
enum class ColumnKey { None, Name, Birth, Gender };

// "", "hoten", "ngaysinh", "gioitinh".
QString KeyText(ColumnKey key);
// The key of the mapping list's entry (0 the blank entry, 1 name, 2 birth
// date, 3 gender); None for any other position.
ColumnKey KeyOfEntry(int entry);

// The mapping list offered in the mapping row (its first entry is blank).
QString MappingList();

// The sheets of a workbook the operator can choose from, by their index in
// `sheets`: every sheet not hidden, in the workbook's order.
QList<int> OfferedSheets(const QList<sheet::Sheet>& sheets);
// The offered sheet shown first: the first that holds data, else the first
// offered; -1 when no sheet is offered.
int FirstSheetShown(const QList<sheet::Sheet>& sheets);

// A copied range: the sheet's cells, row by row, with one key per column and
// one tick per row.
struct Mapping
{
    int firstSheetRow = 0; // the sheet row (from 0) of the first data row
    QList<QList<sheet::SheetCell>> cells;
    QList<ColumnKey> keys;
    QList<bool> ticked;

    int rowCount() const { return int(cells.size()); }
    int columnCount() const { return int(keys.size()); }
};

// The most cells one copy brings into the mapping grid.
inline constexpr qint64 MaxCopiedCells = 250'000;

// The range a copy of `selection` takes (left/top the first column/row,
// right/bottom the last): the selection as it is when it holds at most
// MaxCopiedCells cells; a larger one without its rows below and its columns
// right of the last that hold data in it. Null when that is still too large,
// or no cell of the selection holds data: the copy is refused.
QRect RangeToCopy(const sheet::Sheet& sheet, const QRect& selection);

// The message for a selection RangeToCopy refused.
QString RangeTooLargeMessage(const QRect& selection);

// The cells of `range` (left/top the first column/row, right/bottom the last)
// of the sheet; no key chosen and no row ticked.
Mapping CopyRange(const sheet::Sheet& sheet, const QRect& range);

// A cell's text as the mapping grid shows it: a number (date, time) as the
// sheet shows it, anything else as it is.
QString CellText(const sheet::SheetCell& cell);

// The birth date of a cell as dd/MM/yyyy: a date cell gives its date, a text
// is read day first as typed dates are (empty for an empty or blank text).
// Nothing when the cell is no date: a text that is not a real date, or a
// number, a time.
std::optional<QString> BirthText(const sheet::SheetCell& cell, int currentYear);

// The result of CheckMapping: `message` is what to show when the mapping is
// refused; it is empty when an answer to a question ended the check.
struct CheckResult
{
    bool ok = false;
    QString message;
};

// Asks a question (marked up) and returns true for its first answer ("Bỏ qua").
using Ask = std::function<bool(const QString& question)>;

// Checks the mapping and the ticked rows. A repeated key (the first met from
// the left), no key at all, no name column or no ticked row refuse it. Among
// the ticked rows, a row without a name and a birth date that is no date each
// bring one question: "Bỏ qua" unticks every such row / empties every such
// birth date, the other answer ends the check. What an answer changed stays
// changed whatever the result. The question about dates names the sheet row
// of the first bad one.
CheckResult CheckMapping(Mapping& mapping, const Ask& ask, int currentYear);

// A candidate to append to the list.
struct NewCandidate
{
    QString name;    // Unicode, at most 40 characters
    QString sortKey; // the list's name key, made in `charset`
    QString birth;   // dd/MM/yyyy or empty
    bool male = false;
};

inline constexpr int MaxNameLength = 40;

// The ticked rows of a mapping CheckMapping accepted, top down. A gender
// cell reading "nam" in any case gives a boy, anything else a girl. Long
// work, one progress step per row: none at all when the user cancelled.
QList<NewCandidate> RowsToAppend(const Mapping& mapping, int currentYear, int charset);

} // namespace candidateimport
