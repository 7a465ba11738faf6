#include "mainwin/frmSeas.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "mainwin/MainWindowCommands.h"
#include "mainwin/MainWindowState.h"
#include "mainwin/frmLogin.h"
#include "platform/dialogs/CommonDialogHelper.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/msgbox/MessageMarkup.h"
#include "print/ReportState.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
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

// The toolbar: key, tooltip, the menu command of the same role (none: the
// button does nothing) and its picture.
struct ToolbarButton
{
    const char* key;
    QString tooltip;
    const char* item;
    QStyle::StandardPixmap icon;
};

const std::vector<ToolbarButton>& toolbarButtons()
{
    static const std::vector<ToolbarButton> buttons = {
        {"Login", u"Truy nhap he thong"_s, "mnuTruynhapHethong", QStyle::SP_DialogYesButton},
        {"OpenCSDL", u"Mo CSDL truong"_s, "mnuMoCSDLtruong", QStyle::SP_DirOpenIcon},
        {"InitExam", u"Khoi tao du lieu Thi"_s, "mnuKhoitaoDLthi", QStyle::SP_FileDialogNewFolder},
        {"OpenExam", u"Mo du lieu Thi"_s, "mnuMoDLthi", QStyle::SP_DialogOpenButton},
        {"Timer", u"Thong so thoi gian he thong"_s, "mnuSystimer", QStyle::SP_BrowserReload},
        {"Optional", u"Lua chon he thong"_s, nullptr, QStyle::SP_FileDialogDetailedView},
        {"InputMark", u"Nhap diem Thi"_s, "mn3Nhapdiem", QStyle::SP_FileDialogContentsView},
        {"Total", u"Tong hop diem Thi"_s, "mnuTonghopDiemthi", QStyle::SP_FileDialogListView},
        {"Find", u"Tim kiem hoc sinh"_s, "mn4Find", QStyle::SP_FileDialogInfoView},
        {"CloseExam", u"Khoa so Ky Thi"_s, "mnuKhoasoKythi", QStyle::SP_DialogSaveButton},
        {"Help", u"Tro giup"_s, "mn5Content", QStyle::SP_DialogHelpButton},
        {"Exit", u"Thoat chuong trinh"_s, "mn1Exit", QStyle::SP_DialogCloseButton},
    };
    return buttons;
}

} // namespace

frmSeas::frmSeas(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(u"frmSeas"_s);
    theMainWindow() = this;
    try {
        MessageBoxHost::Prepare();
        MessageBoxHost::SetOwnerWindow(this);
        ViewOtherExam = false;
        const QString programFolder = AppPath.isEmpty() ? QCoreApplication::applicationDirPath() : AppPath;
        dialogs::SetApplicationHelpFile(programFolder + u"/TSN.HLP"_s);

        mdiArea = new QMdiArea(this);
        mdiArea->setObjectName(u"mdiArea"_s);
        mdiArea->setBackground(palette().brush(QPalette::Dark));
        setCentralWidget(mdiArea);
        setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
        setWindowState(Qt::WindowMaximized);

        buildMenus();
        buildToolbar();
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
    if (theMainWindow() == this)
        theMainWindow().clear();
}

frmSeas* frmSeas::instance()
{
    return theMainWindow().data();
}

// ---------------------------------------------------------------------------
// Frame

QAction* frmSeas::addItem(QMenu* menu, QAction*& member, const char* name, const QString& caption,
                          const QKeySequence& shortcut)
{
    member = menu->addAction(caption);
    member->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        member->setShortcut(shortcut);
    const QString item = member->objectName();
    connect(member, &QAction::triggered, this, [this, item] { RunCommand(item); });
    return member;
}

QAction* frmSeas::addSeparator(QMenu* menu, QAction*& member, const char* name)
{
    member = menu->addSeparator();
    member->setObjectName(QString::fromLatin1(name));
    return member;
}

QMenu* frmSeas::addMenu(QMenu* parentMenu, QMenu*& member, const char* name, const QString& caption)
{
    member = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
    member->setObjectName(QString::fromLatin1(name));
    member->menuAction()->setObjectName(QString::fromLatin1(name));
    return member;
}

void frmSeas::buildMenus()
{
    QMenu* m = addMenu(nullptr, mnuHethong, "mnuHethong", u"&Hệ thống"_s);
    addItem(m, mnuTruynhapHethong, "mnuTruynhapHethong", u"Truy nhập hệ thống"_s);
    addSeparator(m, mnuStep01, "mnuStep01");
    addItem(m, mnuMoCSDLtruong, "mnuMoCSDLtruong", u"Mở CSDL trường"_s, QKeySequence(u"Ctrl+O"_s));
    addItem(m, mnuDongCSDLtruong, "mnuDongCSDLtruong", u"Đóng CSDL trường"_s);
    addSeparator(m, mnuNew, "mnuNew");
    addItem(m, mnuDSKythi, "mnuDSKythi", u"Danh sách các Kỳ thi"_s);
    addSeparator(m, mnuStep02, "mnuStep02");
    addItem(m, mnuKhoitaoDLthi, "mnuKhoitaoDLthi", u"Khởi tạo dữ liệu Thi"_s, QKeySequence(u"Ctrl+K"_s));
    addItem(m, mnuMoDLthi, "mnuMoDLthi", u"Mở dữ liệu Thi"_s, QKeySequence(u"Ctrl+M"_s));
    addItem(m, mnuTTkythiHienthoi, "mnuTTkythiHienthoi", u"Thông tin kỳ thi hiện thời"_s,
            QKeySequence(u"Ctrl+I"_s));
    addItem(m, mnuSystimer, "mnuSystimer", u"Thông số thời gian hệ thống"_s, QKeySequence(u"Ctrl+T"_s));
    addSeparator(m, mnuStep03, "mnuStep03");
    addItem(m, mn1PrinterInfo, "mn1PrinterInfo", u"Thông số trang in"_s);
    addSeparator(m, mn1Sep5, "mn1Sep5");
    addItem(m, mn1User, "mn1User", u"Quản trị người dùng"_s);
    addItem(m, mn1ChangePassword, "mn1ChangePassword", u"Thay đổi mật khẩu"_s);
    addSeparator(m, mn1Sep4, "mn1Sep4");
    addItem(m, mn1Exit, "mn1Exit", u"Thoát"_s, QKeySequence(u"Ctrl+X"_s));

    m = addMenu(nullptr, mnPrepare, "mnPrepare", u"Chuẩn &bị thi"_s);
    addItem(m, mnuDSNhomThi, "mnuDSNhomThi", u"Danh sách &nhóm thi"_s, QKeySequence(u"Ctrl+N"_s));
    addItem(m, mnuPhancongMonthi, "mnuPhancongMonthi", u"&Phân công môn thi"_s, QKeySequence(u"Ctrl+P"_s));
    addSeparator(m, mn2Sep1, "mn2Sep1");
    addItem(m, mn2Reg, "mn2Reg", u"Đăng ký học sinh thi"_s);
    QMenu* sub = addMenu(m, mn2StudentList, "mn2StudentList", u"Danh sách học sinh"_s);
    addItem(sub, mn21NhapDSHS, "mn21NhapDSHS", u"Nhập danh sách học sinh"_s);
    addItem(sub, mn22ChuyenNhap, "mn22ChuyenNhap", u"Chuyển nhập danh sách học sinh đầu năm"_s);
    addSeparator(m, mnuStep88, "mnuStep88");
    addItem(m, mn2SBD, "mn2SBD", u"Đánh số báo danh"_s);
    addItem(m, mn2Phongthi, "mn2Phongthi", u"Phân phòng thi tự động"_s);
    addItem(m, mnuDieuchinhDSHSthi, "mnuDieuchinhDSHSthi", u"Điề&u chỉnh danh sách học sinh thi"_s,
            QKeySequence(u"Ctrl+U"_s));
    addSeparator(m, mnuStep99, "mnuStep99");
    addItem(m, mn2Print, "mn2Print", u"In danh sách học sinh phòng thi"_s);

    m = addMenu(nullptr, mnuTienHanhThi, "mnuTienHanhThi", u"&Xử lý thi"_s);
    sub = addMenu(m, mn3PrintForm, "mn3PrintForm", u"In các mẫu thi"_s);
    addItem(sub, mn31Tinhtrangthi, "mn31Tinhtrangthi", u"Bảng theo dõi tình trạng Thi"_s);
    addItem(sub, mn32Phieuthi, "mn32Phieuthi", u"Phiếu báo Thi"_s);
    addItem(sub, mn33Tonghop, "mn33Tonghop", u"Phiếu tổng hợp tình trạng Thi"_s);
    addSeparator(m, mn3Sep1, "mn3Sep1");
    addItem(m, mnuTTChiTietThi, "mnuTTChiTietThi", u"Nhập tình trạng chi tiết Thi"_s, QKeySequence(u"Ctrl+C"_s));
    addItem(m, mn3TongHopChitiet, "mn3TongHopChitiet", u"Tổng hợp tình trạng Thi"_s);
    addSeparator(m, mn3sep2, "mn3sep2");
    addItem(m, mnuKtaoTuibaithi, "mnuKtaoTuibaithi", u"Khởi tạo túi bài thi"_s);
    addItem(m, mnuInMakhoaTuiBthi, "mnuInMakhoaTuiBthi", u"In bảng mã khoá túi bài thi"_s);
    addItem(m, mnuInDSTuibaithi, "mnuInDSTuibaithi", u"In danh sách túi bài thi"_s);
    addSeparator(m, mnuStep21122004, "mnuStep21122004");
    addItem(m, mnuNhapPhachbaithi, "mnuNhapPhachbaithi", u"Nhập phách bài thi"_s);
    addItem(m, mnuInBangphach, "mnuInBangphach", u"In bảng phách"_s);
    addItem(m, mnuThietlapKhoaphach, "mnuThietlapKhoaphach", u"Thiết lập khoá phách"_s);
    addSeparator(m, mnuStep20122004, "mnuStep20122004");
    addItem(m, mn3Nhapdiem, "mn3Nhapdiem", u"Nhập điểm Thi"_s);
    addItem(m, mnuInBangdiemPhongTuibthi, "mnuInBangdiemPhongTuibthi", u"In bảng điểm theo phòng/túi bài thi"_s);
    addItem(m, mnuTonghopDiemthi, "mnuTonghopDiemthi", u"Tổng hợp điểm Thi"_s);
    addSeparator(m, mn3sep4, "mn3sep4");
    addItem(m, mnuMoKhoaphach, "mnuMoKhoaphach", u"Mở/đóng khoá phách"_s);

    m = addMenu(nullptr, mnTool, "mnTool", u"&Công cụ"_s);
    sub = addMenu(m, mn4TongHop, "mn4TongHop", u"Báo cáo tổng hợp Thi"_s);
    addItem(sub, mnuTinhtrangthiLop, "mnuTinhtrangthiLop", u"In Phiếu tình trạng thi theo lớp"_s);
    addItem(sub, mn3PrintPhong, "mn3PrintPhong", u"In bảng điểm thi theo phòng"_s);
    addItem(sub, mn41Phong, "mn41Phong", u"Bảng tổng hợp điểm theo phòng"_s);
    addItem(sub, mn42Nhom, "mn42Nhom", u"Bảng tổng hợp điểm theo nhóm"_s);
    addItem(sub, mn43CaNhan, "mn43CaNhan", u"Phiếu điểm cá nhân"_s);
    addSeparator(sub, mn44Sep1, "mn44Sep1");
    addItem(sub, mn45TongHop, "mn45TongHop", u"Báo cáo tổng hợp điểm Thi"_s);
    sub = addMenu(m, mnuBcaoCluongKQthi, "mnuBcaoCluongKQthi", u"Báo cáo chất lượng kết quả thi"_s);
    addItem(sub, mnuBcaoCluongDiemMon, "mnuBcaoCluongDiemMon", u"Báo cáo chất lượng điểm từng môn"_s);
    addSeparator(sub, mnuStepBc01, "mnuStepBc01");
    addItem(sub, mnuKetquaThiOfLop, "mnuKetquaThiOfLop", u"Kết quả thi của từng lớp"_s);
    addItem(sub, mnuKetquaThiOfKhoi, "mnuKetquaThiOfKhoi", u"Kết quả thi của khối lớp"_s);
    addSeparator(sub, mnuStepBc02, "mnuStepBc02");
    addItem(sub, mnuDSDiemthiOfLop, "mnuDSDiemthiOfLop", u"Danh sách điểm thi theo lớp"_s);
    addSeparator(sub, mnuStepBc03, "mnuStepBc03");
    addItem(sub, mnuCluongKQthiCaclop, "mnuCluongKQthiCaclop", u"Chất lượng kết quả thi của các lớp"_s);
    addItem(sub, mnuCluongKQdoCaclop, "mnuCluongKQdoCaclop", u"Chất lượng kết quả đỗ của các lớp"_s);
    addItem(m, mn4Find, "mn4Find", u"Tìm kiếm"_s);
    addSeparator(m, mn4Sep2, "mn4Sep2");
    addItem(m, mn4ChuyenDiem, "mn4ChuyenDiem", u"Chuyển kết quả thi vào Sổ Điểm"_s);
    addItem(m, mn4DSHS, "mn4DSHS", u"Chuyển kết quả thi vào danh sách học sinh đầu năm"_s);
    addSeparator(m, mn4Sep3, "mn4Sep3");
    addItem(m, mnuBackupDulieu, "mnuBackupDulieu", u"&Backup dữ liệu"_s, QKeySequence(u"Ctrl+B"_s));
    addSeparator(m, mnuStep, "mnuStep");
    addItem(m, mnuKhoasoKythi, "mnuKhoasoKythi", u"Khóa &sổ Kỳ thi"_s, QKeySequence(u"Ctrl+S"_s));

    m = addMenu(nullptr, mnHelp, "mnHelp", u"&Trợ giúp"_s);
    addItem(m, mn5Content, "mn5Content", u"Nội dung"_s, QKeySequence(Qt::Key_F1));
    addItem(m, mnuPhienbanPhanmem, "mnuPhienbanPhanmem", u"Phiên bản phần mềm"_s);
    addItem(m, mn5About, "mn5About", u"Giới thiệu phần mềm"_s);

    // The hidden menu is kept out of the menu bar; its item is also added to
    // the frame so that its shortcut works while the menu is never shown.
    mnuChuyensangPhongkhac = new QMenu(u"&Chuyển sang phòng khác"_s, this);
    mnuChuyensangPhongkhac->setObjectName(u"mnuChuyensangPhongkhac"_s);
    addItem(mnuChuyensangPhongkhac, mnuHsChuyensangPhongkhac, "mnuHsChuyensangPhongkhac",
            u"Chu&yển sang phòng khác"_s, QKeySequence(u"Ctrl+Y"_s));
    addAction(mnuHsChuyensangPhongkhac);
}

void frmSeas::buildToolbar()
{
    tbrToolbarMain = addToolBar(u"tbrToolbarMain"_s);
    tbrToolbarMain->setObjectName(u"tbrToolbarMain"_s);
    tbrToolbarMain->setMovable(false);
    tbrToolbarMain->setIconSize(QSize(16, 16));
    tbrToolbarMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const auto& b : toolbarButtons()) {
        const QString key = QString::fromLatin1(b.key);
        QAction* button = tbrToolbarMain->addAction(style()->standardIcon(b.icon), b.tooltip);
        button->setObjectName(key);
        button->setToolTip(b.tooltip);
        button->setData(key);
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
    mnuDongCSDLtruong_Click();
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
    // Shutting down goes on past every step that fails.
    IgnoreFailure([] { UnloadChildForms(); });
    qint16 answer = 0;
    IgnoreFailure([&answer] {
        answer = ShowMessage(ProductTitle(),
                             u"Có chắc chắn <b>thoát khỏi<nb> chương trình không?<by &Có><bn &Không><iq>"_s);
    });
    if (answer != 6) {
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
