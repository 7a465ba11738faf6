/*
 * Lets the user pick a grade for one of the grade reports and hands the choice on. The constructor
 * loads the grades into the list. OK builds a choice from the picked grade and the report kind
 * held in the static p_ReportType, then checks and keeps it. ShowAgain reopens the dialog on the
 * kept grade.
 */
#include "statistics/frmChonKhoithi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString NoGrades
    = u"<b>Chưa nhập danh sách khối lớp.<nb><br>Không thể thực hiện được lệnh này<b>!<nb><bo Đó&ng><ix>"_s;
const QString LoadFailed = u"Lỗi trong <b>Procedure : Form_Load của frmChonKhoithi<nb>!<bo Đó&ng><ie>"_s;
const QString ChoiceFailed
    = u"<b>Lỗi trong khi thực hiện thống kê chất lượng kết quả thi của khối!<nb><bo Đó&ng><ie>"_s;

} // namespace

frmChonKhoithi::frmChonKhoithi(QWidget* parent)
    : ChooserDialog(parent)
{
    setupUi(this);
    wireButtons(cmdChon, cmdDong);
    // isLoaded gates OK, so a failed load leaves the dialog doing nothing.
    isLoaded = load();
}

bool frmChonKhoithi::load()
{
    try {
        ApplyDataFont(this, DataFont.name, std::round(DataFont.size));
        m_grades = statistics::ReadExamGrades(YearConnection);
        if (m_grades.empty()) {
            ShowMessage(ProductTitle(), NoGrades);
            // With no grades the dialog says so and stays unloaded.
            return false;
        }
        QStringList names;
        for (const auto& grade : m_grades)
            names << grade.name;
        statistics::FillChooserList(cboKhoithi, names);
        return true;
    } catch (...) {
        ShowMessage(ProductTitle(), LoadFailed);
        return false;
    }
}

void frmChonKhoithi::cmdChon_Click()
{
    if (!isLoaded)
        return;
    const int index = cboKhoithi->currentIndex();
    // No current item (-1), or an index past the grades, does nothing.
    if (index < 0 || index >= int(m_grades.size()))
        return;
    const statistics::GradeChoice choice{m_grades[size_t(index)], statistics::GradeReportFor(p_ReportType)};
    // Checked, kept, then drawn by the report registered under the code
    // (the hook to the reports: statistics::ConfirmChoice).
    statistics::ConfirmChoice(
        this, [&choice] { return statistics::CheckGradeChoice(YearConnection, choice); },
        [this, &choice] { m_choice = choice; }, choice.report, ChoiceFailed);
}

void frmChonKhoithi::ShowAgain()
{
    // The last kept grade is selected again if it is still in the list; otherwise the list shows
    // no selection.
    if (m_choice.isSet()) {
        const auto it = std::find(m_grades.begin(), m_grades.end(), m_choice.grade);
        cboKhoithi->setCurrentIndex(it == m_grades.end() ? -1 : int(it - m_grades.begin()));
    }
    statistics::ShowChooserAgain(this);
}
