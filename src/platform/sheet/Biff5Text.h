#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace sheet {

// What the reader needs from a workbook stream beyond FreeXL: whether the
// workbook is encrypted, and the raw text cells of the first worksheet of a
// BIFF5 workbook, which FreeXL decodes wrongly in code page 1258.
struct Biff5Text
{
    struct Label
    {
        int row = 0;
        int column = 0;
        QByteArray bytes; // in the workbook's code page
    };

    // True when the workbook globals hold an encryption header.
    static bool isEncrypted(const QByteArray& workbook);
    // True when every record of the stream lies inside it and every text
    // cell inside its record: FreeXL copies both by their stated lengths.
    static bool recordsFit(const QByteArray& workbook);
    // The text cells of the first worksheet; false when the records are broken.
    static bool labels(const QByteArray& workbook, QList<Label>* out);
    // Code page 1258 (Vietnamese) to Unicode; tone marks stay combining.
    static QString decode1258(const QByteArray& bytes);
};

} // namespace sheet
