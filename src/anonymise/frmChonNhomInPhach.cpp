/*
 * Builds the code-table dialog on BagPageDialog. The printout kind and the five messages given
 * here set how it behaves, and the constructor hands the laid-out controls to it.
 */
#include "anonymise/frmChonNhomInPhach.h"

using namespace Qt::StringLiterals;

frmChonNhomInPhach::frmChonNhomInPhach(QWidget* parent)
    : BagPageDialog(
        bagpages::Printout::CodeTable,
        Texts{
            .groupLookupNotFound = u"Lỗi ở Function LmaNhom trong frmtuibaithi ! <b><bo Đó&ng><nb><ix>"_s,
            .subjectLookupNotFound = u"Lỗi ở Function LayMaM trong frmtuibaithi ! <b><bo Đó&ng><nb><ix>"_s,
            .nothingAtLoad = u"Môn thi này chưa đánh phách ! <b><bo Đó&ng><nb><ix>"_s,
            .nothingOnChoice = u"Môn thi này chưa đánh phách ! <b><bo Đó&ng><nb><ix>"_s,
            .printFailed = u"Lỗi xảy ra trong Function PrintMain trong FrmChonNMTinPhach ! <b><bo Đó&ng><nb><ix>"_s,
        },
        parent)
{
    setupUi(this);
    // Must run after setupUi, because the controls it receives exist only once the layout is
    // built.
    setUpControls(cboNhom, cboMon, optAll, optOnly, cmdChontuibaithi, cmdOk, cmdExit);
}
