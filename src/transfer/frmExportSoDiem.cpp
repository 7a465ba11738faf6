/*
 * Collects the choices for moving exam marks into the school's grade book and runs that move in
 * two stages. Construction loads the lists once through LoadData. Mark kinds fill cboKieuDiem,
 * whose handler lists that kind's columns. Groups fill cboDSNhom, with their codes kept at the
 * same index in m_groupCodes. cboDSNhom_Click lists the chosen group's subjects, keeping
 * m_listedSubjects parallel to the list rows. cmdOK_Click reads a TransferRequest from the widgets
 * and has PrepareTransfer build a plan. It refuses or asks according to the plan's outcome, then
 * WriteTransfer writes it. Meanwhile m_running ignores further clicks and makes done() cancel
 * instead of closing.
 */
#include "transfer/frmExportSoDiem.h"

#include "common/DataFont.h"
#include "common/Localization.h"
#include "common/Messages.h"
#include "common/ProgressBar.h"
#include "common/RecordsetHelpers.h"
#include "common/SmallHelpers.h"
#include "data/ExamGroupList.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"

#include <QDate>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;
using namespace gradebook;

namespace {

// Each message ends in the message box's markup, whose buttons set what ShowMessage returns; only
// the results of Confirm and ReplaceQuestion are checked, against ResultYes.
const QString NoYearData
    = u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s;
const QString NoMarks = u"Bạn chưa nhập điểm thi.<ix><bo Đóng>"_s;
const QString NoGroups = u"Bạn chưa nhập danh sách nhóm dự thi.<ix><bo Đóng>"_s;
const QString NoGroupSubjects = u"Bạn chưa thực hiện việc phân công môn thi cho từng nhóm.<ix><bo Đóng>"_s;
const QString NoMarkKinds = u"Chưa tồn tại danh sách kiểu điểm của hệ thống.<br>Bạn hãy kiểm tra lại bằng chương "
                            u"trình <b>Quorvel<nb><ix><bo Đóng>"_s;
const QString NotNumberLimit = u"Phải nhập giá trị kiểu số.<ix><bo Đóng>"_s;
const QString NotNumberCoefficient = u"Giá trị hệ số điểm phải là kiểu số.<ix><bo Đóng>"_s;
const QString NoSubjectTicked = u"Bạn phải chọn môn thi để chuyển điểm.<ix><bo Đóng>"_s;
const QString NoCoefficient = u"Bạn phải nhập hệ số chuyển điểm.<ix><bo Đóng>"_s;
const QString BadCoefficient = u"Giá trị hệ số không hợp lệ.<ix><bo Đóng>"_s;
const QString NoLimit = u"Bạn phải nhập giá trị điểm giới hạn điều kiện chuyển.<ix><bo Đóng>"_s;
const QString BadLimit = u"Giá trị điểm giới hạn không hợp lệ.<ix><bo Đóng>"_s;
const QString LimitAbove10 = u"Nhập giá trị điểm giới hạn nhỏ hơn hoặc bằng 10. <ix><bo Đóng>"_s;
const QString Confirm = u"Việc cập nhật điểm là <b>không thể thay đổi lại<nb>.<br>Bạn có chắc chắn thực hiện "
                        u"không?<iq><by Thực hiện><bn Không>"_s;
const QString NoExamMarks = u"Các học sinh có trong sổ điểm chưa được nhập điểm nào.<ix><bo Đóng>"_s;
const QString NoneMatchFilter = u"Không có học sinh nào có điểm thoả mãn bộ lọc !<b><bo Đồ&ng ý><nb><ii>"_s;
const QString NoColumns = u"Kiểu điểm này không có cột điểm nào để chuyển điểm vào.<ix><bo Đóng>"_s;
constexpr int HelpContext = 23;

// Both counts come from the plan and the request, so with plan.overMaximum 4 and a kind maximum of
// 10 the text names 4 marks above 10.
QString OverMaximum(qint64 marks, double maxValue)
{
    return u"Có <b>"_s + QString::number(marks) + u"<nb> giá trị điểm sau khi nhân hệ số vượt quá điểm tối đa <b>"_s
        + QString::number(maxValue)
        + u"<nb> của kiểu điểm này.<br>Bạn hãy chọn <b>Gán giá trị 10 nếu điểm vượt quá "
          u"10<nb> hoặc giảm hệ số chuyển.<ix><bo Đóng>"_s;
}

QString ReplaceQuestion(qint64 marks)
{
    return u"Đã có <b>"_s + QString::number(marks)
        + u"<nb> giá trị điểm trong sổ điểm ở cột điểm này. <br> Nếu đồng ý chuyển điểm, các điểm này sẽ bị ghi "
          u"đè lên !<b><by Đồ&ng ý><bn &Thoát><nb><iq>"_s;
}

QString Done(qint64 marks)
{
    return u"Đã chuyển xong <b>"_s + QString::number(marks) + u"<nb> giá trị điểm.<ii><bo Đóng>"_s;
}

// A null stored value gives an empty text instead of being decoded; other values are decoded from
// DataCharset for display.
QString Decoded(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

} // namespace

frmExportSoDiem::frmExportSoDiem(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    // Point sizes with decimals, which the .ui file cannot hold.
    QFont base = font();
    base.setPointSizeF(8.25);
    setFont(base);
    QFont year = lblNienKhoa->font();
    year.setPointSizeF(9.75);
    lblNienKhoa->setFont(year);
    // Fixed at the larger of the designed size and the hint after the font change, so the bigger
    // fonts cannot clip the layout.
    setFixedSize(sizeHint().expandedTo(size()));
    SetupDateBox(dtNgayChuyen);
    connect(cboDSNhom, &QComboBox::currentIndexChanged, this, &frmExportSoDiem::cboDSNhom_Click);
    connect(cboKieuDiem, &QComboBox::currentIndexChanged, this, &frmExportSoDiem::cboKieuDiem_Click);
    connect(cboFilter, &QComboBox::currentIndexChanged, this, &frmExportSoDiem::cboFilter_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmExportSoDiem::cmdHelp_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExportSoDiem::cmdCancel_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmExportSoDiem::cmdOK_Click);
    // The filter lets eventFilter screen the keys typed into these two number boxes and check them
    // when focus leaves.
    for (QLineEdit* box : {txtHeso, txtFilter})
        box->installEventFilter(this);
    // Both options start greyed, which counts as ticked; the first click
    // switches one off, later clicks on and off.
    for (QCheckBox* box : {chkLamtron, chkDiem10}) {
        box->setCheckState(Qt::PartiallyChecked);
        connect(box, &QCheckBox::clicked, this, [box] {
            // Qt has already advanced the tristate box from PartiallyChecked to Checked when
            // clicked fires, so the first click is forced to Unchecked; afterwards the box is
            // two-state and this branch never runs again.
            if (box->isTristate()) {
                box->setTristate(false);
                box->setCheckState(Qt::Unchecked);
            }
        });
    }
    Form_Load();
}

// An untouched, greyed box therefore sends true into request.rounding and request.cap.
bool frmExportSoDiem::Ticked(const QCheckBox* box)
{
    return box->checkState() != Qt::Unchecked;
}

void frmExportSoDiem::Form_Load()
{
    ApplyDataFont(this, DataFont.name, int(DataFont.size));
    {
        // With signals blocked, filling cboFilter leaves index 0 unannounced and
        // setCurrentIndex(0) changes nothing, which is why cboFilter_Click is called directly to
        // hide txtFilter.
        const QSignalBlocker quietColumns(cboSocotdiem);
        const QSignalBlocker quietFilter(cboFilter);
        cboSocotdiem->clear();
        cboFilter->clear();
        cboFilter->addItems({u"(Mọi giá trị điểm)"_s, u">"_s, u">="_s, u"="_s, u"<="_s, u"<"_s});
    }
    dtNgayChuyen->setDate(QDate::currentDate());
    prgOK->setVisible(false);
    lblWait->setVisible(false);
    cboFilter->setCurrentIndex(0);
    cboFilter_Click();
    cboHK->clear();
    cboHK->addItems({u"Học kỳ 1"_s, u"Học kỳ 2"_s});
    cboHK->setCurrentIndex(0);
    lblNienKhoa->setText(u"Năm học: "_s + CurrentSchoolYear);
    cboLoaiDiem->clear();
    // Each status's text is shown and its number kept as item data; ReadRequest sends the chosen
    // item's number as request.status, and index 0 makes the first the default.
    const std::pair<QString, int> statuses[] = {{u"Chính thức"_s, 3},
                                                {u"Chính thức cố định"_s, 10},
                                                {u"Chưa chính thức"_s, 2},
                                                {u"Tạm thời"_s, 1},
                                                {u"Huỷ"_s, 0}};
    for (const auto& [text, code] : statuses)
        cboLoaiDiem->addItem(text, code);
    cboLoaiDiem->setCurrentIndex(0);
    // blLoad becomes true only after every list loaded, so callers can test it once the
    // constructor returns.
    blLoad = LoadData();
}

bool frmExportSoDiem::LoadData()
{
    // Held in an optional so each refusal can drop the hourglass before its message box appears.
    std::optional<HourglassCursor> busy(std::in_place);
    const auto refuse = [&busy](const QString& message) {
        busy.reset();
        ShowMessage(ProductTitle(), message);
        return false;
    };
    // The checks run in this order, so the first thing missing decides the single message shown.
    if (!YearConnection.isOpen())
        return refuse(NoYearData);
    QList<ExamGroupEntry> groups;
    try {
        if (!HasExamMarks(YearConnection))
            return refuse(NoMarks);
        groups = ReadExamGroupList(YearConnection, ExamGroupOrder::AsEntered);
        if (groups.isEmpty())
            return refuse(NoGroups);
        m_subjects = LoadGroupSubjects(YearConnection);
        if (m_subjects.isEmpty())
            return refuse(NoGroupSubjects);
        m_kinds = LoadMarkKinds(YearConnection);
        if (m_kinds.isEmpty())
            return refuse(NoMarkKinds);
    } catch (const db::DbException&) {
        const ErrorInfo error = CaptureError();
        busy.reset();
        ReportBatchOpenFailure(error, true);
        return false;
    } catch (...) {
        const ErrorInfo error = CaptureError();
        busy.reset();
        ShowErrorNumber(error, this, u"LoadData"_s);
        return false;
    }
    // The combos are filled only after all four reads succeeded; a refusal leaves them as they
    // were.
    cboKieuDiem->clear();
    for (const MarkKind& k : std::as_const(m_kinds))
        cboKieuDiem->addItem(Decoded(k.name));
    cboKieuDiem->setCurrentIndex(0);
    cboKieuDiem_Click();
    {
        // Blocked so cboDSNhom_Click cannot run while m_groupCodes is only partly filled; the one
        // call after the block lists the first group's subjects.
        const QSignalBlocker quiet(cboDSNhom);
        cboDSNhom->clear();
        m_groupCodes.clear();
        for (const ExamGroupEntry& g : std::as_const(groups)) {
            m_groupCodes << g.code;
            cboDSNhom->addItem(Decoded(g.name));
        }
        cboDSNhom->setCurrentIndex(0);
    }
    cboDSNhom_Click();
    return true;
}

// The list and m_listedSubjects are rebuilt together, row i matching entry i; an index outside
// m_groupCodes, as with an empty combo, leaves both empty. Group codes match without regard to
// case.
void frmExportSoDiem::cboDSNhom_Click()
{
    lstDSMon->clear();
    m_listedSubjects.clear();
    const int index = cboDSNhom->currentIndex();
    if (index < 0 || index >= m_groupCodes.size())
        return;
    const QString group = m_groupCodes.at(index);
    for (const GroupSubject& s : std::as_const(m_subjects)) {
        if (s.group.compare(group, Qt::CaseInsensitive) != 0)
            continue;
        auto* item = new QListWidgetItem(Decoded(s.name), lstDSMon);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_listedSubjects << s.subject;
    }
}

// A kind with 3 columns offers "1", "2" and "3"; none is selected, which ReadRequest reads as
// column 1.
void frmExportSoDiem::cboKieuDiem_Click()
{
    const QSignalBlocker quiet(cboSocotdiem);
    cboSocotdiem->clear();
    const int index = cboKieuDiem->currentIndex();
    if (index < 0 || index >= m_kinds.size())
        return;
    for (int column = 1; column <= m_kinds.at(index).columns; ++column)
        cboSocotdiem->addItem(QString::number(column));
    cboSocotdiem->setCurrentIndex(-1);
}

// Index 0 means no comparison and hides txtFilter; choosing an operator shows the box emptied, and
// ReadRequest reads a limit only while it is shown.
void frmExportSoDiem::cboFilter_Click()
{
    if (cboFilter->currentIndex() <= 0) {
        txtFilter->setVisible(false);
        return;
    }
    txtFilter->setVisible(true);
    txtFilter->clear();
}

bool frmExportSoDiem::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr || (box != txtHeso && box != txtFilter))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Keys without a character (arrows, Delete, Tab) edit or move as usual.
        if (typed.size() != 1 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0)
            return QDialog::eventFilter(watched, event);
        // Backspace becomes the character '\b' so FilterTypedKey can judge it like a typed
        // character.
        const QChar c = key->key() == Qt::Key_Backspace ? QChar(u'\b') : typed.at(0);
        // Enter, Tab and Escape keep their dialog meaning.
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == QChar(0x1b))
            return QDialog::eventFilter(watched, event);
        // FilterTypedKey judges the key against the box's current text: Accept lets it in, Drop
        // swallows it, Replace makes the key the whole text with the cursor after it, unless the
        // box is read-only.
        switch (FilterTypedKey(box->text(), c)) {
        case KeyAction::Accept: return QDialog::eventFilter(watched, event);
        case KeyAction::Drop: return true;
        case KeyAction::Replace:
            if (!box->isReadOnly()) {
                box->setText(QString(c));
                box->setCursorPosition(1);
            }
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only focus moved by Tab, mouse or shortcut is checked; the check waits one event-loop
        // turn so the move completes before any message box takes focus and the box takes it back.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason
            || reason == Qt::ShortcutFocusReason)
            QTimer::singleShot(0, this, [this, box] { ValidateNumberBox(box); });
    }
    return QDialog::eventFilter(watched, event);
}

void frmExportSoDiem::ValidateNumberBox(QLineEdit* box)
{
    // Hidden, blank and decimal texts pass here; a blank box is refused later by ReadRequest with
    // its own message.
    if (!box->isVisible() || box->text().trimmed().isEmpty() || ParseDecimal(box->text()))
        return;
    ShowMessage(ProductTitle(), box == txtHeso ? NotNumberCoefficient : NotNumberLimit);
    box->setFocus();
}

void frmExportSoDiem::cmdHelp_Click()
{
    dialogs::ShowHelp(HelpContext, this);
}

void frmExportSoDiem::cmdCancel_Click()
{
    reject();
}

// Checks run as subjects, coefficient, limit, list choices, then columns; the first failure
// returns false, and request may already hold some fields.
bool frmExportSoDiem::ReadRequest(TransferRequest& request)
{
    request.subjects.clear();
    for (int i = 0; i < lstDSMon->count() && i < m_listedSubjects.size(); ++i)
        if (lstDSMon->item(i)->checkState() == Qt::Checked)
            request.subjects << m_listedSubjects.at(i);
    if (request.subjects.isEmpty()) {
        ShowMessage(ProductTitle(), NoSubjectTicked);
        return false;
    }
    const NumberReading coefficient = ReadCoefficient(txtHeso->text());
    if (coefficient.reading != Reading::Value) {
        ShowMessage(ProductTitle(), coefficient.reading == Reading::Blank ? NoCoefficient : BadCoefficient);
        return false;
    }
    request.coefficient = coefficient.value;
    // The filter's index is cast straight to Comparison, so the operators' order in Form_Load has
    // to follow the enum's; -1 becomes 0.
    request.comparison = Comparison(std::max(0, cboFilter->currentIndex()));
    request.limit = 0;
    // Without a shown box and a comparison the limit stays 0. Blank, malformed and any other
    // rejected reading each give their own message.
    if (!txtFilter->isHidden() && request.comparison != Comparison::None) {
        const NumberReading limit = ReadLimit(txtFilter->text());
        if (limit.reading != Reading::Value) {
            ShowMessage(ProductTitle(),
                        limit.reading == Reading::Blank           ? NoLimit
                            : limit.reading == Reading::Malformed ? BadLimit
                                                                  : LimitAbove10);
            return false;
        }
        request.limit = limit.value;
    }
    const int group = cboDSNhom->currentIndex();
    const int kind = cboKieuDiem->currentIndex();
    // Out-of-range choices refuse without a message.
    if (group < 0 || group >= m_groupCodes.size() || kind < 0 || kind >= m_kinds.size())
        return false;
    request.group = m_groupCodes.at(group);
    request.kind = m_kinds.at(kind);
    // No column chosen: the first.
    const int column = cboSocotdiem->currentText().toInt();
    request.column = column == 0 ? 1 : column;
    if (request.kind.columns < 1) {
        ShowMessage(ProductTitle(), NoColumns);
        return false;
    }
    // The first semester item sends 1, any other 2.
    request.semester = cboHK->currentIndex() == 0 ? 1 : 2;
    request.status = cboLoaiDiem->currentData().toInt();
    request.rounding = Ticked(chkLamtron);
    request.cap = Ticked(chkDiem10);
    return true;
}

void frmExportSoDiem::EndRun()
{
    lblWait->setVisible(false);
    prgOK->setVisible(false);
}

void frmExportSoDiem::cmdOK_Click()
{
    // A click arriving while a run is being written is ignored.
    if (m_running)
        return;
    TransferRequest request;
    // A refused input or confirmation also hides what a former run showed.
    if (!ReadRequest(request) || ShowMessage(ProductTitle(), Confirm) != msgbox::ResultYes) {
        EndRun();
        return;
    }
    // Set before preparing, so it holds the chosen kind's maximum even when the run is then
    // refused.
    MaxValueKieuDiem = float(request.kind.maxValue);
    lblWait->setVisible(true);
    // Repainted at once so the label shows before the blocking preparation starts.
    lblWait->repaint();
    std::optional<HourglassCursor> busy(std::in_place);
    TransferPlan plan;
    try {
        plan = PrepareTransfer(YearConnection, request);
    } catch (...) {
        const ErrorInfo error = CaptureError();
        busy.reset();
        ReportBatchOpenFailure(error, true);
        EndRun();
        return;
    }
    busy.reset();
    const auto refuse = [this](const QString& message) {
        lblWait->setVisible(false);
        ShowMessage(ProductTitle(), message);
    };
    // Every outcome except Ready stops before anything is written; NoMarks also hides the bar,
    // while the others only hide the waiting label.
    switch (plan.outcome) {
    case PlanOutcome::Ready: break;
    case PlanOutcome::NoColumns: return refuse(NoColumns);
    case PlanOutcome::NoMarks: EndRun(); return refuse(NoExamMarks);
    case PlanOutcome::LimitAbove10: return refuse(LimitAbove10);
    case PlanOutcome::NoneMatchFilter: return refuse(NoneMatchFilter);
    case PlanOutcome::OverMaximum: return refuse(OverMaximum(plan.overMaximum, request.kind.maxValue));
    }
    // Marks already in the chosen column are replaced only after a yes; a no leaves the grade book
    // untouched.
    if (plan.replaced > 0 && ShowMessage(ProductTitle(), ReplaceQuestion(plan.replaced)) != msgbox::ResultYes) {
        lblWait->setVisible(false);
        return;
    }
    busy.emplace();
    lblWait->setVisible(false);
    // Raised before writing so that done() cancels the bar instead of closing the dialog mid-run.
    m_running = true;
    bool written = false;
    try {
        // The dialog's bar follows the marks being written.
        ProgressOnBar onBar(*prgOK);
        written = WriteTransfer(YearConnection, request, plan);
    } catch (...) {
        // Cleared before the error message so a close during or after it closes normally.
        m_running = false;
        const ErrorInfo error = CaptureError();
        busy.reset();
        ShowErrorNumber(error, this, u"cmdOK_Click"_s);
        EndRun();
        return;
    }
    m_running = false;
    busy.reset();
    // A false result ends quietly, only hiding the progress display.
    if (!written) {
        EndRun();
        return;
    }
    // The count reported is the number of marks in the plan.
    ShowMessage(ProductTitle(), Done(plan.marks.size()));
}

void frmExportSoDiem::done(int result)
{
    // Closing while marks are written stops the run (rolled back); the
    // dialog closes with the next request.
    if (m_running) {
        // Returning without QDialog::done keeps the dialog open; the cancelled bar is what stops
        // the write.
        prgOK->cancel();
        return;
    }
    QDialog::done(result);
    // After closing, the form is also removed from the Forms registry if it is still listed there.
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
