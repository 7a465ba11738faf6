#pragma once
// What the new-exam dialog and the exam-information dialog share: the
// dialog's working ExamSettings and the rules of the settings controls that
// both lay out under the same names (each in its own .ui file): the rounding
// list with its decimals box, anonymisation ruling the mark-input options,
// the key filters of the prefix and decimals boxes, the length limit of the
// objective, the fonts and the three buttons.
//
// A dialog derives from this class and from its Ui class, sets up its ui and
// then hands the shared controls to wireSettingsControls().
#include "mainwin/ExamSettings.h"

#include <QDialog>
#include <QList>

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class ExamSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // Rounding item `index` chosen: its rounding and decimals, and the
    // decimals box shown (holding 1) only for no rounding. An index outside
    // the list changes nothing.
    void cboKieuLamtronDiem_Click(int index);
    // No anonymisation: marks are entered by candidate number or name.
    void optKhongPhach_Click();
    // Anonymisation: marks are entered by code/bag only.
    void optDanhPhach_Click();

    // Closing the dialog unloads it.
    void done(int result) override;

protected:
    // The controls both dialogs lay out, under their names there.
    struct SettingsControls
    {
        QLineEdit* txtTenKythi = nullptr;
        QDateEdit* dtpNgayBatdau = nullptr;
        QPlainTextEdit* txtMucdichDoituong = nullptr;
        QLineEdit* txtKyhieuDauSBD = nullptr;
        QComboBox* cboKieuLamtronDiem = nullptr;
        QLabel* lblSoChusoTP = nullptr;
        QLineEdit* txtSoChusoTP = nullptr;
        QRadioButton* optKhongPhach = nullptr;
        QRadioButton* optDanhPhach = nullptr;
        QRadioButton* optSBDPhongthi = nullptr;
        QRadioButton* optHotenPhongthi = nullptr;
        QRadioButton* optPhachTuibaithi = nullptr;
        QPushButton* cmdTrogiup = nullptr;
        QPushButton* cmdChapnhan = nullptr;
        QPushButton* cmdHuylenh = nullptr;
    };

    explicit ExamSettingsDialog(QWidget* parent);

    // Gives the shared controls what their .ui cannot hold (the fonts with
    // decimal point sizes, the objective's height of three lines, the key
    // filters), fills the rounding list, and connects the help button (at
    // `helpContext`), the cancel button and the option controls; the dialog
    // connects cmdChapnhan itself.
    void wireSettingsControls(const SettingsControls& controls, int helpContext);

    // Tab enters the group of options on its checked one, and the next Tab
    // leaves the group; the arrow keys move within it. While the checked
    // option is disabled (or none is checked) Tab enters on the first option
    // it can reach. wireSettingsControls does this for the shared groups.
    void tabIntoCheckedOption(const QList<QAbstractButton*>& options);

    // The working settings with what the shared controls hold now: name,
    // date, objective, prefix, and the decimals box while it is shown (a
    // blank box 0).
    ExamSettings typedSettings() const;

    // The values the option controls and the rounding list set, read on
    // acceptance.
    ExamSettings working;

private:
    SettingsControls m_controls;
};
