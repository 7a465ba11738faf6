/*
 * Codes the papers of one exam subject. The window lists the papers of the chosen group and
 * subject, either the whole subject (automatic mode) or one bag at a time (custom mode). It
 * generates a code for each listed paper and stores the codes through SaveCodes. The lists cascade
 * from group to subject to bag; each step reloads the next and clears the grid through cutGrid.
 * m_papers, m_codes and the grid rows stay aligned row for row. m_unsaved, together with the Cập
 * nhật button, marks codes generated but not stored; AskSavePhach offers to save them before any
 * list change or closing.
 */
#include "anonymise/frmNhapPhachBT.h"

#include "anonymise/CodeCollisions.h"
#include "anonymise/GroupSubjectLists.h"
#include "anonymise/PaperBags.h"
#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/text/VietTextHelper.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QSignalBlocker>

#include <utility>

using namespace Qt::StringLiterals;
using namespace papercodes;

namespace {

constexpr int HelpContext = 31;
const QString ThisWindow = u"frmNhapPhachBT"_s;

const QString NoBags = u"Môn thi này chưa thi hoặc không có học sinh thi !<bo Đó&ng><ix>"_s;
const QString NobodySat = u"Môn thi này chưa thi hoặc không có học sinh thi ! <b><bo Đó&ng><nb><ix>"_s;
const QString EmptyBag = u"Túi bài thi này không có bài thi !<b><bo Đó&ng><nb><ix>"_s;
const QString SubjectListFailure = u"Lỗi ở Function DSTSThiDPTD trong frmNhapPhachBT ! <b><bo Đó&ng><nb><ix>"_s;
const QString BagListFailure = u"Lỗi ở Function DSTSThiDPTC trong frmNhapPhachBT ! <b><bo Đó&ng><nb><ix>"_s;
const QString CodingFailure = u"Lỗi ở Procedure cmdNhapphach_Click trong frmNhapPhachBT ! <b><bo Đó&ng><nb><ix>"_s;
const QString SaveFailure = u"Lỗi ở Procedure cmdUpdate_Click trong frmNhapPhachBT ! <b><bo Đó&ng><nb><ix>"_s;
const QString AskSave = u"Bạn đã đánh phách, có muốn ghi lại  không ?  <b><by Đồ&ng ý><bn &Hủy lệnh><nb><iq>"_s;

// Column order of the grid; row 0 is the header and paper r sits in row r.
enum Column { ColStt = 0, ColNumber = 1, ColCode = 2, ColPupil = 3, ColumnCount = 4 };

// A null value shows as an empty cell; any other value is decoded from DataCharset for display.
QString shown(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

} // namespace

frmNhapPhachBT::frmNhapPhachBT(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    setFixedSize(size());
    // The two modes are one group of their own. Left to Qt's automatic
    // exclusivity they would share it with the layout options of the frame
    // below them, and a click on the mode already chosen would take its
    // check away while a layout option holds one.
    auto* modes = new QButtonGroup(this);
    modes->addButton(optDPTuychon);
    modes->addButton(optDPTudong);
    connect(CboNhom, &QComboBox::activated, this, [this](int) { CboNhom_Click(); });
    connect(CboMon, &QComboBox::activated, this, [this](int) { CboMon_Click(); });
    connect(cboTuibaithi, &QComboBox::activated, this, [this](int) { cboTuibaithi_Click(); });
    connect(optDPTudong, &QRadioButton::clicked, this, [this] { optDPTudong_Click(); });
    connect(optDPTuychon, &QRadioButton::clicked, this, [this] { optDPTuychon_Click(); });
    connect(CmdNhapphach, &QPushButton::clicked, this, &frmNhapPhachBT::cmdNhapphach_Click);
    connect(CmdUpdate, &QPushButton::clicked, this, &frmNhapPhachBT::CmdUpdate_Click);
    connect(CmdExit, &QPushButton::clicked, this, &frmNhapPhachBT::close);
    connect(CmdHelp, &QPushButton::clicked, this, &frmNhapPhachBT::CmdHelp_Click);

    // The load.
    isLoaded = false;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        m_unsaved = false;
        optDPTuychon->setChecked(true);
        // Starts in custom mode, which enables the bag and layout controls and picks the first
        // layout.
        setModeControls(true);
        CmdUpdate->setEnabled(false);
        setUpGrid();
        // The window checks for itself that coding may run now.
        if (!paperbags::CodingAllowedNow())
            return;
        // m_filling keeps the group and subject handlers from acting while the load fills the
        // lists.
        m_filling = true;
        // A first subject without bags says so, but leaves the window open
        // for another subject; only a failed read refuses the load.
        m_bagsFailed = false;
        // Each step needs the one before: the group code for the subjects, the subject code for
        // the bags. When LoadBags fails only because there are no bags, the load still counts as
        // successful.
        const bool ok = LoadGroups() && LmaNhom() && LoadSubjects() && LayMaM() && (LoadBags() || !m_bagsFailed);
        m_filling = false;
        if (!ok)
            return;
    } catch (...) {
        m_filling = false;
        CaptureError();
        return;
    }
    isLoaded = true;
}

void frmNhapPhachBT::setUpGrid()
{
    grid::FlexGrid* g = VSFPhachBT;
    g->setEditable(grid::EditNone);
    g->setCols(ColumnCount);
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setRows(1);
    const int widths[ColumnCount] = {600, 1500, 1500, 1500};
    for (int c = 0; c < ColumnCount; ++c) {
        g->setColWidth(c, widths[c]);
        g->setFixedAlignment(c, grid::AlignCenterCenter);
        g->setColAlignment(c, grid::AlignCenterCenter);
    }
    // The header row stands from the start, a window opened on a subject
    // without bags included.
    const char16_t* headers[ColumnCount] = {u"STT", u"Số báo danh", u"Phách", u"Mã học sinh"};
    for (int c = 0; c < ColumnCount; ++c)
        g->setTextMatrix(0, c, QString::fromUtf16(headers[c]));
    g->setColHidden(ColPupil, true);
    g->setBackColorSel(QColor(0xC0, 0xC0, 0xFF));
    g->setForeColorFixed(QColor(0x00, 0x00, 0xFF));
}

void frmNhapPhachBT::cutGrid()
{
    // Keeps only the header row and drops the papers, codes and stored listing, so nothing from
    // the previous list can be coded or saved.
    VSFPhachBT->setRows(1);
    m_papers.clear();
    m_codes.clear();
    m_listing.reset();
}

void frmNhapPhachBT::setModeControls(bool custom)
{
    fraKieuphach->setEnabled(custom);
    optKP1->setEnabled(custom);
    optKP2->setEnabled(custom);
    cboTuibaithi->setEnabled(custom);
    Label3->setEnabled(custom);
    // Turning custom mode on always resets the layout to the first option.
    if (custom)
        optKP1->setChecked(true);
}

bool frmNhapPhachBT::LoadGroups()
{
    return groupsubjectlists::LoadGroups(CboNhom, paperbags::GroupOrder::Stored);
}

bool frmNhapPhachBT::LmaNhom()
{
    // When no group is found, m_groupCode keeps its previous value.
    const std::optional<groupsubjectlists::ChosenGroup> group = groupsubjectlists::LookUpGroup(CboNhom, ThisWindow);
    if (!group)
        return false;
    m_groupCode = group->code;
    return true;
}

bool frmNhapPhachBT::LoadSubjects()
{
    // Cleared first, so a failed subject load leaves no subject code from the previous group.
    m_subjectCode.clear();
    return groupsubjectlists::LoadSubjects(CboMon, m_groupCode);
}

bool frmNhapPhachBT::LayMaM()
{
    const std::optional<QString> code = groupsubjectlists::LookUpSubject(CboMon, ThisWindow);
    if (!code)
        return false;
    m_subjectCode = *code;
    return true;
}

bool frmNhapPhachBT::LoadBags()
{
    QList<Bag> bags;
    try {
        bags = papercodes::LoadBags(YearConnection, m_groupCode, m_subjectCode);
    } catch (...) {
        m_bagsFailed = true;
        ShowQueryError();
        return false;
    }
    // An empty result clears the bag list and shows NoBags. Unlike a read failure, it leaves
    // m_bagsFailed unset.
    if (bags.isEmpty()) {
        // No bag of another subject stays on offer.
        m_bags.clear();
        const QSignalBlocker block(cboTuibaithi);
        cboTuibaithi->clear();
        ShowMessage(ProductTitle(), NoBags);
        return false;
    }
    m_bags = bags;
    {
        const QSignalBlocker block(cboTuibaithi);
        cboTuibaithi->clear();
        // Each item carries its bag's room, which DSTSThiDPTC passes to ListBagPapers.
        for (const Bag& b : std::as_const(m_bags))
            cboTuibaithi->addItem(shown(b.code), b.room);
        cboTuibaithi->setCurrentIndex(0);
    }
    // Selecting the first bag lists it; a bag without papers does not stop
    // the bag list from being filled.
    DSTSThiDPTC();
    return true;
}

bool frmNhapPhachBT::showPapers(const QList<Paper>& papers, const QString& emptyMessage)
{
    // Clearing first means an empty list leaves only the header and no papers, and coding then
    // does nothing.
    cutGrid();
    if (papers.isEmpty()) {
        ShowMessage(ProductTitle(), emptyMessage);
        return false;
    }
    m_papers = papers;
    grid::FlexGrid* g = VSFPhachBT;
    g->setRedraw(false);
    g->setRows(int(papers.size()) + 1);
    for (int r = 1; r <= papers.size(); ++r) {
        const Paper& p = papers.at(r - 1);
        // m_codes starts as the stored codes, one per row, with an empty string where a paper has
        // none.
        m_codes.append(p.code.isNull() ? QString() : p.code.toString());
        g->setTextMatrix(r, ColStt, QString::number(r));
        g->setTextMatrix(r, ColNumber, shown(p.number));
        g->setTextMatrix(r, ColCode, shown(p.code));
        g->setTextMatrix(r, ColPupil, p.pupilCode);
    }
    g->setRedraw(true);
    return true;
}

bool frmNhapPhachBT::DSTSThiDPTD()
{
    SubjectPapers listing;
    try {
        listing = ListSubjectPapers(YearConnection, m_groupCode, m_subjectCode);
    } catch (...) {
        ShowQueryError(SubjectListFailure);
        return false;
    }
    // A listing without papers is not kept, so m_listing stays as cutGrid left it.
    if (!showPapers(listing.papers, NobodySat))
        return false;
    m_listing = std::move(listing); // a save checks against it while nothing has been written since
    return true;
}

bool frmNhapPhachBT::DSTSThiDPTC()
{
    const int index = cboTuibaithi->currentIndex();
    // With no bag chosen, or an index beyond m_bags, there is nothing to list.
    if (index < 0 || index >= m_bags.size())
        return false;
    QList<Paper> papers;
    try {
        papers = ListBagPapers(YearConnection, m_groupCode, m_subjectCode, m_bags.at(index).room);
    } catch (...) {
        ShowQueryError(BagListFailure);
        return false;
    }
    return showPapers(papers, EmptyBag);
}

void frmNhapPhachBT::cmdNhapphach_Click()
{
    const HourglassCursor hourglass;
    // Nothing listed means nothing to code, and the unsaved flag stays as it was.
    const int n = int(m_papers.size());
    if (n == 0)
        return;
    try {
        QStringList codes;
        if (optDPTudong->isChecked()) {
            // Automatic codes depend only on the number of papers. Custom codes also depend on the
            // subject, on the bag's index among m_bags.size() bags, and on the layout option.
            codes = AutomaticCodes(n);
        } else {
            const int bag = cboTuibaithi->currentIndex();
            if (bag < 0)
                return;
            codes = CustomCodes(m_subjectCode, bag, int(m_bags.size()), n,
                                optKP2->isChecked() ? Layout::SubjectLast : Layout::SubjectFirst);
        }
        // codes must hold at least n entries; row r gets codes[r-1].
        for (int r = 1; r <= n; ++r)
            VSFPhachBT->setTextMatrix(r, ColCode, shown(codes.at(r - 1)));
        m_codes = codes;
    } catch (...) {
        m_unsaved = false;
        CmdUpdate->setEnabled(false);
        ShowQueryError(CodingFailure);
        return;
    }
    m_unsaved = true;
    CmdUpdate->setEnabled(true);
}

void frmNhapPhachBT::CmdUpdate_Click()
{
    if (!m_unsaved)
        return;
    // Cleared before any check, so a refusal, a failure or collisions all need the codes generated
    // again before another save.
    m_unsaved = false;
    CmdUpdate->setEnabled(false);
    if (!paperbags::CodingAllowedNow())
        return;
    // Built in row order, so pupils[i] and m_codes[i] belong to the same paper.
    QStringList pupils;
    for (const Paper& p : std::as_const(m_papers))
        pupils.append(p.pupilCode);
    QStringList collisions;
    {
        const HourglassCursor hourglass;
        try {
            // std::exchange takes the listing out, so it is checked against by at most one save;
            // later saves pass nullptr.
            const std::optional<SubjectPapers> listing = std::exchange(m_listing, std::nullopt);
            collisions
                = SaveCodes(YearConnection, m_groupCode, m_subjectCode, pupils, m_codes, listing ? &*listing : nullptr);
        } catch (...) {
            // Nothing was stored.
            ShowQueryError(SaveFailure);
            return;
        }
    }
    // With collisions, m_papers keeps its old codes.
    if (!collisions.isEmpty()) {
        ShowMessage(ProductTitle(), codecollisions::CollisionMessage(collisions));
        return;
    }
    // On success each paper takes its new code, trimmed, as its stored state.
    for (qsizetype i = 0; i < m_papers.size(); ++i)
        m_papers[i].code = m_codes.at(i).trimmed();
}

void frmNhapPhachBT::AskSavePhach()
{
    // The button is enabled only while codes are generated but unsaved, so the question is asked
    // only then.
    if (!CmdUpdate->isEnabled())
        return;
    if (ShowMessage(ProductTitle(), AskSave) == msgbox::ResultYes) {
        CmdUpdate_Click();
        return;
    }
    // Declining drops the codes from saving; the grid shows them until it is next reloaded.
    m_unsaved = false;
    CmdUpdate->setEnabled(false);
}

void frmNhapPhachBT::listSubject()
{
    // Without a subject this stops here, leaving the grid and bag list as they were.
    if (!LayMaM())
        return;
    cutGrid();
    {
        const QSignalBlocker block(cboTuibaithi);
        cboTuibaithi->clear();
    }
    m_bags.clear();
    if (optDPTudong->isChecked())
        DSTSThiDPTD();
    else
        LoadBags();
}

void frmNhapPhachBT::CboNhom_Click()
{
    if (!isLoaded || m_filling)
        return;
    // Asked before LmaNhom changes m_groupCode, so unsaved codes are saved under the group they
    // were made for.
    AskSavePhach();
    if (!LmaNhom())
        return;
    {
        const QSignalBlocker blockSubjects(CboMon);
        const QSignalBlocker blockBags(cboTuibaithi);
        CboMon->clear();
        cboTuibaithi->clear();
    }
    m_bags.clear();
    cutGrid();
    if (LoadSubjects())
        listSubject();
}

void frmNhapPhachBT::CboMon_Click()
{
    if (!isLoaded || m_filling)
        return;
    AskSavePhach();
    // Asked before listSubject reads the new subject code, for the same reason as for the group.
    listSubject();
}

void frmNhapPhachBT::cboTuibaithi_Click()
{
    // Asked before DSTSThiDPTC replaces m_papers and m_codes with the new bag's papers.
    AskSavePhach();
    DSTSThiDPTC();
}

void frmNhapPhachBT::optDPTudong_Click()
{
    if (!isLoaded)
        return;
    AskSavePhach();
    setModeControls(false);
    {
        const QSignalBlocker block(cboTuibaithi);
        cboTuibaithi->clear();
    }
    m_bags.clear();
    // With a subject shown, the whole subject is listed at once; with none, the subjects are
    // loaded first.
    if (!CboMon->currentText().isEmpty()) {
        cutGrid();
        DSTSThiDPTD();
    } else if (LoadSubjects()) {
        listSubject();
    }
}

void frmNhapPhachBT::optDPTuychon_Click()
{
    if (!isLoaded)
        return;
    AskSavePhach();
    setModeControls(true);
    // With a subject shown, its bags are reloaded and the first bag is listed; otherwise the
    // subjects are loaded first.
    if (!CboMon->currentText().isEmpty()) {
        cutGrid();
        LoadBags();
        return;
    }
    {
        const QSignalBlocker block(cboTuibaithi);
        cboTuibaithi->clear();
    }
    m_bags.clear();
    if (LoadSubjects())
        listSubject();
}

void frmNhapPhachBT::CmdHelp_Click()
{
    dialogs::ShowHelp(HelpContext, this);
}

void frmNhapPhachBT::reject()
{
    // Esc and "Huỷ lệnh" close the window, asking about unsaved codes.
    close();
}

void frmNhapPhachBT::closeEvent(QCloseEvent* event)
{
    // A close made by the program skips the question, and the close is accepted whatever the
    // answer.
    if (!Forms::isUnloadingByProgram(this))
        AskSavePhach();
    event->accept();
}
