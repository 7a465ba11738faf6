#pragma once
// The sort keys of the candidate-number window's list: up to three keys
// (name, birth date, gender), each ascending or descending. "Thực hiện"
// writes the sort text ("hotenindex , ngaysinh , gioitinh DESC ") into the
// string it was given and closes; "Huỷ lệnh" and the close box leave it as
// it was. The dialog reads and writes no data.
#include "ui_frmSort.h"

#include <QDialog>
#include <QString>

class frmSort : public QDialog, public Ui::frmSort
{
    Q_OBJECT

public:
    // `target` receives the sort text when the operator confirms.
    explicit frmSort(QString* target, QWidget* parent = nullptr);

    // The text the current choice gives.
    QString SortText() const;

    void cmdOK_Click();

private:
    void keyChosen(int frame); // 1 to 3

    QString* m_target;
};
