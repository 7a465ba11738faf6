#pragma once
// The exam-information dialog: the settings of the working exam that may
// change after it was created (name, start date, objective, pupils per room,
// candidate-number prefix, rounding of marks, what the total adds up,
// anonymisation, mark input, backup on lock). Accepting saves them
// (ExamInformation.h), reloads CurrentExam, renews the main window's caption
// and its menus.
//
// While ViewOtherExam is set when it loads, the dialog shows instead the
// exmInfo row that the exam list has opened from an archive
// (frmDSKythi::rsInfo); the exam list then disables its frames and hides the
// accept button, so nothing can be changed or saved.
#include "mainwin/ExamInformation.h"
#include "mainwin/ExamOptionControls.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;

namespace db {
class Recordset;
}

class frmTTKythiHienthoi : public QDialog
{
    Q_OBJECT

public:
    explicit frmTTKythiHienthoi(QWidget* parent = nullptr);

    bool isLoaded = false;

    QGroupBox* fraThongtinChung = nullptr;
    QLabel* lblTenKythi = nullptr;
    QLineEdit* txtTenKythi = nullptr;
    QLabel* lblNgayBatdau = nullptr;
    QDateEdit* dtpNgayBatdau = nullptr;
    QLabel* lblMucdichDoituong = nullptr;
    QPlainTextEdit* txtMucdichDoituong = nullptr;

    QGroupBox* fraTTHethongKythi = nullptr;
    QLabel* lblSoluongHSPT = nullptr;
    QLineEdit* txtSoluongHSPT = nullptr;
    QLabel* lblKyhieuDauSBD = nullptr;
    QLineEdit* txtKyhieuDauSBD = nullptr;
    QLabel* lblKieuLamtronDiem = nullptr;
    QComboBox* cboKieuLamtronDiem = nullptr;
    QLabel* lblSoChusoTP = nullptr;
    QLineEdit* txtSoChusoTP = nullptr;
    QLabel* lblDiemTonghop = nullptr;
    QRadioButton* optCongCacmonTinhdiem = nullptr;
    QRadioButton* optCongcaCacmonXeploai = nullptr;
    QLabel* lblLoaiA = nullptr;
    QLineEdit* txtLoaiA = nullptr;
    QLabel* lblLoaiB = nullptr;
    QLineEdit* txtLoaiB = nullptr;
    QLabel* lblLoaiC = nullptr;
    QLineEdit* txtLoaiC = nullptr;
    QLabel* lblLoaiD = nullptr;
    QLineEdit* txtLoaiD = nullptr;
    QGroupBox* fraDanhphachBthi = nullptr;
    QRadioButton* optKhongPhach = nullptr;
    QRadioButton* optDanhPhach = nullptr;
    QGroupBox* fraKieuNhapdiem = nullptr;
    QRadioButton* optSBDPhongthi = nullptr;
    QRadioButton* optHotenPhongthi = nullptr;
    QRadioButton* optPhachTuibaithi = nullptr;
    QCheckBox* chkBackupKhiKhoasothi = nullptr;

    QPushButton* cmdTrogiup = nullptr;
    QPushButton* cmdChapnhan = nullptr;
    QPushButton* cmdHuylenh = nullptr;

    void cmdChapnhan_Click();
    void cboKieuLamtronDiem_Click(int index);
    void optKhongPhach_Click();
    void optDanhPhach_Click();

    // What the dialog holds now, as SaveExamSettings takes it.
    ExamSettings Settings() const;

    void done(int result) override;

private:
    void buildWindow();
    void load();
    void fill(const db::Recordset& row);

    // The working values the controls set, read on acceptance. Values the
    // controls do not know (a RoundMark or ScoringType no item stands for)
    // stay as they were loaded until a control is chosen.
    ExamSettings working;
    ExamOptionControls options{working};
};
