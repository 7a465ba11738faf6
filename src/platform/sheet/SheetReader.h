#pragma once

#include "platform/sheet/SheetCell.h"

#include <QByteArray>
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
    };
    Kind kind = Kind::None;
    QString detail; // what went wrong, for the log; not shown

    // The marked-up message for the user ("" for None).
    QString message() const;
};

struct SheetReadResult
{
    Sheet sheet; // the first worksheet
    SheetReadError error;
    bool ok() const { return error.kind == SheetReadError::Kind::None; }
};

// Reads the first worksheet of a BIFF5 or BIFF8 workbook (.xls) into typed
// cells; text arrives as Unicode in NFC.
SheetReadResult ReadSheetFile(const QString& path);

} // namespace sheet
