/*
 * The overall summary window: one grid with a row per room and a column per subject for the group
 * picked in frmChonNhom. The constructor wires the toolbar, sets fonts and headings, and runs the
 * first load. Load_Data clears the figures, reads the choice, reads the rows, then refuses with a
 * message or computes the summary and fills the grid. Each of these steps is done by
 * OverallSummary. PrintSummary passes the print window a reader of the labels and grid, which it
 * calls again on each redraw.
 */
#include "summaries/frmBaocaoTH.h"

#include "candidates/frmChonNhom.h"
#include "common/DataFont.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/DbError.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"
#include "print/ReportState.h"
#include "summaries/MarkSummaryPrint.h"
#include "summaries/OverallSummary.h"

#include <QStyle>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;
using mainwin::ShowMode;

namespace {

const QString LabelFont = u"Kalvoro Sans Serif"_s;
// The first column holds the row number and is narrower than every other column.
constexpr int FirstColumnWidth = 800;
constexpr int ColumnWidth = 1200;

void setLabelFont(QLabel* label, int size)
{
    QFont font(LabelFont);
    font.setPointSize(size);
    label->setFont(font);
}

} // namespace

frmBaocaoTH::frmBaocaoTH(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetUpToolbarButtons(this,
                        {
                            {tbrPreview, ToolbarPicture::Printer},
                            {tbrOption, QStyle::SP_FileDialogContentsView},
                            {tbrExit, QStyle::SP_DialogCloseButton},
                        },
                        [this](const QString& key) { Toolbar1_ButtonClick(key); });

    HourglassCursor busy;
    isLoaded = false;
    // lbl is dressed here too, but only the labels in this list get the 10-point font.
    for (QLabel* label : {lblTenTruong, lblNamHoc, lblKythi, lbl, lblBaocao, lblNhom, lblPhongthi, lblSohs})
        setLabelFont(label, 10);
    grid::FlexGrid* g = VSFBangdiem;
    g->setEditable(grid::EditNone);
    // Without a data font set, the grid keeps its own font.
    if (DataFont.isSet()) {
        g->setFontName(DataFont.name);
        g->setFontSize(DataFont.size);
    }
    writeHeadings();
    // Only a failed load marks the window as not loaded. A refusal (NothingToShow) counts as
    // loaded, so the window opens with its headings and an empty grid.
    isLoaded = Load_Data() != LoadOutcome::Failed;
}

frmBaocaoTH::~frmBaocaoTH() = default;

void frmBaocaoTH::writeHeadings()
{
    lblTenTruong->setText(ShownText(SchoolName));
    lblNamHoc->setText(u"Năm học : "_s + ShownText(CurrentSchoolYear));
    lblKythi->setText(u"Kỳ thi : "_s + ShownText(CurrentExam.ExamName));
    lblBaocao->setText(u"Báo cáo tổng hợp điểm thi"_s);
    // The title is raised to 12 points after the constructor's loop has set it to 10.
    setLabelFont(lblBaocao, 12);
}

void frmBaocaoTH::clearFigures()
{
    lblNhom->clear();
    lblPhongthi->clear();
    lblSohs->clear();
    grid::FlexGrid* g = VSFBangdiem;
    // Redraw stays off while the grid is rebuilt and is turned back on at the end. The grid is
    // left with one fixed header row and one column.
    g->setRedraw(false);
    g->Clear();
    g->setFixedCols(0);
    g->setCols(1);
    g->setFixedRows(1);
    g->setRows(1);
    g->setRedraw(true);
}

bool frmBaocaoTH::readChoice()
{
    const frmChonNhom* chooser = Forms::find<frmChonNhom>();
    // If the chooser is missing or its recordset is not on a row, the last choice is kept. The
    // load then fails only when no group was ever read, as on a first open with no chooser.
    if (!chooser || !chooser->rsDSNhom || !chooser->rsDSNhom->isOpen() || chooser->rsDSNhom->bof()
        || chooser->rsDSNhom->eof())
        return !m_groupCode.isEmpty();
    m_groupCode = chooser->rsDSNhom->value(u"MaNhom"_s).toString();
    // The code comes from the recordset's current row and the name from the combo's text.
    m_groupName = chooser->cboDSNhom->currentText();
    return true;
}

frmBaocaoTH::LoadOutcome frmBaocaoTH::Load_Data()
{
    HourglassCursor busy;
    clearFigures();
    try {
        if (!readChoice())
            return LoadOutcome::Failed;
        lblNhom->setText(u"Nhóm thi : "_s + m_groupName);

        overallsummary::SummaryRows rows;
        try {
            // Database errors are reported here and end the load. Any other error reaches the
            // outer catch.
            rows = overallsummary::ReadSummaryRows(YearConnection, m_groupCode);
        } catch (const db::DbException&) {
            ReportBatchOpenFailure(CaptureError(), true);
            return LoadOutcome::Failed;
        }
        if (const overallsummary::Refusal refusal = overallsummary::CheckSummary(rows);
            refusal != overallsummary::Refusal::None) {
            ShowMessage(ProductTitle(), overallsummary::RefusalMessage(refusal));
            // The grid stays as clearFigures left it.
            return LoadOutcome::NothingToShow;
        }

        const overallsummary::Summary summary = overallsummary::ComputeSummary(rows);
        const overallsummary::SummaryGrid texts = overallsummary::SummaryGridTexts(summary, LetterGrades, DataCharset);
        const int cols = int(texts.header.size());
        // Counts the room rows plus the totals row. Example: with 3 rooms, texts.rows has 4 rows,
        // the grid gets 5 (header at 0), and the totals row is row 4.
        const int lastRow = int(texts.rows.size());

        grid::FlexGrid* g = VSFBangdiem;
        g->setRedraw(false);
        g->setCols(cols);
        g->setRows(lastRow + 1);
        for (int c = 0; c < cols; ++c) {
            g->setColWidth(c, c == 0 ? FirstColumnWidth : ColumnWidth);
            g->setColAlignment(c, grid::AlignCenterCenter);
            g->setFixedAlignment(c, grid::AlignCenterCenter);
            g->setTextMatrix(0, c, texts.header.at(c));
            g->setCellFontBold(0, c, true);
        }
        for (int r = 1; r <= lastRow; ++r) {
            const QStringList& cells = texts.rows[size_t(r - 1)];
            for (int c = 0; c < cols; ++c)
                g->setTextMatrix(r, c, cells.at(c));
        }
        // Bolds the totals row's "Tổng hợp" label in column 1.
        g->setCellFontBold(lastRow, 1, true);
        g->setRedraw(true);
        // The count of distinct rooms the group's candidates sit in. lblSohs stays empty in this
        // window.
        lblPhongthi->setText(u"Số lượng phòng thi của nhóm : "_s + QString::number(summary.rooms.size()));
        return LoadOutcome::Shown;
    } catch (...) {
        const ErrorInfo error = CaptureError();
        ShowMessage(ProductTitle(),
                    QString::number(error.number) + msgbox::escapeMarkup(ErrorReason(error)) + u"<bo Đóng><ie>"_s);
        return LoadOutcome::Failed;
    }
}

bool frmBaocaoTH::PrintSummary()
{
    // The printout copies what the window shows; the print window reads it
    // again when it redraws the summary.
    return summaryprint::PrintMarkSummary([this] {
        // Reads the labels and grid each time it is called, so a redraw follows any reload made in
        // between.
        return summaryprint::ReadSummaryWindow(summaryprint::SummaryKind::Overall, *lblBaocao, *lblPhongthi, *lblNhom,
                                               *lblSohs, *VSFBangdiem);
    });
}

void frmBaocaoTH::Toolbar1_ButtonClick(const QString& key)
{
    if (key == u"Preview"_s) {
        CurrentReportCode = ReportCode::OverallMarkSummary;
        PrintSummary();
    } else if (key == u"Option"_s) {
        // The chooser comes back with its last choice; its OK reloads this
        // window under the report code in force (23 or 24).
        MainWindowCommands::open(OpenRequest{u"frmChonNhom"_s, ShowMode::Modal, Forms::mainWindow(), u"frmBaocaoTH"_s});
    } else if (key == u"Exit"_s) {
        Forms::unload(this);
    }
}

void frmBaocaoTH::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shows the window maximised inside the main window, without window buttons of its own.
    ShowMaximisedWithoutControlBox(this);
}
