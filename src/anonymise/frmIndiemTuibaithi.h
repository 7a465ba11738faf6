#pragma once
// The marks-by-bag dialog (report code 34): the code of every paper that has
// a code and a mark against its mark, bag by bag, one page per bag, for the
// chosen exam group and subject; no candidate is named. Opened by the main
// window's command "In bảng điểm theo phòng/túi bài thi"; works as
// BagPageDialog describes. Laid out in frmIndiemTuibaithi.ui.
#include "anonymise/BagPageDialog.h"
#include "ui_frmIndiemTuibaithi.h"

class frmIndiemTuibaithi : public BagPageDialog, public Ui::frmIndiemTuibaithi
{
    Q_OBJECT

public:
    explicit frmIndiemTuibaithi(QWidget* parent = nullptr);

    // The chosen group's and subject's codes under the names the selection
    // list knows them by.
    QString& strManhom = groupCode;
    QString& strMamon = subjectCode;
};
