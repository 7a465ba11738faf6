/*
 * Extends ExamSettingsDialog, which gets the shared settings controls and help context 2, with the
 * choice of where candidate data comes from. load() returns at once without an open school-year
 * connection; otherwise it sets the defaults and sets isLoaded only when all of them applied. On
 * acceptance, cmdChapnhan_Click takes Input() and lets CheckNewExam refuse it with a message and
 * focus on the faulty box. Otherwise it creates the exam, reloads CurrentExam from the new row,
 * marks an exam as loaded and renames the main window before accepting.
 */
#include "mainwin/frmKhoitaoKythiMoi.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/ExamCreation.h"
#include "mainwin/MainWindowState.h"
#include "platform/forms/Forms.h"

#include <QButtonGroup>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace {

constexpr int HelpContextNewExam = 2;

// Shown both when the check query fails and when creation fails.
const QString WriteFailedMessage =
    u"Lỗi trong <b>Procedure : cmdChapnhan_Click() (Ghi dữ liệu Khởi tạo kỳ thi mới)<nb>!<bo Đồ&ng ý><ie>"_s;

} // namespace

frmKhoitaoKythiMoi::frmKhoitaoKythiMoi(QWidget* parent) : ExamSettingsDialog(parent)
{
    setupUi(this);
    wireSettingsControls({txtTenKythi, dtpNgayBatdau, txtMucdichDoituong, txtKyhieuDauSBD, cboKieuLamtronDiem,
                          lblSoChusoTP, txtSoChusoTP, optKhongPhach, optDanhPhach, optSBDPhongthi, optHotenPhongthi,
                          optPhachTuibaithi, cmdTrogiup, cmdChapnhan, cmdHuylenh},
                         HelpContextNewExam);
    // The button ids are the values stored in working.examDataType: 0 and 1.
    auto* dataTypes = new QButtonGroup(this);
    dataTypes->addButton(optDLHocsinhBRV, 0);
    dataTypes->addButton(optDLHocsinhNhapmoi, 1);
    connect(dataTypes, &QButtonGroup::idClicked, this, [this](int id) { working.examDataType = quint8(id); });
    tabIntoCheckedOption(dataTypes->buttons());
    dtpNgayBatdau->installEventFilter(this);
    connect(cmdChapnhan, &QPushButton::clicked, this, &frmKhoitaoKythiMoi::cmdChapnhan_Click);
    load();
}

bool frmKhoitaoKythiMoi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dtpNgayBatdau && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Tab with no modifier other than Shift is taken; combinations such as Ctrl+Tab are
        // passed on.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Either key with Shift, or Backtab, moves backwards: next is true only for Tab
            // without Shift.
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return ExamSettingsDialog::eventFilter(watched, event);
}

void frmKhoitaoKythiMoi::load()
{
    isLoaded = false;
    // isLoaded stays false, so the dialog is not shown.
    if (!YearConnection.isOpen()) {
        ShowMessage(ProductTitle(), u"<b>Chưa mở CSDL trường!<nb><br>Không thể thực hiện được chức năng này."
                                    u"<ix><bo Đóng>"_s);
        return;
    }
    try {
        ApplyDataFont(this, DataFont.name, 10);
        cboKieuLamtronDiem->setCurrentIndex(2);
        // Runs the rounding handler directly for index 2, so what it sets for that choice is in
        // place before the dialog shows.
        cboKieuLamtronDiem_Click(2);
        optDLHocsinhBRV->setChecked(true);
        // setChecked emits no idClicked, so the working value is set by hand to match the checked
        // option.
        working.examDataType = 0;
        optSBDPhongthi->setChecked(true);
        working.markInputType = 1;
        dtpNgayBatdau->setDate(QDate::currentDate());
        optKhongPhach->setChecked(true);
        // The handler is called directly for the same reason: checking the option from code runs
        // no click handler.
        optKhongPhach_Click();
    } catch (...) {
        ShowQueryError(u"Lỗi trong <b>Procedure : Form_Load() của frmKhoitaoKythiMoi<nb>!<bo Đó&ng><ie>"_s);
        return;
    }
    isLoaded = true;
}

ExamSettings frmKhoitaoKythiMoi::Input() const
{
    // The code box is not among the shared controls, so its text is added here.
    ExamSettings e = typedSettings();
    e.code = txtMaKythi->text();
    return e;
}

void frmKhoitaoKythiMoi::cmdChapnhan_Click()
{
    // Holds the busy pointer until the method returns, whichever return it takes.
    BusyPointer busy;
    const ExamSettings exam = Input();

    QString heldExam;
    ExamCreationCheck check = ExamCreationCheck::Ok;
    try {
        check = CheckNewExam(YearConnection, exam, DataCharset, &heldExam);
    } catch (const db::DbException&) {
        ShowQueryError(WriteFailedMessage);
        return;
    }
    if (check != ExamCreationCheck::Ok) {
        ShowMessage(ProductTitle(), ExamCreationMessage(check, heldExam));
        // A missing name sends focus to the name box and an exam found in the tables leaves focus
        // where it is. A missing code focuses the empty code box; any other refusal also selects
        // the code for retyping.
        if (check == ExamCreationCheck::MissingName) {
            txtTenKythi->setFocus();
        } else if (check != ExamCreationCheck::ExamInTables) {
            txtMaKythi->setFocus();
            if (check != ExamCreationCheck::MissingCode)
                txtMaKythi->selectAll();
        }
        return;
    }

    try {
        CreateExam(YearConnection, SchoolDbPath, CurrentSchoolYear, DataVersionText, exam, DataCharset);
    } catch (...) {
        ShowQueryError(WriteFailedMessage);
        return;
    }

    // The working exam is now the new row, read whole: nothing of an exam
    // loaded earlier in the run stays behind in CurrentExam.
    CurrentExam = ExamInfo();
    LoadCurrentExamInfo(YearConnection);
    // 1 is the value frmExamTimer requires before it reads or shows anything.
    ExamDataStatus = 1;
    dataHost().setCaption(MainWindowCaption());
    accept();
}
