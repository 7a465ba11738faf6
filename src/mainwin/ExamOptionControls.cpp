/*
 * Connects the anonymisation and mark-input option buttons to the exam values they set.
 * BuildExamOptionGroups builds the two boxes and registers the mark-input buttons with ids 1, 2
 * and 3. The click handlers then write keyPhach and markInputType, checking and enabling the
 * buttons so that the checked button's id equals markInputType. Choosing a rounding entry copies
 * its roundMark and decimalMark.
 */
#include "mainwin/ExamOptionControls.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <iterator>

using namespace Qt::StringLiterals;

void ExamOptionControls::cboKieuLamtronDiem_Click(int index)
{
    // Out-of-range indices are ignored, and -1 (a combo with no selection) is one of them.
    if (index < 0 || index >= int(std::size(ExamRoundingChoices)))
        return;
    values.roundMark = ExamRoundingChoices[index].roundMark;
    values.decimalMark = ExamRoundingChoices[index].decimalMark;
    // The decimal-places field is shown only for the NoRoundingChoice entry, and choosing it
    // resets the field to "1".
    const bool digits = index == NoRoundingChoice;
    lblSoChusoTP->setVisible(digits);
    txtSoChusoTP->setVisible(digits);
    if (digits)
        txtSoChusoTP->setText(u"1"_s);
}

void ExamOptionControls::optKhongPhach_Click()
{
    // Without anonymisation, the option by pupil packet is disabled and the option by registration
    // number is checked. That button has id 1, which matches markInputType 1.
    values.keyPhach = 0;
    optPhachTuibaithi->setEnabled(false);
    optSBDPhongthi->setEnabled(true);
    optHotenPhongthi->setEnabled(true);
    optSBDPhongthi->setChecked(true);
    values.markInputType = 1;
}

void ExamOptionControls::optDanhPhach_Click()
{
    // With anonymisation, only the option by pupil packet stays usable. It is checked and has id
    // 3, which matches markInputType 3.
    values.keyPhach = 1;
    optPhachTuibaithi->setEnabled(true);
    optPhachTuibaithi->setChecked(true);
    values.markInputType = 3;
    optSBDPhongthi->setEnabled(false);
    optHotenPhongthi->setEnabled(false);
}

namespace {

QRadioButton* optionButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* o = new QRadioButton(text, parent);
    o->setObjectName(name);
    return o;
}

} // namespace

ExamOptionGroups BuildExamOptionGroups(QWidget* parent, const QString& anonymisationName,
                                       const QString& markInputName, const QString& markInputCaption)
{
    ExamOptionGroups g;
    g.anonymisation = new QGroupBox(QStringLiteral("Đánh phách bài thi:"), parent);
    g.anonymisation->setObjectName(anonymisationName);
    g.optKhongPhach = optionButton(g.anonymisation, QStringLiteral("optKhongPhach"), QStringLiteral("&Không đánh phách"));
    g.optDanhPhach = optionButton(g.anonymisation, QStringLiteral("optDanhPhach"),
                                  QStringLiteral("Tạo túi bài thi và đánh &phách"));
    auto* phach = new QVBoxLayout(g.anonymisation);
    phach->addWidget(g.optKhongPhach);
    phach->addWidget(g.optDanhPhach);

    g.markInput = new QGroupBox(markInputCaption, parent);
    g.markInput->setObjectName(markInputName);
    g.optSBDPhongthi = optionButton(g.markInput, QStringLiteral("optSBDPhongthi"),
                                    QStringLiteral("Theo số báo danh/phòng thi"));
    g.optHotenPhongthi = optionButton(g.markInput, QStringLiteral("optHotenPhongthi"),
                                      QStringLiteral("Theo họ tên học sinh/phòng thi"));
    g.optPhachTuibaithi = optionButton(g.markInput, QStringLiteral("optPhachTuibaithi"),
                                       QStringLiteral("Theo phách/túi bài thi"));
    auto* marks = new QVBoxLayout(g.markInput);
    marks->addWidget(g.optSBDPhongthi);
    marks->addWidget(g.optHotenPhongthi);
    marks->addWidget(g.optPhachTuibaithi);
    // The ids given to the buttons here are the markInputType values that the click handlers
    // write.
    g.markTypes = new QButtonGroup(parent);
    g.markTypes->addButton(g.optSBDPhongthi, 1);
    g.markTypes->addButton(g.optHotenPhongthi, 2);
    g.markTypes->addButton(g.optPhachTuibaithi, 3);
    return g;
}
