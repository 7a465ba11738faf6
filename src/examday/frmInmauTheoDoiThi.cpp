/*
 * Prints the exam-form sheets named by CurrentReportCode for one group and subject, over all rooms
 * or a ticked set of rooms. Form_Load opens the group recordset and fills the group list.
 * cmbNhom_Click moves rs_Nhomthi to the chosen entry and, for a new group, reads its subjects into
 * rs_Monthi and resets strPhongThi to no room ticked. UpdateOkState enables OK only while the
 * shown subjects belong to the chosen group; cmdOK_Click takes the subject code and PrintMain
 * reads and draws the forms. After a print or a failure, Timer1 polls every 100 ms and shows the
 * dialog again, modal, once no print window is left.
 */
#include "examday/frmInmauTheoDoiThi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "examday/ExamFormChoices.h"
#include "examday/frmDSPhongThi.h"
#include "platform/forms/Forms.h"
#include "platform/print/VP.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString NoExamOpen
    = u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s;
const QString GroupReadFailed = u"Lỗi lấy danh sách nhóm thi! <bo &Đóng><ie>"_s;
const QString NoGroup = u"Chưa nhập danh sách nhóm thi! <bo &Đóng><ii>"_s;
const QString SubjectReadFailed = u"Lỗi lấy danh sách môn thi!<bo &Đóng><ie>"_s;
const QString NoSubject = u"Chưa nhập danh sách môn thi! <bo &Đóng><ii>"_s;
const QString NoRoomChosen = u"Bạn phải chọn ít nhất một phòng để in! <bo Đ&óng><ii>"_s;
const QString EmptyRooms = u"Một số phòng không có học sinh nào đăng ký dự thi!<ix><bo Đóng>"_s;

constexpr int TimerPeriod = 100;

// Null stored values become empty text; any other value is decoded from the data character set.
QString shown(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

} // namespace

frmInmauTheoDoiThi::frmInmauTheoDoiThi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    // Timer1 is started whenever OK has left the dialog hidden, after a print or a failure;
    // Timer1_Timer stops it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    connect(Timer1, &QTimer::timeout, this, &frmInmauTheoDoiThi::Timer1_Timer);
    connect(cmbNhom, &QComboBox::activated, this, &frmInmauTheoDoiThi::cmbNhom_Click);
    connect(cmbMon, &QComboBox::currentIndexChanged, this, &frmInmauTheoDoiThi::UpdateOkState);
    connect(optAll, &QRadioButton::toggled, this, [this](bool on) { cmdChooseRooms->setEnabled(!on); });
    connect(cmdChooseRooms, &QPushButton::clicked, this, &frmInmauTheoDoiThi::cmdChooseRooms_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmInmauTheoDoiThi::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Everything is loaded in the constructor; the caller checks blLoad afterwards.
    Form_Load();
}

frmInmauTheoDoiThi::~frmInmauTheoDoiThi()
{
    IgnoreFailure([this] {
        CloseRecordset(rs_Monthi);
        CloseRecordset(rs_Nhomthi);
    });
}

void frmInmauTheoDoiThi::Form_Load()
{
    ApplyDataFont(this, DataFont.name, 10);
    if (!DataFont.name.isEmpty()) {
        QFont font = cmbNhom->font();
        font.setFamily(DataFont.name);
        cmbNhom->setFont(font);
        cmbMon->setFont(font);
    }
    setWindowTitle(examforms::DialogCaption(CurrentReportCode));
    // Clearing the previous group code makes the first cmbNhom_Click read that group's subjects.
    strMaNhomTruoc.clear();
    // blLoad becomes true only after the groups are listed and the first one shown; every early
    // return leaves it false.
    blLoad = false;
    UpdateOkState();

    if (!YearConnection.isOpen()) {
        ShowMessage(ProductTitle(), NoExamOpen);
        return;
    }
    HourglassCursor busy;
    try {
        // A stable order: entry k of the list stays record k + 1.
        if (!OpenFormGroups(rs_Nhomthi, YearConnection)) {
            ShowMessage(ProductTitle(), GroupReadFailed);
            return;
        }
        if (IsRecordsetEmpty(rs_Nhomthi)) {
            ShowMessage(ProductTitle(), NoGroup);
            return;
        }
        cmbNhom->clear();
        for (rs_Nhomthi->moveFirst(); !rs_Nhomthi->eof(); rs_Nhomthi->moveNext())
            cmbNhom->addItem(shown(rs_Nhomthi->value(u"TenNhom"_s)));
        cmbNhom->setCurrentIndex(0);
        cmbNhom_Click();
        blLoad = true;
    } catch (...) {
        // Any other failure is shown as a numbered error, and blLoad stays false.
        ShowErrorNumber(CaptureError(), this, u"Form_Load"_s);
    }
}

// Reads the record at rs_Nhomthi's current position, so it depends on cmbNhom_Click having moved
// there. It gives empty text when there is no record or the cursor is past the end.
QString frmInmauTheoDoiThi::CodeOfChosenGroup() const
{
    if (IsRecordsetEmpty(rs_Nhomthi) || rs_Nhomthi->eof())
        return {};
    return rs_Nhomthi->value(u"MaNhom"_s).toString();
}

int frmInmauTheoDoiThi::RoomCountOfChosenGroup() const
{
    if (IsRecordsetEmpty(rs_Nhomthi) || rs_Nhomthi->eof())
        return 0;
    // A group whose room count is empty has no rooms.
    const QVariant count = rs_Nhomthi->value(u"SLPhongthi"_s);
    // Negative counts are taken as 0, so the room-choice string is never given a negative length.
    return count.isNull() ? 0 : std::max(0, ToLong(count));
}

void frmInmauTheoDoiThi::cmbNhom_Click()
{
    try {
        const int index = cmbNhom->currentIndex();
        if (IsRecordsetEmpty(rs_Nhomthi) || index < 0 || index >= rs_Nhomthi->recordCount())
            return;
        // Positions are 1-based: list entry 0 is record 1.
        rs_Nhomthi->setAbsolutePosition(index + 1);
        const QString group = CodeOfChosenGroup();
        if (group == strMaNhomTruoc) {
            UpdateOkState();
            return; // the same group: its subject and rooms stay as chosen
        }
        // Subjects are opened into a local recordset. A failed or empty read therefore keeps
        // rs_Monthi and m_subjectsOf on the earlier group, and UpdateOkState then finds them not
        // matching.
        RecordsetPtr subjects;
        if (!OpenFormSubjects(subjects, YearConnection, group)) {
            // A failed read returns before strMaNhomTruoc changes, so choosing the group again
            // tries the read again.
            ShowMessage(ProductTitle(), SubjectReadFailed);
            UpdateOkState();
            return;
        }
        if (IsRecordsetEmpty(subjects)) {
            // With no subjects, the old list stays and OK stays disabled. strMaNhomTruoc still
            // moves on below, so choosing this group again does not read again.
            ShowMessage(ProductTitle(), NoSubject);
        } else {
            CloseRecordset(rs_Monthi);
            rs_Monthi = std::move(subjects);
            m_subjectsOf = group;
            // currentIndexChanged is blocked while the list is refilled; UpdateOkState runs once
            // at the end instead.
            const QSignalBlocker quiet(cmbMon);
            cmbMon->clear();
            for (rs_Monthi->moveFirst(); !rs_Monthi->eof(); rs_Monthi->moveNext())
                cmbMon->addItem(shown(rs_Monthi->value(u"Tenmon"_s)));
            rs_Monthi->moveFirst();
            cmbMon->setCurrentIndex(0);
        }
        // There is one '0' per room, so a new group starts with no room ticked: 12 rooms give
        // twelve '0' characters.
        strPhongThi = QString(RoomCountOfChosenGroup(), u'0');
        strMaNhomTruoc = group;
        UpdateOkState();
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"cmbNhom_Click"_s);
    }
}

void frmInmauTheoDoiThi::UpdateOkState()
{
    // The forms need a subject of the chosen group: after a group without
    // subjects, or whose subjects could not be read, the list still shows
    // another group's.
    const QString group = CodeOfChosenGroup();
    const bool ready = !group.isEmpty() && group == m_subjectsOf && cmbMon->currentIndex() >= 0;
    cmdOK->setEnabled(ready);
}

void frmInmauTheoDoiThi::cmdChooseRooms_Click()
{
    frmDSPhongThi* list = Forms::get<frmDSPhongThi>();
    // The list is filled from strPhongThi on every open because it unloads itself when closed; a
    // cancelled list leaves strPhongThi as it was.
    list->fill(RoomCountOfChosenGroup(), strPhongThi);
    if (list->exec() == QDialog::Accepted)
        strPhongThi = list->roomChoice();
}

void frmInmauTheoDoiThi::cmdOK_Click()
{
    if (!cmdOK->isEnabled())
        return;
    hide();
    try {
        // The filter is cleared so that absolute position k + 1 matches list entry k.
        rs_Monthi->setFilter(QString());
        rs_Monthi->setAbsolutePosition(cmbMon->currentIndex() + 1);
        strMaMonThi = rs_Monthi->value(u"Mamon"_s).toString();
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"cmdOK_Click"_s);
        // The dialog is already hidden; Timer1 brings it back.
        Timer1->start(TimerPeriod);
        return;
    }
    PrintMain();
}

examforms::ExamFormChoice frmInmauTheoDoiThi::CurrentChoice() const
{
    examforms::ExamFormChoice choice;
    choice.groupCode = CodeOfChosenGroup();
    choice.groupName = cmbNhom->currentText();
    choice.subjectCode = strMaMonThi;
    choice.subjectName = cmbMon->currentText();
    choice.roomCount = RoomCountOfChosenGroup();
    choice.allRooms = optAll->isChecked();
    choice.roomChoice = strPhongThi;
    return choice;
}

void frmInmauTheoDoiThi::PrintMain()
{
    const examforms::ExamFormChoice choice = CurrentChoice();
    // This is checked before anything is read; the dialog comes back through Timer1.
    if (!choice.allRooms && !examforms::AnyRoomChosen(choice.roomChoice, choice.roomCount)) {
        ShowMessage(ProductTitle(), NoRoomChosen);
        Timer1->start(TimerPeriod);
        return;
    }
    const std::optional<examforms::ExamForm> form = examforms::FormForReportCode(CurrentReportCode);
    // A report code with no form prints nothing and only brings the dialog back.
    if (!form) {
        Timer1->start(TimerPeriod);
        return;
    }
    // Used both for a failed read and as the print run's failure: the dialog comes back and the
    // error is shown numbered under InMauPhongThi.
    const auto failed = [this] {
        Timer1->start(TimerPeriod);
        ShowErrorNumber(CaptureError(), this, u"InMauPhongThi"_s);
    };
    examforms::ExamFormRead read;
    try {
        HourglassCursor busy;
        read = examforms::ReadExamForms(YearConnection, *form, choice,
                                        [] { ReportBatchOpenFailure(CaptureError(), true); });
    } catch (...) {
        failed();
        return;
    }
    // Each run reports its rooms without candidates once.
    if (!read.emptyRooms.empty())
        ShowMessage(ProductTitle(), EmptyRooms);

    HourglassCursor busy;
    printrun::PrintRun run{printrun::Readout::Tight, failed};
    // prepare restarts Timer1 once a print window is being set up, so the dialog returns after
    // that window closes.
    run.prepare = [this](frmPrint&) { Timer1->start(TimerPeriod); };
    run.keptFailed = printrun::ErrorNumberFailure(this, u"InMauPhongThi"_s);
    printrun::Print(
        run, [&](frmPrint& p) { examforms::DrawExamForms(*p.VP, read.data, DataFont, [&p] { p.PrintHeaderText(); }); });
}

void frmInmauTheoDoiThi::Timer1_Timer()
{
    // While any print window is loaded, the dialog stays hidden and the timer keeps polling.
    if (Forms::find<frmPrint>())
        return;
    Timer1->stop();
    // The dialog is shown again modal to the whole application, with every choice kept.
    setWindowModality(Qt::ApplicationModal);
    show();
}

void frmInmauTheoDoiThi::done(int result)
{
    // OK hides the dialog itself; Cancel, Esc and the close box unload it
    // with its room list.
    QDialog::done(result);
    if (result == QDialog::Rejected) {
        // Stopping Timer1 first keeps a pending tick from showing the dialog again after it is
        // unloaded.
        Timer1->stop();
        if (frmDSPhongThi* list = Forms::find<frmDSPhongThi>())
            Forms::unload(list);
        if (Forms::isLoaded(this))
            Forms::unload(this);
    }
}
