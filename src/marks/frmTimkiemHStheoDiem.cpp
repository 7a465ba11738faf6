/*
 * Searches the year's candidates by given name, family name, group, room, candidate number and the
 * mark criteria handed over by the criteria dialog, and shows the rows found in a grid with two
 * header rows. Loading fills the group and room combos, and the load fails when either is empty or
 * cannot be read. The toolbar's Find runs the search and enables Preview only when rows were
 * found; Preview reads the grid back and prints it. The criteria dialog is created on first use,
 * rebuilt when the chosen group has changed, and unloaded when this window closes.
 */
#include "marks/frmTimkiemHStheoDiem.h"

#include "common/Messages.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/CurrentExam.h"
#include "data/ExamGroupList.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "marks/MarkSearch.h"
#include "marks/SearchResultPrint.h"
#include "marks/frmTieuchuanDiemthi.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/ReportHeading.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/RoomCandidatePrint.h"
#include "print/frmPrint.h"

#include <QCloseEvent>
#include <QStyle>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace {

const QString LabelFont = u"Kalvoro Sans Serif"_s;
const QColor HeaderColor(0, 0, 128); // 800000 in blue-green-red order

const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmTimkiemHStheoDiem<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoGroups = u"Chưa vào <b>danh sách nhóm thi<nb>!<bo Đó&ng><ix>"_s;
const QString GroupsFailure = u"Lỗi khi lấy dữ liệu <b>Nhóm thi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoRooms = u"<b>Chưa phân phòng thi cho nhóm thi này<nb>!<bo Đó&ng><ix>"_s;
const QString RoomsFailure = u"Lỗi khi lấy dữ liệu <b>Phòng thi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString SearchFailure = u"Lỗi trong <b>Function : TimkiemHocsinh()<nb>!<bo Đồ&ng ý><ie>"_s;
const QString PrintFailure = u"Lỗi trong Function <b>PrintFindResultHS<nb>!<bo Đồ&ng ý><ie>"_s;

// The candidate number box: letters become capitals, digits pass, nothing
// else is taken.
class CandidateNumberValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // The text is turned to capitals in place, and any character that is neither a letter nor an
    // ASCII digit rejects the whole input. For example, "ab1" becomes "AB1" and is accepted, while
    // "a-1" is refused; an empty box is acceptable.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        for (const QChar c : input)
            if (!c.isLetter() && !(c >= u'0' && c <= u'9'))
                return Invalid;
        return Acceptable;
    }
};

} // namespace

frmTimkiemHStheoDiem::frmTimkiemHStheoDiem(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    // Closing does not delete the widget; it is removed through Forms::unload.
    setAttribute(Qt::WA_DeleteOnClose, false);

    const struct
    {
        QAction* action;
        QStyle::StandardPixmap icon;
        QString key;
    } buttons[] = {
        {tbrFind, QStyle::SP_FileDialogContentsView, u"Find"_s},
        {tbrPreview, QStyle::SP_FileDialogDetailedView, u"Preview"_s},
        {tbrHelp, QStyle::SP_DialogHelpButton, QString()},
        {tbrExit, QStyle::SP_DialogCloseButton, u"Exit"_s},
    };
    // Each action sends its key to tbrToolbar_ButtonClick. Help's key is empty and matches no
    // branch there, so it does nothing.
    for (const auto& b : buttons) {
        // Preview gets a drawn printer picture; the other actions use the style's standard icons.
        b.action->setIcon(b.action == tbrPreview ? DrawToolbarIcon(ToolbarPicture::Printer, palette())
                                                 : ToolbarIcon(b.icon, this));
        const QString key = b.key;
        connect(b.action, &QAction::triggered, this, [this, key] { tbrToolbar_ButtonClick(key); });
    }
    const struct
    {
        QCheckBox* box;
        QLineEdit* text;
    } texts[] = {{chkTenHS, txtTenHS}, {chkHodemHS, txtHodemHS}, {chkSBD, txtSBD}};
    // Unchecking a name or number box also empties and disables its text; TimkiemHocsinh reads a
    // text only while its box is checked.
    for (const auto& t : texts)
        connect(t.box, &QCheckBox::toggled, this, [text = t.text](bool on) {
            if (!on)
                text->clear();
            text->setEnabled(on);
        });
    txtSBD->setValidator(new CandidateNumberValidator(txtSBD));
    // Checking the group box picks the first group, and the index handler then sets sManhom.
    // Unchecking clears sManhom, so it matches the empty group of a dialog built for all groups.
    connect(chkNhomthi, &QCheckBox::toggled, this, [this](bool on) {
        cboNhomthi->setCurrentIndex(on && cboNhomthi->count() > 0 ? 0 : -1);
        cboNhomthi->setEnabled(on);
        if (!on)
            sManhom.clear();
    });
    // The -1 index from clearing or unchecking is ignored here, so sManhom changes only when an
    // actual group is picked.
    connect(cboNhomthi, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < m_groupCodes.size())
            sManhom = m_groupCodes.at(i);
    });
    connect(chkPhongthi, &QCheckBox::toggled, this, [this](bool on) {
        cboPhongthi->setCurrentIndex(on && cboPhongthi->count() > 0 ? 0 : -1);
        cboPhongthi->setEnabled(on);
    });
    // iPhongthi keeps its last room after the box is unchecked; the search reads it only while the
    // room box is checked.
    connect(cboPhongthi, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < m_rooms.size())
            iPhongthi = m_rooms.at(i);
    });
    connect(cmdTieuchuanDiemthi, &QPushButton::clicked, this, &frmTimkiemHStheoDiem::cmdTieuchuanDiemthi_Click);

    // The load.
    isLoaded = LoadWindow(this, LoadFailure, [&] {
        vsfGridKetquaTimkiem->setFontName(DataFont.name);
        vsfGridKetquaTimkiem->setFontSize(DataFont.size);
        QFont labelFont(LabelFont);
        lblFindResult->setFont(labelFont);
        // The room combo is read only after the group combo has loaded; either failing fails the
        // load.
        if (!KTComboNhomthi() || !KTComboPhongThi())
            return false;
        setUpLoadedState();
        return true;
    });
}

frmTimkiemHStheoDiem::~frmTimkiemHStheoDiem() = default;

void frmTimkiemHStheoDiem::setUpLoadedState()
{
    for (QLineEdit* t : {txtTenHS, txtHodemHS, txtSBD}) {
        t->clear();
        t->setEnabled(false);
    }
    // The window starts with no mark criteria, a hidden result and Preview off until a Find has
    // found rows.
    sSQL_TieuchuanDiem.reset();
    sFILTER_TieuchuanDiem.clear();
    grid::FlexGrid* g = vsfGridKetquaTimkiem;
    g->setEditable(grid::EditNone);
    g->setSelectionMode(grid::SelectByRow);
    g->setVisible(false);
    lblFindResult->setVisible(false);
    tbrPreview->setEnabled(false);
}

bool frmTimkiemHStheoDiem::KTComboNhomthi()
{
    try {
        QStringList codes;
        QStringList names;
        for (const ExamGroupEntry& g : ReadExamGroupList(YearConnection)) {
            codes << g.code;
            names << ShownText(g.name);
        }
        // An empty group list fails the load with a message and leaves the combo and the codes as
        // they were.
        if (codes.isEmpty()) {
            ShowMessage(ProductTitle(), NoGroups);
            return false;
        }
        m_groupCodes = codes;
        // The blocker keeps clear() and addItems() from firing the index handler, which would
        // otherwise write sManhom.
        const QSignalBlocker block(cboNhomthi);
        cboNhomthi->clear();
        cboNhomthi->addItems(names);
        cboNhomthi->setCurrentIndex(-1);
        cboNhomthi->setEnabled(false);
        return true;
    } catch (...) {
        ShowQueryError(GroupsFailure);
        return false;
    }
}

bool frmTimkiemHStheoDiem::KTComboPhongThi()
{
    const HourglassCursor hourglass;
    try {
        const QList<qint64> rooms = marksearch::LoadSearchRooms(YearConnection);
        if (rooms.isEmpty()) {
            ShowMessage(ProductTitle(), NoRooms);
            return false;
        }
        m_rooms = rooms;
        const QSignalBlocker block(cboPhongthi);
        cboPhongthi->clear();
        for (const qint64 room : rooms)
            cboPhongthi->addItem(ShownRoom(room));
        cboPhongthi->setCurrentIndex(-1);
        cboPhongthi->setEnabled(false);
        return true;
    } catch (...) {
        ShowQueryError(RoomsFailure);
        return false;
    }
}

bool frmTimkiemHStheoDiem::TimkiemHocsinh()
{
    const HourglassCursor hourglass;
    grid::FlexGrid* g = vsfGridKetquaTimkiem;
    g->setVisible(false);
    lblFindResult->setVisible(false);

    // Only checked boxes fill the request; the filters left unset do not restrict the search.
    marksearch::SearchRequest request;
    if (chkTenHS->isChecked())
        request.givenName = txtTenHS->text();
    if (chkHodemHS->isChecked())
        request.familyName = txtHodemHS->text();
    request.exact = chkTimkiemChinhxac->isChecked();
    if (chkNhomthi->isChecked())
        request.groupCode = sManhom;
    if (chkPhongthi->isChecked())
        request.room = iPhongthi;
    if (chkSBD->isChecked())
        request.candidateNumber = txtSBD->text();
    // The criteria are whatever the dialog last handed over; they are reset on load, and a
    // cancelled dialog leaves them unchanged.
    request.criteria.total = sSQL_TieuchuanDiem;
    request.criteria.subjects = sFILTER_TieuchuanDiem;

    marksearch::SearchResult result;
    try {
        // An unknown subject gets a plain message and a database error a query-error message; both
        // leave the grid hidden and return false.
        result = marksearch::RunSearch(YearConnection, request, DataCharset);
    } catch (const marksearch::UnknownSubject&) {
        ShowMessage(ProductTitle(), SearchFailure);
        return false;
    } catch (const db::DbException&) {
        ShowQueryError(SearchFailure);
        return false;
    }
    const qsizetype n = qsizetype(result.rows.size());
    lblFindResult->setText(marksearch::CountText(n));
    // With no rows, only the count label is shown and false keeps Preview disabled.
    if (n == 0) {
        lblFindResult->setVisible(true);
        return false;
    }

    const int subjects = int(result.subjects.size());
    // There is one column per subject and one more after them; with 3 subjects the grid has
    // FirstSubjectColumn + 4 columns.
    const int cols = marksearch::FirstSubjectColumn + subjects + 1;
    g->setRedraw(false);
    g->Clear();
    g->setCols(cols);
    // The two header rows sit above the n result rows.
    g->setRows(int(n) + 2);
    g->setFixedRows(2);
    g->setFixedCols(1);
    g->setMergeCells(grid::MergeFixedOnly);
    g->setMergeRow(0, true);
    const std::vector<int> widths = marksearch::ColumnWidths(subjects);
    const QStringList captions = marksearch::Captions(result, DataCharset);
    for (int c = 0; c < cols; ++c) {
        // Subject columns show "MÔN" in row 0, which merges across the row, and their own caption
        // in row 1. The other columns show the same caption in both rows and merge down, so it
        // spans the header.
        const bool subject = c >= marksearch::FirstSubjectColumn && c < cols - 1;
        g->setColWidth(c, widths[size_t(c)]);
        g->setTextMatrix(0, c, subject ? u"MÔN"_s : captions.at(c));
        g->setTextMatrix(1, c, captions.at(c));
        g->setMergeCol(c, !subject);
        g->setColKey(c, subject ? result.subjects.at(c - marksearch::FirstSubjectColumn) : QString());
        g->setColAlignment(c, c == 1 ? grid::AlignGeneral : grid::AlignCenterCenter);
        g->setFixedAlignment(c, grid::AlignCenterCenter);
        for (int r = 0; r < 2; ++r) {
            g->setCellFontName(r, c, LabelFont);
            g->setCellFontSize(r, c, 10);
            g->setCellFontBold(r, c, true);
            g->setCellForeColor(r, c, HeaderColor);
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        // Each row's first number is its place in the result, counted from 1.
        const QStringList cells = marksearch::RowTexts(result, size_t(i), int(i) + 1, LetterGrades, DataCharset);
        for (int c = 0; c < cols; ++c)
            g->setTextMatrix(int(i) + 2, c, cells.at(c));
    }
    g->setRedraw(true);
    g->setVisible(true);
    lblFindResult->setVisible(true);
    return true;
}

QString frmTimkiemHStheoDiem::SetFontsTitle(const FontSpec& objFont) const
{
    // VNI and Unicode data use the data font's own name for headings; any other charset uses the
    // heading font chosen for that charset.
    if (DataCharset == VietTextHelper::VNI || DataCharset == VietTextHelper::Unicode)
        return objFont.name;
    return HeadingFontName(DataCharset);
}

bool frmTimkiemHStheoDiem::PrintFindResultHS()
{
    const HourglassCursor hourglass;
    // The print window draws the report again through this window while it
    // is loaded; the code is shared with the overall summary, so whichever
    // printed last owns the redraw.
    reports::registerRedraw<frmTimkiemHStheoDiem>(ReportCode::SearchResult,
                                                  [](frmTimkiemHStheoDiem& f) { f.PrintFindResultHS(); });
    const printrun::PrintRun run{printrun::Readout::Spaced, printrun::MessageFailure(PrintFailure)};
    searchprint::SearchPrintList list;
    try {
        // A failure to read the grid is reported through the print run, and nothing is printed.
        list = searchprint::ReadSearchGrid(*vsfGridKetquaTimkiem);
    } catch (...) {
        run.failed();
        return false;
    }
    return printrun::Print(run, [&](frmPrint& p) {
        const roomprint::RoomPrintHeading heading{ShownText(ProvinceName), ShownText(SchoolName),
                                                  ShownText(CurrentExam.ExamName), ShownText(CurrentSchoolYear)};
        searchprint::DrawSearchResult(*p.VP, list, DataFont, SetFontsTitle(DataFont), heading);
    });
}

void frmTimkiemHStheoDiem::tbrToolbar_ButtonClick(const QString& key)
{
    if (key == u"Find"_s) {
        // Preview is enabled only by a search that found rows, and it is disabled again by one
        // that finds none or fails.
        tbrPreview->setEnabled(TimkiemHocsinh());
    } else if (key == u"Preview"_s) {
        // The report code is set before printing; it is shared with the overall summary.
        CurrentReportCode = ReportCode::SearchResult;
        PrintFindResultHS();
    } else if (key == u"Exit"_s) {
        Forms::unload(this);
    }
}

void frmTimkiemHStheoDiem::cmdTieuchuanDiemthi_Click()
{
    frmTieuchuanDiemthi* dialog = Forms::find<frmTieuchuanDiemthi>();
    // On first use the dialog is created; if its load failed, it is unloaded at once and not
    // shown.
    if (!dialog) {
        dialog = Forms::get<frmTieuchuanDiemthi>();
        if (!dialog->isLoaded) {
            Forms::unload(dialog);
            return;
        }
    } else if (dialog->sLastManhom != sManhom && !dialog->SetupGridDiemMonthi()) {
        return;
    }
    dialog->exec();
}

void frmTimkiemHStheoDiem::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every show maximises the window without a control box.
    ShowMaximisedWithoutControlBox(this);
}

void frmTimkiemHStheoDiem::closeEvent(QCloseEvent* event)
{
    // Closing is always accepted, and an existing criteria dialog is unloaded along with the
    // window.
    event->accept();
    // The criteria dialog lives as long as the search.
    if (frmTieuchuanDiemthi* dialog = Forms::find<frmTieuchuanDiemthi>())
        Forms::unload(dialog);
}
