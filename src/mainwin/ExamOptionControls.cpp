#include "mainwin/ExamOptionControls.h"

#include "mainwin/ExamInformation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <iterator>

using namespace Qt::StringLiterals;

template <typename Value>
void ExamOptionControls<Value>::cboKieuLamtronDiem_Click(int index)
{
    if (index < 0 || index >= int(std::size(ExamRoundingChoices)))
        return;
    RoundMark = Value(int(ExamRoundingChoices[index].roundMark));
    DecimalMark = Value(int(ExamRoundingChoices[index].decimalMark));
    const bool digits = index == NoRoundingChoice;
    lblSoChusoTP->setVisible(digits);
    txtSoChusoTP->setVisible(digits);
    if (digits)
        txtSoChusoTP->setText(u"1"_s);
}

template <typename Value>
void ExamOptionControls<Value>::optKhongPhach_Click()
{
    KeyPhach = 0;
    optPhachTuibaithi->setEnabled(false);
    optSBDPhongthi->setEnabled(true);
    optHotenPhongthi->setEnabled(true);
    optSBDPhongthi->setChecked(true);
    MarkInputType = Value(1);
}

template <typename Value>
void ExamOptionControls<Value>::optDanhPhach_Click()
{
    KeyPhach = 1;
    optPhachTuibaithi->setEnabled(true);
    optPhachTuibaithi->setChecked(true);
    MarkInputType = Value(3);
    optSBDPhongthi->setEnabled(false);
    optHotenPhongthi->setEnabled(false);
}

template class ExamOptionControls<quint8>;
template class ExamOptionControls<QVariant>;
