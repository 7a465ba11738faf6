// The three choosers of the statistics reports as windows: the main window's
// commands open them for their report (or refuse with the load's message),
// OK checks the choice before it keeps it and asks the report registered
// under the code to draw it, the print window draws it again from the kept
// choice, Close hides or unloads, the scope button shows the last choice
// again, and closing the print window unloads them.
#include "ReportChoicesFixture.h"
#include "common/MainWindowCommands.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "statistics/StatisticsWindows.h"
#include "statistics/frmChonKhoithi.h"
#include "statistics/frmChonLopthi.h"
#include "statistics/frmChonMonthi.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;
using mainwin::ShowMode;

namespace {

// Runs `inside` on the chooser once its modal display has started, then asks
// the main window's command for it.
template<class T>
void runCommand(const char* window, const char* command, ReportCode code, ShowMode show,
                const std::function<void(T*)>& inside)
{
    CurrentReportCode = code;
    QTimer::singleShot(0, [inside] {
        T* w = Forms::find<T>();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible() && w->isModal());
        inside(w);
        if (w->isVisible())
            w->hide();
    });
    EXPECT_TRUE(MainWindowCommands::open(
        OpenRequest{QString::fromLatin1(window), show, nullptr, QString::fromLatin1(command)}));
}

// A stand-in report: records what it read from its chooser and loads the
// print window, as a report drawing into it does.
template<class T, class Choice>
void registerStandIn(ReportCode code, std::vector<Choice>& drawn)
{
    reports::registerRedraw<T>(code, [&drawn](T& chooser) {
        drawn.push_back(chooser.choice());
        Forms::get<frmPrint>();
    });
}

int indexOfText(const QComboBox* list, const QString& text)
{
    return list->findText(text);
}

} // namespace

class StatisticsChoosersTest : public testsupport::ReportChoicesFixture
{
protected:
    void SetUp() override
    {
        ReportChoicesFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        MainWindowCommands::clear();
        reports::clearRegistrations();
        frmChonLopthi::p_ReportInfor = 0;
        frmChonKhoithi::p_ReportType = 0;
        RegisterStatisticsWindows();
    }

    void TearDown() override
    {
        ReportChoicesFixture::TearDown();
        MainWindowCommands::clear();
        reports::clearRegistrations();
        CurrentReportCode = ReportCode::NoReport;
    }
};

TEST_F(StatisticsChoosersTest, TheCommandsOpenEachChooserForItsReport)
{
    runCommand<frmChonMonthi>("frmChonMonthi", "mnuBcaoCluongDiemMon", ReportCode::SubjectQuality, ShowMode::ModalOwned,
                              [](frmChonMonthi* w) {
                                  EXPECT_EQ(w->cboMonthi->count(), 3);
                                  EXPECT_EQ(w->cboMonthi->currentText(), u"Ngoại ngữ"_s);
                                  EXPECT_EQ(w->cboKhoilop->count(), 4);
                                  EXPECT_EQ(w->cboKhoilop->currentIndex(), 0);
                                  w->cmdDong->click();
                              });
    // Without a print window Close unloads.
    EXPECT_EQ(Forms::find<frmChonMonthi>(), nullptr);

    struct ClassCase
    {
        const char* command;
        ReportCode code;
        ShowMode show;
        int kind; // as the load sees it
    } classCases[] = {
        {"mnuKetquaThiOfLop", ReportCode::ClassResults, ShowMode::ModalOwned, 1},
        {"mnuDSDiemthiOfLop", ReportCode::ClassMarkList, ShowMode::ModalOwned, 2},
        {"mnuTinhtrangthiLop", ReportCode::ClassAttendance, ShowMode::Modal, 2}, // left by the last command
    };
    for (const auto& c : classCases) {
        SCOPED_TRACE(c.command);
        runCommand<frmChonLopthi>("frmChonLopthi", c.command, c.code, c.show, [&c](frmChonLopthi* w) {
            EXPECT_EQ(frmChonLopthi::p_ReportInfor, c.kind);
            EXPECT_EQ(w->cboLopthi->count(), 8);
            EXPECT_EQ(w->cboLopthi->itemText(0), u"X'Q"_s);
            w->cmdDong->click();
        });
        EXPECT_EQ(Forms::find<frmChonLopthi>(), nullptr);
    }

    struct GradeCase
    {
        const char* command;
        ReportCode code;
        int type;
    } gradeCases[] = {
        {"mnuKetquaThiOfKhoi", ReportCode::GradeResults, 3},
        {"mnuCluongKQthiCaclop", ReportCode::ClassResultQuality, 4},
        {"mnuCluongKQdoCaclop", ReportCode::ClassPassQuality, 5},
    };
    for (const auto& c : gradeCases) {
        SCOPED_TRACE(c.command);
        runCommand<frmChonKhoithi>("frmChonKhoithi", c.command, c.code, ShowMode::ModalOwned, [&c](frmChonKhoithi* w) {
            EXPECT_EQ(frmChonKhoithi::p_ReportType, c.type);
            EXPECT_EQ(w->cboKhoithi->count(), 4);
            w->reject(); // Esc, as Close
        });
        EXPECT_EQ(Forms::find<frmChonKhoithi>(), nullptr);
    }
}

TEST_F(StatisticsChoosersTest, WithoutWhatTheyListTheChoosersAreNotShown)
{
    struct Case
    {
        const char* name;
        const char* window;
        const char* sql;
        const char* message;
    } cases[] = {
        {"no numeric subject", "frmChonMonthi", "DELETE FROM exmPhanNhomMon WHERE RegulationType = 1",
         "<b>Chưa nhập danh sách môn thi.<nb><br>Không thể thực hiện được lệnh này<b>!<nb><bo Đó&ng><ix>"},
        {"no grade", "frmChonMonthi", "DELETE FROM exmDangKyThi",
         "<b>Chưa nhập danh sách khối lớp.<nb><br>Không thể thực hiện được lệnh này<b>!<nb><bo Đó&ng><ix>"},
        {"no grade", "frmChonKhoithi", "DELETE FROM exmDangKyThi",
         "<b>Chưa nhập danh sách khối lớp.<nb><br>Không thể thực hiện được lệnh này<b>!<nb><bo Đó&ng><ix>"},
        {"no class", "frmChonLopthi", "DELETE FROM exmDangKyThi WHERE MaHocSinh <> 'P7'",
         "<b>Không có dữ liệu danh sách các lớp dự thi!<nb><bo Đó&ng><ix>"},
        {"a broken table", "frmChonLopthi", "DROP TABLE exmDangKyThi",
         "Lỗi trong <b>Procedure : Form_Load của frmChonLopthi<nb>!<bo Đó&ng><ie>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.window);
        YearConnection.execute(u"SAVEPOINT refusal"_s);
        exec(QString::fromUtf8(c.sql));
        messages().expectMessage(QString::fromUtf8(c.message));
        EXPECT_TRUE(MainWindowCommands::open(
            OpenRequest{QString::fromLatin1(c.window), ShowMode::ModalOwned, nullptr, QString()}));
        EXPECT_EQ(messages().pendingExpectations(), 0);
        for (QWidget* w : Forms::loaded())
            EXPECT_NE(w->objectName(), QString::fromLatin1(c.window));
        Forms::deleteUnloaded();
        YearConnection.execute(u"ROLLBACK TO refusal"_s);
        YearConnection.execute(u"RELEASE refusal"_s);
    }
}

TEST_F(StatisticsChoosersTest, TheClassChooserKeepsOnlyACheckedChoiceForTheRedraws)
{
    std::vector<statistics::ClassChoice> drawn;
    registerStandIn<frmChonLopthi>(ReportCode::ClassResults, drawn);
    registerStandIn<frmChonLopthi>(ReportCode::ClassMarkList, drawn);
    CurrentReportCode = ReportCode::ClassResults;
    ReportScopeEnabled = true;
    frmChonLopthi::p_ReportInfor = 1;

    frmChonLopthi* w = Forms::get<frmChonLopthi>();
    ASSERT_TRUE(w->isLoaded);
    w->show();
    w->cboLopthi->setCurrentIndex(indexOfText(w->cboLopthi, u"XB"_s));
    w->cmdChon_Click();
    // Hidden but loaded, the report drawn for the class.
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Forms::isLoaded(w));
    ASSERT_NE(Forms::find<frmPrint>(), nullptr);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.back(), (statistics::ClassChoice{u"XB"_s, ReportCode::ClassResults}));

    // The scope button shows the last choice; a class whose candidates sat no
    // subject marked with numbers is refused with a message, and the kept
    // choice stays for the redraw.
    QTimer::singleShot(0, [w] {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->cboLopthi->currentText(), u"XB"_s);
        w->cboLopthi->setCurrentIndex(indexOfText(w->cboLopthi, u"XL"_s));
        w->cmdChon_Click();
        EXPECT_TRUE(w->isVisible());
        w->cmdDong->click(); // the print window is loaded: only hidden
    });
    messages().expectMessage(u"Lớp này không có môn thi tính điểm số nào có học sinh dự thi!"_s);
    EXPECT_TRUE(reports::showScopeChooser(ReportCode::ClassResults));
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_TRUE(Forms::isLoaded(w));
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(reports::redraw(ReportCode::ClassResults));
    EXPECT_EQ(drawn.back().className, u"XB"_s);

    // The scope button of the mark list switches the kind; the new class is
    // drawn for it.
    CurrentReportCode = ReportCode::ClassMarkList;
    QTimer::singleShot(0, [w] {
        EXPECT_EQ(w->cboLopthi->currentText(), u"XB"_s); // the kept choice, not the refused one
        w->cboLopthi->setCurrentIndex(indexOfText(w->cboLopthi, u"X'Q"_s));
        w->cmdChon_Click();
    });
    EXPECT_TRUE(reports::showScopeChooser(ReportCode::ClassMarkList));
    EXPECT_EQ(frmChonLopthi::p_ReportInfor, 2);
    EXPECT_EQ(drawn.back(), (statistics::ClassChoice{u"X'Q"_s, ReportCode::ClassMarkList}));

    // Closing the print window unloads the chooser, which leaves no report
    // code: nothing is drawn again.
    Forms::unload(Forms::find<frmPrint>());
    EXPECT_EQ(Forms::find<frmChonLopthi>(), nullptr);
    EXPECT_EQ(CurrentReportCode, ReportCode::NoReport);
    EXPECT_FALSE(reports::canRedraw(ReportCode::ClassMarkList));
}

TEST_F(StatisticsChoosersTest, TheAttendanceChoiceIsRefusedForAnExamOfEnteredCandidates)
{
    std::vector<statistics::ClassChoice> drawn;
    registerStandIn<frmChonLopthi>(ReportCode::ClassAttendance, drawn);
    CurrentReportCode = ReportCode::ClassAttendance;
    frmChonLopthi* w = Forms::get<frmChonLopthi>();
    w->cboLopthi->setCurrentIndex(indexOfText(w->cboLopthi, u"XE"_s)); // nobody sat: still a class to report on
    w->cmdChon_Click();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.back(), (statistics::ClassChoice{u"XE"_s, ReportCode::ClassAttendance}));

    exec(u"UPDATE exmInfo SET ExamDataType = 1"_s);
    w->cboLopthi->setCurrentIndex(indexOfText(w->cboLopthi, u"XA"_s));
    messages().expectMessage(u"Kỳ thi không lấy dữ liệu học sinh trong năm học !<b><bo Đó&ng><nb><ii>"_s);
    w->cmdChon_Click();
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EQ(w->choice().className, u"XE"_s);

    // The close box unloads the chooser even while the print window is open,
    // and leaves no report code.
    w->close();
    EXPECT_EQ(Forms::find<frmChonLopthi>(), nullptr);
    EXPECT_EQ(CurrentReportCode, ReportCode::NoReport);
}

TEST_F(StatisticsChoosersTest, TheGradeChoosersSayWhenAGradeHasNothingToReport)
{
    // Subject and grade: a grade none of whose classes sat is refused with a
    // message; grade: a grade that sat only letter-marked subjects too.
    std::vector<statistics::SubjectGradeChoice> bySubject;
    std::vector<statistics::GradeChoice> byGrade;
    registerStandIn<frmChonMonthi>(ReportCode::SubjectQuality, bySubject);
    registerStandIn<frmChonKhoithi>(ReportCode::ClassPassQuality, byGrade);

    CurrentReportCode = ReportCode::SubjectQuality;
    frmChonMonthi* s = Forms::get<frmChonMonthi>();
    s->show();
    s->cboMonthi->setCurrentIndex(indexOfText(s->cboMonthi, u"Toán"_s));
    s->cboKhoilop->setCurrentIndex(indexOfText(s->cboKhoilop, u"Khối hai"_s));
    messages().expectMessage(u"<b>Khối lớp này không có lớp nào có học sinh dự thi!<nb><bo Đó&ng><ix>"_s);
    s->cmdChon_Click();
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(s->choice().isSet());
    EXPECT_TRUE(bySubject.empty());
    s->cboKhoilop->setCurrentIndex(indexOfText(s->cboKhoilop, u"Khối bốn"_s));
    s->cmdChon_Click();
    ASSERT_EQ(bySubject.size(), 1u);
    EXPECT_EQ(bySubject.back(), (statistics::SubjectGradeChoice{{u"ZT"_s, u"Toán"_s}, {u"T4"_s, u"Khối bốn"_s}}));
    EXPECT_FALSE(s->isVisible());

    frmChonKhoithi::p_ReportType = 5;
    frmChonKhoithi* g = Forms::get<frmChonKhoithi>();
    g->show();
    g->cboKhoithi->setCurrentIndex(indexOfText(g->cboKhoithi, u"Khối một"_s));
    g->cmdChon_Click();
    ASSERT_EQ(byGrade.size(), 1u);
    EXPECT_EQ(byGrade.back(), (statistics::GradeChoice{{u"T1"_s, u"Khối một"_s}, ReportCode::ClassPassQuality}));
    g->show();
    g->cboKhoithi->setCurrentIndex(indexOfText(g->cboKhoithi, u"Khối bốn"_s));
    messages().expectMessage(
        u"<b>Khối lớp này không có môn thi tính điểm số nào có học sinh dự thi!<nb><bo Đó&ng><ix>"_s);
    g->cmdChon_Click();
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_EQ(byGrade.size(), 1u);
    EXPECT_EQ(g->choice().grade.code, u"T1"_s);
    // A check that fails says so in the chooser's own words, and keeps the
    // choice as well.
    YearConnection.execute(u"SAVEPOINT broken"_s);
    exec(u"DROP TABLE exmChitietThi"_s);
    g->cboKhoithi->setCurrentIndex(indexOfText(g->cboKhoithi, u"Khối không"_s));
    messages().expectMessage(
        u"<b>Lỗi trong khi thực hiện thống kê chất lượng kết quả thi của khối!<nb><bo Đó&ng><ie>"_s);
    g->cmdChon_Click();
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_EQ(g->choice().grade.code, u"T1"_s);
    YearConnection.execute(u"ROLLBACK TO broken"_s);
    YearConnection.execute(u"RELEASE broken"_s);
    // Close with the print window loaded only hides; the scope button
    // reselects the kept grade.
    g->cmdDong->click();
    EXPECT_TRUE(Forms::isLoaded(g));
    CurrentReportCode = ReportCode::ClassPassQuality;
    QTimer::singleShot(0, [g] {
        EXPECT_EQ(g->cboKhoithi->currentText(), u"Khối một"_s);
        g->hide();
    });
    EXPECT_TRUE(reports::showScopeChooser(ReportCode::ClassPassQuality));

    // Closing the print window unloads both choosers.
    Forms::unload(Forms::find<frmPrint>());
    EXPECT_EQ(Forms::find<frmChonMonthi>(), nullptr);
    EXPECT_EQ(Forms::find<frmChonKhoithi>(), nullptr);
}

TEST_F(StatisticsChoosersTest, UntilItsReportIsPluggedInOkKeepsTheChoiceAndTheChooserStaysOpen)
{
    reports::unregisterRedraw(ReportCode::GradeResults);
    frmChonKhoithi::p_ReportType = 3;
    frmChonKhoithi* g = Forms::get<frmChonKhoithi>();
    g->show();
    g->cboKhoithi->setCurrentIndex(indexOfText(g->cboKhoithi, u"Khối một"_s));
    g->cmdChon_Click();
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(g->choice(), (statistics::GradeChoice{{u"T1"_s, u"Khối một"_s}, ReportCode::GradeResults}));
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);

    // A type that names no report does nothing at all.
    frmChonKhoithi::p_ReportType = 7;
    g->cboKhoithi->setCurrentIndex(0);
    g->cmdChon_Click();
    EXPECT_EQ(g->choice().grade.code, u"T1"_s);
}
