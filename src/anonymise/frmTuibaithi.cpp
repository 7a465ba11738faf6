/*
 * Drives the window that lists, codes and saves the paper bags of one group and subject. The
 * constructor fills the group and subject combos and lists the first subject's bags. Each later
 * combo change first goes through AskSaveBagCodes, then lists the new choice into m_listing and
 * the grid. Mahoatbt writes fresh codes into m_listing and enables CmdUpdate, whose enabled state
 * is the unsaved mark. CmdUpdate_Click stores them through SaveBags. m_filling keeps the combo
 * handlers quiet while the load fills the combos.
 */
#include "anonymise/frmTuibaithi.h"

#include "anonymise/CodeCollisions.h"
#include "anonymise/GroupSubjectLists.h"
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

#include <QCloseEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;
using namespace paperbags;

namespace {

constexpr int HelpContext = 28;
const QString ThisWindow = u"frmtuibaithi"_s;

const QString ListFailure = u"Lỗi ở Function DSPhongthi trong frmtuibaithi ! <b><bo Đó&ng><nb><ix>"_s;
const QString NobodySat = u"Môn thi này chưa thi hoặc không có học sinh thi ! <b><bo Đó&ng><nb><ix>"_s;
const QString CodingFailure = u"Lỗi ở Procedure Mahoatbt trong frmtuibaithi ! <b><bo Đó&ng><nb><ix>"_s;
const QString SaveFailure = u"Lỗi ở Procedure CmdUpdate_Click trong frmtuibaithi ! <b><bo Đó&ng><nb><ix>"_s;
const QString AskSave = u"Bạn có muốn ghi lại mã hoá túi bài thi không ?  <b><by Đồ&ng ý><bn &Hủy lệnh><nb><iq>"_s;
const QString LengthTooLarge = u"Bạn hãy nhập giá trị nhỏ hơn hoặc bằng 7 ! <b><bo Đó&ng><nb><ix>"_s;
const QString LoadFailure = u"Lỗi trong Procedure : Form_Load() của frmtuibaithi ! <b><bo Đồ&ng ý><nb><ix>"_s;

// Row 0 holds the headers, so bag i of m_listing.bags is shown in row i + 1.
enum Column { ColStt = 0, ColRoom = 1, ColCode = 2, ColPapers = 3, ColumnCount = 4 };

} // namespace

frmTuibaithi::frmTuibaithi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    setFixedSize(size());
    connect(CboNhom, &QComboBox::activated, this, [this](int) { CboNhom_Click(); });
    connect(CboMon, &QComboBox::activated, this, [this](int) { CboMon_Click(); });
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    connect(TxtDodai, &QLineEdit::textChanged, this, [this] { TxtDodai_Change(); });
    TxtDodai->installEventFilter(this);
    connect(CmdMahoa, &QPushButton::clicked, this, &frmTuibaithi::CmdMahoa_Click);
    connect(CmdUpdate, &QPushButton::clicked, this, &frmTuibaithi::CmdUpdate_Click);
    connect(CmdExit, &QPushButton::clicked, this, &frmTuibaithi::close);
    connect(CmdHelp, &QPushButton::clicked, this, &frmTuibaithi::CmdHelp_Click);

    // The load.
    isLoaded = false;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        LblDodai->setEnabled(false);
        TxtDodai->setEnabled(false);
        CmdUpdate->setEnabled(false);
        setUpGrid();
        // The window checks for itself that coding may run now.
        if (!CodingAllowedNow())
            return;
        m_filling = true;
        // A first subject nobody has sat yet says so, but leaves the window
        // open for another subject; only a failed read refuses the load.
        m_listFailed = false;
        // The chain stops at the first failing step. An empty listing makes DSPhongthi return
        // false without setting m_listFailed, so the load still succeeds; only a failed read
        // refuses it.
        const bool ok = LoadGroups() && LmaNhom() && LoadSubjects() && LayMaM() && (DSPhongthi() || !m_listFailed);
        m_filling = false;
        if (!ok)
            return;
    } catch (...) {
        m_filling = false;
        ShowQueryError(LoadFailure);
        return;
    }
    isLoaded = true;
}

void frmTuibaithi::setUpGrid()
{
    grid::FlexGrid* g = VSFtuibaithi;
    g->setEditable(grid::EditNone);
    g->setCols(ColumnCount);
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setRows(1);
    const int widths[ColumnCount] = {600, 1200, 1800, 1500};
    for (int c = 0; c < ColumnCount; ++c) {
        g->setColWidth(c, widths[c]);
        g->setFixedAlignment(c, grid::AlignCenterCenter);
    }
    g->setColAlignment(ColRoom, grid::AlignCenterCenter);
    g->setColAlignment(ColPapers, grid::AlignCenterCenter);
    g->setBackColorSel(QColor(0xC0, 0xC0, 0xFF));
    g->setForeColorFixed(QColor(0x00, 0x00, 0xFF));
}

void frmTuibaithi::cutGrid()
{
    VSFtuibaithi->setRows(1);
}

bool frmTuibaithi::LoadGroups()
{
    return groupsubjectlists::LoadGroups(CboNhom, GroupOrder::ByCode);
}

bool frmTuibaithi::LmaNhom()
{
    const std::optional<groupsubjectlists::ChosenGroup> group = groupsubjectlists::LookUpGroup(CboNhom, ThisWindow);
    if (!group)
        return false;
    m_groupCode = group->code;
    m_symbol = group->symbol;
    return true;
}

bool frmTuibaithi::LoadSubjects()
{
    return groupsubjectlists::LoadSubjects(CboMon, m_groupCode);
}

bool frmTuibaithi::LayMaM()
{
    m_subjectCode.clear();
    const std::optional<QString> code = groupsubjectlists::LookUpSubject(CboMon, ThisWindow);
    if (!code)
        return false;
    m_subjectCode = *code;
    return true;
}

bool frmTuibaithi::DSPhongthi()
{
    Listing listing;
    try {
        // On a failed read m_listing and the grid keep what they held. m_listFailed is set only
        // here and cleared only by the load.
        listing = ListBags(YearConnection, m_groupCode, m_subjectCode);
    } catch (...) {
        m_listFailed = true;
        ShowQueryError(ListFailure);
        return false;
    }
    m_listing = listing;
    // m_bagsListed is what lets CmdMahoa_Click code. An empty listing still cuts the grid to its
    // header row before the message.
    m_bagsListed = !m_listing.bags.isEmpty();
    showBags();
    if (!m_bagsListed) {
        ShowMessage(ProductTitle(), NobodySat);
        return false;
    }
    return true;
}

void frmTuibaithi::showBags()
{
    grid::FlexGrid* g = VSFtuibaithi;
    g->setRedraw(false);
    g->setRows(1);
    const struct
    {
        const char16_t* caption;
    } headers[ColumnCount] = {{u"STT"}, {u"Phòng thi"}, {u"Mã hoá túi bài thi"}, {u"Số lượng bài thi"}};
    for (int c = 0; c < ColumnCount; ++c)
        g->setTextMatrix(0, c, QString::fromUtf16(headers[c].caption));
    // For example, 3 bags give rows 0 to 3.
    g->setRows(int(m_listing.bags.size()) + 1);
    for (int r = 1; r <= m_listing.bags.size(); ++r) {
        const Bag& bag = m_listing.bags.at(r - 1);
        g->setTextMatrix(r, ColStt, QString::number(r));
        g->setTextMatrix(r, ColRoom, QString::number(bag.room));
        g->setTextMatrix(r, ColCode, ShownText(bag.code));
        g->setTextMatrix(r, ColPapers, QString::number(bag.papers));
    }
    g->setRedraw(true);
}

void frmTuibaithi::Mahoatbt()
{
    // TxtDodai_Change keeps the typed length to one digit from 0 to 7, or empty.
    const CodeOptions options{
        .subjectFirst = Optmh2->isChecked(), .fixedWidth = Check1->isChecked(), .typedLength = TxtDodai->text()};
    // Code i is written into bag i and grid row i + 1, so each code stays with the room it was
    // made for.
    const auto codes = BagCodes(m_symbol, m_subjectCode, int(m_listing.bags.size()), options);
    if (!codes) {
        ShowMessage(ProductTitle(), CodingFailure);
        return;
    }
    for (qsizetype i = 0; i < codes->size(); ++i) {
        m_listing.bags[i].code = codes->at(i);
        VSFtuibaithi->setTextMatrix(int(i) + 1, ColCode, ShownText(codes->at(i)));
    }
    // Enabling the save button also marks the codes unsaved for AskSaveBagCodes.
    CmdUpdate->setEnabled(true);
}

void frmTuibaithi::CmdMahoa_Click()
{
    if (!isLoaded)
        return;
    const HourglassCursor hourglass;
    if (m_bagsListed)
        Mahoatbt();
}

void frmTuibaithi::CmdUpdate_Click()
{
    if (!CmdUpdate->isEnabled())
        return;
    // Disabled before anything else, so a refused permission check or a failed save also drops the
    // unsaved mark until codes are made again.
    CmdUpdate->setEnabled(false);
    if (!CodingAllowedNow())
        return;
    QStringList collisions;
    {
        const HourglassCursor hourglass;
        try {
            collisions = SaveBags(YearConnection, m_groupCode, m_subjectCode, m_listing.bags, m_listing.isNew,
                                  m_listing.readAt);
        } catch (...) {
            // Nothing was stored: the bags stay new and a later save adds them.
            ShowQueryError(SaveFailure);
            return;
        }
    }
    // When SaveBags reports clashing codes, isNew and readAt stay as they were.
    if (!collisions.isEmpty()) {
        ShowMessage(ProductTitle(), codecollisions::CollisionMessage(collisions));
        return;
    }
    // From here the next save of this listing no longer treats the bags as new.
    m_listing.isNew = false;
    m_listing.readAt.reset();
}

void frmTuibaithi::AskSaveBagCodes()
{
    // Only codes made and not yet saved, shown by the enabled save button, lead to the question.
    if (!CmdUpdate->isEnabled())
        return;
    if (ShowMessage(ProductTitle(), AskSave) == msgbox::ResultYes) {
        CmdUpdate_Click();
        return;
    }
    // Declining drops the unsaved mark and clears m_bagsListed, so coding does nothing until a
    // listing is read again.
    CmdUpdate->setEnabled(false);
    m_listing.isNew = false;
    m_listing.readAt.reset();
    m_bagsListed = false;
}

bool frmTuibaithi::listSubject()
{
    return LayMaM() && DSPhongthi();
}

void frmTuibaithi::CboNhom_Click()
{
    if (!isLoaded || m_filling)
        return;
    AskSaveBagCodes();
    cutGrid();
    {
        // Blocked so clearing the subject list sends no signals to the window's connections.
        const QSignalBlocker block(CboMon);
        CboMon->clear();
    }
    // Cleared before the lookups, so a failed group or subject read leaves nothing to code.
    m_bagsListed = false;
    if (!LmaNhom() || !LoadSubjects())
        return;
    listSubject();
}

void frmTuibaithi::CboMon_Click()
{
    if (!isLoaded || m_filling)
        return;
    AskSaveBagCodes();
    listSubject();
}

void frmTuibaithi::Check1_Click()
{
    const bool on = Check1->isChecked();
    LblDodai->setEnabled(on);
    TxtDodai->setEnabled(on);
}

void frmTuibaithi::TxtDodai_Change()
{
    const QString text = TxtDodai->text();
    if (text.isEmpty())
        return;
    const QChar c = text.at(0);
    // Only a single digit from 0 to 7 is kept. "5" stays, while "57" or "a" is cleared silently,
    // and a first character "8" or "9" is cleared with the limit message.
    if (c >= u'0' && c <= u'7' && text.size() == 1)
        return;
    // Blocked so the clearing does not call this handler again.
    const QSignalBlocker block(TxtDodai);
    TxtDodai->clear();
    if (c == u'8' || c == u'9')
        ShowMessage(ProductTitle(), LengthTooLarge);
}

void frmTuibaithi::CmdHelp_Click()
{
    dialogs::ShowHelp(HelpContext, this);
}

void frmTuibaithi::reject()
{
    // Esc and "Huỷ lệnh" close the window, asking about unsaved codes.
    close();
}

bool frmTuibaithi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TxtDodai && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is consumed here, so it moves the focus instead of reaching the default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Optmh1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmTuibaithi::closeEvent(QCloseEvent* event)
{
    // Closing by the program skips the question, and the close itself is never refused.
    if (!Forms::isUnloadingByProgram(this))
        AskSaveBagCodes();
    event->accept();
}
