/*
 * The shared base of the two bag printout dialogs: a group and then a subject are picked in two
 * combo boxes, the bags and papers read for that subject decide whether OK is enabled, and OK
 * builds one page per chosen bag and draws it into the print window. Loading runs LoadGroups,
 * LookUpGroup, LoadSubjects and LookUpSubject in that order, each only if the one before
 * succeeded, and isLoaded is set only at the end; the combo handlers do nothing until then. The
 * bag selection list lives in one function-local static, which SetBagSelectionList replaces and
 * which the choice button and PrintMain read. Chosen bags come either from every bag or from the
 * strVitri and strTuibt strings the list writes.
 */
#include "anonymise/BagPageDialog.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/print/VP.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/frmPrint.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using namespace bagpages;

namespace {

// A function-local static is built on its first call, so the list exists whenever a dialog first
// asks for it, and every dialog shares this one list.
BagSelectionList& selectionList()
{
    static BagSelectionList list;
    return list;
}

const QString NoGroup = u"Chưa nhập nhóm thi !<bo Đó&ng><ix>"_s;
const QString NoSubject = u"Chưa chọn môn thi cho nhóm !<bo Đó&ng><ix>"_s;
const QString NoBags = u"Môn thi này chưa mã hoá túi bài thi ! <b><bo Đó&ng><nb><ix>"_s;
const QString BagsFailed = u"Lỗi trong Function LoadTuibt trong frmChonNMTinPhach ! <b><bo Đó&ng><nb><ix>"_s;
const QString ChooseAgain = u"Bạn hãy chọn lại môn thi ! <b><bo Đó&ng><nb><ix>"_s;
const QString NoBagChosen = u"Bạn chưa chọn túi bài thi ! <b><bo Đó&ng><nb><ix>"_s;

// A null stored name gives an empty combo text rather than a decoded null.
QString shown(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

} // namespace

void SetBagSelectionList(BagSelectionList list)
{
    // Replaces the whole list; a default-built value has an empty open, so the choice button then
    // does nothing.
    selectionList() = std::move(list);
}

const BagSelectionList& CurrentBagSelectionList()
{
    return selectionList();
}

BagPageDialog::BagPageDialog(Printout kind, Texts texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_kind(kind),
      m_texts(std::move(texts))
{
}

BagPageDialog::~BagPageDialog() = default;

ReportCode BagPageDialog::reportCode() const
{
    // Any kind other than CodeTable maps to MarksByBag.
    return m_kind == Printout::CodeTable ? ReportCode::CodeTable : ReportCode::MarksByBag;
}

Offer BagPageDialog::offeredBags() const
{
    return OfferedBags(bags, papers);
}

// The dialog only keeps these pointers; the handlers are connected before Form_Load, which fills
// the combos while isLoaded is still false.
void BagPageDialog::setUpControls(QComboBox* group, QComboBox* subject, QRadioButton* all, QRadioButton* only,
                                  QPushButton* choose, QPushButton* ok, QPushButton* exit)
{
    m_cboNhom = group;
    m_cboMon = subject;
    m_optAll = all;
    m_optOnly = only;
    m_cmdChontuibaithi = choose;
    m_cmdOk = ok;
    connect(m_cboNhom, &QComboBox::activated, this, &BagPageDialog::cboNhom_Click);
    connect(m_cboMon, &QComboBox::activated, this, &BagPageDialog::cboMon_Click);
    connect(m_optAll, &QRadioButton::toggled, this, [this](bool on) { m_cmdChontuibaithi->setEnabled(!on); });
    connect(m_cmdChontuibaithi, &QPushButton::clicked, this, &BagPageDialog::cmdChontuibaithi_Click);
    connect(m_cmdOk, &QPushButton::clicked, this, &BagPageDialog::cmdOk_Click);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void BagPageDialog::Form_Load()
{
    // Cleared first so that a reload which fails part-way leaves the handlers and OK inert.
    isLoaded = false;
    ApplyDataFont(this, DataFont.name, 10);
    // setChecked on an already checked button emits no toggled, so the choice button is disabled
    // explicitly as well.
    m_optAll->setChecked(true);
    m_cmdChontuibaithi->setEnabled(false);
    m_cmdOk->setEnabled(false);
    // The dialog checks for itself that the printout may be made now.
    if (!PrintoutAllowedNow(m_kind))
        return;
    HourglassCursor busy;
    // Each failing step has already shown its own message; only the permission check above refuses
    // without one.
    if (!LoadGroups() || !LookUpGroup() || !LoadSubjects() || !LookUpSubject())
        return;
    // A first subject without bags or papers leaves OK disabled; the user
    // can still choose another.
    ShowSubjectState(m_texts.nothingAtLoad);
    // Set even when ShowSubjectState left OK disabled, so that choosing another subject still
    // works.
    isLoaded = true;
}

bool BagPageDialog::LoadGroups()
{
    try {
        // Any exception from the read is caught; the load stops after the query error is shown.
        m_groups = ReadGroups(YearConnection);
    } catch (...) {
        ShowQueryError();
        return false;
    }
    if (m_groups.isEmpty()) {
        ShowMessage(ProductTitle(), NoGroup);
        return false;
    }
    // The blocker keeps the combo's signals quiet while it is cleared and refilled.
    const QSignalBlocker quiet(m_cboNhom);
    m_cboNhom->clear();
    for (const Entry& g : std::as_const(m_groups))
        m_cboNhom->addItem(shown(g.name));
    m_cboNhom->setCurrentIndex(0);
    return true;
}

bool BagPageDialog::LookUpGroup()
{
    // The group is the entry chosen, not the first group of that name; a
    // group without a name cannot be looked up.
    const int index = m_cboNhom->currentIndex();
    // With two groups both named "A" at indices 0 and 1, choosing index 1 takes the code of
    // m_groups[1], not that of the first "A".
    if (index < 0 || index >= m_groups.size() || m_groups.at(index).name.isNull()) {
        ShowMessage(ProductTitle(), m_texts.groupLookupNotFound);
        return false;
    }
    groupCode = m_groups.at(index).code;
    return true;
}

bool BagPageDialog::LoadSubjects()
{
    QList<Entry> subjects;
    try {
        subjects = ReadSubjects(YearConnection, groupCode);
    } catch (...) {
        ShowQueryError();
        return false;
    }
    if (subjects.isEmpty()) {
        ShowMessage(ProductTitle(), NoSubject);
        return false;
    }
    // The list is replaced only after a read that succeeded and is non-empty.
    m_subjects = subjects;
    const QSignalBlocker quiet(m_cboMon);
    m_cboMon->clear();
    for (const Entry& s : std::as_const(m_subjects))
        m_cboMon->addItem(shown(s.name));
    m_cboMon->setCurrentIndex(0);
    return true;
}

bool BagPageDialog::LookUpSubject()
{
    // Cleared first, so a failed lookup leaves no code from an earlier subject.
    subjectCode.clear();
    const int index = m_cboMon->currentIndex();
    if (index < 0 || index >= m_subjects.size() || m_subjects.at(index).name.isNull()) {
        ShowMessage(ProductTitle(), m_texts.subjectLookupNotFound);
        return false;
    }
    subjectCode = m_subjects.at(index).code;
    return true;
}

bool BagPageDialog::LoadTuibt()
{
    try {
        bags = ReadBags(YearConnection, groupCode, subjectCode);
    } catch (...) {
        // Emptied on error so that offeredBags and BuildPages see nothing left over from an
        // earlier subject.
        bags.clear();
        ShowQueryError(BagsFailed);
        return false;
    }
    if (bags.isEmpty()) {
        ShowMessage(ProductTitle(), NoBags);
        return false;
    }
    return true;
}

bool BagPageDialog::LoadRows()
{
    try {
        papers = ReadPaperRows(YearConnection, m_kind, groupCode, subjectCode);
    } catch (...) {
        papers.clear();
        ShowQueryError();
        return false;
    }
    // An empty result is not an error here; the caller picks the message.
    return !papers.isEmpty();
}

void BagPageDialog::ShowSubjectState(const QString& nothingMessage)
{
    // LoadTuibt has already shown its message, so none is added here.
    if (!LoadTuibt()) {
        m_cmdOk->setEnabled(false);
        return;
    }
    const bool any = LoadRows();
    m_cmdOk->setEnabled(any);
    if (!any)
        ShowMessage(ProductTitle(), nothingMessage);
}

void BagPageDialog::cboNhom_Click()
{
    if (!isLoaded)
        return;
    HourglassCursor busy;
    if (!LookUpGroup())
        return;
    // The old group's subjects are dropped before the read, so a failed read leaves nothing of
    // that group selectable and OK stays disabled.
    m_cboMon->clear();
    m_subjects.clear();
    m_cmdOk->setEnabled(false);
    if (!LoadSubjects())
        return;
    // The first subject of the new group goes through the subject handler, which reads its bags
    // and papers and uses the nothingOnChoice message.
    cboMon_Click();
}

void BagPageDialog::cboMon_Click()
{
    if (!isLoaded)
        return;
    HourglassCursor busy;
    if (!LookUpSubject()) {
        m_cmdOk->setEnabled(false);
        return;
    }
    ShowSubjectState(m_texts.nothingOnChoice);
}

void BagPageDialog::cmdChontuibaithi_Click()
{
    {
        // The block limits the busy cursor to the reads, so the list opens with the normal cursor
        // and offers bags from data read just now.
        HourglassCursor busy;
        if (!LoadTuibt() || !LoadRows())
            return;
    }
    // Not plugged in yet: nothing to open.
    if (const BagSelectionList& list = CurrentBagSelectionList(); list.open)
        list.open(*this);
}

void BagPageDialog::cmdOk_Click()
{
    // Acts only while loaded and while OK is enabled, whatever triggered the click.
    if (!isLoaded || !m_cmdOk->isEnabled())
        return;
    PrintMain();
}

void BagPageDialog::ShowAgain()
{
    // A dialog already on screen is left as it is; otherwise it comes back modeless.
    if (isVisible())
        return;
    setModal(false);
    show();
}

bool BagPageDialog::PrintMain()
{
    // A redraw checks again: the stage or the operator may have changed.
    if (!isLoaded || !PrintoutAllowedNow(m_kind))
        return false;
    std::vector<int> chosen;
    {
        HourglassCursor busy;
        // Read again so the pages reflect the data as it is at print time.
        if (!LoadTuibt() || !LoadRows())
            return false;
    }
    if (m_optAll->isChecked()) {
        // Every bag: for 4 bags, the indices 0, 1, 2, 3.
        chosen = AllBags(int(bags.size()));
    } else {
        const BagSelectionList& list = CurrentBagSelectionList();
        const QString filledGroup = list.filledGroup ? list.filledGroup() : QString();
        const QString filledSubject = list.filledSubject ? list.filledSubject() : QString();
        // A list last filled for "G1 " and "M" matches a dialog at "G1" and "M" once trimmed; if
        // the dialog has since moved to another subject, the choice is refused and the dialog
        // shown again.
        if (filledGroup.trimmed() != groupCode.trimmed() || filledSubject.trimmed() != subjectCode.trimmed()) {
            ShowMessage(ProductTitle(), ChooseAgain);
            ShowAgain();
            return false;
        }
        if (strTuibt.isEmpty()) {
            ShowMessage(ProductTitle(), NoBagChosen);
            ShowAgain();
            return false;
        }
        // Maps the tick string back onto bag indices through the offered positions.
        chosen = ChosenBags(int(bags.size()), strVitri, strTuibt);
    }
    // Hidden before drawing; the dialog stays loaded with its choices.
    hide();
    HourglassCursor busy;
    const printrun::PrintRun run{printrun::Readout::Tight, printrun::MessageFailure(m_texts.printFailed)};
    std::vector<BagPage> pages;
    try {
        // Marks print as stored, those of a letter-marked subject too.
        pages = BuildPages(m_kind, bags, papers, chosen, DataCharset);
    } catch (...) {
        // A failure while building the pages is reported through the run, which carries the
        // printFailed text.
        run.failed();
        return false;
    }
    // The page titles use the names shown in the combos, and the result of Print is what PrintMain
    // returns.
    return printrun::Print(run, [&](frmPrint& p) {
        DrawBagPages(*p.VP, m_kind, m_cboNhom->currentText(), m_cboMon->currentText(), pages, DataFont,
                     [&p] { p.PrintHeaderText(); });
    });
}

void BagPageDialog::done(int result)
{
    // OK hides the dialog itself; Đó&ng, Esc and the close box unload it.
    QDialog::done(result);
    // Accepted leaves the dialog loaded; a rejection unloads it, and only while Forms still counts
    // it as loaded.
    if (result == QDialog::Rejected && Forms::isLoaded(this))
        Forms::unload(this);
}
