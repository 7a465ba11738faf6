#pragma once
// Applying the page set-up to a print control.
#include <QtGlobal>

class VPDocument;

// Gives the control the page set-up of PageSetup: the paper code (when one is
// chosen: paperCode > 0), the orientation, the six margins as measurement
// texts in PageSetup's unit (in the order bottom, top, right, left, header,
// footer), the page header and footer in the data font at 8 points when
// printHeader is true (otherwise the control's header and footer stay as they
// are), and the table line widths 15 inside, 30 left and right, 30 top and
// bottom. A setting the control refuses is passed over.
void ApplyPageSetup(VPDocument& control, int paperCode, bool printHeader);

// The margin text a value in a unit gives the control: "2.5cm", "1in",
// "72pt", "25mm" (any unit code outside 2 to 4 is the centimetre).
QString MarginText(float value, int unitCode);

// The fixed page layout of a report, applied once per print window: nothing
// while `pending` is false; otherwise the control receives the left and right
// margins, the orientation (0 portrait, 1 landscape) and each of the top,
// bottom, header and footer margins that is not -1, all in centimetres;
// PageSetup receives the same values in its own unit and coding (orientation
// 1 portrait, 2 landscape), and `pending` is cleared. A setting the control
// refuses is passed over. Reports pass ReportLayoutPending.
void SetReportPageLayout(bool& pending, VPDocument& control, quint8 orientation, float left, float right,
                         float top = -1, float bottom = -1, float header = -1, float footer = -1);
