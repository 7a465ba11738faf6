/*
 * The constructor reads the start-of-year list, the exam groups and the grade levels from
 * YearConnection, fills the two combo boxes and stores the outcome in blLoaded. The group and
 * grade recordsets stay open while the dialog lives. cmdOK_Click positions them at combo index
 * plus one and passes the chosen group code and grade level to the take-over. closeRecordsets
 * releases them after an accepted close and again in the destructor. Failures in loading or in the
 * take-over are reported through ShowErrorNumber with the procedure's name.
 */
#include "setup/frmNhomKhoi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/ProgressBar.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"
#include "setup/StartOfYearTakeover.h"
#include "setup/TakeoverChoices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString NoStartOfYearList = u"Không tồn tại danh sách học sinh đầu năm.<ix><bo Đóng>"_s;
const QString NoGroups = u"Bạn chưa nhập danh sách nhóm dự thi.<ix><bo Đóng>"_s;
constexpr int HelpContextTakeover = 10;

// Fills the combo box with the field of every record, in record order,
// recoded for display, so that entry i stands for record i + 1. A Null
// value breaks that correspondence and throws 94.
void fillFromField(QComboBox* combo, db::Recordset& rs, const QString& field)
{
    combo->clear();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QVariant value = rs.value(field);
        if (value.isNull())
            throw db::DbException(94, u"Invalid use of Null"_s, u"frmNhomKhoi"_s);
        combo->addItem(VietTextHelper::decode(value.toString(), DataCharset));
    }
    rs.moveFirst();
    // Callers reject an empty recordset before filling, so entry 0 exists here; on an empty one
    // the combo would stay empty with no current entry.
    combo->setCurrentIndex(0);
}

} // namespace

frmNhomKhoi::frmNhomKhoi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    // The bar keeps its place while hidden, so the dialog does not change
    // size when a take-over starts.
    QSizePolicy barPolicy = prgImport->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(true);
    prgImport->setSizePolicy(barPolicy);
    prgImport->setVisible(false);
    prgImport->hiddenWhenDone = true; // shown only while a take-over runs
    connect(cmdOK, &QPushButton::clicked, this, &frmNhomKhoi::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNhomKhoi::cmdCancel_Click);
    connect(cmdTrogiup, &QPushButton::clicked, this, &frmNhomKhoi::cmdTrogiup_Click);

    // The stored size is rounded to the nearest integer with ties to even, so 10.5 gives 10 and
    // 11.5 gives 12.
    if (DataFont.isSet())
        ApplyDataFont(this, DataFont.name, std::nearbyint(DataFont.size));
    // A false result has already shown its message or error report, and the main window then
    // unloads the dialog instead of showing it.
    blLoaded = LoadData();
}

frmNhomKhoi::~frmNhomKhoi()
{
    closeRecordsets();
}

bool frmNhomKhoi::LoadData()
{
    // The hourglass is restored on every return, the catch included, when this object goes out of
    // scope.
    HourglassCursor hourglass;
    RecordsetPtr rsList;
    try {
        // A failed open returns false here without a message from this method.
        if (!OpenStartOfYearProbe(rsList, YearConnection))
            return false;
        if (IsRecordsetEmpty(rsList)) {
            ShowMessage(ProductTitle(), NoStartOfYearList);
            return false;
        }
        if (!OpenTakeoverGroups(rsNhom, YearConnection))
            return false;
        if (IsRecordsetEmpty(rsNhom)) {
            ShowMessage(ProductTitle(), NoGroups);
            return false;
        }
        fillFromField(cboDSNhom, *rsNhom, u"tennhom"_s);
        if (!OpenTakeoverGrades(rsKhoi, YearConnection))
            return false;
        if (IsRecordsetEmpty(rsKhoi)) {
            ShowMessage(ProductTitle(), NoStartOfYearList);
            return false;
        }
        fillFromField(cboDSKhoi, *rsKhoi, u"khoilop"_s);
        // Only the list probe is closed; rsNhom and rsKhoi stay open because cmdOK_Click reads
        // them by position.
        CloseRecordset(rsList);
        return true;
    } catch (...) {
        const ErrorInfo error = CaptureError();
        ShowErrorNumber(error, this, u"LoadData"_s);
        return false;
    }
}

void frmNhomKhoi::cmdOK_Click()
{
    const int group = cboDSNhom->currentIndex();
    const int grade = cboDSKhoi->currentIndex();
    // With no recordsets or an empty selection (index -1) the button does nothing.
    if (!rsNhom || !rsKhoi || group < 0 || grade < 0)
        return;
    ErrorInfo error;
    try {
        HourglassCursor hourglass;
        // Positions count from 1, so combo entry 2 reads record 3.
        rsKhoi->setAbsolutePosition(grade + 1);
        const QVariant gradeLevel = rsKhoi->value(u"khoilop"_s);
        rsNhom->setAbsolutePosition(group + 1);
        const QString groupCode = rsNhom->value(u"manhom"_s).toString();

        // The dialog's own bar follows the take-over.
        ProgressOnBar onBar(*prgImport, windowTitle());
        setup::TakeOverStartOfYearList(YearConnection, groupCode, gradeLevel, DataCharset);
        // A finished take-over leaves the dialog open with its choices for the next run.
        return;
    } catch (...) {
        // By the time the handler runs, unwinding has already destroyed onBar and the hourglass.
        error = CaptureError();
    }
    // The bar is hidden and the pointer restored before the report.
    prgImport->setVisible(false);
    // The report comes after the catch, so no exception is in flight while the message is shown.
    ShowErrorNumber(error, this, u"cmdOK_Click"_s);
}

void frmNhomKhoi::cmdCancel_Click()
{
    reject();
}

void frmNhomKhoi::cmdTrogiup_Click()
{
    dialogs::ShowHelp(HelpContextTakeover, this);
}

void frmNhomKhoi::done(int result)
{
    QDialog::done(result);
    // The check keeps a dialog that is already unloaded from being unloaded twice.
    if (Forms::isLoaded(this))
        Forms::unload(this);
}

void frmNhomKhoi::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    // A refused close keeps the recordsets open for further take-overs.
    if (event->isAccepted())
        closeRecordsets();
}

void frmNhomKhoi::closeRecordsets()
{
    // Each close is guarded on its own, so a failure on rsKhoi still lets rsNhom close.
    IgnoreFailure([this] { CloseRecordset(rsKhoi); });
    IgnoreFailure([this] { CloseRecordset(rsNhom); });
}
