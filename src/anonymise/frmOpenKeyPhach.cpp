/*
 * Runs the dialog that opens or closes the working exam's anonymisation key. The constructor wires
 * the controls and calls load, which reads the stored key into m_key and CurrentExam and checks
 * the radio button for the one direction allowed. That check fires the option handler, which sets
 * m_errorText and enables the key-file controls for a type-2 key. The accept button reads the key
 * again and proves the typed key through anonkey::CheckKey. Only on Ok does it flip the stored
 * status, refresh the menus and accept.
 */
#include "anonymise/frmOpenKeyPhach.h"

#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/SchoolData.h"
#include "platform/dialogs/CommonDialogHelper.h"
#include "platform/dialogs/Help.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString LoadFailure = u"<b>Lỗi trong Sub Form_Load mở/đóng khoá phách!<nb><bo Đó&ng><ie>"_s;
const QString OpenFailure = u"Lỗi khi thực hiện mở khoá phách!"_s;
const QString CloseFailure = u"Lỗi khi thực hiện đóng khoá phách!"_s;
const QString Mismatch = u"<b>Mật khẩu xác nhận và mật khẩu nhập vào không trùng nhau!<nb><bo Đó&ng><ix>"_s;
const QString WrongKey = u"<b>Mật khẩu khoá phách bạn nhập vào không đúng!<nb><bo Đó&ng><ie>"_s;
const QString NoFile = u"<b>Bạn chưa nhập vào tên tệp lưu khoá phách cứng!<nb><bo Đó&ng><ix>"_s;
const QString WrongFile = u"<b>Tên tệp lưu khoá phách cứng bạn nhập vào không đúng!<nb><bo Đó&ng><ie>"_s;
constexpr int HelpContext = 34;

// The text before the path's last folder separator; the empty text when it
// holds none (the file dialog then starts in the data folder).
QString keyFileFolder(const QString& path)
{
    // Both separators are searched and the later one wins, so "D:\\exam/keys\\a.key" gives
    // "D:\\exam/keys". With no separator both searches give -1 and the folder is empty.
    const qsizetype at = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return at < 0 ? QString() : path.left(at);
}

} // namespace

frmOpenKeyPhach::frmOpenKeyPhach(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    setFixedSize(size());
    // These handlers are connected before load runs, so the setChecked call in load already fires
    // one of them and sets m_errorText. Only the button being turned on reacts.
    connect(optGhepphach, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optGhepphach_Click();
    });
    connect(optDongphach, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optDongphach_Click();
    });
    connect(cmdFileSelect, &QPushButton::clicked, this, &frmOpenKeyPhach::cmdFileSelect_Click);
    connect(cmdChapnhan, &QPushButton::clicked, this, &frmOpenKeyPhach::cmdChapnhan_Click);
    connect(cmdDong, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdTrogiup, &QPushButton::clicked, this, [this] { dialogs::ShowHelp(HelpContext, this); });
    for (QLineEdit* box : {txtKey0001, txtKey0002, txtKey0003, txtKey0001x, txtKey0002x, txtKey0003x})
        box->installEventFilter(this);
    load();
}

bool frmOpenKeyPhach::eventFilter(QObject* watched, QEvent* event)
{
    // Each key box selects its whole content when it receives the focus.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void frmOpenKeyPhach::load()
{
    // Cleared first, so every early return, silent or with a message, leaves the dialog unshown.
    isLoaded = false;
    try {
        if (!YearConnection.isOpen()) {
            ShowMessage(ProductTitle(), LoadFailure);
            return;
        }
        // The key columns reach CurrentExam before the permission check, so they are refreshed
        // even when the dialog then refuses.
        m_key = anonkey::ReadStoredKey(YearConnection, CurrentExam.ExamCode);
        CurrentExam.KeyPhach = m_key.keyPhach;
        CurrentExam.KeyPhachType = m_key.type;
        CurrentExam.KeyPhachStatus = m_key.status;
        CurrentExam.KeyPhachPassword1 = m_key.keyHash;
        CurrentExam.KeyPhachFileName = m_key.fileName;
        // An exam without bags and codes or without a key, or a state in
        // which the menus do not offer the command: no dialog, no message.
        if (!anonkey::OpenCloseAllowed(m_key))
            return;
        // Any nonzero status leaves only closing to choose; status 0 leaves only opening.
        if (m_key.status != 0) {
            optGhepphach->setEnabled(false);
            optDongphach->setChecked(true);
        } else {
            optDongphach->setEnabled(false);
            optGhepphach->setChecked(true);
        }
        // The typist starts in the first key box; Tab walks the six boxes in
        // order, then the file and the buttons.
        txtKey0001->setFocus();
    } catch (...) {
        ShowQueryError(LoadFailure);
        return;
    }
    isLoaded = true;
}

void frmOpenKeyPhach::optGhepphach_Click()
{
    optionChosen();
    m_errorText = OpenFailure;
}

void frmOpenKeyPhach::optDongphach_Click()
{
    optionChosen();
    m_errorText = CloseFailure;
}

void frmOpenKeyPhach::optionChosen()
{
    // Only a type-2 key asks for the key file, and its box is prefilled with the stored file name.
    const bool hard = m_key.type == 2;
    lblTentep->setEnabled(hard);
    txtFileName->setEnabled(hard);
    cmdFileSelect->setEnabled(hard);
    if (hard)
        txtFileName->setText(m_key.fileName);
}

void frmOpenKeyPhach::cmdFileSelect_Click()
{
    CommonDialogHelper dlg;
    dlg.SetOwner(this);
    dlg.SetFilter(u"Tệp (*.key)|*.key"_s);
    dlg.SetFilterIndex(1);
    dlg.SetTitle(u"Chon tep luu khoa phach cung"_s);
    const QString folder = keyFileFolder(m_key.fileName);
    dlg.SetInitDir(folder.isEmpty() ? DataDir : folder);
    if (dlg.ShowOpen() && !dlg.FileName().isEmpty())
        txtFileName->setText(dlg.FileName());
}

void frmOpenKeyPhach::cmdChapnhan_Click()
{
    const QString typed = anonkey::TypedKey(txtKey0001->text(), txtKey0002->text(), txtKey0003->text());
    const QString confirmation = anonkey::TypedKey(txtKey0001x->text(), txtKey0002x->text(), txtKey0003x->text());
    // WrongKey is only a starting value: every path that reaches the switch has assigned check
    // from CheckKey.
    anonkey::OpenCheck check = anonkey::OpenCheck::WrongKey;
    try {
        // The state is read again: only a state the menus offer is changed.
        m_key = anonkey::ReadStoredKey(YearConnection, CurrentExam.ExamCode);
        // Refused when the stored status no longer matches the checked direction. For example, a
        // nonzero status while opening is checked, as after a state change since load.
        if (!anonkey::OpenCloseAllowed(m_key) || (m_key.status != 0) != optDongphach->isChecked()) {
            ShowMessage(ProductTitle(), u"<b>"_s + m_errorText + u"<nb><bo Đó&ng><ie>"_s);
            return;
        }
        const HourglassCursor hourglass;
        check = anonkey::CheckKey(m_key, typed, confirmation, txtFileName->text());
    } catch (...) {
        ShowQueryError(u"<b>"_s + m_errorText + u"<nb><bo Đó&ng><ie>"_s);
        return;
    }
    switch (check) {
    case anonkey::OpenCheck::ConfirmationDiffers: {
        ShowMessage(ProductTitle(), Mismatch);
        // Focus goes to the first confirmation box whose text differs from its entry box.
        const std::pair<QLineEdit*, QLineEdit*> pairs[]
            = {{txtKey0001, txtKey0001x}, {txtKey0002, txtKey0002x}, {txtKey0003, txtKey0003x}};
        for (const auto& [entry, confirm] : pairs) {
            if (entry->text() != confirm->text()) {
                confirm->setFocus();
                break;
            }
        }
        return;
    }
    case anonkey::OpenCheck::WrongKey:
        ShowMessage(ProductTitle(), WrongKey);
        txtKey0001->setFocus();
        return;
    case anonkey::OpenCheck::NoFile:
        ShowMessage(ProductTitle(), NoFile);
        cmdFileSelect->setFocus();
        return;
    case anonkey::OpenCheck::WrongFile:
        ShowMessage(ProductTitle(), WrongFile);
        cmdFileSelect->setFocus();
        return;
    case anonkey::OpenCheck::Ok: break;
    }
    try {
        // The status read at accept time is flipped, not the one from load.
        anonkey::FlipKeyStatus(YearConnection, CurrentExam.ExamCode, m_key.status);
    } catch (...) {
        ShowQueryError(u"<b>"_s + m_errorText + u"<nb><bo Đó&ng><ie>"_s);
        return;
    }
    // Reached only after the database took the new state; a failed flip returns above and keeps
    // the dialog open.
    dataHost().updateMenuState();
    accept();
}
