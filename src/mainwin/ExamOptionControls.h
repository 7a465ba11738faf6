#pragma once
// The exam-system controls that the new-exam dialog and the exam-information
// dialog share: the rounding list with its decimals box, and the
// anonymisation options with the mark-input options they rule. A dialog owns
// one, binds it to its working values (quint8 in the new-exam dialog, QVariant
// in the exam-information dialog), points it at its controls once they are
// built, and forwards its handlers to it.
#include <QVariant>
#include <QtGlobal>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

template <typename Value>
class ExamOptionControls
{
public:
    ExamOptionControls(Value& roundMark, Value& decimalMark, quint8& keyPhach, Value& markInputType)
        : RoundMark(roundMark), DecimalMark(decimalMark), KeyPhach(keyPhach), MarkInputType(markInputType)
    {
    }

    QComboBox* cboKieuLamtronDiem = nullptr;
    QLabel* lblSoChusoTP = nullptr;
    QLineEdit* txtSoChusoTP = nullptr;
    QRadioButton* optPhachTuibaithi = nullptr;
    QRadioButton* optSBDPhongthi = nullptr;
    QRadioButton* optHotenPhongthi = nullptr;

    // The working values the controls set (the owning dialog's members).
    Value& RoundMark;
    Value& DecimalMark;
    quint8& KeyPhach;
    Value& MarkInputType;

    // Rounding item `index` chosen: its rounding and decimals, and the
    // decimals box shown (holding 1) only for no rounding. An index outside
    // the list changes nothing.
    void cboKieuLamtronDiem_Click(int index);
    // No anonymisation: marks are entered by candidate number or name.
    void optKhongPhach_Click();
    // Anonymisation: marks are entered by code/bag only.
    void optDanhPhach_Click();
};

extern template class ExamOptionControls<quint8>;
extern template class ExamOptionControls<QVariant>;
