/*
 * Runs the anonymisation-key set-up. The constructor wires the controls and then loads: the load
 * checks the year connection and whether set-up may run, then ticks the set-up box and runs its
 * handler, which chooses the soft key and shows a fresh key. The tick box and the two kind options
 * switch and clear their frames through EnableFrameControls and record the kind in m_keyType.
 * GenerateSoftKey fills m_keyText and the three boxes. cmdCapnhat_Click packs the kind, key, file
 * path and typed current key for anonkey::SaveKey and acts on its outcome.
 */
#include "anonymise/frmKeyPhachCreation.h"

#include "anonymise/AnonymisationKey.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/SchoolData.h"
#include "platform/dialogs/Help.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

namespace {

const QString LoadFailure = u"<b>Lỗi trong Sub Form_Load thiết lập khoá phách!<nb><bo Đó&ng><ie>"_s;
const QString SaveFailure = u"<b>Lỗi trong khi cập nhật thông tin khoá phách!<nb><bo Đó&ng><ie>"_s;
const QString CurrentKeyNeeded = u"<b>Hãy nhập khoá phách đang dùng để thay đổi khoá phách!<nb><bo Đó&ng><ix>"_s;
const QString WrongCurrentKey = u"<b>Khoá phách đang dùng bạn nhập vào không đúng!<nb><bo Đó&ng><ie>"_s;
constexpr int HelpContext = 33;
// The box's widths for its two captions (2520 and 2900 twips).
constexpr int TickedWidth = 168;
constexpr int UntickedWidth = 193;

} // namespace

frmKeyPhachCreation::frmKeyPhachCreation(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    setFixedSize(size());
    // The file name accepts at most 25 letters, digits, underscores, hyphens or spaces; the folder
    // comes only from the browse button.
    txtFileName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[A-Za-z0-9_\\- ]{0,25}"_s), txtFileName));
    connect(chkTlapKhoaphach, &QCheckBox::clicked, this, &frmKeyPhachCreation::chkTlapKhoaphach_Click);
    connect(optKhoaphachmem, &QRadioButton::clicked, this, &frmKeyPhachCreation::optKhoaphachmem_Click);
    connect(optKhoaphachcung, &QRadioButton::clicked, this, &frmKeyPhachCreation::optKhoaphachcung_Click);
    connect(cmdSinhKhoaphachmem, &QPushButton::clicked, this, &frmKeyPhachCreation::cmdSinhKhoaphachmem_Click);
    connect(cmdFolderSelect, &QPushButton::clicked, this, &frmKeyPhachCreation::cmdFolderSelect_Click);
    // Only a user edit enables Cập nhật here; text set by the code does not emit textEdited.
    connect(txtFileName, &QLineEdit::textEdited, this, [this] { cmdCapnhat->setEnabled(true); });
    connect(cmdCapnhat, &QPushButton::clicked, this, &frmKeyPhachCreation::cmdCapnhat_Click);
    connect(cmdDong, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdTrogiup, &QPushButton::clicked, this, [this] { dialogs::ShowHelp(HelpContext, this); });
    for (QLineEdit* box : {txtOldKey0001, txtOldKey0002, txtOldKey0003})
        connect(box, &QLineEdit::textEdited, box, [box](const QString& text) { box->setText(text.toUpper()); });
    load();
}

void frmKeyPhachCreation::load()
{
    isLoaded = false;
    try {
        // A closed year connection is a load failure with a message, unlike a refused set-up,
        // which stays silent.
        if (!YearConnection.isOpen()) {
            ShowMessage(ProductTitle(), LoadFailure);
            return;
        }
        const anonkey::StoredKey stored = anonkey::ReadStoredKey(YearConnection, CurrentExam.ExamCode);
        // The menus offer the set-up only when it may run; asked otherwise, it
        // does not open.
        if (!anonkey::SetupAllowed(stored))
            return;
        // These boxes only show values: the key comes from GenerateSoftKey and the folder from the
        // browse button.
        for (QLineEdit* box : {txtKey0001, txtKey0002, txtKey0003, txtFolderName})
            box->setReadOnly(true);
        // Opens with the soft key chosen and a fresh key, which "&Cập nhật"
        // saves at once (with the key in use typed, when the exam has one).
        chkTlapKhoaphach->setChecked(true);
        // setChecked does not emit clicked, so the handler is called directly to apply the ticked
        // state.
        chkTlapKhoaphach_Click();
        // The boxes for the key in use are enabled when the stored key's type is not 0.
        showCurrentKeyBoxes(stored.type != 0);
    } catch (...) {
        ShowQueryError(LoadFailure);
        return;
    }
    isLoaded = true;
}

void frmKeyPhachCreation::showCurrentKeyBoxes(bool keySet)
{
    fraKhoaphachcu->setEnabled(keySet);
    // Cleared on every call, so a typed key in use does not remain after a save.
    for (QLineEdit* box : {txtOldKey0001, txtOldKey0002, txtOldKey0003})
        box->clear();
}

void frmKeyPhachCreation::EnableFrameControls(QGroupBox* frame, bool on)
{
    // Walks the direct children and recurses into nested group boxes after switching them. Every
    // control under the frame follows, but the frame itself is left to the caller.
    for (QObject* child : frame->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        widget->setEnabled(on);
        // Disabling also empties controls: options lose their check and line edits their text.
        // Enabling again restores neither.
        if (!on) {
            // An auto-exclusive radio button cannot be unchecked directly, so exclusivity is
            // switched off for the uncheck and back on afterwards.
            if (auto* option = qobject_cast<QRadioButton*>(widget)) {
                option->setAutoExclusive(false);
                option->setChecked(false);
                option->setAutoExclusive(true);
            } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
                box->clear();
            }
        }
        if (auto* inner = qobject_cast<QGroupBox*>(widget))
            EnableFrameControls(inner, on);
    }
}

void frmKeyPhachCreation::chkTlapKhoaphach_Click()
{
    cmdCapnhat->setEnabled(true);
    if (chkTlapKhoaphach->isChecked()) {
        EnableFrameControls(fraKeyPhachCreation, true);
        chkTlapKhoaphach->resize(TickedWidth, chkTlapKhoaphach->height());
        chkTlapKhoaphach->setText(u"Thiết lập khoá phách"_s);
        optKhoaphachmem->setChecked(true);
        optKhoaphachmem_Click();
    } else {
        EnableFrameControls(fraKeyPhachCreation, false);
        // Enabled again after the frame walk, so the user can tick it back.
        chkTlapKhoaphach->setEnabled(true);
        chkTlapKhoaphach->resize(UntickedWidth, chkTlapKhoaphach->height());
        chkTlapKhoaphach->setText(u"Huỷ thiết lập khoá phách"_s);
        // Kind 0 and an empty key are what the next save passes on.
        m_keyType = 0;
        m_keyText.clear();
    }
}

void frmKeyPhachCreation::optKhoaphachmem_Click()
{
    EnableFrameControls(fraKhoaphachmem, true);
    // The frame itself is disabled separately, because EnableFrameControls only switches its
    // children.
    EnableFrameControls(fraKhoaphachcung, false);
    fraKhoaphachcung->setEnabled(false);
    m_keyType = 1;
    GenerateSoftKey();
}

void frmKeyPhachCreation::optKhoaphachcung_Click()
{
    EnableFrameControls(fraKhoaphachmem, true);
    EnableFrameControls(fraKhoaphachcung, true);
    fraKhoaphachcung->setEnabled(true);
    // Each choice of the hard key resets the folder to DataDir and the file name, discarding
    // earlier picks.
    txtFolderName->setText(DataDir);
    txtFileName->setText(u"KeyPhach"_s);
    m_keyType = 2;
    GenerateSoftKey();
}

void frmKeyPhachCreation::cmdSinhKhoaphachmem_Click()
{
    GenerateSoftKey();
}

void frmKeyPhachCreation::GenerateSoftKey()
{
    try {
        const QString key = anonkey::GenerateKey();
        // The boxes show characters 0–3, 5–8 and 10–13 of the key; the characters at 4 and 9 are
        // not shown.
        txtKey0001->setText(key.mid(0, 4));
        txtKey0002->setText(key.mid(5, 4));
        txtKey0003->setText(key.mid(10, 4));
        m_keyText = key;
    } catch (...) {
        // no key: the boxes keep what they showed, and the save refuses
        CaptureError();
        m_keyText.clear();
    }
    cmdCapnhat->setEnabled(true);
}

void frmKeyPhachCreation::cmdFolderSelect_Click()
{
    const QString folder = BrowseForFolder(this, u"Ban hay chon mot thu muc:"_s);
    // A cancelled browse gives an empty string and leaves the folder as it was.
    if (folder.isEmpty())
        return;
    txtFolderName->setText(folder);
    cmdCapnhat->setEnabled(true);
}

void frmKeyPhachCreation::cmdCapnhat_Click()
{
    if (!cmdCapnhat->isEnabled())
        return;
    anonkey::SetupOutcome outcome = anonkey::SetupOutcome::NotAllowed;
    try {
        const HourglassCursor hourglass;
        anonkey::KeySetup setup;
        setup.type = m_keyType;
        setup.key = m_keyText;
        if (m_keyType == 2)
            setup.keyFilePath = anonkey::KeyFilePath(txtFolderName->text(), txtFileName->text());
        // The typed key in use is passed on only while its boxes are enabled, that is while the
        // exam had a key at load or after the last save.
        if (fraKhoaphachcu->isEnabled())
            setup.currentKey = anonkey::TypedKey(txtOldKey0001->text(), txtOldKey0002->text(), txtOldKey0003->text());
        setup.examName = CurrentExam.ExamName;
        setup.schoolYear = CurrentSchoolYear;
        outcome = anonkey::SaveKey(YearConnection, CurrentExam.ExamCode, setup);
    } catch (...) {
        CaptureError();
        outcome = anonkey::SetupOutcome::NotAllowed;
    }
    switch (outcome) {
    case anonkey::SetupOutcome::Saved:
        dataHost().updateMenuState();
        // After a save the current-key boxes follow the new kind and are emptied, so replacing
        // this key needs it typed again.
        showCurrentKeyBoxes(m_keyType != 0);
        cmdCapnhat->setEnabled(false);
        return;
    case anonkey::SetupOutcome::CurrentKeyNeeded:
        // Focus goes to the first current-key box, where the key must be typed or corrected.
        ShowMessage(ProductTitle(), CurrentKeyNeeded);
        txtOldKey0001->setFocus();
        return;
    case anonkey::SetupOutcome::WrongCurrentKey:
        ShowMessage(ProductTitle(), WrongCurrentKey);
        txtOldKey0001->setFocus();
        return;
    default: ShowMessage(ProductTitle(), SaveFailure); return;
    }
}
