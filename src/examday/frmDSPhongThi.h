#pragma once
// The room list of the exam-forms dialog: one tick per room of the chosen
// group ("Phòng thi 07", "Phòng thi 12"). The dialog fills it from its room
// choice each time it opens it; "Chọn" accepts and gives the ticks back as a
// room choice (one character per room, '1' ticked), "Hủy" gives nothing
// back. Laid out in frmDSPhongThi.ui.
#include "ui_frmDSPhongThi.h"

#include <QDialog>
#include <QString>

class frmDSPhongThi : public QDialog, public Ui::frmDSPhongThi
{
    Q_OBJECT

public:
    explicit frmDSPhongThi(QWidget* parent = nullptr);

    // One item per room 1 .. roomCount, ticked where the choice holds '1'.
    void fill(int roomCount, const QString& roomChoice);
    // The ticks as a room choice, in list order.
    QString roomChoice() const;

    void done(int result) override;
};
