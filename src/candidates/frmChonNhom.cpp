#include "candidates/frmChonNhom.h"

#include "candidates/GroupChoice.h"
#include "candidates/RoomLists.h"
#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/print/VP.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"

#include <QApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString NoExamOpen
    = u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s;
const QString NoGroup = u"Không tồn tại danh sách nhóm dự thi.<ix><bo Đóng>"_s;

// Opens (or reloads) a summary window of a later folder through the main
// window's commands; false when that window is not plugged in.
bool openSummary(const QString& window)
{
    if (!mainwin::MainWindowCommands::hasOpener(window))
        return false;
    return mainwin::MainWindowCommands::open(
        mainwin::OpenRequest{window, mainwin::ShowMode::Child, Forms::mainWindow(), u"frmChonNhom"_s});
}

// Whether a window of that class name is loaded (a window of a later folder,
// known here only by its name).
bool isWindowLoaded(const QString& name)
{
    const QList<QWidget*> loaded = Forms::loaded();
    return std::any_of(loaded.begin(), loaded.end(), [&name](const QWidget* w) { return w->objectName() == name; });
}

} // namespace

frmChonNhom::frmChonNhom(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmChonNhom::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    blLoaded = LoadData();
}

frmChonNhom::~frmChonNhom()
{
    IgnoreFailure([this] { CloseRecordset(rsDSNhom); });
}

bool frmChonNhom::LoadData()
{
    if (!YearConnection.isOpen()) {
        ShowMessage(ProductTitle(), NoExamOpen);
        return false;
    }
    HourglassCursor busy;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        // A stable order: the list and the recordset come from this one query.
        if (!OpenGroupChoice(rsDSNhom, YearConnection))
            return false;
        if (IsRecordsetEmpty(rsDSNhom)) {
            ShowMessage(ProductTitle(), NoGroup);
            return false;
        }
        FillListFromField(cboDSNhom, rsDSNhom.get(), u"TenNhom"_s);
        // The names are stored in the data character set; the list shows them.
        for (int i = 0; i < cboDSNhom->count(); ++i)
            cboDSNhom->setItemText(i, VietTextHelper::decode(cboDSNhom->itemText(i), DataCharset));
        return true;
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"LoadData"_s);
        return false;
    }
}

bool frmChonNhom::positionOnSelection()
{
    const int index = cboDSNhom->currentIndex();
    if (!rsDSNhom || !rsDSNhom->isOpen() || index < 0)
        return false;
    rsDSNhom->setFilter(QString());
    if (index >= rsDSNhom->recordCount())
        return false;
    rsDSNhom->setAbsolutePosition(index + 1);
    return true;
}

void frmChonNhom::cmdOK_Click()
{
    try {
        if (!positionOnSelection())
            return; // an empty list has no group to act on
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"cmdOK_Click"_s);
        return;
    }
    switch (CurrentReportCode) {
    case ReportCode::RoomLists: PrintDSPhongthi(); break;
    case ReportCode::OverallSummaryChoice:
    case ReportCode::OverallMarkSummary:
        if (mainwin::MainWindowCommands::hasOpener(u"frmBaocaoTH"_s)) {
            hide();
            openSummary(u"frmBaocaoTH"_s);
        }
        break;
    case ReportCode::GroupMarkSummary:
        if (mainwin::MainWindowCommands::hasOpener(u"frmBaocaonhom"_s)) {
            hide();
            openSummary(u"frmBaocaonhom"_s);
        }
        break;
    case ReportCode::GroupMarkSheet:
        // The preview is loaded anew for the chosen group; the chooser hides
        // only once it is shown, and stays for another choice otherwise.
        if (openSummary(u"frmPreView"_s) && isWindowLoaded(u"frmPreView"_s))
            hide();
        break;
    default: break;
    }
}

bool frmChonNhom::PrintDSPhongthi()
{
    HourglassCursor busy;
    try {
        if (!positionOnSelection())
            return false;
        const QString groupCode = rsDSNhom->value(u"MaNhom"_s).toString();
        const QVariant storedName = rsDSNhom->value(u"TenNhom"_s);

        const std::optional<int> dataKind = ReadExamDataKind(YearConnection);
        if (!dataKind)
            return false;

        roomlists::RoomListData data;
        try {
            data = roomlists::ReadRoomLists(YearConnection, SchoolDbPath, groupCode,
                                            roomlists::LayoutForDataType(*dataKind));
        } catch (const db::DbException&) {
            ReportBatchOpenFailure(CaptureError(), true);
            return false;
        }
        // Every refusal comes before the print window is touched: a refused
        // run leaves the document shown as it was.
        const roomlists::RoomListRefusal refusal = roomlists::CheckRoomLists(data);
        if (refusal != roomlists::RoomListRefusal::None) {
            ShowMessage(ProductTitle(), roomlists::RefusalMessage(refusal));
            return false;
        }

        hide();
        const QString groupName = storedName.isNull() ? QString() : storedName.toString();
        return printrun::Print(
            {printrun::Readout::Tight, printrun::ErrorNumberFailure(this, u"PrintDSPhongthi"_s)}, [&](frmPrint& p) {
                roomlists::DrawRoomLists(*p.VP, data, groupName, DataFont, [&p] { p.PrintHeaderText(); });
            });
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"PrintDSPhongthi"_s);
        return false;
    }
}

void frmChonNhom::done(int result)
{
    // OK hides the dialog itself; Cancel, Esc and the close box unload it.
    QDialog::done(result);
    if (result == QDialog::Rejected && Forms::isLoaded(this))
        Forms::unload(this);
}
