#pragma once

#include <QByteArray>
#include <QString>

namespace sheet {

// Decodes the texts of an Excel 5 workbook, bytes in the workbook's code page
// (its CODEPAGE record; Windows 1252 without one). Code pages 1252 and 1258
// (Vietnamese) are decoded here, the others through the system's converters.
// Code page 1200 holds its texts as UTF-16LE, two bytes a character. In code
// page 1258 tone marks stay combining characters: compose the result (NFC)
// for use.
class CodePage
{
public:
    explicit CodePage(int codePage);
    // False for a code page the system has no converter for.
    bool isKnown() const { return table_ != 0 || utf16_ || !converter_.isEmpty(); }
    // True for code page 1200, whose texts are UTF-16LE.
    bool isUtf16() const { return utf16_; }
    // In code page 1200 an odd last byte is dropped. A byte the code page does
    // not have, and a lead byte that ends the bytes without its second byte,
    // become U+FFFD. Throws std::bad_alloc when memory runs out.
    QString decode(const QByteArray& bytes) const;

private:
    int table_ = 0; // 1252 or 1258 when decoded here
    bool utf16_ = false;
    QByteArray converter_;
    int codePage_ = 0; // when decoded through converter_
};

} // namespace sheet
