/*
 * Turns a spreadsheet selection into candidates for the list. OfferedSheets and FirstSheetShown
 * pick the sheet. RangeToCopy bounds the selection, and RangeTooLargeMessage explains a refusal.
 * CopyRange fills a Mapping with no keys and no ticks. The window then sets the keys and ticks.
 * CheckMapping validates that same Mapping and, through the ask callback, may untick nameless rows
 * or blank bad birth cells. RowsToAppend later reads those changes, so CheckMapping must run on
 * the Mapping before RowsToAppend turns its ticked rows into NewCandidate entries.
 */
#include "candidates/CandidateImport.h"

#include "common/Progress.h"
#include "common/SmallHelpers.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/SystemHelper.h"
#include "platform/text/VietTextHelper.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;
using sheet::SheetCell;

namespace candidateimport {

namespace {

// The marked-up refusal for a key chosen on two columns; None gives an empty text, and
// CheckMapping never passes None here.
QString duplicateMessage(ColumnKey key)
{
    switch (key) {
    case ColumnKey::Name: return u"Chọn trùng cột <b>Họ và tên<nb>.<ix><bo Đóng>"_s;
    case ColumnKey::Birth: return u"Chọn trùng cột <b>Ngày sinh<nb>.<ix><bo Đóng>"_s;
    case ColumnKey::Gender: return u"Chọn trùng cột <b>Giới tính<nb>.<ix><bo Đóng>"_s;
    case ColumnKey::None: break;
    }
    return {};
}

// The first column carrying `key`, or -1 when none does; CheckMapping refuses repeats first, so
// that column is the only one.
int columnOf(const Mapping& mapping, ColumnKey key)
{
    return int(mapping.keys.indexOf(key));
}

// The last row (y) and the last column (x) of `range` that hold data; -1 for
// each when none does. Only the cells the sheet holds are looked at.
QPoint lastData(const sheet::Sheet& sheet, const QRect& range)
{
    QPoint last(-1, -1);
    // Visiting only stored cells keeps the cost tied to the sheet's content: a whole-sheet
    // selection over 50 filled cells visits 50 cells, not billions.
    sheet.forEachCell([&](int row, int column) {
        if (range.contains(column, row)) {
            last.setY(std::max(last.y(), row));
            last.setX(std::max(last.x(), column));
        }
    });
    return last;
}

qint64 cellCount(const QRect& range)
{
    // Widened to 64 bits because a full-sheet selection of 1,048,576 rows × 16,384 columns is
    // 17,179,869,184 cells, far past int.
    return qint64(range.width()) * range.height();
}

} // namespace

QString KeyText(ColumnKey key)
{
    switch (key) {
    case ColumnKey::Name: return u"hoten"_s;
    case ColumnKey::Birth: return u"ngaysinh"_s;
    case ColumnKey::Gender: return u"gioitinh"_s;
    case ColumnKey::None: break;
    }
    return {};
}

ColumnKey KeyOfEntry(int entry)
{
    switch (entry) {
    case 1: return ColumnKey::Name;
    case 2: return ColumnKey::Birth;
    case 3: return ColumnKey::Gender;
    default: return ColumnKey::None;
    }
}

QString MappingList()
{
    // Entries are split on '|'; the leading single space is entry 0, the blank one that KeyOfEntry
    // maps to None.
    return u" |Họ và tên|Ngày sinh|Giới tính"_s;
}

QList<int> OfferedSheets(const QList<sheet::Sheet>& sheets)
{
    QList<int> offered;
    for (int i = 0; i < sheets.size(); ++i) {
        if (!sheets[i].isHidden())
            offered.append(i);
    }
    return offered;
}

int FirstSheetShown(const QList<sheet::Sheet>& sheets)
{
    const QList<int> offered = OfferedSheets(sheets);
    for (const int i : offered) {
        if (sheets[i].hasData())
            return i;
    }
    // value(0, -1) yields -1 when no sheet is offered; otherwise it is the first offered sheet,
    // even an empty one.
    return offered.value(0, -1);
}

QRect RangeToCopy(const sheet::Sheet& sheet, const QRect& selection)
{
    // An invalid selection comes back unchanged, and CopyRange then returns an empty Mapping. For
    // example, 400 rows × 500 columns = 200,000 cells passes untouched, while 1,000 × 300 =
    // 300,000 is trimmed.
    if (!selection.isValid() || cellCount(selection) <= MaxCopiedCells)
        return selection;
    const QPoint last = lastData(sheet, selection);
    if (last.x() < 0 || last.y() < 0)
        return {};
    // The last data row and last data column are found independently, so the trimmed rectangle may
    // still include empty cells; its top-left corner never moves. Data up to row 99 and column 5
    // of a whole-sheet selection gives 100 × 6 = 600 cells.
    const QRect held(selection.topLeft(), last);
    return cellCount(held) <= MaxCopiedCells ? held : QRect();
}

QString RangeTooLargeMessage(const QRect& selection)
{
    const QLocale vietnamese(QLocale::Vietnamese, QLocale::Vietnam); // 250.000
    return u"Vùng dữ liệu bạn chọn quá lớn (<b>%1 dòng × %2 cột<nb>).<br>Mỗi lần chỉ chuyển nhập được tối đa "
           u"%3 ô: hãy chọn vùng chỉ gồm các dòng và cột có dữ liệu cần chuyển nhập.<ix><bo Đóng>"_s.arg(
               vietnamese.toString(selection.height()), vietnamese.toString(selection.width()),
               vietnamese.toString(MaxCopiedCells));
}

Mapping CopyRange(const sheet::Sheet& sheet, const QRect& range)
{
    Mapping m;
    if (!range.isValid())
        return m;
    m.firstSheetRow = range.top();
    // One key per column and one tick per row, all unset, so columnCount() equals the range width
    // and rowCount() equals its height.
    m.keys = QList<ColumnKey>(range.width(), ColumnKey::None);
    m.ticked = QList<bool>(range.height(), false);
    m.cells.reserve(range.height());
    for (int r = range.top(); r <= range.bottom(); ++r) {
        QList<SheetCell> row;
        row.reserve(range.width());
        for (int c = range.left(); c <= range.right(); ++c)
            row << sheet.cell(r, c);
        m.cells << row;
    }
    return m;
}

QString CellText(const SheetCell& cell)
{
    return cell.isNumeric() ? cell.displayText() : cell.plainText();
}

std::optional<QString> BirthText(const SheetCell& cell, int currentYear)
{
    // An empty cell yields an empty string, which is a value and not nullopt, so CheckMapping
    // treats it as "no date" rather than as a bad date.
    switch (cell.type) {
    case SheetCell::Type::Empty: return QString();
    case SheetCell::Type::Date:
    case SheetCell::Type::DateTime: return cell.date.toString(u"dd/MM/yyyy"_s);
    case SheetCell::Type::Text: return NormaliseTypedDate(cell.text, currentYear);
    case SheetCell::Type::Integer:
    case SheetCell::Type::Number:
    // Numbers and times give nullopt. A cell holding the integer 2010 is therefore questioned as a
    // bad birth date.
    case SheetCell::Type::Time: break;
    }
    return std::nullopt;
}

CheckResult CheckMapping(Mapping& mapping, const Ask& ask, int currentYear)
{
    // Keys are checked left to right, so the message names the first key seen a second time.
    QList<ColumnKey> met;
    for (ColumnKey key : std::as_const(mapping.keys)) {
        if (key == ColumnKey::None)
            continue;
        if (met.contains(key))
            return {false, duplicateMessage(key)};
        met << key;
    }
    if (met.isEmpty())
        return {false, u"Bạn chưa chọn cột dữ liệu để đồng bộ.<ix><bo Đóng>"_s};
    const int nameCol = columnOf(mapping, ColumnKey::Name);
    if (nameCol < 0)
        return {false, u"Bạn phải chọn cột <b>họ tên<nb>!<ix><bo Đóng>"_s};
    if (!mapping.ticked.contains(true))
        return {false, u"Bạn chưa chọn nhập hàng dữ liệu nào.<ix><bo Đóng>"_s};

    const int birthCol = columnOf(mapping, ColumnKey::Birth);
    // Each optional stays unset until its question has been asked. The first answer then applies
    // to every later row, so each question is asked at most once.
    std::optional<bool> skipNameless, skipBadDates;
    for (int r = 0; r < mapping.rowCount(); ++r) {
        if (!mapping.ticked.at(r))
            continue;
        QList<SheetCell>& row = mapping.cells[r];
        if (CellText(row.at(nameCol)).isEmpty()) {
            if (!skipNameless)
                skipNameless = ask(u"Một số dòng bạn chọn không có tên học sinh.<br><b>Bỏ qua tất cả các dòng kiểu "
                                   u"này?<nb><by Bỏ qua><bn Chọn lại><iq>"_s);
            // The other answer returns ok false with an empty message, so the caller shows
            // nothing. Rows already unticked stay unticked.
            if (!*skipNameless)
                return {};
            mapping.ticked[r] = false;
            continue; // a row left out has no birth date to question
        }
        if (birthCol < 0)
            continue;
        const SheetCell& birth = row.at(birthCol);
        if (CellText(birth).isEmpty() || BirthText(birth, currentYear))
            continue;
        if (!skipBadDates)
            skipBadDates = ask(u"Một số giá trị ngày sinh không hợp lệ.<br>Dòng "_s
                               + QString::number(mapping.firstSheetRow + r + 1) + u" của bảng tính: <b>"_s
                               + msgbox::escapeMarkup(CellText(birth))
                               + u"<nb><br><b>Bỏ qua tất cả các giá trị không hợp lệ này?<nb><by Bỏ qua><bn Chọn "
                                 u"lại><iq>"_s);
        if (!*skipBadDates)
            return {};
        // A default cell replaces the bad date, so it never reaches RowsToAppend.
        row[birthCol] = SheetCell();
    }
    return {true, {}};
}

QList<NewCandidate> RowsToAppend(const Mapping& mapping, int currentYear, int charset)
{
    QList<NewCandidate> rows;
    // The total is the number of ticked rows; each step reports how many candidates have been
    // built so far.
    ProgressRun run(QString(), mapping.ticked.count(true));
    for (int r = 0; r < mapping.rowCount(); ++r) {
        if (!mapping.ticked.value(r))
            continue;
        NewCandidate candidate;
        for (int c = 0; c < mapping.columnCount(); ++c) {
            const SheetCell& cell = mapping.cells.at(r).at(c);
            switch (mapping.keys.at(c)) {
            case ColumnKey::Name:
                // The name is cut to 40 characters before the sort key is made, so the key matches
                // the stored name.
                candidate.name = CellText(cell).left(MaxNameLength);
                candidate.sortKey = SystemHelper::RegistrationSortKey(
                    VietTextHelper::encode(candidate.name, charset).trimmed(), charset);
                break;
            // A date that still fails to read becomes empty instead of stopping the import.
            case ColumnKey::Birth: candidate.birth = BirthText(cell, currentYear).value_or(QString()); break;
            // "nam" or "Nam" gives a boy; any other text, including an empty one, gives a girl.
            case ColumnKey::Gender: candidate.male = CellText(cell).toUpper() == u"NAM"_s; break;
            case ColumnKey::None: break;
            }
        }
        rows << candidate;
        // A cancel returns an empty list and discards the rows already built.
        if (!run.step(rows.size()))
            return {};
    }
    return rows;
}

} // namespace candidateimport
