#include "platform/sheet/SheetReader.h"

#include "platform/sheet/Biff5Text.h"
#include "platform/sheet/CompoundFile.h"

#include <QFile>
#include <freexl.h>

using namespace Qt::StringLiterals;

namespace sheet {
namespace {

using Kind = SheetReadError::Kind;

SheetReadResult failure(Kind kind, QString detail)
{
    SheetReadResult r;
    r.error = {kind, std::move(detail)};
    return r;
}

struct FreeXLHandle
{
    const void* handle = nullptr;
    ~FreeXLHandle() { freexl_close(handle); }
};

unsigned int info(const void* handle, unsigned short what)
{
    unsigned int value = FREEXL_UNKNOWN;
    if (freexl_get_info(handle, what, &value) != FREEXL_OK)
        return FREEXL_UNKNOWN;
    return value;
}

SheetCell cellFrom(const FreeXL_CellValue& v)
{
    const auto text = [&] { return QString::fromUtf8(v.value.text_value ? v.value.text_value : ""); };
    switch (v.type) {
    case FREEXL_CELL_INT: return SheetCell::fromInteger(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return SheetCell::fromNumber(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return SheetCell::fromText(text());
    case FREEXL_CELL_DATE: {
        const QDate d = QDate::fromString(text(), Qt::ISODate);
        return d.isValid() ? SheetCell::fromDate(d) : SheetCell::fromText(text());
    }
    case FREEXL_CELL_DATETIME: {
        const QString t = text();
        const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        const QTime tm = QTime::fromString(t.mid(11), u"HH:mm:ss"_s);
        return d.isValid() && tm.isValid() ? SheetCell::fromDateTime(d, tm) : SheetCell::fromText(t);
    }
    case FREEXL_CELL_TIME: {
        const QTime tm = QTime::fromString(text(), u"HH:mm:ss"_s);
        return tm.isValid() ? SheetCell::fromTime(tm) : SheetCell::fromText(text());
    }
    default: return {};
    }
}

} // namespace

QString SheetReadError::message() const
{
    switch (kind) {
    case Kind::None: return {};
    case Kind::CannotOpen:
        return u"Không thể mở được file bạn vừa chọn! <br>Có thể bạn đang mở file này trong ứng dụng khác!"
               u"<bo Đồ&ng ý><ie>"_s;
    case Kind::PasswordProtected:
        return u"Không thể mở được file bạn vừa chọn!<br>Có thể file này có Password.<bo Đồ&ng ý><ie>"_s;
    case Kind::NotSpreadsheet:
        return u"Không thể mở được file bạn vừa chọn!<br>Tệp này không phải là tệp Excel (*.xls).<bo Đồ&ng ý><ie>"_s;
    case Kind::Damaged:
        return u"Không thể mở được file bạn vừa chọn!<br>Tệp Excel này bị hỏng, không đọc được dữ liệu."
               u"<bo Đồ&ng ý><ie>"_s;
    }
    return {};
}

SheetReadResult ReadSheetFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(Kind::CannotOpen, file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();
    if (!CompoundFile::hasSignature(bytes))
        return failure(Kind::NotSpreadsheet, u"no compound document signature"_s);
    // BIFF8 keeps its workbook in "Workbook", BIFF5 in "Book"
    bool broken = false;
    std::optional<QByteArray> workbook = CompoundFile::stream(bytes, u"Workbook"_s, &broken);
    if (!workbook && !broken)
        workbook = CompoundFile::stream(bytes, u"Book"_s, &broken);
    if (broken)
        return failure(Kind::Damaged, u"broken compound document"_s);
    if (!workbook)
        return failure(Kind::NotSpreadsheet, u"no workbook stream"_s);
    // FreeXL reads an encrypted workbook as one without sheets: look for the encryption header first
    if (Biff5Text::isEncrypted(*workbook))
        return failure(Kind::PasswordProtected, u"the workbook is encrypted"_s);
    // the bodies of an encrypted workbook are not readable, so this comes after
    if (!Biff5Text::recordsFit(*workbook))
        return failure(Kind::Damaged, u"a record runs past the workbook stream"_s);

    FreeXLHandle h;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &h.handle);
    if (opened == FREEXL_FILE_NOT_FOUND)
        return failure(Kind::CannotOpen, u"FreeXL cannot open the file"_s);
    if (opened != FREEXL_OK)
        return failure(Kind::Damaged, u"FreeXL error %1"_s.arg(opened));
    if (info(h.handle, FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        return failure(Kind::PasswordProtected, u"the workbook is protected"_s);
    const unsigned int biff = info(h.handle, FREEXL_BIFF_VERSION);
    if (biff != FREEXL_BIFF_VER_5 && biff != FREEXL_BIFF_VER_8)
        return failure(Kind::Damaged, u"unsupported BIFF version %1"_s.arg(biff));
    if (info(h.handle, FREEXL_BIFF_SHEET_COUNT) == 0)
        return failure(Kind::Damaged, u"no worksheet"_s);

    const char* name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(h.handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(h.handle, &rows, &columns) != FREEXL_OK)
        return failure(Kind::Damaged, u"the first worksheet cannot be read"_s);
    freexl_get_worksheet_name(h.handle, 0, &name);
    SheetReadResult result;
    result.sheet
        = Sheet(QString::fromUtf8(name ? name : "").normalized(QString::NormalizationForm_C), int(rows), int(columns));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(h.handle, r, c, &value) != FREEXL_OK)
                return failure(Kind::Damaged, u"cell %1,%2 cannot be read"_s.arg(r).arg(c));
            result.sheet.setCell(int(r), int(c), cellFrom(value));
        }
    }

    // FreeXL decodes code page 1258 through a converter that holds back the last
    // letter of each text and gives it out at the front of the next one: take the
    // texts of such a workbook from the records ourselves.
    if (biff == FREEXL_BIFF_VER_5 && info(h.handle, FREEXL_BIFF_CODEPAGE) == FREEXL_BIFF_CP1258) {
        QList<Biff5Text::Label> labels;
        if (!Biff5Text::labels(*workbook, &labels))
            return failure(Kind::Damaged, u"broken text records"_s);
        for (const Biff5Text::Label& label : labels) {
            if (label.row < result.sheet.rowCount() && label.column < result.sheet.columnCount())
                result.sheet.setCell(label.row, label.column, SheetCell::fromText(Biff5Text::decode1258(label.bytes)));
        }
    }
    return result;
}

} // namespace sheet
