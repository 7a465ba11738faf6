/*
 * Builds the class chooser. The constructor lays out the form, connects OK and Close, and loads
 * the exam classes into cboLopthi, recording in isLoaded whether that worked. OK pairs the
 * selected class with the report picked from CurrentReportCode and p_ReportInfor, then hands both
 * to statistics::ConfirmChoice, which checks them against the year's database and, on success,
 * stores them in m_choice. ShowAgain reselects the stored class before showing the dialog again.
 * Closing clears CurrentReportCode after the base class has handled the event.
 */
#include "statistics/frmChonLopthi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "print/ReportState.h"

#include <QCloseEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString NoClasses = u"<b>Không có dữ liệu danh sách các lớp dự thi!<nb><bo Đó&ng><ix>"_s;
const QString LoadFailed = u"Lỗi trong <b>Procedure : Form_Load của frmChonLopthi<nb>!<bo Đó&ng><ie>"_s;
const QString ChoiceFailed = u"<b>Lỗi trong khi thực hiện thống kê chất lượng kết quả thi của lớp!<nb><bo Đó&ng><ie>"_s;

} // namespace

frmChonLopthi::frmChonLopthi(QWidget* parent)
    : ChooserDialog(parent)
{
    setupUi(this);
    wireButtons(cmdChon, cmdDong);
    isLoaded = load();
}

// If the list is empty or anything throws, the dialog shows the matching message and stays
// unloaded, and OK then returns at once.
bool frmChonLopthi::load()
{
    try {
        ApplyDataFont(this, DataFont.name, std::round(DataFont.size));
        m_classes = statistics::ReadExamClasses(YearConnection);
        if (m_classes.isEmpty()) {
            ShowMessage(ProductTitle(), NoClasses);
            return false;
        }
        statistics::FillChooserList(cboLopthi, m_classes);
        return true;
    } catch (...) {
        ShowMessage(ProductTitle(), LoadFailed);
        return false;
    }
}

void frmChonLopthi::cmdChon_Click()
{
    if (!isLoaded)
        return;
    const int index = cboLopthi->currentIndex();
    // With no selection the index is -1, and a stale index would overrun m_classes, so both cases
    // stop here.
    if (index < 0 || index >= m_classes.size())
        return;
    const statistics::ClassChoice choice{m_classes.at(index),
                                         statistics::ClassReportFor(CurrentReportCode, p_ReportInfor)};
    // Checked, kept, then drawn by the report registered under the code
    // (the hook to the reports: statistics::ConfirmChoice).
    statistics::ConfirmChoice(
        this, [&choice] { return statistics::CheckClassChoice(YearConnection, choice); },
        [this, &choice] { m_choice = choice; }, choice.report, ChoiceFailed);
}

void frmChonLopthi::ShowAgain()
{
    // If the stored class has left m_classes, indexOf gives -1, which clears the combo's
    // selection.
    if (m_choice.isSet())
        cboLopthi->setCurrentIndex(int(m_classes.indexOf(m_choice.className)));
    statistics::ShowChooserAgain(this);
}

void frmChonLopthi::closeEvent(QCloseEvent* event)
{
    ChooserDialog::closeEvent(event);
    CurrentReportCode = ReportCode::NoReport;
}
