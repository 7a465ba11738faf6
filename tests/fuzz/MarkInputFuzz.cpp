// Keys typed into the mark-entry grid: a rounding mode, a room of up to
// eight candidates (some absent, some marks shown) with a numeric and a
// letter-marked column, then any keys (Enter, Backspace, Delete, the arrows
// and clicks included). Checks that the cursor stays in the grid, that no
// key but Delete (which empties) writes a row of a candidate who did not
// sit, and that every committed text stores a mark from 0 to 10 (or a
// grade's value) or empties the cell; and that any typed text reads as a
// mark the rounding writes back as one, or, when it cannot be a mark (too
// many digits), as none at once.
#include "marks/MarkInput.h"
#include "marks/MarkKeys.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

class Cells : public markkeys::MarkCells
{
public:
    Cells(int rows, uint8_t absent, uint8_t shown)
        : keys(*this, LetterGradeSet()),
          m_rows(rows + 1)
    {
        m_texts.resize(m_rows * colCount());
        for (int r = 1; r < m_rows; ++r) {
            m_present.append(!(absent & (1u << (r - 1))));
            if (shown & (1u << (r - 1)))
                m_texts[r * colCount() + 2] = u"7.5"_s;
        }
    }
    int rowCount() const override { return m_rows; }
    int colCount() const override { return 5; }
    int row() const override { return m_row; }
    int col() const override { return m_col; }
    void moveTo(int row, int col) override
    {
        if (row < 0 || row >= m_rows || col < 0 || col >= colCount())
            __builtin_trap();
        if (const auto c = keys.cellLeft())
            check(*c);
        m_row = row;
        m_col = col;
        keys.cellEntered();
    }
    QString text(int row, int col) const override { return m_texts.value(row * colCount() + col); }
    void setText(int row, int col, const QString& text) override
    {
        // Only Delete, which does not skip, empties a cell of an absent row.
        if (row < 1 || row >= m_rows || col < 2 || col > 3 || (!present(row) && !text.isEmpty()))
            __builtin_trap();
        m_texts[row * colCount() + col] = text;
    }
    bool present(int row) const override { return row >= 1 && m_present.value(row - 1); }
    bool numeric(int col) const override { return col == 2; }

    void check(const markkeys::Commit& c) const
    {
        const markinput::CellValue v = markinput::ValueOfCell(c.text, numeric(c.col), LetterGradeSet());
        if (v.kind == markinput::CellValue::Unreadable || v.mark < 0 || v.mark > 10)
            __builtin_trap();
    }

    markkeys::MarkKeys keys;
    int m_row = 1;
    int m_col = 2;

private:
    int m_rows;
    QList<QString> m_texts;
    QList<bool> m_present;
};

} // namespace

// Bounds on the work of one input, so that a run's time limit per input
// (-timeout) finds a hang rather than a long input: the text read as a mark
// is at most MaxText bytes, the keys at most MaxKeys.
constexpr size_t MaxText = 4096;
constexpr size_t MaxKeys = 256;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > MaxText)
        return 0;
    const QString typed = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype digits = 0;
    for (const QChar c : typed)
        digits += c >= u'0' && c <= u'9';
    // A mark read is one from 0 to 10; a text without a decimal point is
    // read exactly when it holds no more digits than a mark can.
    const std::optional<double> read = markinput::ReadTypedMark(typed);
    if (read && !(*read >= 0 && *read <= 10))
        __builtin_trap();
    if (!typed.contains(u'.') && read.has_value() != (digits <= markinput::MaxTypedDigits))
        __builtin_trap();
    if (read) {
        for (const QString& text : {markinput::RoundToHalfText(*read), markinput::RoundToQuarterText(*read)}) {
            const markinput::CellValue v = markinput::ValueOfCell(text, true, LetterGradeSet());
            if (v.kind != markinput::CellValue::Mark || v.mark < 0 || v.mark > 10)
                __builtin_trap();
        }
    }

    Cells cells(1 + data[0] % 8, data[1], data[2]);
    cells.keys.setMode(markinput::RoundMode(1 + (data[0] >> 3) % 4));
    cells.m_col = 2 + (data[0] >> 5) % 2;
    cells.keys.cellEntered();
    for (size_t i = 3; i < std::min(size, MaxKeys + 3); ++i) {
        const uint8_t b = data[i];
        if (b == 0xF0)
            cells.keys.keyUp(46);
        else if (b == 0xF1 || b == 0xF2) {
            const int row = cells.m_row + (b == 0xF1 ? -1 : 1);
            if (row >= 1 && row < cells.rowCount())
                cells.moveTo(row, cells.m_col);
            cells.keys.gridKeyUp(b == 0xF1 ? 38 : 40);
        } else if (b >= 0xF3 && b <= 0xFA) {
            const int row = 1 + (b - 0xF3) % (cells.rowCount() - 1);
            cells.moveTo(row, 2 + (b & 1));
            cells.keys.click();
        } else {
            int ascii = b;
            cells.keys.keyPress(ascii);
        }
        if (cells.m_row < 0 || cells.m_row >= cells.rowCount())
            __builtin_trap();
    }
    cells.moveTo(cells.m_row, 4);
    return 0;
}
