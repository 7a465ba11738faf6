/*
 * Builds the marks-by-bag dialog on BagPageDialog. It differs from the code-table dialog only in
 * its printout kind and the messages given here.
 */
#include "anonymise/frmIndiemTuibaithi.h"

using namespace Qt::StringLiterals;

frmIndiemTuibaithi::frmIndiemTuibaithi(QWidget* parent)
    : BagPageDialog(
        bagpages::Printout::MarksByBag,
        Texts{
            .groupLookupNotFound = u"Lỗi ở Function LayManhom trong frmtuibaithi ! <b><bo Đó&ng><nb><ix>"_s,
            .subjectLookupNotFound = u"Lỗi ở Function LayMamon trong frmtuibaithi ! <b><bo Đó&ng><nb><ix>"_s,
            .nothingAtLoad = u"Môn thi này chưa nhập điểm ! <b><bo Đó&ng><nb><ix>"_s,
            .nothingOnChoice = u"Môn thi này chưa nhập điểm !<b><bo Đó&ng><nb><ix>"_s,
            .printFailed = u"Lỗi trong Function PrintMain trong frmIndiemTuibaithi ! <b><bo Đó&ng><nb><ix>"_s,
        },
        parent)
{
    setupUi(this);
    // Must run after setupUi, which creates the controls handed over here.
    setUpControls(cboNhom, cboMon, optAll, optOnly, cmdChontuibaithi, cmdOk, cmdExit);
}
