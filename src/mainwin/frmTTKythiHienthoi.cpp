/*
 * Shows and saves the working exam's settings in a dialog whose shared controls ExamSettingsDialog
 * wires, and which loads itself in its constructor. load() picks the row to show: the archived row
 * frmDSKythi holds while ViewOtherExam is set, otherwise the working exam's row it opens itself.
 * fill() copies the row into the controls and into `working`, which keeps stored values no control
 * stands for. The accept button checks the name and pupil count, saves through SaveExamSettings,
 * reloads CurrentExam and then renews the main window's caption and menus through dataHost().
 */
#include "mainwin/frmTTKythiHienthoi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/ExamInfoRow.h"
#include "mainwin/ExamInformation.h"
#include "mainwin/MainWindowState.h"
#include "mainwin/frmDSKythi.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QButtonGroup>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

namespace {

// Passed to wireSettingsControls as the dialog's help context.
constexpr int HelpContextExamInformation = 3;

// Used alone when the row cannot be opened, and with the error reason appended when load() throws.
const QString LoadFailedMessage =
    u"Lỗi trong <b>Procedure : Form_Load() của frmTTKythiHienthoi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString SaveFailedMessage =
    u"Lỗi trong <b>Procedure : cmdChapnhan_Click() (Ghi dữ liệu Thông tin kỳ thi hiện thời)<nb>!<bo Đó&ng><ie>"_s;

// A Null field shows as an empty string; any other value is decoded from DataCharset.
QString shown(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

// A stored byte; not set when it is Null or does not convert to a byte.
std::optional<quint8> storedByte(const QVariant& stored)
{
    if (stored.isNull())
        return std::nullopt;
    // Only db::DbException from ToByte becomes "no value"; any other exception reaches the caller.
    try {
        return ToByte(stored);
    } catch (const db::DbException&) {
        return std::nullopt;
    }
}

} // namespace

frmTTKythiHienthoi::frmTTKythiHienthoi(QWidget* parent) : ExamSettingsDialog(parent)
{
    setupUi(this);
    wireSettingsControls({txtTenKythi, dtpNgayBatdau, txtMucdichDoituong, txtKyhieuDauSBD, cboKieuLamtronDiem,
                          lblSoChusoTP, txtSoChusoTP, optKhongPhach, optDanhPhach, optSBDPhongthi, optHotenPhongthi,
                          optPhachTuibaithi, cmdTrogiup, cmdChapnhan, cmdHuylenh},
                         HelpContextExamInformation);
    // At most three digits and the empty text are accepted, so the count ranges from 0 to 999 and
    // emptiness is caught on accept.
    txtSoluongHSPT->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,3}"_s), txtSoluongHSPT));
    auto* scoring = new QButtonGroup(this);
    scoring->addButton(optCongCacmonTinhdiem, 0);
    scoring->addButton(optCongcaCacmonXeploai, 1);
    // A click replaces a loaded ScoringType that neither option stood for.
    connect(scoring, &QButtonGroup::idClicked, this, [this](int id) { working.scoringType = quint8(id); });
    tabIntoCheckedOption(scoring->buttons());
    connect(cmdChapnhan, &QPushButton::clicked, this, &frmTTKythiHienthoi::cmdChapnhan_Click);
    // The load runs inside the constructor, so isLoaded can be read as soon as the dialog exists.
    load();
}

void frmTTKythiHienthoi::load()
{
    // Stays false on every early return; it is set only after all steps have run.
    isLoaded = false;
    RecordsetPtr own;
    frmDSKythi* list = nullptr;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        cboKieuLamtronDiem->setCurrentIndex(-1);

        // The row: an archived exam's that the exam list opened, or the working exam's.
        db::Recordset* row = nullptr;
        if (ViewOtherExam) {
            list = Forms::find<frmDSKythi>();
            // A missing exam list or a closed rsInfo throws, so the catch below shows
            // LoadFailedMessage with this reason.
            if (!list || !list->rsInfo)
                throw db::DbException(db::ErrorCode::ObjectClosed, u"No archived exam is open for viewing."_s,
                                      QString(), u"Chưa mở kỳ thi lưu trữ nào để xem."_s);
            row = list->rsInfo.get();
        } else {
            // On failure the message is shown without a reason, and isLoaded stays false.
            if (!OpenExamInfoRow(own, YearConnection, CurrentExam.ExamCode)) {
                ShowMessage(ProductTitle(), LoadFailedMessage);
                return;
            }
            row = own.get();
        }
        // The list's rsInfo is closed even when it held no row, so each archived row is shown by
        // one load only.
        if (row->eof()) {
            ShowMessage(ProductTitle(), u"<b>Không có dữ liệu kỳ thi hiện thời<nb>!<bo Đó&ng><ix>"_s);
            CloseRecordset(own);
            if (list)
                CloseRecordset(list->rsInfo);
            return;
        }
        // Runs before the recordsets are closed because it reads their fields.
        fill(*row);
        CloseRecordset(own);
        if (list)
            CloseRecordset(list->rsInfo);

        // The school's letter grades now, also beside an archived exam.
        txtLoaiA->setText(QString::number(LetterGrades.A.markValue));
        txtLoaiB->setText(QString::number(LetterGrades.B.markValue));
        txtLoaiC->setText(QString::number(LetterGrades.C.markValue));
        txtLoaiD->setText(QString::number(LetterGrades.G.markValue));
    } catch (...) {
        const ErrorInfo error = CaptureError();
        // The error is captured before cleanup, and IgnoreFailure keeps a failing close from
        // replacing it; only `own` is closed here.
        IgnoreFailure([&own] { CloseRecordset(own); });
        ShowMessage(ProductTitle(), WithErrorReason(LoadFailedMessage, error));
        return;
    }
    isLoaded = true;
}

void frmTTKythiHienthoi::fill(const db::Recordset& row)
{
    txtTenKythi->setText(shown(row.value(u"ExamName"_s)));
    txtMucdichDoituong->setPlainText(shown(row.value(u"ExamObjective"_s)));
    txtKyhieuDauSBD->setText(shown(row.value(u"SBDPrefix"_s)));
    const QVariant date = row.value(u"ExamDate"_s);
    // Only the first ten characters are parsed as a yyyy-MM-dd date, so a stored time part is
    // dropped; Null or unparsable text shows today.
    const QDate examDate = QDate::fromString(date.toString().trimmed().left(10), Qt::ISODate);
    dtpNgayBatdau->setDate(examDate.isValid() ? examDate : QDate::currentDate());
    const QVariant pupils = row.value(u"SLHSPT"_s);
    // A Null pupil count shows 25.
    txtSoluongHSPT->setText(pupils.isNull() ? u"25"_s : QString::number(pupils.toInt()));

    // Rounding: a known RoundMark selects its item as a click does; any other
    // value selects nothing and is kept as stored.
    working.roundMark = storedByte(row.value(u"RoundMark"_s));
    working.decimalMark = storedByte(row.value(u"DecimalMark"_s));
    const int rounding = RoundingChoiceOf(working.roundMark);
    cboKieuLamtronDiem->setCurrentIndex(rounding);
    // A negative choice means RoundingChoiceOf knows no item for this RoundMark, so the
    // digit-count controls are hidden.
    if (rounding < 0) {
        lblSoChusoTP->setVisible(false);
        txtSoChusoTP->setVisible(false);
    } else {
        cboKieuLamtronDiem_Click(rounding);
        if (rounding == NoRoundingChoice) {
            const QVariant digits = row.value(u"DecimalMark"_s);
            // Set after the click handler has run; a Null DecimalMark shows 1.
            txtSoChusoTP->setText(digits.isNull() ? u"1"_s : QString::number(digits.toInt()));
        }
    }

    // Scoring: Null counts as 0; a value no option stands for is kept.
    const QVariant scoring = row.value(u"ScoringType"_s);
    // Null counts as 0; a value that does not convert leaves no value and no option checked.
    working.scoringType = scoring.isNull() ? std::optional<quint8>(0) : storedByte(scoring);
    if (working.scoringType == 0)
        optCongCacmonTinhdiem->setChecked(true);
    else if (working.scoringType == 1)
        optCongcaCacmonXeploai->setChecked(true);

    const QVariant keyPhach = row.value(u"KeyPhach"_s);
    // Only Null or 0 means no anonymisation; any other value, or one that does not convert
    // (nullopt is not equal to 0), selects anonymisation.
    if (keyPhach.isNull() || storedByte(keyPhach) == 0) {
        optKhongPhach->setChecked(true);
        optKhongPhach_Click();
    } else {
        optDanhPhach->setChecked(true);
        optDanhPhach_Click();
    }

    // The stored mark-input mode wins over the option rules, even when they
    // have just disabled its option.
    const std::optional<quint8> markInput = storedByte(row.value(u"MarkInputType"_s));
    // A Null value (nullopt) fails both comparisons; 2, for example, checks modes[1],
    // optHotenPhongthi.
    if (markInput >= 1 && markInput <= 3) {
        QRadioButton* modes[] = {optSBDPhongthi, optHotenPhongthi, optPhachTuibaithi};
        modes[*markInput - 1]->setChecked(true);
        working.markInputType = *markInput;
    }

    // The box shows the global DataBackupOnLock, not a field of the row.
    chkBackupKhiKhoasothi->setChecked(DataBackupOnLock);
}

ExamSettings frmTTKythiHienthoi::Settings() const
{
    ExamSettings s = typedSettings();
    // Empty text would give 0, but cmdChapnhan_Click refuses an empty count before it calls this.
    s.pupilsPerRoom = txtSoluongHSPT->text().trimmed().toInt();
    return s;
}

void frmTTKythiHienthoi::cmdChapnhan_Click()
{
    // An archived exam is only shown.
    if (ViewOtherExam || !cmdChapnhan->isEnabled())
        return;
    // The busy pointer lasts for the whole method, message boxes included.
    BusyPointer busy;
    if (txtTenKythi->text().trimmed().isEmpty()) {
        ShowMessage(ProductTitle(), u"Bạn chưa nhập <b>tên kỳ thi<nb>!<bo Đó&ng><ix>"_s);
        txtTenKythi->setFocus();
        return;
    }
    if (txtSoluongHSPT->text().trimmed().isEmpty()) {
        ShowMessage(ProductTitle(), u"Bạn chưa nhập <b>số lượng học sinh/phòng thi<nb>!<bo Đó&ng><ix>"_s);
        txtSoluongHSPT->setFocus();
        return;
    }
    const ExamSettings settings = Settings();
    // The digit count is taken only while its box is shown; otherwise `working` keeps the loaded
    // DecimalMark.
    if (!txtSoChusoTP->isHidden())
        working.decimalMark = settings.decimalMark;
    const bool backupOnLock = chkBackupKhiKhoasothi->isChecked();
    try {
        SaveExamSettings(YearConnection, CurrentExam.ExamCode, settings, backupOnLock, DataCharset);
    } catch (...) {
        // On failure the dialog stays open and no global state changes.
        ShowQueryError(SaveFailedMessage);
        return;
    }
    // The global is updated only after the save has succeeded.
    DataBackupOnLock = backupOnLock;
    // CurrentExam is reloaded first so that the caption built next shows the saved values.
    LoadCurrentExamInfo(YearConnection);
    dataHost().setCaption(MainWindowCaption());
    dataHost().updateMenuState();
    accept();
}
