#pragma once
// The group chooser of the per-room candidate list: the operator picks an
// exam group, and "Chọn" hands its code and name over (p_MaNhomthi,
// p_TenNhomthi) and opens the list window frmDieuchinhDSHSthi, which is
// reached through the main window's commands by its name. The chooser stays
// loaded, hidden, while the list window is open: that window reads the group
// from it. Laid out in frmChonNhomthi.ui.
#include "data/ExamGroupList.h"
#include "ui_frmChonNhomthi.h"

#include <QDialog>
#include <QList>
#include <QString>

class frmChonNhomthi : public QDialog, public Ui::frmChonNhomthi
{
    Q_OBJECT

public:
    explicit frmChonNhomthi(QWidget* parent = nullptr);
    ~frmChonNhomthi() override;

    bool isLoaded = false; // set last, when the group list was filled
    QString p_MaNhomthi;   // the chosen group's code, set by "Chọn"
    QString p_TenNhomthi;  // its name as stored, set with it

    // The name of the list window it opens.
    static QString ListWindowName();
    // The loaded list window, found by its class name; none while it is not
    // loaded (or not built).
    static QWidget* LoadedListWindow();

    void cmdChon_Click();
    void cmdHuy_Click();
    void done(int result) override;

private:
    void load();

    QList<ExamGroupEntry> m_groups; // every group, code order; entry n is list row n
};
