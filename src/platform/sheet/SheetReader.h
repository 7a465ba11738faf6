#pragma once

#include "platform/sheet/SheetCell.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace sheet {

// Why a file could not be read as a workbook.
struct SheetReadError
{
    enum class Kind {
        None,
        CannotOpen,        // missing, unreadable or held by another program
        NotSpreadsheet,    // no .xls workbook at all (another file given the name)
        Damaged,           // an .xls workbook whose contents are broken
        PasswordProtected, // an encrypted workbook
        OlderExcel,        // a file of Excel 2, 3 or 4, which can be saved again as an Excel 97-2003 workbook
        NoVisibleSheet,    // a workbook read whose every sheet is hidden (the reader itself returns them)
        OutOfMemory,       // the memory the reading needs could not be had: the file may be whole
    };
    Kind kind = Kind::None;
    QString detail; // what went wrong, for the log; not shown

    // The marked-up message for the user ("" for None).
    QString message() const;
};

struct WorkbookReadResult
{
    QList<Sheet> sheets; // every worksheet in the workbook's order, hidden ones too; at least one when ok
    SheetReadError error;
    bool ok() const { return error.kind == SheetReadError::Kind::None; }
};

struct SheetReadResult
{
    Sheet sheet; // the first worksheet
    SheetReadError error;
    bool ok() const { return error.kind == SheetReadError::Kind::None; }
};

// Reads the worksheets of an Excel 5 (BIFF5) or Excel 97 (BIFF8) workbook
// (.xls) into typed cells: texts arrive as Unicode in NFC without U+0000 (Excel
// 5 texts in code page 1200 in the form each record holds, one or two bytes a
// character), numbers as integers
// or numbers, or as dates, date-times and times where their format shows them
// so; a formula gives the value it was saved with, TRUE and FALSE 1 and 0, an
// error value an empty cell. A sheet is as large as the cells it holds. Every
// record is checked against the file before it is read: a file that does not
// hold together is damaged, and nothing of it is returned. A text is read as
// it stands however many combining marks follow one letter (composed as far
// as they compose). Time and memory grow linearly with the file's size; memory
// that runs out refuses the read as OutOfMemory, not as damage; no exception
// leaves these functions.
WorkbookReadResult ReadWorkbookFile(const QString& path);
// The same from the contents of a file.
WorkbookReadResult ReadWorkbook(const QByteArray& file);

// The first worksheet of the workbook.
SheetReadResult ReadSheetFile(const QString& path);

} // namespace sheet
