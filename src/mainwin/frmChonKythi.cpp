/*
 * Lets the operator pick either an exam of the school year's list or an outside .exm file, then
 * hands the chosen archive to OpenArchivedExam. load reads the list once into m_exams, and the
 * combo box mirrors it index for index, so cboChonKythi_Click and ChosenArchive look exams up by
 * the combo's index. An outside file must pass CheckExternalArchive before its path goes into
 * txtFileName. isLoaded stays false after any failure in load.
 */
#include "mainwin/frmChonKythi.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/ExamArchive.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/ExamPeriods.h"
#include "platform/dialogs/CommonDialogHelper.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

QString listFailedMessage()
{
    return u"Lỗi khi lấy dữ liệu <b>Danh sách các kỳ thi<nb>!<bo Đồ&ng ý><ie>"_s;
}

} // namespace

frmChonKythi::frmChonKythi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setupUi(this);

    // A .ui font has whole points only: the window's 9.75 points are set here.
    QFont own = font();
    own.setPointSizeF(9.75);
    setFont(own);
    // Four lines of notes.
    txtNotes->setFixedHeight(txtNotes->fontMetrics().lineSpacing() * 4 + 12);

    connect(chkExmFile, &QCheckBox::clicked, this, &frmChonKythi::chkExmFile_Click);
    connect(cboChonKythi, &QComboBox::currentIndexChanged, this, &frmChonKythi::cboChonKythi_Click);
    connect(cmdSelectFile, &QPushButton::clicked, this, &frmChonKythi::cmdSelectFile_Click);
    connect(cmdChon, &QPushButton::clicked, this, &frmChonKythi::cmdChon_Click);
    connect(cmdDong, &QPushButton::clicked, this, &QDialog::reject);
    load();
}

void frmChonKythi::load()
{
    // Reset first, so that every early return below leaves the dialog marked as not loaded.
    isLoaded = false;
    if (!YearConnection.isOpen()) {
        ShowMessage(ProductTitle(),
                    u"<b>Chưa mở CSDL trường!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s);
        return;
    }
    try {
        ApplyDataFont(this, DataFont.name, 10);
        try {
            // The list is kept as a member because the combo holds only names; the date, the notes
            // and the stored code are taken from m_exams by index.
            m_exams = ReadExamList(YearConnection, DataCharset);
        } catch (...) {
            ShowQueryError(listFailedMessage());
            return;
        }
        if (m_exams.isEmpty()) {
            ShowMessage(ProductTitle(), u"<b>Chưa tồn tại một kỳ thi nào trong danh sách các kỳ thi<nb>.<br>Không thể "
                                        u"thực hiện được lệnh này<b>!<nb><bo Đó&ng><ix>"_s);
            return;
        }
        {
            // Signals are blocked while the combo is filled, so clearing and adding never run
            // cboChonKythi_Click on passing indexes; the call after the block shows the first
            // exam.
            QSignalBlocker block(cboChonKythi);
            cboChonKythi->clear();
            for (const ListedExam& e : std::as_const(m_exams))
                cboChonKythi->addItem(e.name);
            cboChonKythi->setCurrentIndex(0);
        }
        cboChonKythi_Click(0);

        // The dialog starts in list mode: the details frame is read-only and the file name and
        // file button are off.
        fraTTKythi->setEnabled(false);
        chkExmFile->setChecked(false);
        txtFileName->setVisible(false);
        cboChonKythi->setVisible(true);
        cmdSelectFile->setEnabled(false);
        cboChonKythi->setFocus();
    } catch (...) {
        ShowQueryError(listFailedMessage());
        return;
    }
    isLoaded = true;
}

void frmChonKythi::showDateAndNotes(const QVariant& date, const QVariant& notes)
{
    // A value that is not a date is shown as an empty field; null notes become empty text, and
    // other notes are decoded with DataCharset.
    const QString shownDate = ShownDate(date, NotADate::ShownEmpty);
    mskNgayBDThi->setText(shownDate);
    txtNotes->setPlainText(notes.isNull() ? QString() : VietTextHelper::decode(notes.toString(), DataCharset));
}

void frmChonKythi::cboChonKythi_Click(int index)
{
    // After a clear the index is -1; such an index, or one outside m_exams, leaves the fields as
    // they are.
    if (index < 0 || index >= m_exams.size())
        return;
    const ListedExam& e = m_exams.at(index);
    mskNgayBDThi->setText(e.date);
    txtNotes->setPlainText(e.notes);
}

void frmChonKythi::chkExmFile_Click()
{
    const bool file = chkExmFile->isChecked();
    txtFileName->setVisible(file);
    cboChonKythi->setVisible(!file);
    cmdSelectFile->setEnabled(file);
    lblFileName->setText(file ? u"Tên tệp:"_s : u"Tên kỳ thi:"_s);
    // Entering file mode clears the listed exam's details and the old file name; leaving it does
    // not refill them until the combo's choice changes.
    if (file) {
        txtFileName->clear();
        mskNgayBDThi->clear();
        txtNotes->clear();
        cmdSelectFile->setFocus();
    }
}

void frmChonKythi::cmdSelectFile_Click()
{
    try {
        CommonDialogHelper dialog;
        dialog.SetOwner(this);
        // The filter is given as a description and its pattern, each ended by a NUL character.
        dialog.SetFilter(u"Tệp (*.exm)"_s + QChar(0) + u"*.exm"_s + QChar(0));
        dialog.SetFilterIndex(1);
        // The dialog starts in the data folder, or in the program folder while no data folder is
        // set.
        dialog.SetInitDir(DataDir.isEmpty() ? AppPath : DataDir);
        dialog.SetTitle(u"Mo tep du lieu thi nha truong"_s);
        dialog.SetFlags(0);
        dialog.SetExtraOption(true);
        dialog.ShowOpen();
        const QString path = dialog.FileName().trimmed();
        // An empty name (no file chosen) leaves the dialog as it was.
        if (path.isEmpty())
            return;
        ExternalArchiveInfo info;
        const ExternalArchiveCheck check = CheckExternalArchive(path, CurrentSchoolYear, &info);
        // Any result other than Ok keeps the previous file name; a result with no message fails
        // without a word.
        if (check != ExternalArchiveCheck::Ok) {
            const QString message = ExternalArchiveMessage(check);
            if (!message.isEmpty())
                ShowMessage(ProductTitle(), message);
            return;
        }
        txtFileName->setText(path);
        // The date and objective are shown only when the archive knows its school year; otherwise
        // the fields keep their previous contents.
        if (info.knowsSchoolYear)
            showDateAndNotes(info.examDate, info.objective);
    } catch (...) {
        // Choosing a file ends where it failed, without a message of its own.
        CaptureError();
    }
}

QString frmChonKythi::ChosenArchive() const
{
    // In file mode the trimmed path is used as typed; in list mode the chosen exam's stored code
    // gives the archive path.
    if (chkExmFile->isChecked())
        return txtFileName->text().trimmed();
    const int index = cboChonKythi->currentIndex();
    if (index < 0 || index >= m_exams.size())
        return {};
    return ExamArchivePath(m_exams.at(index).storedCode);
}

void frmChonKythi::cmdChon_Click()
{
    const bool outside = chkExmFile->isChecked();
    // A missing file name is refused with a message; an empty path from the list returns below
    // without one.
    if (outside && txtFileName->text().trimmed().isEmpty()) {
        ShowMessage(ProductTitle(), u"Bạn chưa chọn <b>tên tệp dữ liệu thi<nb> ngoài (*.exm)<b>!<nb><bo Đó&ng><ix>"_s);
        return;
    }
    const QString path = ChosenArchive();
    if (path.isEmpty())
        return;

    // The login of an operator of the imported exam is shown with this
    // dialog out of sight, and the dialog comes back after it whatever its
    // answer. QWidget's own hide keeps the modal show running, where
    // QDialog's would end it.
    const auto login = [this] {
        // The lambda hides the dialog so the login is the only window in sight; the guard shows it
        // again on every way out, including an exception from showLogin.
        QWidget::setVisible(false);
        const auto comeBack = qScopeGuard([this] { show(); });
        return dataHost().showLogin();
    };
    // Only an archive that was opened closes the dialog; with any other outcome it stays open for
    // another choice.
    if (OpenArchivedExam(path, outside, login) == OpenArchiveOutcome::Opened)
        accept();
}

void frmChonKythi::done(int result)
{
    // Whichever button ends the modal run, the instance is then unloaded from the form registry.
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
