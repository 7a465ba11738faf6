/*
 * Lists the school year's exams in a grid and lets the operator delete selected exams or view one
 * exam's details in frmTTKythiHienthoi. KTvsfGrid reads the list and fills one grid row per exam
 * below a header row, keeping each exam's stored code as the row's data. Deletion and viewing read
 * that code back by row. Viewing opens the exam's archive into ExamFileConnection and rsInfo and
 * sets ViewOtherExam for the detail window's run. releaseArchive closes the archive again after a
 * view, on close and in the destructor. isLoaded reports whether load filled the window.
 */
#include "mainwin/frmDSKythi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/DataHost.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/MainWindowState.h"
#include "mainwin/frmTTKythiHienthoi.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/VietTextHelper.h"

#include <QCloseEvent>
#include <QShortcut>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The grid's column order; ColumnCount sizes the Columns table and is the grid's column count.
enum Column { ColNumber = 0, ColCode = 1, ColName = 2, ColDate = 3, ColNotes = 4, ColumnCount = 5 };

struct ColumnLook
{
    const char16_t* header;
    int width;   // twips
    bool centred;
};

// The header, width and alignment of each column, in Column order; the widths add up to 7850
// twips.
constexpr ColumnLook Columns[ColumnCount] = {
    {u"STT", 550, true},
    {u"Mã kỳ thi", 1100, true},
    {u"Tên kỳ thi", 2600, false},
    {u"Ngày thi", 1200, true},
    {u"Thông tin ghi chú", 2400, false},
};

const QColor DarkBlue(0, 0, 128);

} // namespace

frmDSKythi::frmDSKythi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setupUi(this);

    // A .ui font has whole points only: the two 9.75-point captions are set here.
    for (QLabel* l : {lblNienkhoa, lblTitle}) {
        QFont f = l->font();
        f.setPointSizeF(9.75);
        l->setFont(f);
    }

    vsfGridDSKythi->setEditable(grid::EditNone);
    vsfGridDSKythi->setSelectionMode(grid::SelectListBox);
    int columnsWidth = 0;
    for (const ColumnLook& c : Columns)
        columnsWidth += c.width;
    // The grid is at least as wide as all its columns, 7850 twips converted to pixels, plus 24
    // pixels.
    vsfGridDSKythi->setMinimumSize(grid::twipsToPixels(columnsWidth) + 24, 260);   // every column in sight
    // A double click shows the exam in the row under the mouse; ShowExamOfRow ignores the header
    // row and any row past the last.
    connect(vsfGridDSKythi, &grid::FlexGrid::DblClick, this, [this] { ShowExamOfRow(vsfGridDSKythi->MouseRow()); });

    connect(cmdChapnhan, &QPushButton::clicked, this, &frmDSKythi::DeleteSelectedExams);
    connect(cmdTTKythi, &QPushButton::clicked, this, &frmDSKythi::cmdTTKythi_Click);
    connect(cmdHuylenh, &QPushButton::clicked, this, &QDialog::reject);

    // The Delete key deletes from anywhere in the window.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    // With this context, Delete works while the focus is on any control of the dialog, not only on
    // the grid.
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, &frmDSKythi::DeleteSelectedExams);
    load();
}

frmDSKythi::~frmDSKythi()
{
    // Closes an archive left open when the dialog is destroyed without a close event.
    releaseArchive();
}

void frmDSKythi::load()
{
    isLoaded = false;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        if (!KTvsfGrid())
            return;
        lblTentruong->setText(VietTextHelper::decode(SchoolName, DataCharset));
        lblNienkhoa->setText(u"Niên khóa : "_s + VietTextHelper::decode(CurrentSchoolYear, DataCharset));
        // Cleared only once the grid holds exams; DeleteSelectedExams sets it again when the last
        // exam row is removed.
        isListEmpty = false;
    } catch (...) {
        ShowQueryError(u"Lỗi trong <b>Procedure : Form_Load() của frmDSKythi<nb>!<bo Đồ&ng ý><ie>"_s);
        return;
    }
    isLoaded = true;
}

bool frmDSKythi::KTvsfGrid()
{
    BusyPointer busy;
    const QString failed = u"Lỗi trong <b>Function : KTvsfGrid()<nb>!<bo Đồ&ng ý><ie>"_s;
    QList<ListedExam> exams;
    try {
        exams = ReadExamList(YearConnection, DataCharset);
    } catch (...) {
        ShowQueryError(failed);
        return false;
    }
    // An empty list gives a message and false, so load leaves isLoaded false.
    if (exams.isEmpty()) {
        ShowMessage(ProductTitle(), u"<b>Chưa có Kỳ thi nào được tổ chức trong năm học này!<nb><bo Đó&ng><ii>"_s);
        return false;
    }

    try {
        grid::FlexGrid* g = vsfGridDSKythi;
        // Redraw is off while the grid is rebuilt; the catch turns it back on so that a failure
        // does not leave the grid frozen.
        g->setRedraw(false);
        g->Clear();
        g->setFixedCols(0);
        g->setCols(ColumnCount);
        g->setFixedRows(1);
        // One row per exam plus header row 0, so exam i sits in row i + 1.
        g->setRows(int(exams.size()) + 1);
        g->setRowHeight(0, -1);
        // The header row is reset with -1 and then given twice its reset height.
        g->setRowHeight(0, g->RowHeight(0) * 2);
        for (int c = 0; c < ColumnCount; ++c) {
            g->setTextMatrix(0, c, QString::fromUtf16(Columns[c].header));
            g->setColWidth(c, Columns[c].width);
            g->setCellFontBold(0, c, true);
            g->setCellFontSize(0, c, 10);
            g->setCellForeColor(0, c, DarkBlue);
            g->setFixedAlignment(c, grid::AlignCenterCenter);
            g->setColAlignment(c, Columns[c].centred ? grid::AlignCenterCenter : grid::AlignGeneral);
        }
        for (int i = 0; i < exams.size(); ++i) {
            const int row = i + 1;
            const ListedExam& e = exams.at(i);
            g->setTextMatrix(row, ColNumber, QString::number(row));
            g->setTextMatrix(row, ColCode, e.code);
            g->setTextMatrix(row, ColName, e.name);
            g->setTextMatrix(row, ColDate, e.date);
            g->setTextMatrix(row, ColNotes, e.notes);
            // The stored code is kept as row data, apart from the code shown in ColCode;
            // ExamCodeOfRow reads it back for deletion and viewing.
            g->setRowData(row, e.storedCode);
            g->setRowHeight(row, -1);
            // Exam rows get 1.5 times the reset height, rounded: a height of 17 becomes 26.
            g->setRowHeight(row, int(std::lround(g->RowHeight(row) * 1.5)));
        }
        g->setRedraw(true);
    } catch (...) {
        vsfGridDSKythi->setRedraw(true);
        ShowQueryError(failed);
        return false;
    }
    return true;
}

QString frmDSKythi::ExamCodeOfRow(int row) const
{
    return vsfGridDSKythi->RowData(row).toString();
}

bool frmDSKythi::SelectedExamInfo(const QString& examCode)
{
    // The archive of an earlier view is closed first, since the next one is opened into the same
    // connection and recordset.
    releaseArchive();
    return OpenArchivedExamInfo(examCode, VietTextHelper::decode(examCode, DataCharset), ExamFileConnection, rsInfo);
}

void frmDSKythi::DeleteSelectedExams()
{
    if (isListEmpty)
        return;
    QList<int> rows;
    // Header row 0 is never taken; the rows are sorted so that the loop below goes top down.
    for (int row : vsfGridDSKythi->SelectedRowList())
        if (row >= 1)
            rows << row;
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        ShowMessage(ProductTitle(), u"<b>Chưa có kỳ thi nào được chọn để xóa!<nb><bo Đó&ng><ii>"_s);
        return;
    }
    if (ShowMessage(ProductTitle(), u"Bạn chắc chắn muốn <b>xóa kỳ thi được chọn<nb>?<by Đồ&ng ý><bn &Hủy lệnh><iq>"_s)
        != msgbox::ResultYes)
        return;

    BusyPointer busy;
    // Top down; rows below a removed one move up by one.
    int removed = 0;
    try {
        for (int row : std::as_const(rows)) {
            // Example: with rows 2 and 5 selected, once row 2 is removed the exam from row 5 sits
            // in row 4, which is 5 - 1.
            const int current = row - removed;
            const ExamDeletion result =
                DeleteListedExam(YearConnection, ExamCodeOfRow(current), vsfGridDSKythi->TextMatrix(current, ColCode));
            // An exam in use or not deleted stops the loop; rows removed before it stay removed,
            // and the exams after it stay listed.
            if (result == ExamDeletion::InUse || result == ExamDeletion::NotDeleted)
                break;
            vsfGridDSKythi->RemoveItem(current);
            ++removed;
        }
    } catch (...) {
        // The exam whose row could not be deleted keeps its archive and stays listed.
        ShowErrorNumber(CaptureError(), this, u"DeleteSelectedExams"_s);
    }

    // With only the header left, deleting and viewing are switched off; otherwise the remaining
    // rows are numbered again from 1 in order.
    if (vsfGridDSKythi->Rows() <= 1) {
        isListEmpty = true;
        cmdChapnhan->setEnabled(false);
        cmdTTKythi->setEnabled(false);
    } else {
        for (int row = 1; row < vsfGridDSKythi->Rows(); ++row)
            vsfGridDSKythi->setTextMatrix(row, ColNumber, QString::number(row));
    }
}

void frmDSKythi::cmdTTKythi_Click()
{
    QList<int> rows;
    for (int row : vsfGridDSKythi->SelectedRowList())
        if (row >= 1)
            rows << row;
    if (rows.isEmpty()) {
        ShowMessage(ProductTitle(), u"<b>Chưa có kỳ thi nào được chọn để xem thông tin!<nb><bo Đó&ng><ii>"_s);
        return;
    }
    // Viewing takes exactly one exam row.
    if (rows.size() > 1) {
        ShowMessage(ProductTitle(), u"<b>Chỉ cho phép chọn một kỳ thi để xem thông tin!<nb><bo Đó&ng><ix>"_s);
        return;
    }
    showExamInfo(rows.first());
}

void frmDSKythi::ShowExamOfRow(int row)
{
    if (row >= 1 && row < vsfGridDSKythi->Rows())
        showExamInfo(row);
}

void frmDSKythi::showExamInfo(int row)
{
    const QString shownCode = vsfGridDSKythi->TextMatrix(row, ColCode);
    if (!SelectedExamInfo(ExamCodeOfRow(row)))
        return;
    // ViewOtherExam is on only for the detail window's run; the catch does not return, so the flag
    // is turned off and the archive released even after a failure.
    ViewOtherExam = true;
    try {
        // An instance left from an earlier view is unloaded before the window is fetched again for
        // this exam.
        if (auto* open = Forms::find<frmTTKythiHienthoi>())
            Forms::unload(open);
        frmTTKythiHienthoi* info = Forms::get<frmTTKythiHienthoi>();
        // The detail window is shown read-only, with both frames disabled and its accept button
        // disabled and hidden; a window that failed to load is unloaded without being shown.
        if (info->isLoaded) {
            info->setWindowTitle(u"Thong tin chi tiet cua Ky thi "_s + shownCode);
            info->fraThongtinChung->setEnabled(false);
            info->fraTTHethongKythi->setEnabled(false);
            info->cmdChapnhan->setEnabled(false);
            info->cmdChapnhan->setVisible(false);
            info->exec();
        } else {
            Forms::unload(info);
        }
    } catch (...) {
        // The detail window reports its own errors; the list stays as it is.
        CaptureError();
    }
    ViewOtherExam = false;
    releaseArchive();
}

void frmDSKythi::releaseArchive()
{
    IgnoreFailure([this] { CloseRecordset(rsInfo); });   // the variable is cleared either way
    if (ExamFileConnection.isOpen())
        ExamFileConnection.close();
    // The member then holds a default connection object until the next SelectedExamInfo.
    ExamFileConnection = db::Connection();
}

void frmDSKythi::done(int result)
{
    // Whichever button ends the modal run, the instance is then unloaded from the form registry.
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}

void frmDSKythi::closeEvent(QCloseEvent* event)
{
    // Closing the window also closes an archive that is still open.
    releaseArchive();
    QDialog::closeEvent(event);
}
