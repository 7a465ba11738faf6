/*
 * Lets the user pick an exam group and either every subject or a ticked subset of them, then
 * prints the current report's bag printout for that choice. The constructor reads the groups,
 * finds the chosen group's code by its position in the combo and reads the group's bags. Changing
 * the group reads its subjects and bags again. The subject button hands frmDSTuibt the subject
 * rows and the addresses of strVitri, strMon and nMon, which chosenSubjectRows later reads as a
 * positional choice. maNhom, rsMamon and rsTbt are shared by all handlers and are read again
 * before each use.
 */
#include "anonymise/frmChonNMinTuibaithi.h"

#include "anonymise/PositionalChoice.h"
#include "anonymise/frmDSTuibt.h"
#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/print/VP.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"

using namespace Qt::StringLiterals;
using namespace bagprintouts;

namespace {

const QString NoGroup = u"Chưa nhập nhóm thi !<bo Đó&ng><ix>"_s;
const QString GroupLookupFailed = u"Lỗi ở Function LmaNhom trong frmChonNMinTuibaithi ! <b><bo Đó&ng><nb><ix>"_s;
const QString NoSubject = u"Nhóm này chưa chọn môn thi ! <b><bo Đó&ng><nb><ix>"_s;
const QString SubjectReadFailed = u"Lỗi trong Function DSMamon trong frmChonNMinTuibaithi ! <b><bo Đó&ng><nb><ix>"_s;
const QString NoBags = u"Các môn chưa mã hoá túi bài thi! <b><bo Đó&ng><nb><ix>"_s;
const QString ChooseAgain = u"Bạn hãy chọn lại môn thi ! <b><bo Đó&ng><nb><ix>"_s;
const QString NothingChosen = u"Bạn chưa chọn môn thi ! <b><bo Đó&ng><nb><ix>"_s;
const QString PrintFailed = u"Lỗi trong Function PrintMain trong frmChonNMinTuibaithi ! <b><bo Đó&ng><nb><ix>"_s;

// A Null value shows as an empty string; any other value is decoded from the data charset.
QString shown(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

} // namespace

frmChonNMinTuibaithi::frmChonNMinTuibaithi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    connect(cboNhom, &QComboBox::activated, this, [this](int) { cboNhom_Click(); });
    // While the load runs, isLoaded is false, so setting optAll does not enable the button; it
    // stays disabled until the user picks optOnly after a good load.
    connect(optOnly, &QRadioButton::toggled, this, [this](bool on) {
        if (isLoaded)
            cmdChonmon->setEnabled(on);
    });
    connect(cmdChonmon, &QPushButton::clicked, this, &frmChonNMinTuibaithi::cmdChonmon_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmChonNMinTuibaithi::cmdOk_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    // The load.
    isLoaded = false;
    ApplyDataFont(this, DataFont.name, 10);
    optAll->setChecked(true);
    cmdChonmon->setEnabled(false);
    setWindowTitle(DialogCaption(CurrentReportCode));
    // A refused report leaves OK disabled and isLoaded false, so every handler stays idle.
    if (!PrintoutAllowedNow(CurrentReportCode)) {
        cmdOk->setEnabled(false);
        return;
    }
    if (!LoadGroups() || !LmaNhom()) {
        cmdOk->setEnabled(false);
        return;
    }
    // A failed or empty bag read only disables OK; the dialog still counts as loaded, so changing
    // the group can retry.
    cmdOk->setEnabled(LoadBagTable());
    isLoaded = true;
}

// Combo entry k is m_groups[k], which LmaNhom relies on; a read error is reported here and gives
// false.
bool frmChonNMinTuibaithi::LoadGroups()
{
    try {
        m_groups = ReadGroups(YearConnection);
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"LoadGroups"_s);
        return false;
    }
    cboNhom->clear();
    if (m_groups.empty()) {
        ShowMessage(ProductTitle(), NoGroup);
        return false;
    }
    for (const Group& group : m_groups)
        cboNhom->addItem(shown(group.name));
    cboNhom->setCurrentIndex(0);
    return true;
}

bool frmChonNMinTuibaithi::LmaNhom()
{
    // Entry k of the list is group k: the code is found by position, so two
    // groups of one name, or a name with a quote, are told apart.
    maNhom.clear();
    const int index = cboNhom->currentIndex();
    // An empty combo gives index -1, which is caught here.
    if (index < 0 || index >= int(m_groups.size())) {
        ShowMessage(ProductTitle(), GroupLookupFailed);
        return false;
    }
    maNhom = m_groups[size_t(index)].code;
    return true;
}

// On a read error rsMamon is emptied, so subjects of a previous group never stay behind.
bool frmChonNMinTuibaithi::DSMonhoc()
{
    rsMamon.clear();
    try {
        rsMamon = ReadGroupSubjects(YearConnection, maNhom);
    } catch (...) {
        rsMamon.clear();
        ShowQueryError(SubjectReadFailed);
        return false;
    }
    if (rsMamon.empty()) {
        ShowMessage(ProductTitle(), NoSubject);
        return false;
    }
    return true;
}

// Errors are captured without a message; false covers both a failed read and a group with no bags,
// and each caller decides what to show.
bool frmChonNMinTuibaithi::LoadBagTable()
{
    rsTbt.clear();
    try {
        rsTbt = ReadGroupBags(YearConnection, maNhom);
    } catch (...) {
        CaptureError();
        rsTbt.clear();
        return false;
    }
    return !rsTbt.empty();
}

// The upper-cased codes record which subject rows a positional choice was made over.
QStringList frmChonNMinTuibaithi::subjectCodes() const
{
    QStringList codes;
    for (const Subject& subject : rsMamon)
        codes << subject.code.toUpper();
    return codes;
}

void frmChonNMinTuibaithi::cboNhom_Click()
{
    if (!isLoaded)
        return;
    // A failed group lookup leaves OK as it was; a failed subject read disables it.
    if (!LmaNhom())
        return;
    if (!DSMonhoc()) {
        cmdOk->setEnabled(false);
        return;
    }
    if (LoadBagTable()) {
        cmdOk->setEnabled(true);
    } else {
        cmdOk->setEnabled(false);
        ShowMessage(ProductTitle(), NoBags);
    }
}

void frmChonNMinTuibaithi::cmdChonmon_Click()
{
    if (!isLoaded || !cmdChonmon->isEnabled())
        return;
    if (!DSMonhoc() || !LoadBagTable())
        return;
    std::vector<frmDSTuibt::Row> rows;
    rows.reserve(rsMamon.size());
    for (const Subject& subject : rsMamon)
        rows.push_back({shown(subject.name), !BagsOf(rsTbt, subject.code).empty()});
    // Recorded when the list is shown, so a later change in the subjects makes the choice void.
    m_choiceSubjects = subjectCodes();
    frmDSTuibt* list = Forms::get<frmDSTuibt>();
    list->fill(maNhom, QString(), rows, {&strVitri, &strMon, &nMon});
    list->exec();
}

void frmChonNMinTuibaithi::cmdOk_Click()
{
    if (!isLoaded || !cmdOk->isEnabled())
        return;
    if (DSMonhoc())
        PrintMain();
}

// An empty vector stands for "all" here, and nullopt for a refusal, which has already been shown
// to the user.
std::optional<std::vector<int>> frmChonNMinTuibaithi::chosenSubjectRows()
{
    if (optAll->isChecked())
        return std::vector<int>{};
    // A choice counts only for the group and the very subject rows it was
    // made over: it is positional.
    if (TrimBlanks(maNhom) != TrimBlanks(frmDSTuibt::strManhom) || m_choiceSubjects != subjectCodes()
        || strVitri.size() != qsizetype(rsMamon.size())) {
        ShowMessage(ProductTitle(), ChooseAgain);
        return std::nullopt;
    }
    if (strMon.isEmpty()) {
        ShowMessage(ProductTitle(), NothingChosen);
        return std::nullopt;
    }
    return positionalchoice::ChosenRows(strVitri, strMon);
}

bool frmChonNMinTuibaithi::PrintMain()
{
    // The report and its permission are checked again at print time, not only at load.
    const std::optional<BagReport> report = ReportForCode(CurrentReportCode);
    if (!report || !PrintoutAllowedNow(CurrentReportCode))
        return false;
    std::vector<SubjectPage> pages;
    {
        // The busy cursor covers only the reads, so a refusal message below appears without it.
        HourglassCursor busy;
        if (!DSMonhoc() || !LoadBagTable())
            return false;
    }
    const std::optional<std::vector<int>> rows = chosenSubjectRows();
    if (!rows) {
        // A refusal leaves the print window as it was and the dialog on screen.
        if (!isVisible()) {
            setModal(false);
            show();
        }
        return false;
    }
    // With "all" ticked, nullopt is passed so that every subject is printed.
    pages = SubjectPages(rsMamon, rsTbt, optAll->isChecked() ? std::nullopt : rows);

    HourglassCursor busy;
    // The dialog is hidden while printing; the failed callback shows it again only when no print
    // window is open.
    hide();
    const auto failed = [this] {
        ShowQueryError(PrintFailed);
        // Without a print window to come back from, the dialog comes back.
        if (!Forms::find<frmPrint>()) {
            setModal(false);
            show();
        }
    };
    printrun::PrintRun run{printrun::Readout::Tight, failed};
    run.keptFailed = printrun::MessageFailure(PrintFailed);
    return printrun::Print(run, [&](frmPrint& p) {
        // The group name printed is the combo's current text.
        DrawBagPrintout(*p.VP, *report, cboNhom->currentText(), pages, DataFont, [&p] { p.PrintHeaderText(); });
    });
}

void frmChonNMinTuibaithi::done(int result)
{
    // OK hides the dialog itself; Huỷ lệnh, Esc and the close box unload it.
    QDialog::done(result);
    // Unloads only a form that is still loaded, and only on rejection.
    if (result == QDialog::Rejected && Forms::isLoaded(this))
        Forms::unload(this);
}
