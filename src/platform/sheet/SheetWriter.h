#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace sheet {

// A font of the written workbook: a face, a size in whole points and bold.
struct SheetFont
{
    QString name = QStringLiteral("Arial");
    int points = 10;
    bool bold = false;

    friend bool operator==(const SheetFont&, const SheetFont&) = default;
};

// Why a workbook could not be saved. Whatever the kind, a file that was at the
// path before keeps its old contents.
struct SheetWriteError
{
    enum class Kind {
        None,
        TooLarge,      // a cell beyond row 65,536 or column 256, which the file cannot hold
        CannotCreate,  // no new file could be made in the folder (missing, read-only, no permission)
        CannotWrite,   // the new file could not be written out whole (a full disk)
        CannotReplace, // the new file could not take the place of the old one (a folder of that name, no permission)
    };
    Kind kind = Kind::None;
    QString detail; // what went wrong, for the log; not shown

    // The marked-up message for the user ("" for None).
    QString message() const;
};

// One worksheet written as an Excel 97 workbook (.xls: BIFF8 records in a
// compound document). Rows and columns count from 0 (A1 is 0, 0). Text goes
// into the file as Unicode; a cell holds at most 32,767 characters and the page
// header and footer 255 each, longer ones are cut there.
class SheetWriter
{
public:
    // `sheetName`: at most 31 characters, none of []:*?/\ (others are replaced by "_").
    explicit SheetWriter(const QString& sheetName = QStringLiteral("Sheet1"));

    // The font of every cell not given one of its own.
    void setDefaultFont(const SheetFont& font);
    // The printed page header and footer in the spreadsheet's codes ("&A" the sheet's
    // name, "&P" the page number); empty for none, which is how a workbook starts.
    void setPageHeader(const QString& text);
    void setPageFooter(const QString& text);

    // Room for `cells` settings of texts and fonts, when their number is known beforehand.
    void reserve(qsizetype cells);
    // Sets a cell's text; the same cell set again takes the last text.
    void setText(int row, int column, const QString& text);
    // Gives one cell a font of its own; the cell need not hold text.
    void setFont(int row, int column, const SheetFont& font);

    // Writes the workbook to `path` through a new file beside it that then takes the old
    // file's place, so a failure leaves any old file as it was and removes the new one.
    SheetWriteError save(const QString& path) const;

    // The workbook's file contents, as save() writes them.
    QByteArray toBytes(SheetWriteError* error = nullptr) const;

private:
    // Lays the workbook out, every size computed first: `sized` is told the file's size, then
    // `sink` is given the file's bytes in order, a chunk at a time. TooLarge before `sized`;
    // CannotWrite when the sink refused a chunk.
    SheetWriteError write(const std::function<void(qsizetype fileSize)>& sized,
                          const std::function<bool(const char* data, qsizetype size)>& sink) const;

    struct Cell
    {
        quint64 position; // row << 32 | column
        int text;         // index into texts_, -1 for none
        int font;         // index into fonts_, -1 for none
    };
    QString sheetName_;
    SheetFont defaultFont_;
    QString header_;
    QString footer_;
    std::vector<Cell> cells_;
    QStringList texts_;
    std::vector<SheetFont> fonts_;
};

} // namespace sheet
