#pragma once
// The main window: the multiple-document frame of the program with its menu
// bar and toolbar. It owns every message box of the run, hosts the working
// windows as child windows, opens the dialogs of the commands and ends the
// program.
//
// The program creates it once (new frmSeas; it registers itself as the
// window registry's main window and as the data layer's host), reads
// isLoadded and shows it. Other windows reach it through frmSeas::instance()
// and refresh its menus through UpdateMenuState().
#include "data/DataHost.h"
#include "mainwin/MenuRules.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <array>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;

class frmSeas : public QMainWindow, public DataHost
{
    Q_OBJECT

public:
    explicit frmSeas(QWidget* parent = nullptr);
    ~frmSeas() override;

    // The main window of the run, or nullptr when there is none.
    static frmSeas* instance();

    // True once the load has succeeded.
    bool isLoadded = false;

    // Closes the school data: every other window, the school-year and school
    // connections; the caption and menus follow. Also used by the opening of
    // the school-year data when it fails.
    void mnuDongCSDLtruong_Click();
    // Locks the current exam; also run by the exam-stage dialog. Refused to
    // an operator whose level does not allow the lock, and without an exam.
    void mnuKhoasoKythi_Click();

    // Switches every command of the menu rules on or off for the state now.
    void UpdateMenuState();
    // Sets the caption for the data state now (see MainWindowCaption).
    void RefreshCaption();

    // Runs the command of the menu item named `item` as its click does, with
    // every check of its own, whether the item is switched on or not. Unknown
    // names do nothing.
    void RunCommand(const QString& item);
    // The toolbar's click: runs the menu command of the button's role.
    void tbrToolbarMain_ButtonClick(const QString& key);

    // The toolbar button of the key ("Login", "OpenCSDL", ...), or nullptr.
    QAction* Button(const QString& key) const;
    // The menu item or toolbar button that a menu rule governs.
    QAction* RuleElement(menu::Cmd c) const;

    // What opening and closing the data asks of the main window.
    bool showLogin() override;
    void closeData() override;
    void setCaption(const QString& caption) override;
    void updateMenuState() override;

    QMdiArea* mdiArea = nullptr;
    QToolBar* tbrToolbarMain = nullptr;

    // "&Hệ thống"
    QMenu* mnuHethong = nullptr;
    QAction* mnuTruynhapHethong = nullptr;
    QAction* mnuStep01 = nullptr;
    QAction* mnuMoCSDLtruong = nullptr;
    QAction* mnuDongCSDLtruong = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuDSKythi = nullptr;
    QAction* mnuStep02 = nullptr;
    QAction* mnuKhoitaoDLthi = nullptr;
    QAction* mnuMoDLthi = nullptr;
    QAction* mnuTTkythiHienthoi = nullptr;
    QAction* mnuSystimer = nullptr;
    QAction* mnuStep03 = nullptr;
    QAction* mn1PrinterInfo = nullptr;
    QAction* mn1Sep5 = nullptr;
    QAction* mn1User = nullptr;
    QAction* mn1ChangePassword = nullptr;
    QAction* mn1Sep4 = nullptr;
    QAction* mn1Exit = nullptr;

    // "Chuẩn &bị thi"
    QMenu* mnPrepare = nullptr;
    QAction* mnuDSNhomThi = nullptr;
    QAction* mnuPhancongMonthi = nullptr;
    QAction* mn2Sep1 = nullptr;
    QAction* mn2Reg = nullptr;
    QMenu* mn2StudentList = nullptr;
    QAction* mn21NhapDSHS = nullptr;
    QAction* mn22ChuyenNhap = nullptr;
    QAction* mnuStep88 = nullptr;
    QAction* mn2SBD = nullptr;
    QAction* mn2Phongthi = nullptr;
    QAction* mnuDieuchinhDSHSthi = nullptr;
    QAction* mnuStep99 = nullptr;
    QAction* mn2Print = nullptr;

    // "&Xử lý thi"
    QMenu* mnuTienHanhThi = nullptr;
    QMenu* mn3PrintForm = nullptr;
    QAction* mn31Tinhtrangthi = nullptr;
    QAction* mn32Phieuthi = nullptr;
    QAction* mn33Tonghop = nullptr;
    QAction* mn3Sep1 = nullptr;
    QAction* mnuTTChiTietThi = nullptr;
    QAction* mn3TongHopChitiet = nullptr;
    QAction* mn3sep2 = nullptr;
    QAction* mnuKtaoTuibaithi = nullptr;
    QAction* mnuInMakhoaTuiBthi = nullptr;
    QAction* mnuInDSTuibaithi = nullptr;
    QAction* mnuStep21122004 = nullptr;
    QAction* mnuNhapPhachbaithi = nullptr;
    QAction* mnuInBangphach = nullptr;
    QAction* mnuThietlapKhoaphach = nullptr;
    QAction* mnuStep20122004 = nullptr;
    QAction* mn3Nhapdiem = nullptr;
    QAction* mnuInBangdiemPhongTuibthi = nullptr;
    QAction* mnuTonghopDiemthi = nullptr;
    QAction* mn3sep4 = nullptr;
    QAction* mnuMoKhoaphach = nullptr;

    // "&Công cụ"
    QMenu* mnTool = nullptr;
    QMenu* mn4TongHop = nullptr;
    QAction* mnuTinhtrangthiLop = nullptr;
    QAction* mn3PrintPhong = nullptr;
    QAction* mn41Phong = nullptr;
    QAction* mn42Nhom = nullptr;
    QAction* mn43CaNhan = nullptr;
    QAction* mn44Sep1 = nullptr;
    QAction* mn45TongHop = nullptr;
    QMenu* mnuBcaoCluongKQthi = nullptr;
    QAction* mnuBcaoCluongDiemMon = nullptr;
    QAction* mnuStepBc01 = nullptr;
    QAction* mnuKetquaThiOfLop = nullptr;
    QAction* mnuKetquaThiOfKhoi = nullptr;
    QAction* mnuStepBc02 = nullptr;
    QAction* mnuDSDiemthiOfLop = nullptr;
    QAction* mnuStepBc03 = nullptr;
    QAction* mnuCluongKQthiCaclop = nullptr;
    QAction* mnuCluongKQdoCaclop = nullptr;
    QAction* mn4Find = nullptr;
    QAction* mn4Sep2 = nullptr;
    QAction* mn4ChuyenDiem = nullptr;
    QAction* mn4DSHS = nullptr;
    QAction* mn4Sep3 = nullptr;
    QAction* mnuBackupDulieu = nullptr;
    QAction* mnuStep = nullptr;
    QAction* mnuKhoasoKythi = nullptr;

    // "&Trợ giúp"
    QMenu* mnHelp = nullptr;
    QAction* mn5Content = nullptr;
    QAction* mnuPhienbanPhanmem = nullptr;
    QAction* mn5About = nullptr;

    // Never shown in the menu bar: the per-room candidate list uses it as
    // its context menu; its item answers Ctrl+Y anywhere in the frame.
    QMenu* mnuChuyensangPhongkhac = nullptr;
    QAction* mnuHsChuyensangPhongkhac = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildRuleElements();
    QAction* addItem(QMenu* menu, QAction*& member, const char* name, const QString& caption,
                     const QKeySequence& shortcut = {});
    QAction* addSeparator(QMenu* menu, QAction*& member, const char* name);
    QMenu* addMenu(QMenu* parentMenu, QMenu*& member, const char* name, const QString& caption);

    void runWindowCommand(const QString& item);
    void openSchoolData();
    void backupExamData();
    void showHelpContents();

    QHash<QString, QAction*> m_buttons;                        // toolbar buttons by key
    std::array<QAction*, menu::CommandCount> m_ruleElements{}; // built once, on the first refresh
    bool m_ruleElementsBuilt = false;
};

// Applies the menu rules to the main window's commands (nothing when there is
// no main window).
void UpdateMenuState();
