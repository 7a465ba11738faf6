#pragma once
// The anonymisation-code table dialog (report code 31): the candidate number
// of every coded paper against its code, bag by bag, one page per bag, for
// the chosen exam group and subject. Opened by the main window's command
// "In bảng phách"; works as BagPageDialog describes. Laid out in
// frmChonNhomInPhach.ui.
#include "anonymise/BagPageDialog.h"
#include "ui_frmChonNhomInPhach.h"

class frmChonNhomInPhach : public BagPageDialog, public Ui::frmChonNhomInPhach
{
    Q_OBJECT

public:
    explicit frmChonNhomInPhach(QWidget* parent = nullptr);

    // The chosen group's and subject's codes under the names the selection
    // list knows them by.
    QString& maNh = groupCode;
    QString& maM = subjectCode;
};
