/*
 * Lets the operator choose up to three sort keys, each with a direction, and turns that choice
 * into a sort clause. keyItems holds, for each key, its caption, its field, the labels of its two
 * direction buttons, and whether "up" means descending. The second and third combos start with an
 * empty item meaning no key. cmdOK_Click writes SortText() into the target string before
 * accepting.
 */
#include "candidates/frmSort.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct KeyItem
{
    QString caption;
    QString field;
    QString up;
    QString down;
    // True when the "up" button stands for descending order, as with gender.
    bool upIsDescending;
};

const std::array<KeyItem, 3>& keyItems()
{
    static const std::array<KeyItem, 3> items{{
        {u"Họ và tên"_s, u"hotenindex"_s, u"A -> Z"_s, u"Z -> A"_s, false},
        {u"Ngày sinh"_s, u"ngaysinh"_s, u"Tăng"_s, u"Giảm"_s, false},
        {u"Giới tính"_s, u"gioitinh"_s, u"Nam -> Nữ"_s, u"Nữ -> Nam"_s, true},
    }};
    return items;
}

} // namespace

frmSort::frmSort(QString* target, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_target(target)
{
    setupUi(this);
    for (const KeyItem& item : keyItems())
        cboKey1->addItem(item.caption);
    for (QComboBox* box : {cboKey2, cboKey3}) {
        box->addItem(QString());
        for (const KeyItem& item : keyItems())
            box->addItem(item.caption);
    }
    // The first item added already made index 0 current, before this connection existed, so
    // setCurrentIndex(0) emits nothing; keyChosen(1) is therefore called directly. The other two
    // combos move to 2 and 3 and fire their signal.
    connect(cboKey1, &QComboBox::currentIndexChanged, this, [this] { keyChosen(1); });
    connect(cboKey2, &QComboBox::currentIndexChanged, this, [this] { keyChosen(2); });
    connect(cboKey3, &QComboBox::currentIndexChanged, this, [this] { keyChosen(3); });
    cboKey1->setCurrentIndex(0);
    keyChosen(1);
    cboKey2->setCurrentIndex(2);
    cboKey3->setCurrentIndex(3);
    optKey1Up->setChecked(true);
    optKey2Up->setChecked(true);
    optKey3Up->setChecked(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmSort::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint());
}

// Disables both direction buttons when the empty item is chosen, and otherwise relabels them for
// the chosen key.
void frmSort::keyChosen(int frame)
{
    QComboBox* box = frame == 1 ? cboKey1 : frame == 2 ? cboKey2 : cboKey3;
    QRadioButton* up = frame == 1 ? optKey1Up : frame == 2 ? optKey2Up : optKey3Up;
    QRadioButton* down = frame == 1 ? optKey1Down : frame == 2 ? optKey2Down : optKey3Down;
    // The lists of keys 2 and 3 start with an empty item.
    const int item = box->currentIndex() - (frame == 1 ? 0 : 1);
    up->setEnabled(item >= 0);
    down->setEnabled(item >= 0);
    if (item < 0 || item >= int(keyItems().size()))
        return;
    up->setText(keyItems().at(item).up);
    down->setText(keyItems().at(item).down);
}

// Skips the empty choices. With the defaults (name up, birth date up, gender up) the text is
// "hotenindex , ngaysinh , gioitinh DESC ", because gender's up button means descending.
QString frmSort::SortText() const
{
    QString text;
    const QComboBox* boxes[3] = {cboKey1, cboKey2, cboKey3};
    const QRadioButton* ups[3] = {optKey1Up, optKey2Up, optKey3Up};
    for (int frame = 0; frame < 3; ++frame) {
        const int item = boxes[frame]->currentIndex() - (frame == 0 ? 0 : 1);
        if (item < 0 || item >= int(keyItems().size()))
            continue;
        const KeyItem& key = keyItems().at(item);
        // A key is descending when the up button's checked state equals upIsDescending: up on name
        // gives ascending, and up on gender gives descending.
        const bool descending = ups[frame]->isChecked() == key.upIsDescending;
        if (frame == 0)
            text += key.field + u' ' + (descending ? u" DESC"_s : QString());
        else
            text += u", "_s + key.field + u' ' + (descending ? u"DESC "_s : QString());
    }
    return text;
}

void frmSort::cmdOK_Click()
{
    // A null target still closes the dialog as accepted.
    if (m_target)
        *m_target = SortText();
    accept();
}
