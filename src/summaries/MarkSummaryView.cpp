/*
 * Connects mark summary figures to a summary window's labels and FlexGrid, and reads them back for
 * printing. DressWindow sets the fonts and the fixed heading. LoadAndShow runs
 * marksummary::LoadSummary, shows its result through ShowFigures and reports any refusal.
 * ReadForPrint copies the shown labels and grid, statistics included, into print content, and
 * ShowMaximisedWithoutButtons sets up the window's MDI frame once.
 */
#include "summaries/MarkSummaryView.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/VietTextHelper.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace summaryview {

namespace {

const QString LabelFont = u"Kalvoro Sans Serif"_s;

} // namespace

void DressWindow(QWidget* window, const SummaryControls& c, const QString& title, int titleSize)
{
    // Every label, the title included, gets the label font at 10 points; the title's size is set
    // after this loop, so its own size wins.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QFont font(LabelFont);
        font.setPointSize(10);
        label->setFont(font);
    }
    grid::FlexGrid* g = c.VSFBangdiem;
    // Without a data font set, the grid keeps its own font.
    if (DataFont.isSet()) {
        g->setFontName(DataFont.name);
        g->setFontSize(DataFont.size);
    }
    g->setEditable(grid::EditNone);
    c.lblTenTruong->setText(ShownText(SchoolName));
    c.lblNamHoc->setText(u"Năm học : "_s + ShownText(CurrentSchoolYear));
    c.lblKythi->setText(u"Kỳ thi : "_s + ShownText(CurrentExam.ExamName));
    c.lblBaocao->setText(title);
    QFont titleFont = c.lblBaocao->font();
    titleFont.setPointSize(titleSize);
    c.lblBaocao->setFont(titleFont);
}

void ShowFigures(const SummaryControls& c, const marksummary::SummaryFigures& f)
{
    c.lblPhongthi->setText(f.roomLine);
    c.lblNhom->setText(f.groupLine);
    c.lblSohs->setText(f.countLine);
    // Statistics not reached are empty texts, so labels from an earlier load are cleared.
    for (size_t i = 0; i < c.lblSoths.size(); ++i)
        c.lblSoths[i]->setText(f.statistics[i]);

    grid::FlexGrid* g = c.VSFBangdiem;
    // Redraw is off while the grid is rebuilt, so it repaints once when it is turned back on.
    g->setRedraw(false);
    g->Clear();
    g->setRows(1);
    g->setFixedRows(1);
    g->setFixedCols(0);
    const int cols = int(f.columnWidths.size());
    // The grid keeps at least one column; with no widths, as when a load stopped before the
    // subjects, its only header cell is blanked.
    g->setCols(std::max(cols, 1));
    if (cols == 0)
        g->setTextMatrix(0, 0, QString());
    for (int col = 0; col < cols; ++col) {
        g->setColWidth(col, f.columnWidths[size_t(col)]);
        // Column 2 holds the names and is left-aligned; header cells stay centred.
        g->setColAlignment(col, col == 2 ? grid::AlignLeftCenter : grid::AlignCenterCenter);
        g->setFixedAlignment(col, grid::AlignCenterCenter);
        g->setTextMatrix(0, col, col < f.header.size() ? f.header.at(col) : QString());
        g->setCellFontBold(0, col, true);
    }
    // One header row plus one row per summary row.
    g->setRows(int(f.rows.size()) + 1);
    // Texts beyond either the grid's columns or the rows' width are left out.
    const int shown = int(std::min<qsizetype>(cols, f.rows.width()));
    for (int r = 0; r < int(f.rows.size()); ++r)
        for (int col = 0; col < shown; ++col)
            g->setTextMatrix(r + 1, col, f.rows.cell(size_t(r), col));
    g->setRedraw(true);
}

bool LoadAndShow(const SummaryControls& c, marksummary::Scope scope, const QString& groupCode, const QString& groupName,
                 qint64 room)
{
    const marksummary::SummaryFigures figures = marksummary::LoadSummary(
        YearConnection, scope, groupCode, groupName, room, [] { ReportBatchOpenFailure(CaptureError(), true); });
    // The window keeps what it shows in its grid: the pages SQLite cached
    // for the load go back rather than stay beside the grid and its
    // printout (up to the year file's cache, 64 MB, on a large exam).
    YearConnection.releaseCache();
    // Figures are shown even after a stop, so the window shows the partial result and nothing from
    // a previous choice.
    ShowFigures(c, figures);
    const QString message = marksummary::StopMessage(figures.stop);
    // QueryFailed has no message, because the failure was already reported through the callback.
    if (!message.isEmpty())
        ShowMessage(ProductTitle(), message);
    return figures.stop == marksummary::Stop::None;
}

summaryprint::SummaryPrintContent ReadForPrint(const SummaryControls& c, summaryprint::SummaryKind kind)
{
    summaryprint::SummaryPrintContent content
        = summaryprint::ReadSummaryWindow(kind, *c.lblBaocao, *c.lblPhongthi, *c.lblNhom, *c.lblSohs, *c.VSFBangdiem);
    for (QLabel* line : c.lblSoths)
        content.statistics << line->text();
    return content;
}

void ShowMaximisedWithoutButtons(QWidget* window)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    // Acts only inside an MDI sub-window; the property marks a frame that is already set up, so
    // later calls do nothing.
    if (!sub || sub->property("tessarinSummarySetUp").toBool())
        return;
    sub->setProperty("tessarinSummarySetUp", true);
    // A title bar with no minimise, maximise or close buttons; setWindowFlags hides the frame, and
    // showMaximized shows it again.
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->showMaximized();
}

} // namespace summaryview
