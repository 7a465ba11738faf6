#pragma once
// Which of the main window's commands can be chosen, decided in one place
// from the shared state: school-year data open or not, exam loaded or not,
// the exam's stage, data type and anonymisation settings, and the operator's
// user level.
//
// The rules are a pure function of MenuState, so they can be checked without
// any window:
//
//   menu::MenuState s = menu::MenuState::current();
//   menu::CommandSet on = menu::ComputeMenuState(s);
//   if (on.test(menu::index(menu::Cmd::mn3Nhapdiem))) ...
//
// frmSeas applies the result to its menu items and toolbar buttons
// (UpdateMenuState), and every command asks CommandAllowed() again when it
// runs, so a command started from code or another window is refused the same
// way a switched-off menu item is.
#include <QString>

#include <array>
#include <bitset>
#include <vector>

namespace menu {

// The commands the rules govern, in the order of the rule tables. A toolbar
// button (tbr…) stands directly after the menu item that carries the same
// command.
enum class Cmd : int {
    // group 0: system commands
    mnuTruynhapHethong, tbrLogin, mnuDongCSDLtruong, mnuDSKythi, mnuSystimer, tbrTimer, mn1PrinterInfo,
    mn1User, mn1ChangePassword,
    // group 1: stage 1 "Khởi tạo dữ liệu"
    mnuKhoitaoDLthi, tbrInitExam, mnuMoDLthi, tbrOpenExam, mnuTTkythiHienthoi, mnuDSNhomThi, mnuPhancongMonthi,
    // group 2: stage 2 "Chuẩn bị thi"
    mn2Reg, mn21NhapDSHS, mn22ChuyenNhap, mn2SBD, mn2Phongthi, mnuDieuchinhDSHSthi, mn2Print,
    // group 3: stage 3 "Tiến hành thi"
    mn31Tinhtrangthi, mn32Phieuthi, mn33Tonghop, mnuTTChiTietThi, mn3TongHopChitiet, mnuKtaoTuibaithi,
    mnuInMakhoaTuiBthi, mnuInDSTuibaithi, mnuNhapPhachbaithi, mnuInBangphach, mnuThietlapKhoaphach,
    // group 4: stage 4 "Nhập kết quả thi"
    mn3Nhapdiem, tbrInputMark, mnuInBangdiemPhongTuibthi, mnuMoKhoaphach, mnuTonghopDiemthi, tbrTotal,
    // group 5: stage 5 "Xử lý sau thi"
    mnuTinhtrangthiLop, mn3PrintPhong, mn41Phong, mn42Nhom, mn43CaNhan, mn45TongHop, mnuBcaoCluongDiemMon,
    mnuKetquaThiOfLop, mnuKetquaThiOfKhoi, mnuDSDiemthiOfLop, mnuCluongKQthiCaclop, mnuCluongKQdoCaclop,
    mn4Find, tbrFind, mn4ChuyenDiem, mn4DSHS, mnuBackupDulieu, mnuKhoasoKythi, tbrCloseExam,
    Count
};

inline constexpr int CommandCount = int(Cmd::Count);
inline constexpr int GroupCount = 6;

constexpr int index(Cmd c) { return int(c); }

using CommandSet = std::bitset<CommandCount>;

struct MenuRuleEntry
{
    Cmd cmd;
    int level;   // the highest user level that may use the command
};

// The six groups: 0 system commands, 1..5 the commands of the exam stages.
// The first four entries of group 1 are the create-exam and open-exam item
// and button pairs.
const std::array<std::vector<MenuRuleEntry>, GroupCount>& MenuRuleTables();

// The group (0..5) and level of a command.
int GroupOf(Cmd c);
int LevelOf(Cmd c);
bool IsToolbarButton(Cmd c);
// The name of the element: the menu item's name ("mnuDSNhomThi") or the
// toolbar button's key ("Login").
QString CommandName(Cmd c);

// The shared facts the rules read.
struct MenuState
{
    bool yearDataOpen = false;   // the school-year connection is open
    int examDataStatus = 0;      // 0 no exam in the working tables, 1 an exam loaded
    int examStatus = 0;          // stage 1..5
    int examDataType = 0;        // 0 pupils of the school, 1 candidates entered for the exam
    int keyPhach = 0;            // 1 the exam has paper bags and anonymisation codes
    int keyPhachType = 0;        // 0 no key, 1 key only, 2 key and key file
    int keyPhachStatus = 0;      // 0 key closed, 1 key open
    int userLevel = 0;           // 0 administrator, 1 data entry, 2 user

    // The facts as the program holds them now.
    static MenuState current();
};

// The commands that are switched on in the state. An exam state other than 0
// or 1 is not a state the program can work in: it switches every command off.
CommandSet ComputeMenuState(const MenuState& state);

// Whether the command may run in the state: the same answer as the menus give.
bool CommandAllowed(Cmd c, const MenuState& state);
// Whether the operator's level allows the command at all.
bool LevelAllows(Cmd c, int userLevel);

} // namespace menu
