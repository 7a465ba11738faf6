#include "mainwin/frmSeas.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/ToolbarPictures.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "mainwin/MainWindowState.h"
#include "mainwin/frmLogin.h"
#include "platform/dialogs/CommonDialogHelper.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/msgbox/MessageMarkup.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QThread>
#include <QToolBar>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;
using mainwin::ShowMode;
using menu::Cmd;

namespace {

QPointer<frmSeas>& theMainWindow()
{
    static QPointer<frmSeas> window;
    return window;
}

// What a command tests before it does anything.
enum class Guard {
    None,
    ExamOpen,            // an exam is loaded
    NoExamOpen,          // no exam is loaded
    PupilsOfSchool,      // the exam's candidates are the school's pupils (silent)
    EnteredCandidates,   // the exam's candidates were entered for it (silent)
    StartOfYearTransfer, // an exam of entered candidates, with messages of its own
};

// A command that opens a window: its guard, what it prepares for the window
// and how the window is shown.
struct WindowCommand
{
    const char* item = nullptr;               // the menu item
    std::optional<Cmd> rule{};                // the menu rule that governs it
    Guard guard = Guard::None;
    bool closesChildren = false;              // UnloadChildForms first
    std::optional<ReportCode> reportCode{};   // CurrentReportCode
    bool reportScope = false;                 // ReportScopeEnabled
    bool clearsViewOtherExam = false;
    const char* window = nullptr;             // the window's opener sets its own values from the item
    ShowMode show = ShowMode::Modal;
    bool refreshAfter = false;                // UpdateMenuState once the dialog has gone
    bool ignoreErrors = false;                // an error in one step does not stop the next
};

const std::vector<WindowCommand>& windowCommands()
{
    using S = ShowMode;
    using R = ReportCode;
    // clang-format off
    static const std::vector<WindowCommand> table = {
        // system menu
        {.item = "mnuTruynhapHethong", .rule = Cmd::mnuTruynhapHethong, .window = "frmLogin"},
        {.item = "mnuDSKythi", .rule = Cmd::mnuDSKythi, .guard = Guard::NoExamOpen, .window = "frmDSKythi"},
        {.item = "mnuKhoitaoDLthi", .rule = Cmd::mnuKhoitaoDLthi, .guard = Guard::NoExamOpen,
         .window = "frmKhoitaoKythiMoi", .refreshAfter = true},
        {.item = "mnuMoDLthi", .rule = Cmd::mnuMoDLthi, .guard = Guard::NoExamOpen, .window = "frmChonKythi",
         .refreshAfter = true},
        {.item = "mnuTTkythiHienthoi", .rule = Cmd::mnuTTkythiHienthoi, .guard = Guard::ExamOpen,
         .clearsViewOtherExam = true, .window = "frmTTKythiHienthoi"},
        {.item = "mnuSystimer", .rule = Cmd::mnuSystimer, .closesChildren = true, .window = "frmExamTimer"},
        {.item = "mn1PrinterInfo", .rule = Cmd::mn1PrinterInfo, .reportCode = R::PageSetupAlone,
         .window = "frmOptPrint"},
        {.item = "mn1User", .rule = Cmd::mn1User, .closesChildren = true, .window = "frmQTND"},
        {.item = "mn1ChangePassword", .rule = Cmd::mn1ChangePassword, .window = "frmChangePW"},
        // help menu
        {.item = "mnuPhienbanPhanmem", .window = "frmAbout", .show = S::ModalOwned},
        {.item = "mn5About", .window = "AboutBrevant", .show = S::ModalOwned},
        // the per-room list's context menu moves candidates between rooms:
        // it belongs to the room adjustment and follows its rule
        {.item = "mnuHsChuyensangPhongkhac", .rule = Cmd::mnuDieuchinhDSHSthi, .window = "frmChonPhongthi"},

        // exam preparation
        {.item = "mnuDSNhomThi", .rule = Cmd::mnuDSNhomThi, .guard = Guard::ExamOpen, .window = "frmDSNhomThi"},
        {.item = "mnuPhancongMonthi", .rule = Cmd::mnuPhancongMonthi, .guard = Guard::ExamOpen,
         .window = "frmPhancongMonthi"},
        {.item = "mn2Reg", .rule = Cmd::mn2Reg, .guard = Guard::PupilsOfSchool, .window = "frmReg", .show = S::Child},
        {.item = "mn21NhapDSHS", .rule = Cmd::mn21NhapDSHS, .guard = Guard::EnteredCandidates, .window = "frmNHDSHS",
         .show = S::Child},
        {.item = "mn22ChuyenNhap", .rule = Cmd::mn22ChuyenNhap, .guard = Guard::EnteredCandidates,
         .window = "frmNhomKhoi"},
        {.item = "mn2SBD", .rule = Cmd::mn2SBD, .closesChildren = true, .window = "frmDanhSBD"},
        {.item = "mn2Phongthi", .rule = Cmd::mn2Phongthi, .window = "frmPhongthi"},
        {.item = "mnuDieuchinhDSHSthi", .rule = Cmd::mnuDieuchinhDSHSthi, .guard = Guard::ExamOpen,
         .window = "frmChonNhomthi"},
        {.item = "mn2Print", .rule = Cmd::mn2Print, .reportCode = R::RoomLists, .window = "frmChonNhom"},

        // exam processing
        {.item = "mn31Tinhtrangthi", .rule = Cmd::mn31Tinhtrangthi, .closesChildren = true,
         .reportCode = R::TrackingSheet, .window = "frmInmauTheoDoiThi"},
        {.item = "mn32Phieuthi", .rule = Cmd::mn32Phieuthi, .closesChildren = true, .window = "frmInMauPhieuBaoThi"},
        {.item = "mn33Tonghop", .rule = Cmd::mn33Tonghop, .closesChildren = true, .reportCode = R::BlankStatusSummary,
         .window = "frmInmauTheoDoiThi"},
        {.item = "mnuTTChiTietThi", .rule = Cmd::mnuTTChiTietThi, .guard = Guard::ExamOpen, .closesChildren = true,
         .window = "frmNhomMonthi"},
        {.item = "mn3TongHopChitiet", .rule = Cmd::mn3TongHopChitiet, .closesChildren = true,
         .reportCode = R::FilledStatusSummary, .window = "frmInmauTheoDoiThi"},
        {.item = "mnuKtaoTuibaithi", .rule = Cmd::mnuKtaoTuibaithi, .closesChildren = true, .window = "frmTuibaithi"},
        {.item = "mnuInMakhoaTuiBthi", .rule = Cmd::mnuInMakhoaTuiBthi, .reportCode = R::BagLockCodes,
         .window = "frmChonNMinTuibaithi", .show = S::ModalOwned},
        {.item = "mnuInDSTuibaithi", .rule = Cmd::mnuInDSTuibaithi, .reportCode = R::BagList,
         .window = "frmChonNMinTuibaithi", .show = S::ModalOwned},
        {.item = "mnuNhapPhachbaithi", .rule = Cmd::mnuNhapPhachbaithi, .closesChildren = true,
         .window = "frmNhapPhachBT"},
        {.item = "mnuInBangphach", .rule = Cmd::mnuInBangphach, .reportCode = R::CodeTable,
         .window = "frmChonNhomInPhach", .show = S::ModalOwned},
        {.item = "mnuThietlapKhoaphach", .rule = Cmd::mnuThietlapKhoaphach, .closesChildren = true,
         .window = "frmKeyPhachCreation", .show = S::ModalOwned},
        {.item = "mn3Nhapdiem", .rule = Cmd::mn3Nhapdiem, .guard = Guard::ExamOpen, .closesChildren = true,
         .window = "frmNhomMonthi"},
        {.item = "mnuInBangdiemPhongTuibthi", .rule = Cmd::mnuInBangdiemPhongTuibthi, .reportCode = R::MarksByBag,
         .window = "frmIndiemTuibaithi", .show = S::ModalOwned},
        {.item = "mnuTonghopDiemthi", .rule = Cmd::mnuTonghopDiemthi, .guard = Guard::ExamOpen, .closesChildren = true,
         .window = "frmTonghopDiemthi"},
        {.item = "mnuMoKhoaphach", .rule = Cmd::mnuMoKhoaphach, .closesChildren = true, .window = "frmOpenKeyPhach",
         .show = S::ModalOwned},

        // tools: summaries, statistics, search and transfers
        {.item = "mnuTinhtrangthiLop", .rule = Cmd::mnuTinhtrangthiLop, .closesChildren = true,
         .reportCode = R::ClassAttendance, .window = "frmChonLopthi"},
        {.item = "mn3PrintPhong", .rule = Cmd::mn3PrintPhong, .closesChildren = true, .reportCode = R::RoomMarkSheet,
         .window = "frmInmauTheoDoiThi"},
        {.item = "mn41Phong", .rule = Cmd::mn41Phong, .closesChildren = true, .window = "frmChonNhomph"},
        {.item = "mn42Nhom", .rule = Cmd::mn42Nhom, .closesChildren = true, .reportCode = R::GroupMarkSummary,
         .window = "frmChonNhom"},
        {.item = "mn43CaNhan", .rule = Cmd::mn43CaNhan, .closesChildren = true, .window = "frmChonphieudiem"},
        {.item = "mn45TongHop", .rule = Cmd::mn45TongHop, .closesChildren = true, .reportCode = R::OverallSummaryChoice,
         .window = "frmChonNhom"},
        {.item = "mnuBcaoCluongDiemMon", .rule = Cmd::mnuBcaoCluongDiemMon, .guard = Guard::ExamOpen,
         .closesChildren = true, .reportCode = R::SubjectQuality, .reportScope = true, .window = "frmChonMonthi",
         .show = S::ModalOwned, .ignoreErrors = true},
        {.item = "mnuKetquaThiOfLop", .rule = Cmd::mnuKetquaThiOfLop, .guard = Guard::ExamOpen, .closesChildren = true,
         .reportCode = R::ClassResults, .reportScope = true, .window = "frmChonLopthi", .show = S::ModalOwned,
         .ignoreErrors = true},
        {.item = "mnuKetquaThiOfKhoi", .rule = Cmd::mnuKetquaThiOfKhoi, .guard = Guard::ExamOpen,
         .closesChildren = true, .reportCode = R::GradeResults, .reportScope = true, .window = "frmChonKhoithi",
         .show = S::ModalOwned, .ignoreErrors = true},
        {.item = "mnuDSDiemthiOfLop", .rule = Cmd::mnuDSDiemthiOfLop, .guard = Guard::ExamOpen, .closesChildren = true,
         .reportCode = R::ClassMarkList, .reportScope = true, .window = "frmChonLopthi", .show = S::ModalOwned,
         .ignoreErrors = true},
        {.item = "mnuCluongKQthiCaclop", .rule = Cmd::mnuCluongKQthiCaclop, .guard = Guard::ExamOpen,
         .closesChildren = true, .reportCode = R::ClassResultQuality, .reportScope = true, .window = "frmChonKhoithi",
         .show = S::ModalOwned, .ignoreErrors = true},
        {.item = "mnuCluongKQdoCaclop", .rule = Cmd::mnuCluongKQdoCaclop, .guard = Guard::ExamOpen,
         .closesChildren = true, .reportCode = R::ClassPassQuality, .reportScope = true, .window = "frmChonKhoithi",
         .show = S::ModalOwned, .ignoreErrors = true},
        {.item = "mn4Find", .rule = Cmd::mn4Find, .guard = Guard::ExamOpen, .closesChildren = true,
         .window = "frmTimkiemHStheoDiem", .show = S::Child},
        {.item = "mn4ChuyenDiem", .rule = Cmd::mn4ChuyenDiem, .window = "frmExportSoDiem"},
        {.item = "mn4DSHS", .rule = Cmd::mn4DSHS, .guard = Guard::StartOfYearTransfer, .window = "frmExportDaunam"},
    };
    // clang-format on
    return table;
}

const WindowCommand* findWindowCommand(const QString& item)
{
    for (const auto& c : windowCommands())
        if (item == QLatin1StringView(c.item))
            return &c;
    return nullptr;
}

QString examOpenRefusal()
{
    return u"<b>Chưa có dữ liệu kỳ thi nào được mở<nb>.<br>Không thể thực hiện được lệnh này!<bo Đó&ng><ix>"_s;
}

// The guard on ExamDataStatus acts on 0 and 1 only: any other value makes
// the command do nothing, without a message.
bool examOpenGuard(const QString& refusal)
{
    if (ExamDataStatus == 1)
        return true;
    if (ExamDataStatus == 0)
        ShowMessage(ProductTitle(), refusal);
    return false;
}

bool passesGuard(Guard guard)
{
    switch (guard) {
    case Guard::None:
        return true;
    case Guard::ExamOpen:
        return examOpenGuard(examOpenRefusal());
    case Guard::NoExamOpen:
        if (ExamDataStatus == 0)
            return true;
        if (ExamDataStatus == 1)
            ShowMessage(ProductTitle(), u"Chương trình <b>đang làm việc với kỳ thi "_s
                                            + msgbox::escapeMarkup(CurrentExam.ExamCode)
                                            + u"<nb>.<br>Không thể thực hiện được lệnh này!<bo Đó&ng><ix>"_s);
        return false;
    case Guard::PupilsOfSchool:
        return CurrentExam.ExamDataType == 0;
    case Guard::EnteredCandidates:
        return CurrentExam.ExamDataType != 0;
    case Guard::StartOfYearTransfer:
        if (ExamDataStatus == 0) {
            ShowMessage(ProductTitle(), u"Không có dữ liệu kỳ thi nào được mở.<ix><bo Đóng>"_s);
            return false;
        }
        if (CurrentExam.ExamDataType != 1) {
            ShowMessage(ProductTitle(), u"Kiểu dữ liệu kỳ thi không phù hợp với chức năng này.<ix><bo Đóng>"_s);
            return false;
        }
        return true;
    }
    return false;
}

// Whether the menu rules allow the command now: a command refused here is
// one whose item is switched off, whoever runs it.
bool rulesAllow(Cmd c)
{
    return menu::CommandAllowed(c, menu::MenuState::current());
}

// The toolbar buttons of frmSeas.ui: key, the menu command of the same role
// (none: the button does nothing) and its picture.
struct ToolbarButton
{
    const char* key;
    const char* item;
    QStyle::StandardPixmap icon;
    // Drawn in place of the style's picture where no picture of the style
    // shows the command.
    std::optional<ToolbarPicture> drawn = std::nullopt;
};

const std::vector<ToolbarButton>& toolbarButtons()
{
    static const std::vector<ToolbarButton> buttons = {
        {"Login", "mnuTruynhapHethong", QStyle::SP_DialogYesButton},
        {"OpenCSDL", "mnuMoCSDLtruong", QStyle::SP_DirOpenIcon},
        {"InitExam", "mnuKhoitaoDLthi", QStyle::SP_FileDialogNewFolder},
        {"OpenExam", "mnuMoDLthi", QStyle::SP_DialogOpenButton},
        {"Timer", "mnuSystimer", QStyle::SP_BrowserReload},
        {"Optional", nullptr, QStyle::SP_FileDialogDetailedView},
        {"InputMark", "mn3Nhapdiem", QStyle::SP_FileDialogContentsView, ToolbarPicture::Pencil},
        {"Total", "mnuTonghopDiemthi", QStyle::SP_FileDialogListView, ToolbarPicture::Sigma},
        {"Find", "mn4Find", QStyle::SP_FileDialogInfoView, ToolbarPicture::Magnifier},
        {"CloseExam", "mnuKhoasoKythi", QStyle::SP_DialogSaveButton, ToolbarPicture::Padlock},
        {"Help", "mn5Content", QStyle::SP_DialogHelpButton},
        {"Exit", "mn1Exit", QStyle::SP_DialogCloseButton},
    };
    return buttons;
}

} // namespace

frmSeas::frmSeas(QWidget* parent)
    : QMainWindow(parent)
{
    setupUi(this);
    theMainWindow() = this;
    try {
        MessageBoxHost::Prepare();
        MessageBoxHost::SetOwnerWindow(this);
        ViewOtherExam = false;
        const QString programFolder = AppPath.isEmpty() ? QCoreApplication::applicationDirPath() : AppPath;
        dialogs::SetApplicationHelpFile(programFolder + u"/TSN.HLP"_s);

        wireUi();
        setWindowState(Qt::WindowMaximized);
        // The print window stands in the window area, maximised, without a
        // control box of its own.
        reports::setChildWindowHost([area = QPointer<QMdiArea>(mdiArea)](QWidget* window) {
            if (!area)
                return;
            auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
            if (!sub)
                sub = area->addSubWindow(window);
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            window->show();
            sub->showMaximized();
            area->setActiveSubWindow(sub);
        });
        Forms::setMainWindow(this);
        // The data layer's host; one put in place before the main window (a
        // test's) is left alone.
        if (!hasDataHost())
            setDataHost(this);

        setWindowTitle(ProductTitle());
        // Nothing that needs data can be chosen before the data is opened.
        UpdateMenuState();
        isLoadded = true;
    } catch (...) {
        ShowErrorNumber(CaptureError(), nullptr, QString());
        isLoadded = false;
    }
}

frmSeas::~frmSeas()
{
    if (&dataHost() == static_cast<DataHost*>(this))
        setDataHost(nullptr);
    if (theMainWindow() == this) {
        theMainWindow().clear();
        reports::setChildWindowHost({});
    }
}

frmSeas* frmSeas::instance()
{
    return theMainWindow().data();
}

// ---------------------------------------------------------------------------
// Frame

// What frmSeas.ui cannot hold: the pictures of the style, the background of
// the window area, and the commands of the menu items and toolbar buttons.
void frmSeas::wireUi()
{
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    mdiArea->setBackground(palette().brush(QPalette::Dark));
    // Every child window sets its own state when it shows (most of them
    // maximised). Left to itself the area would restore a maximised window
    // to its unmaximised size, never set, whenever another one (the print
    // window) becomes active, and that window, which has no buttons to
    // maximise it again, would stay small once the other closes.
    mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    for (QMenu* menu : findChildren<QMenu*>()) {
        menu->menuAction()->setObjectName(menu->objectName());
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || item->menu())
                continue;
            const QString name = item->objectName();
            connect(item, &QAction::triggered, this, [this, name] { RunCommand(name); });
        }
    }
    for (const auto& b : toolbarButtons()) {
        const QString key = QString::fromLatin1(b.key);
        QAction* button = findChild<QAction*>(key, Qt::FindDirectChildrenOnly);
        button->setIcon(b.drawn ? DrawToolbarIcon(*b.drawn, palette()) : ToolbarIcon(b.icon, this));
        connect(button, &QAction::triggered, this, [this, key] { tbrToolbarMain_ButtonClick(key); });
        m_buttons.insert(key, button);
    }
}

// The elements of the rule tables, found once by name; an element that
// cannot be found is left out of its group.
void frmSeas::buildRuleElements()
{
    if (m_ruleElementsBuilt)
        return;
    for (int i = 0; i < menu::CommandCount; ++i) {
        const auto c = Cmd(i);
        const QString name = menu::CommandName(c);
        m_ruleElements[i] = menu::IsToolbarButton(c) ? m_buttons.value(name) : findChild<QAction*>(name);
    }
    m_ruleElementsBuilt = true;
}

QAction* frmSeas::Button(const QString& key) const
{
    return m_buttons.value(key);
}

QAction* frmSeas::RuleElement(Cmd c) const
{
    const_cast<frmSeas*>(this)->buildRuleElements();
    return m_ruleElements[menu::index(c)];
}

void frmSeas::UpdateMenuState()
{
    buildRuleElements();
    const menu::CommandSet on = menu::ComputeMenuState(menu::MenuState::current());
    for (int i = 0; i < menu::CommandCount; ++i)
        if (QAction* element = m_ruleElements[i])
            element->setEnabled(on.test(i));
}

void frmSeas::RefreshCaption()
{
    setWindowTitle(MainWindowCaption());
}

void UpdateMenuState()
{
    if (frmSeas* main = frmSeas::instance())
        main->UpdateMenuState();
}

bool frmSeas::showLogin()
{
    return frmLogin::ShowLogin(this);
}

void frmSeas::closeData()
{
    // Opening the data failed, or the open command's own question was
    // answered: the data goes whatever the windows say.
    closeSchoolData();
}

void frmSeas::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void frmSeas::updateMenuState()
{
    UpdateMenuState();
}

// ---------------------------------------------------------------------------
// Commands

void frmSeas::RunCommand(const QString& item)
{
    if (item == u"mn1Exit"_s) {
        close();
    } else if (item == u"mn5Content"_s) {
        showHelpContents();
    } else if (item == u"mnuMoCSDLtruong"_s) {
        openSchoolData();
    } else if (item == u"mnuDongCSDLtruong"_s) {
        if (rulesAllow(Cmd::mnuDongCSDLtruong))
            mnuDongCSDLtruong_Click();
    } else if (item == u"mnuBackupDulieu"_s) {
        backupExamData();
    } else if (item == u"mnuKhoasoKythi"_s) {
        if (examOpenGuard(examOpenRefusal()) && rulesAllow(Cmd::mnuKhoasoKythi))
            MainWindowCommands::open(OpenRequest{item, ShowMode::Modal, this, item});
    } else {
        runWindowCommand(item);
    }
}

void frmSeas::tbrToolbarMain_ButtonClick(const QString& key)
{
    try {
        for (const auto& b : toolbarButtons())
            if (key == QLatin1StringView(b.key) && b.item)
                RunCommand(QString::fromLatin1(b.item));
    } catch (...) {
        // a toolbar click reports nothing of its own
    }
}

// The usual command: guard, the menu rule, child windows closed where the
// command starts a new task, the values the window reads, the window.
void frmSeas::runWindowCommand(const QString& item)
{
    const WindowCommand* c = findWindowCommand(item);
    if (!c)
        return;
    if (!passesGuard(c->guard))
        return;
    if (c->rule && !rulesAllow(*c->rule))
        return;

    const auto step = [c](const std::function<void()>& work) {
        if (c->ignoreErrors)
            IgnoreFailure(work);
        else
            work();
    };
    try {
        if (c->closesChildren)
            step([] { UnloadChildForms(); });
        if (c->reportCode)
            step([c] { CurrentReportCode = *c->reportCode; });
        if (c->reportScope)
            step([] { ReportScopeEnabled = true; });
        if (c->clearsViewOtherExam)
            ViewOtherExam = false;
        // The window's opener sets the window's own values from the command.
        const OpenRequest request{QString::fromLatin1(c->window), c->show, this, item};
        step([&request] { MainWindowCommands::open(request); });
        if (c->refreshAfter)
            UpdateMenuState();
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, item + u"_Click"_s);
    }
}

void frmSeas::mnuDongCSDLtruong_Click()
{
    try {
        // A window that keeps its unsaved work at its own question keeps
        // the data open under it.
        if (!CloseChildForms())
            return;
        closeSchoolData();
    } catch (...) {
        // ends where the error occurred, without a message
    }
}

void frmSeas::closeSchoolData()
{
    try {
        UnloadChildForms();
        CloseDataConnections();   // ExamDataStatus 0, school-year then school connection
        setWindowTitle(ProductTitle());
        UpdateMenuState();
    } catch (...) {
        // ends where the error occurred, without a message
    }
}

void frmSeas::mnuKhoasoKythi_Click()
{
    // Run from the exam-stage dialog's hard lock at any stage: the exam and
    // the operator's level are checked, the stage is not.
    if (!examOpenGuard(examOpenRefusal()))
        return;
    if (!menu::LevelAllows(Cmd::mnuKhoasoKythi, CurrentUserLevel))
        return;
    MainWindowCommands::open(OpenRequest{u"mnuKhoasoKythi"_s, ShowMode::Modal, this, u"mnuKhoasoKythi"_s});
}

void frmSeas::openSchoolData()
{
    MainWindowCommands::open(OpenRequest{u"mnuMoCSDLtruong"_s, ShowMode::Modal, this, u"mnuMoCSDLtruong"_s});
}

void frmSeas::backupExamData()
{
    if (!examOpenGuard(u"<b>Chưa có dữ liệu kỳ thi nào được mở<nb>.<br>Không thể thực hiện được lệnh này<b>!<nb>"
                       u"<bo Đó&ng><ix>"_s))
        return;
    if (!rulesAllow(Cmd::mnuBackupDulieu))
        return;
    MainWindowCommands::open(OpenRequest{u"mnuBackupDulieu"_s, ShowMode::Modal, this, u"mnuBackupDulieu"_s});
}

void frmSeas::showHelpContents()
{
    try {
        CommonDialogHelper help;
        help.SetHelpFile(dialogs::ApplicationHelpFile());
        help.SetHelpCommand(dialogs::HelpContents);
        help.ShowHelp();
    } catch (...) {
        // errors of the help are ignored
    }
}

// ---------------------------------------------------------------------------
// Shut-down

void frmSeas::closeEvent(QCloseEvent* event)
{
    // Shutting down goes on past every step that fails. A child window that
    // keeps itself open (its unsaved work kept at its own question) keeps
    // the program open with it, and nothing is asked.
    bool childrenClosed = true;
    IgnoreFailure([&childrenClosed] { childrenClosed = CloseChildForms(); });
    if (!childrenClosed) {
        event->ignore();
        return;
    }
    qint16 answer = 0;
    IgnoreFailure([&answer] {
        answer = ShowMessage(ProductTitle(),
                             u"Có chắc chắn <b>thoát khỏi<nb> chương trình không?<by &Có><bn &Không><iq>"_s);
    });
    if (answer != msgbox::ResultYes) {
        event->ignore();
        return;
    }
    for (db::Connection* connection : {&YearConnection, &SchoolConnection, &SystemConnection}) {
        IgnoreFailure([connection] {
            if (connection->isOpen())
                connection->close();
        });
    }
    MessageBoxHost::Release();
    ReleaseDataFont();
    event->accept();
    // The program ends with its main window; from inside the event loop no
    // further events are run.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::quit();
}
