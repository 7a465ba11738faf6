/*
 * Builds the subject-and-grade chooser for the subject mark-quality report. load fills cboMonthi
 * with the numerically marked subjects and cboKhoilop with the exam grades, and keeps each list in
 * a CodeName vector whose positions match its combo. selected reads both combos by index. OK sends
 * that pair through statistics::ConfirmChoice under ReportCode::SubjectQuality, which stores it in
 * m_choice once it is accepted. ShowAgain finds each stored item in its vector again, so the
 * combos show the last confirmed pair.
 */
#include "statistics/frmChonMonthi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString NoSubjects
    = u"<b>Chưa nhập danh sách môn thi.<nb><br>Không thể thực hiện được lệnh này<b>!<nb><bo Đó&ng><ix>"_s;
const QString NoGrades
    = u"<b>Chưa nhập danh sách khối lớp.<nb><br>Không thể thực hiện được lệnh này<b>!<nb><bo Đó&ng><ix>"_s;
const QString LoadFailed = u"Lỗi trong <b>Procedure : Form_Load của frmChonMonthi<nb>!<bo Đó&ng><ie>"_s;
const QString ChoiceFailed = u"<b>Lỗi trong khi thực hiện báo cáo chất lượng kết quả thi!<nb><bo Đó&ng><ie>"_s;

// Names are kept in vector order, so combo row i always stands for item i of the vector it came
// from.
QStringList namesOf(const std::vector<statistics::CodeName>& items)
{
    QStringList out;
    for (const auto& item : items)
        out << item.name;
    return out;
}

// A linear search using CodeName equality. It returns -1 when the item is gone, which leaves the
// combo with nothing selected.
int indexOf(const std::vector<statistics::CodeName>& items, const statistics::CodeName& item)
{
    const auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : int(it - items.begin());
}

} // namespace

frmChonMonthi::frmChonMonthi(QWidget* parent)
    : ChooserDialog(parent)
{
    setupUi(this);
    wireButtons(cmdChon, cmdDong);
    isLoaded = load();
}

bool frmChonMonthi::load()
{
    try {
        ApplyDataFont(this, DataFont.name, std::round(DataFont.size));
        m_subjects = statistics::ReadNumericSubjects(YearConnection);
        // Subjects are checked before grades are read. An empty subject list stops loading at this
        // point, so cboKhoilop stays empty and isLoaded stays false.
        if (m_subjects.empty()) {
            ShowMessage(ProductTitle(), NoSubjects);
            return false;
        }
        statistics::FillChooserList(cboMonthi, namesOf(m_subjects));
        m_grades = statistics::ReadExamGrades(YearConnection);
        if (m_grades.empty()) {
            ShowMessage(ProductTitle(), NoGrades);
            return false;
        }
        statistics::FillChooserList(cboKhoilop, namesOf(m_grades));
        return true;
    } catch (...) {
        ShowMessage(ProductTitle(), LoadFailed);
        return false;
    }
}

// A combo with no valid row leaves that member of the choice default-constructed. cmdChon_Click's
// isSet check sees that and refuses.
statistics::SubjectGradeChoice frmChonMonthi::selected() const
{
    statistics::SubjectGradeChoice out;
    if (const int i = cboMonthi->currentIndex(); i >= 0 && i < int(m_subjects.size()))
        out.subject = m_subjects[size_t(i)];
    if (const int i = cboKhoilop->currentIndex(); i >= 0 && i < int(m_grades.size()))
        out.grade = m_grades[size_t(i)];
    return out;
}

void frmChonMonthi::cmdChon_Click()
{
    if (!isLoaded)
        return;
    const statistics::SubjectGradeChoice choice = selected();
    if (!choice.isSet())
        return;
    // Checked, kept, then drawn by the report registered under the code
    // (the hook to the reports: statistics::ConfirmChoice).
    statistics::ConfirmChoice(
        this, [&choice] { return statistics::CheckSubjectGradeChoice(YearConnection, choice); },
        [this, &choice] { m_choice = choice; }, ReportCode::SubjectQuality, ChoiceFailed);
}

void frmChonMonthi::ShowAgain()
{
    if (m_choice.isSet()) {
        cboMonthi->setCurrentIndex(indexOf(m_subjects, m_choice.subject));
        cboKhoilop->setCurrentIndex(indexOf(m_grades, m_choice.grade));
    }
    statistics::ShowChooserAgain(this);
}
