/*
 * Carries the page set-up held in the global PageSetup record into a VPDocument print control, and
 * writes a report's fixed layout back into that record. MarginText builds each measurement text
 * from a number and the unit's suffix. ApplyPageSetup copies the record into the control, while
 * SetReportPageLayout goes the other way: it gives the control the margins in centimetres and
 * stores each one in the record converted into the record's own unit. SetReportPageLayout acts
 * once per pending flag, which it clears.
 */
#include "print/PageLayout.h"

#include "common/DataFont.h"
#include "print/PageSetup.h"
#include "print/ReportState.h"
#include "platform/print/VPDocument.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString MarginText(float value, int unitCode)
{
    return pagesetup::numberText(value) + pagesetup::unit(unitCode).suffix;
}

void ApplyPageSetup(VPDocument& control, int paperCode, bool printHeader)
{
    if (paperCode > 0)
        control.setPaperSize(paperCode);
    // PageSetup codes portrait as 1, but the control takes 0 for portrait, so any record value
    // other than 1 gives landscape.
    control.setOrientation(PageSetup.Orientation == 1 ? 0 : 1);

    const int unit = PageSetup.UnitMeasure;
    control.setMarginBottom(MarginText(PageSetup.BottomMargin, unit));
    control.setMarginTop(MarginText(PageSetup.TopMargin, unit));
    control.setMarginRight(MarginText(PageSetup.RightMargin, unit));
    control.setMarginLeft(MarginText(PageSetup.LeftMargin, unit));
    control.setMarginHeader(MarginText(PageSetup.HeaderMargin, unit));
    control.setMarginFooter(MarginText(PageSetup.FooterMargin, unit));

    if (printHeader) {
        control.setHeaderFontName(DataFont.name);
        control.setHeaderFontSize(8);
        control.setFooter(PageSetup.FooterText);
        control.setHeader(PageSetup.HeaderText);
    }

    control.setTablePen(15);
    control.setTablePenLR(30);
    control.setTablePenTB(30);
}

void SetReportPageLayout(bool& pending, VPDocument& control, quint8 orientation, float left, float right,
                         float top, float bottom, float header, float footer)
{
    if (!pending)
        return;
    const pagesetup::Unit& unit = pagesetup::unit(PageSetup.UnitMeasure);
    const double cmTwips = pagesetup::unit(1).twipsPerUnit;
    // A margin in centimetres as PageSetup holds it: in its own unit.
    const auto inRecordUnit = [&](float cm) {
        // The margin goes from centimetres to twips and then into the record's unit, and is
        // rounded as that unit requires.
        return pagesetup::roundForUnit(double(cm) * cmTwips / unit.twipsPerUnit, unit.code);
    };
    const auto cmText = [](float cm) { return MarginText(cm, 1); };

    control.setMarginLeft(cmText(left));
    PageSetup.LeftMargin = inRecordUnit(left);
    control.setMarginRight(cmText(right));
    PageSetup.RightMargin = inRecordUnit(right);
    control.setOrientation(orientation == 0 ? 0 : 1);
    PageSetup.Orientation = orientation == 0 ? 1 : 2;

    struct Optional
    {
        float value;
        bool (VPDocument::*set)(const QString&);
        float PageSetupRecord::*field;
    };
    const Optional rest[] = {
        {top, &VPDocument::setMarginTop, &PageSetupRecord::TopMargin},
        {bottom, &VPDocument::setMarginBottom, &PageSetupRecord::BottomMargin},
        {header, &VPDocument::setMarginHeader, &PageSetupRecord::HeaderMargin},
        {footer, &VPDocument::setMarginFooter, &PageSetupRecord::FooterMargin},
    };
    for (const Optional& m : rest) {
        // -1 is the default for the four optional parameters; a margin left at -1 keeps both the
        // control's value and the record's value unchanged.
        if (m.value == -1.0f)
            continue;
        (control.*m.set)(cmText(m.value));
        PageSetup.*m.field = inRecordUnit(m.value);
    }
    // The flag is cleared only after every setting has been applied, so later calls with the same
    // flag do nothing.
    pending = false;
}
