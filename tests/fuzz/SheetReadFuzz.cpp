// A damaged or hostile .xls file: read as the import reads it, through
// FreeXL and our own reading of the container and the BIFF5 text records.
// Checks that a failure leaves no cells and that every text read is NFC.
#include "platform/sheet/Biff5Text.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetReader.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

QString scratchFile()
{
    // in memory where the system has it
    static QTemporaryDir dir(QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/tessarin-fuzz-XXXXXX"_s
                                                          : QDir::tempPath() + u"/tessarin-fuzz-XXXXXX"_s);
    return dir.filePath(u"input.xls"_s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // the in-memory readers on their own, also on streams FreeXL would refuse
    for (const QString& name : {u"Workbook"_s, u"Book"_s}) {
        if (const auto stream = sheet::CompoundFile::stream(bytes, name)) {
            sheet::Biff5Text::isEncrypted(*stream);
            QList<sheet::Biff5Text::Label> labels;
            sheet::Biff5Text::labels(*stream, &labels);
            for (const auto& label : labels)
                sheet::Biff5Text::decode1258(label.bytes);
        }
    }
    sheet::Biff5Text::isEncrypted(bytes);
    QList<sheet::Biff5Text::Label> labels;
    sheet::Biff5Text::labels(bytes, &labels);

    const QString path = scratchFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        file.write(bytes);
    }
    const sheet::SheetReadResult result = sheet::ReadSheetFile(path);
    if (!result.ok()) {
        if (result.sheet.rowCount() != 0 || result.error.message().isEmpty())
            __builtin_trap();
        return 0;
    }
    for (int r = 0; r < result.sheet.rowCount() && r < 200; ++r) {
        for (int c = 0; c < result.sheet.columnCount(); ++c) {
            const sheet::SheetCell cell = result.sheet.cell(r, c);
            if (cell.type == sheet::SheetCell::Type::Text
                && cell.text != cell.text.normalized(QString::NormalizationForm_C))
                __builtin_trap();
            cell.displayText();
        }
    }
    return 0;
}
