/*
 * Runs the candidate-numbering window. The constructor lays out the preview grid and wires the
 * controls, then LoadData reads the exam prefix and the groups and shows the first group through
 * cboNhom_Click. The window switches between an editing state, where the group and the shape of
 * the number can change, and a preview state, where the grid shows numbers worked out by
 * candidatenumbers and OK is enabled; setEditing keeps m_preview, the enabled controls and the
 * preview button's caption in step. OK works the numbers out again from m_candidates and stores
 * them; a clash or a cancel keeps the preview, success returns to editing and reloads the group.
 */
#include "candidates/frmDanhSBD.h"

#include "candidates/frmSort.h"
#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;
using candidatenumbers::Candidate;

namespace {

// ColPupil carries each row's pupil code and is hidden; the other five columns are shown.
enum Column { ColNumber = 0, ColSBD = 1, ColName = 2, ColBirth = 3, ColGender = 4, ColPupil = 5, ColumnCount = 6 };

} // namespace

frmDanhSBD::frmDanhSBD(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    // One digit, or nothing.
    txtLength->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]?"_s), txtLength));

    grid::FlexGrid* g = vsfPreview;
    g->setRedraw(false);
    g->setEditable(grid::EditNone);
    g->setSelectionMode(grid::SelectByRow);
    g->setFixedCols(0);
    g->setFixedRows(1);
    g->setCols(ColumnCount);
    g->setRows(1);
    const QString headers[ColumnCount]
        = {u"STT"_s, u"Số báo danh"_s, u"Họ tên"_s, u"Ngày sinh"_s, u"Giới tính"_s, QString()};
    // Widths are in twips; only the shown columns add to the pixel width used to size the grid
    // below.
    const int widths[ColumnCount] = {495, 1350, 1965, 1125, 825, 960};
    const int alignments[ColumnCount] = {grid::AlignCenterCenter, grid::AlignCenterCenter, grid::AlignLeftCenter,
                                         grid::AlignCenterCenter, grid::AlignCenterCenter, grid::AlignGeneral};
    int widthPx = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        g->setTextMatrix(0, c, headers[c]);
        g->setColWidth(c, widths[c]);
        g->setColAlignment(c, alignments[c]);
        g->setFixedAlignment(c, grid::AlignCenterCenter);
        if (c != ColPupil)
            widthPx += grid::twipsToPixels(widths[c]);
    }
    g->setColHidden(ColPupil, true);
    g->setRedraw(true);
    // The grid is made wide enough for every shown column plus the vertical scroll bar and both
    // frame edges, and the window then takes its width from that.
    g->setMinimumWidth(widthPx + g->verticalScrollBar()->sizeHint().width() + 2 * g->frameWidth() + 2);
    resize(sizeHint().width(), height());

    // currentIndexChanged hands the new index to cboNhom_Click; filling the list and restoring its
    // position block this signal.
    connect(cboNhom, &QComboBox::currentIndexChanged, this, &frmDanhSBD::cboNhom_Click);
    connect(cmdSort, &QPushButton::clicked, this, &frmDanhSBD::cmdSort_Click);
    connect(cmdPreview, &QPushButton::clicked, this, &frmDanhSBD::cmdPreview_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmDanhSBD::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDanhSBD::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { dialogs::ShowHelp(11, this); });
    // Any click on the shape choices rewrites the pattern text on the checked option.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(optFormat1), static_cast<QAbstractButton*>(optFormat2),
                               static_cast<QAbstractButton*>(chkGP), static_cast<QAbstractButton*>(chkPrefix)})
        connect(b, &QAbstractButton::clicked, this, &frmDanhSBD::ShowFormatPattern);
    // Turning the length choice on shows the field primed with 0; turning it off only hides it and
    // keeps its text.
    connect(chkAutoLength, &QCheckBox::toggled, this, [this](bool on) {
        txtLength->setVisible(on);
        if (on)
            txtLength->setText(u"0"_s);
    });

    ApplyDataFont(this, DataFont.name, DataFont.size);
    txtLength->setVisible(false);
    blLoaded = LoadData();
    // Disabled here as well, which covers a failed load where setEditing never ran.
    cmdOK->setEnabled(false);
}

bool frmDanhSBD::LoadData()
{
    const HourglassCursor hourglass;
    if (!YearConnection.isOpen()) {
        ShowMessage(ProductTitle(),
                    u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được lệnh "
                    u"này.<ix><bo Đóng>"_s);
        return false;
    }
    try {
        const std::optional<QString> prefix = candidatenumbers::ReadPrefix(YearConnection);
        // A missing prefix is reported but does not stop the load: the prefix becomes empty and
        // the groups are still read.
        if (!prefix)
            ShowMessage(ProductTitle(), u"Chưa tồn tại thông tin về kỳ thi.<ix><bo Đóng>"_s);
        m_prefix = prefix.value_or(QString());
        m_groups = candidatenumbers::LoadGroups(YearConnection);
    } catch (...) {
        // A throw from either read ends the load with blLoaded left false.
        ShowErrorNumber(CaptureError(), this, u"LoadData"_s);
        return false;
    }
    if (m_groups.isEmpty()) {
        ShowMessage(ProductTitle(), u"Bạn chưa nhập danh sách nhóm dự thi.<ix><bo Đóng>"_s);
        return false;
    }
    {
        // Signals are blocked while filling so that adding items does not run cboNhom_Click per
        // item; the first group is loaded once, explicitly, below.
        const QSignalBlocker block(cboNhom);
        cboNhom->clear();
        for (const candidatenumbers::NumberingGroup& group : std::as_const(m_groups))
            cboNhom->addItem(VietTextHelper::decode(group.name.toString(), DataCharset));
        cboNhom->setCurrentIndex(0);
    }
    cboNhom_Click(0);
    SetDefaultFormat();
    return true;
}

void frmDanhSBD::SetDefaultFormat()
{
    optFormat1->setChecked(true);
    chkAutoLength->setChecked(false);
    chkGP->setChecked(true);
    chkPrefix->setChecked(true);
    // Called by hand because setChecked does not emit the clicked signal the constructor wired to
    // this method.
    ShowFormatPattern();
}

candidatenumbers::NumberFormat frmDanhSBD::CurrentFormat() const
{
    // symbolFirst is true whenever the second option is unchecked, so the first option's shape is
    // also the one used when neither is checked.
    return {.symbolFirst = !optFormat2->isChecked(),
            .withSymbol = chkGP->isChecked(),
            .withPrefix = chkPrefix->isChecked()};
}

void frmDanhSBD::ShowFormatPattern()
{
    // Only the checked option's caption is rewritten; the other keeps the last pattern it showed.
    QRadioButton* chosen = optFormat2->isChecked() ? optFormat2 : optFormat1;
    chosen->setText(candidatenumbers::FormatPattern(CurrentFormat()));
}

int frmDanhSBD::CurrentWidth() const
{
    // The width depends on the length choice and its text, the group symbol, the prefix and the
    // candidate count, so preview and OK get the same width when none of these changed between
    // them.
    return candidatenumbers::EffectiveWidth(chkAutoLength->isChecked(), txtLength->text(), m_symbol, m_prefix,
                                            m_candidates.size());
}

QString frmDanhSBD::CreatSBD(const QString& position, int width) const
{
    return candidatenumbers::CreatSBD(position, width, CurrentFormat(), m_symbol, m_prefix);
}

void frmDanhSBD::selectGroupEntry(int position)
{
    // The blocked signal lets the list position be restored without reloading a group.
    const QSignalBlocker block(cboNhom);
    cboNhom->setCurrentIndex(position);
}

void frmDanhSBD::cboNhom_Click(int index)
{
    // An index outside m_groups, such as -1 from a cleared list, is ignored.
    if (index < 0 || index >= m_groups.size())
        return;
    const candidatenumbers::NumberingGroup& group = m_groups.at(index);
    QList<Candidate> candidates;
    try {
        const HourglassCursor hourglass;
        candidates = candidatenumbers::LoadCandidates(YearConnection, group.code, CurrentExam.ExamDataType);
    } catch (...) {
        // On a failed read the group state below is left untouched, so the grid still shows the
        // previous group.
        ShowErrorNumber(CaptureError(), this, u"cboNhom_Click"_s);
        // The list shows the group the grid still shows.
        if (m_shown >= 0)
            selectGroupEntry(m_shown);
        return;
    }
    // Symbol, code, candidates and shown position change together, and only after a successful
    // read.
    m_symbol = group.symbol;
    m_groupCode = group.code;
    m_candidates = candidates;
    m_shown = index;
    lblTotal->setText(QString::number(m_candidates.size()));
    FillData();
    // Switching groups always returns to editing, dropping any preview of the previous group.
    setEditing(true);
}

bool frmDanhSBD::FillData()
{
    const HourglassCursor hourglass;
    grid::FlexGrid* g = vsfPreview;
    g->setRedraw(false);
    // Shrinking to the header row first drops every old data row before the new count is set; e.g.
    // 40 candidates give 41 rows.
    g->setRows(1);
    g->setRows(int(m_candidates.size()) + 1);
    for (int i = 1; i <= m_candidates.size(); ++i) {
        const Candidate& c = m_candidates.at(i - 1);
        g->setTextMatrix(i, ColNumber, QString::number(i));
        // The number column shows the stored number, so refilling replaces any previewed numbers.
        g->setTextMatrix(i, ColSBD, VietTextHelper::decode(c.number.toString(), DataCharset));
        g->setTextMatrix(i, ColName, VietTextHelper::decode(c.name.toString(), DataCharset));
        g->setTextMatrix(i, ColBirth, ShownDate(c.birthDate));
        g->setTextMatrix(i, ColGender, ShownGender(c.gender));
        // The pupil code is written as is, without decoding.
        g->setTextMatrix(i, ColPupil, c.pupilCode);
    }
    g->setRedraw(true);
    return true;
}

void frmDanhSBD::setEditing(bool editing)
{
    // m_preview is the inverse of editing; cmdOK_Click, cmdSort_Click and cmdPreview_Click branch
    // on it.
    m_preview = !editing;
    for (QWidget* w :
         {static_cast<QWidget*>(optFormat1), static_cast<QWidget*>(optFormat2), static_cast<QWidget*>(chkAutoLength),
          static_cast<QWidget*>(chkGP), static_cast<QWidget*>(chkPrefix), static_cast<QWidget*>(txtLength),
          static_cast<QWidget*>(cboNhom)})
        w->setEnabled(editing);
    cmdOK->setEnabled(!editing);
    cmdPreview->setText(editing ? u"Đánh số báo danh"_s : u"Lựa chọn lại"_s);
}

void frmDanhSBD::writeNumbers()
{
    const QStringList numbers
        = candidatenumbers::NumberList(m_candidates.size(), CurrentWidth(), CurrentFormat(), m_symbol, m_prefix);
    grid::FlexGrid* g = vsfPreview;
    // Bounded by both the grid's data rows and the count of numbers returned.
    for (int i = 1; i < g->Rows() && i - 1 < numbers.size(); ++i)
        g->setTextMatrix(i, ColSBD, numbers.at(i - 1));
}

void frmDanhSBD::cmdSort_Click()
{
    // Emptied first, so closing frmSort without writing a sort text leaves it empty and nothing
    // changes.
    strSort.clear();
    {
        // frmSort gets the address of strSort to write the sort text into; the dialog is destroyed
        // at the end of this block.
        frmSort dialog(&strSort, this);
        dialog.exec();
    }
    if (strSort.isEmpty())
        return;
    // Sorting reorders m_candidates itself; FillData then puts the stored numbers back into the
    // grid, which is why a preview is written again.
    candidatenumbers::SortCandidates(m_candidates, candidatenumbers::ParseSortText(strSort));
    FillData();
    // Previewed numbers follow the new order: what is stored is what is shown.
    if (m_preview)
        writeNumbers();
}

void frmDanhSBD::cmdPreview_Click()
{
    // In preview the button returns to editing; otherwise it switches to preview and writes the
    // numbers.
    if (m_preview) {
        setEditing(true);
        return;
    }
    setEditing(false);
    writeNumbers();
}

void frmDanhSBD::cmdOK_Click()
{
    // Outside preview nothing is stored.
    if (!m_preview)
        return;
    const HourglassCursor hourglass;
    grid::FlexGrid* g = vsfPreview;
    for (int i = 1; i < g->Rows(); ++i) {
        // A single data row with an empty number column refuses the whole store.
        if (g->TextMatrix(i, ColSBD).isEmpty()) {
            ShowMessage(ProductTitle(), u"Một số học sinh chưa được đánh số báo danh.<ix><bo Đóng>"_s);
            return;
        }
    }
    // The numbers of the order shown, worked out again rather than read back
    // from the grid.
    const QStringList numbers
        = candidatenumbers::NumberList(m_candidates.size(), CurrentWidth(), CurrentFormat(), m_symbol, m_prefix);
    QStringList pupils;
    pupils.reserve(m_candidates.size());
    QStringList stored;
    stored.reserve(numbers.size());
    // Pupil codes and numbers are paired by position: entry i of pupils gets entry i of stored.
    for (const Candidate& c : std::as_const(m_candidates))
        pupils.append(c.pupilCode);
    for (const QString& number : numbers)
        stored.append(VietTextHelper::encode(number, DataCharset));
    candidatenumbers::StoreResult result;
    try {
        result = candidatenumbers::StoreNumbers(YearConnection, m_groupCode, pupils, stored);
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"cmdOK_Click"_s);
        return;
    }
    // On a clash the group names are decoded, trimmed and escaped for the message markup, then
    // joined with commas; the window stays as it was.
    if (result.status == candidatenumbers::StoreResult::Clash) {
        QStringList names;
        for (const QVariant& name : std::as_const(result.clashingGroups))
            names.append(msgbox::escapeMarkup(VietTextHelper::decode(name.toString(), DataCharset).trimmed()));
        ShowMessage(ProductTitle(),
                    u"Số báo danh mới trùng với số báo danh đã có của nhóm <b>"_s + names.join(u", "_s)
                        + u"<nb>.<br>Hãy dùng ký hiệu nhóm (GP) khác nhau cho các nhóm thi "
                          u"hoặc thêm ký hiệu nhóm vào số báo danh.<ix><bo Đóng>"_s);
        return;
    }
    // A cancelled store also leaves the preview as it was.
    if (result.status == candidatenumbers::StoreResult::Cancelled)
        return;
    setEditing(true);
    // Reloading the group shows the numbers just stored, read back from the database.
    cboNhom_Click(cboNhom->currentIndex());
}

void frmDanhSBD::reject()
{
    // Every reject, from the Cancel button or otherwise, comes through here and unloads the window
    // after the base call.
    QDialog::reject();
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
