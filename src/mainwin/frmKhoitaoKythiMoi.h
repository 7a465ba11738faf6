#pragma once
// The new-exam dialog: the exam's code, name, start date and objective and
// its system settings (where the candidates come from, the candidate-number
// prefix, the rounding of marks, anonymisation, how marks are entered). On
// acceptance the exam is created in the working tables (ExamCreation.h),
// CurrentExam is loaded from its new row, and the main window's caption names
// it. The main window loads the dialog, shows it while isLoaded is true, and
// refreshes its menus once it has gone.
#include "mainwin/ExamCreation.h"
#include "mainwin/ExamOptionControls.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class frmKhoitaoKythiMoi : public QDialog
{
    Q_OBJECT

public:
    explicit frmKhoitaoKythiMoi(QWidget* parent = nullptr);

    bool isLoaded = false;

    QLabel* lblMaKythi = nullptr;
    QLineEdit* txtMaKythi = nullptr;
    QLabel* lblNgayBatdau = nullptr;
    QDateEdit* dtpNgayBatdau = nullptr;
    QLabel* lblTenKythi = nullptr;
    QLineEdit* txtTenKythi = nullptr;
    QLabel* lblMucdichDoituong = nullptr;
    QPlainTextEdit* txtMucdichDoituong = nullptr;
    QGroupBox* fraTTHethongKythi = nullptr;
    QLabel* lblKieuDLHocsinh = nullptr;
    QRadioButton* optDLHocsinhBRV = nullptr;
    QLabel* lblGhichuBRV = nullptr;
    QRadioButton* optDLHocsinhNhapmoi = nullptr;
    QLabel* lblGhichuNhapmoi = nullptr;
    QLabel* lblKyhieuDauSBD = nullptr;
    QLineEdit* txtKyhieuDauSBD = nullptr;
    QLabel* lblKieuLamtronDiem = nullptr;
    QComboBox* cboKieuLamtronDiem = nullptr;
    QLabel* lblSoChusoTP = nullptr;
    QLineEdit* txtSoChusoTP = nullptr;
    QGroupBox* fraDanhphachBaithi = nullptr;
    QRadioButton* optKhongPhach = nullptr;
    QRadioButton* optDanhPhach = nullptr;
    QGroupBox* fraKieuNhapDiemthi = nullptr;
    QRadioButton* optSBDPhongthi = nullptr;
    QRadioButton* optHotenPhongthi = nullptr;
    QRadioButton* optPhachTuibaithi = nullptr;
    QPushButton* cmdTrogiup = nullptr;
    QPushButton* cmdChapnhan = nullptr;
    QPushButton* cmdHuylenh = nullptr;

    void cmdChapnhan_Click();

    // What the dialog holds now, as CreateExam takes it.
    ExamSettings Input() const;

    void done(int result) override;

private:
    void buildWindow();
    void load();
    void cboKieuLamtronDiem_Click(int index);
    void optKhongPhach_Click();
    void optDanhPhach_Click();

    // The choices the option buttons and the rounding list set.
    ExamSettings working;
    ExamOptionControls options{working};
};
