/*
 * Chooses the heading font for the data character set and draws the standard two-by-two heading
 * table into a document already started, combining fixed labels with texts decoded from the
 * database.
 */
#include "print/ReportHeading.h"

#include "common/DataFont.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"

using namespace Qt::StringLiterals;

QString HeadingFontName(int charset)
{
    switch (charset) {
    case VietTextHelper::TCVN3: return u".VNTimeH"_s;
    case VietTextHelper::VNI:
    case VietTextHelper::Unicode: return DataFont.name;
    case VietTextHelper::VISCII: return u"SVNtimes new roman H"_s;
    default: return QString();
    }
}

void DrawStandardHeading(VPDocument& control)
{
    // The fixed labels are Unicode literals put into capitals; the stored names are decoded from
    // DataCharset instead.
    const auto label = [](const QString& text) { return VietTextHelper::ToUpper(text, VietTextHelper::Unicode); };
    const auto stored = [](const QString& text) { return VietTextHelper::decode(text, DataCharset); };

    control.StartTable();
    control.setFontName(HeadingFontName(DataCharset));
    control.setFontSize(12);
    control.setTableBorder(0);
    control.setTableCell(vp::TableRows, QVariant(2));
    control.setTableCell(vp::TableCols, QVariant(2));
    control.setTableCell(vp::CellAlign, 1, 1, 2, 2, QVariant(int(vp::AlignCenterMiddle)));
    // Each column gets half the printable width in the control's units: a page width of 11906 with
    // margins of 1134 on each side gives 4819 per column.
    const double half = (control.PageWidth() - control.MarginLeft() - control.MarginRight()) / 2.0;
    control.setTableCell(vp::ColWidth, 0, 1, QVariant(half));
    control.setTableCell(vp::ColWidth, 0, 2, QVariant(half));
    control.setTableCell(vp::CellText, 1, 1, QString(label(u"Sở GD&ĐT"_s) + u' ' + stored(ProvinceName)));
    control.setTableCell(vp::CellText, 2, 1, stored(SchoolName));
    control.setFontSize(10);
    control.setTableCell(vp::CellText, 1, 2, stored(CurrentExam.ExamName));
    control.setTableCell(vp::CellText, 2, 2, QString(label(u"Năm học"_s) + u": "_s + stored(CurrentSchoolYear)));
    control.EndTable();
}
