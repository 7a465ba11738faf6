#pragma once
// The exam-system controls that the new-exam dialog and the exam-information
// dialog share: the rounding list with its decimals box, and the
// anonymisation options with the mark-input options they rule. A dialog owns
// one, binds it to its working ExamSettings, points it at its controls once
// they are built, and forwards its handlers to it.
#include "mainwin/ExamSettings.h"

#include <QString>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

class ExamOptionControls
{
public:
    explicit ExamOptionControls(ExamSettings& values) : values(values) {}

    QComboBox* cboKieuLamtronDiem = nullptr;
    QLabel* lblSoChusoTP = nullptr;
    QLineEdit* txtSoChusoTP = nullptr;
    QRadioButton* optPhachTuibaithi = nullptr;
    QRadioButton* optSBDPhongthi = nullptr;
    QRadioButton* optHotenPhongthi = nullptr;

    // The working values the controls set (the owning dialog's member).
    ExamSettings& values;

    // Rounding item `index` chosen: its rounding and decimals, and the
    // decimals box shown (holding 1) only for no rounding. An index outside
    // the list changes nothing.
    void cboKieuLamtronDiem_Click(int index);
    // No anonymisation: marks are entered by candidate number or name.
    void optKhongPhach_Click();
    // Anonymisation: marks are entered by code/bag only.
    void optDanhPhach_Click();
};

// The anonymisation group (no codes / bags and codes) and the mark-input group
// (by candidate number, by name, by code/bag; button ids 1 to 3) that both
// dialogs show, built under `parent` with the dialog's own group names and
// mark-input caption. The dialog connects the buttons to its handlers.
struct ExamOptionGroups
{
    QGroupBox* anonymisation = nullptr;
    QRadioButton* optKhongPhach = nullptr;
    QRadioButton* optDanhPhach = nullptr;
    QGroupBox* markInput = nullptr;
    QRadioButton* optSBDPhongthi = nullptr;
    QRadioButton* optHotenPhongthi = nullptr;
    QRadioButton* optPhachTuibaithi = nullptr;
    QButtonGroup* markTypes = nullptr;
};
ExamOptionGroups BuildExamOptionGroups(QWidget* parent, const QString& anonymisationName,
                                       const QString& markInputName, const QString& markInputCaption);
