// A damaged or hostile .xls file, read as the import reads it: the compound
// document, the workbook globals and every worksheet. Checks that a failure
// keeps no sheets and has a message, that a workbook read has a sheet, that
// every sheet lies inside the file format's grid and that every text is NFC
// and holds no U+0000.
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetReader.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // the container on its own, also for names no workbook uses
    for (const QString& name : {u"Workbook"_s, u"Book"_s, u"\u0005SummaryInformation"_s})
        sheet::CompoundFile::stream(bytes, name);

    const sheet::WorkbookReadResult result = sheet::ReadWorkbook(bytes);
    if (!result.ok()) {
        if (!result.sheets.isEmpty() || result.error.message().isEmpty())
            __builtin_trap();
        return 0;
    }
    if (result.sheets.isEmpty())
        __builtin_trap();
    // Each text is checked once however many cells share it. Qt composes a
    // long text in time that grows with the square of its length: that texts
    // compose is checked up to 8,192 code units (the unit tests check longer ones).
    QSet<QString> checked;
    const auto composedText = [&](const QString& text) {
        if (checked.contains(text))
            return true;
        checked.insert(text);
        return !text.contains(QChar(u'\0'))
            && (text.size() > 8192 || text == text.normalized(QString::NormalizationForm_C));
    };
    for (const sheet::Sheet& s : result.sheets) {
        if (s.rowCount() < 0 || s.rowCount() > 65536 || s.columnCount() < 0 || s.columnCount() > 256
            || !composedText(s.name()) || (s.hasData() && s.rowCount() == 0))
            __builtin_trap();
        for (int r = 0; r < s.rowCount() && r < 300; ++r) {
            for (int c = 0; c < s.columnCount(); ++c) {
                const sheet::SheetCell cell = s.cell(r, c);
                if (cell.type == sheet::SheetCell::Type::Text && (cell.text.isEmpty() || !composedText(cell.text)))
                    __builtin_trap();
                cell.displayText();
            }
        }
    }
    return 0;
}
