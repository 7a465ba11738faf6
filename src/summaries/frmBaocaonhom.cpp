#include "summaries/frmBaocaonhom.h"

#include "candidates/frmChonNhom.h"
#include "common/MainWindowCommands.h"
#include "platform/forms/Forms.h"
#include "print/ReportState.h"

using namespace Qt::StringLiterals;

frmBaocaonhom::frmBaocaonhom(QWidget* parent)
    : SummaryWindow(parent,
                    {u"Báo cáo Tổng hợp điểm theo Nhóm thi"_s, 12, marksummary::Scope::Group,
                     summaryprint::SummaryKind::Group, ReportCode::GroupMarkSummary})
{
    setupUi(this);
    setUp(controlsOf(*this), tbrPreview, tbrOption, tbrExit);
}

std::optional<SummaryWindow::Choice> frmBaocaonhom::currentChoice() const
{
    // The group confirmed in the chooser: its code on the current record of
    // the chooser's groups, its name as the list shows it.
    const frmChonNhom* chooser = Forms::find<frmChonNhom>();
    if (!chooser || !chooser->rsDSNhom || !chooser->rsDSNhom->isOpen() || chooser->rsDSNhom->eof()
        || chooser->rsDSNhom->bof())
        return std::nullopt;
    return Choice{chooser->rsDSNhom->value(u"MaNhom"_s).toString(), chooser->cboDSNhom->currentText(), -1};
}

void frmBaocaonhom::openChooser()
{
    // The group chooser again; its OK reloads this window under code 100.
    CurrentReportCode = ReportCode::GroupMarkSummary;
    mainwin::MainWindowCommands::open(
        mainwin::OpenRequest{u"frmChonNhom"_s, mainwin::ShowMode::Modal, Forms::mainWindow(), u"frmBaocaonhom"_s});
}
