/*
 * Shows the marks of the group chosen in frmChonNhom as an on-screen grid and prints them as a
 * sheet. Loaddata reads the sheet once into m_data and builds the columns. cboStyle_Click fills
 * the rows with the first page of the chosen layout, by room or by class, and applyColumnChoice
 * hides the columns whose boxes or subjects are unticked. PrintDiemPhong prints just the visible
 * columns at their current on-screen widths. The grid's last column carries the pupil code and is
 * left out of printing.
 */
#include "summaries/frmPreView.h"

#include "candidates/frmChonNhom.h"
#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/DbError.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VP.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/frmPrint.h"

#include <QCloseEvent>
#include <QListWidgetItem>
#include <QSignalBlocker>
#include <QStyle>

using namespace Qt::StringLiterals;
using namespace groupmarksheet;

namespace {

// On-screen widths (twips) of the pupil columns; each subject gets
// SubjectWidth. The user drags them to taste.
constexpr int PupilWidths[FirstSubjectColumn] = {600, 1100, 2600, 1200, 700, 900, 900};
constexpr int SubjectWidth = 900;

} // namespace

frmPreView::frmPreView(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    // The window is not deleted on close; closeEvent only unloads the hidden chooser.
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetUpToolbarButtons(this,
                        {
                            {tbrPrint, ToolbarPicture::Printer},
                            {tbrExport, QStyle::SP_DialogSaveButton},
                            {tbrExit, QStyle::SP_DialogCloseButton},
                        },
                        [this](const QString& key) { tbrPreview_ButtonClick(key); });
    for (QCheckBox* box : {chkSBD, chkName, chkNgaysinh, chkGioitinh, chkTenlop})
        connect(box, &QCheckBox::toggled, this, [this] { applyColumnChoice(); });
    connect(lstDSMon, &QListWidget::itemChanged, this, [this] { applyColumnChoice(); });
    // Index changes before Loaddata succeeds are ignored; Loaddata sets the index with the signal
    // blocked and calls cboStyle_Click itself.
    connect(cboStyle, &QComboBox::currentIndexChanged, this, [this] {
        if (blLoaded)
            cboStyle_Click();
    });
    vsfPreview->setEditable(grid::EditNone);
    vsfPreview->setAllowUserResizing(true);

    ApplyDataFont(this, DataFont.name, DataFont.size > 0 ? DataFont.size : 10);
    // blLoaded stays false on any failure, and PrintDiemPhong then does nothing.
    blLoaded = Loaddata();
}

frmPreView::~frmPreView() = default;

bool frmPreView::Loaddata()
{
    HourglassCursor busy;
    try {
        const frmChonNhom* chooser = Forms::find<frmChonNhom>();
        // No confirmed group in the chooser (none loaded, recordset closed, or no current record)
        // ends the load with false and no message.
        if (!chooser || !chooser->rsDSNhom || !chooser->rsDSNhom->isOpen() || chooser->rsDSNhom->bof()
            || chooser->rsDSNhom->eof())
            return false;
        m_groupCode = chooser->rsDSNhom->value(u"MaNhom"_s).toString();
        m_groupName = chooser->cboDSNhom->currentText();
        try {
            m_data = ReadSheet(YearConnection, SchoolDbPath, m_groupCode);
        } catch (const db::DbException&) {
            ReportBatchOpenFailure(CaptureError(), true);
            return false;
        }
        // A sheet that CheckSheet refuses shows its reason and leaves the grid unbuilt.
        if (const Refusal refusal = CheckSheet(m_data); refusal != Refusal::None) {
            ShowMessage(ProductTitle(), RefusalMessage(refusal));
            return false;
        }
        {
            // Blocked so that adding ticked subjects does not run applyColumnChoice on a grid not
            // yet built.
            const QSignalBlocker block(lstDSMon);
            lstDSMon->clear();
            for (const Subject& s : m_data.subjects) {
                auto* item = new QListWidgetItem(VietTextHelper::decode(s.name, DataCharset), lstDSMon);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Checked);
            }
        }
        buildGrid();
        {
            const QSignalBlocker block(cboStyle);
            cboStyle->setCurrentIndex(0);
        }
        cboStyle_Click();
        return true;
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"Loaddata"_s);
        return false;
    }
}

void frmPreView::buildGrid()
{
    grid::FlexGrid* g = vsfPreview;
    const QStringList headers = ScreenHeaders(m_data.subjects, DataCharset);
    const QStringList keys = ColumnKeys(m_data.subjects);
    g->setRedraw(false);
    g->Clear();
    g->setFixedCols(0);
    g->setFixedRows(1);
    g->setRows(1);
    g->setCols(int(keys.size()));
    g->setRowHeight(0, 2 * g->RowHeight(0));
    for (int c = 0; c < int(keys.size()); ++c) {
        g->setColKey(c, keys.at(c));
        g->setColAlignment(c, c == ColName ? grid::AlignLeftCenter : grid::AlignCenterCenter);
        g->setFixedAlignment(c, grid::AlignCenterCenter);
        if (c < headers.size()) {
            g->setTextMatrix(0, c, headers.at(c));
            // Pupil columns take their widths from PupilWidths in order; every subject column
            // takes SubjectWidth.
            g->setColWidth(c, c < FirstSubjectColumn ? PupilWidths[c] : SubjectWidth);
        } else {
            g->setColHidden(c, true); // the pupil code
        }
    }
    g->setRedraw(true);
}

groupmarksheet::Layout frmPreView::layout() const
{
    // Combo index 1 means by class; any other index, 0 included, means by room.
    return cboStyle->currentIndex() == 1 ? Layout::ByClass : Layout::ByRoom;
}

void frmPreView::cboStyle_Click()
{
    HourglassCursor busy;
    try {
        const Layout chosen = layout();
        {
            const QSignalBlocker block(chkTenlop);
            // The one check box switches between class and room with the layout and is ticked
            // again on every switch.
            chkTenlop->setText(chosen == Layout::ByRoom ? u"Tên lớp"_s : u"Phòng thi"_s);
            chkTenlop->setChecked(true);
        }
        grid::FlexGrid* g = vsfPreview;
        // Only the first page is shown, as a sample: pages of 24 and 20 pupils give 24 rows under
        // the header.
        const std::vector<SheetPage> pages = SheetPages(m_data, chosen, DataCharset);
        g->setRedraw(false);
        g->setRows(1);
        if (!pages.empty()) {
            const SheetPage& sample = pages.front();
            g->setRows(int(sample.pupils.size()) + 1);
            for (int r = 0; r < int(sample.pupils.size()); ++r) {
                // sample.pupils holds indexes into m_data.pupils, not the pupils themselves.
                const Pupil& pupil = m_data.pupils[size_t(sample.pupils[size_t(r)])];
                const QStringList cells = RowTexts(m_data, pupil, r + 1, chosen, DataCharset);
                for (int c = 0; c < int(cells.size()); ++c)
                    g->setTextMatrix(r + 1, c, cells.at(c));
                // The pupil code goes to the last, hidden column.
                g->setTextMatrix(r + 1, g->Cols() - 1, pupil.pupilCode);
            }
        }
        g->setRedraw(true);
        applyColumnChoice();
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"cboStyle_Click"_s);
    }
}

void frmPreView::applyColumnChoice()
{
    grid::FlexGrid* g = vsfPreview;
    // Needs every pupil column plus one more; before the grid is built nothing is hidden.
    if (g->Cols() < FirstSubjectColumn + 1)
        return;
    const bool byRoom = layout() == Layout::ByRoom;
    g->setColHidden(ColNumber, !chkSBD->isChecked());
    g->setColHidden(ColName, !chkName->isChecked());
    g->setColHidden(ColBorn, !chkNgaysinh->isChecked());
    g->setColHidden(ColGender, !chkGioitinh->isChecked());
    // The class by room, the room by class; the other never shows.
    g->setColHidden(ColClass, !byRoom || !chkTenlop->isChecked());
    g->setColHidden(ColRoom, byRoom || !chkTenlop->isChecked());
    // Subject i sits at column FirstSubjectColumn + i; the loop stops before the last column, the
    // pupil code.
    for (int i = 0; i < lstDSMon->count() && FirstSubjectColumn + i < g->Cols() - 1; ++i)
        g->setColHidden(FirstSubjectColumn + i, lstDSMon->item(i)->checkState() != Qt::Checked);
}

std::vector<PrintColumn> frmPreView::printedColumns() const
{
    std::vector<PrintColumn> columns;
    const grid::FlexGrid* g = vsfPreview;
    // Hidden columns and the pupil code are skipped; with SBD unticked, ColNumber is left out and
    // the other columns keep their on-screen widths.
    for (int c = 0; c < g->Cols() - 1; ++c)
        if (!g->ColHidden(c))
            columns.push_back({c, double(g->ColWidth(c))});
    return columns;
}

bool frmPreView::PrintDiemPhong()
{
    if (!blLoaded)
        return false;
    HourglassCursor busy;
    const std::vector<PrintColumn> columns = printedColumns();
    // On failure the print window drops its wait cursor before the error is shown.
    printrun::PrintRun run{printrun::Readout::Tight, [this] {
                               if (frmPrint* p = Forms::find<frmPrint>())
                                   p->unsetCursor();
                               ShowErrorNumber(CaptureError(), this, u"PrintDiemPhong"_s);
                           }};
    // The print window shows the hourglass while the sheet is drawn.
    run.prepare = [](frmPrint& p) { p.setCursor(Qt::WaitCursor); };
    run.keptFailed = printrun::ErrorNumberFailure(this, u"PrintDiemPhong"_s);
    const bool drawn = printrun::Print(run, [&](frmPrint& p) {
        // The page header text is drawn by the print window's own routine, passed in as a
        // callback.
        DrawSheet(*p.VP, m_data, layout(), m_groupName, columns, DataFont, DataCharset, [&p] { p.PrintHeaderText(); });
    });
    // After a successful draw the wait cursor set in prepare is removed.
    if (drawn)
        Forms::get<frmPrint>()->unsetCursor();
    return drawn;
}

void frmPreView::tbrPreview_ButtonClick(const QString& key)
{
    if (key == u"print"_s)
        PrintDiemPhong();
    else if (key == u"exit"_s)
        Forms::unload(this);
    // "export" has no action.
}

void frmPreView::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The hidden chooser lives as long as the preview; a chooser on screen is
    // replacing this preview with a new one and stays.
    if (frmChonNhom* chooser = Forms::find<frmChonNhom>(); chooser && !chooser->isVisible())
        Forms::unload(chooser);
}
