/*
 * Decides which menu and toolbar commands are enabled, from the data and exam state. Commands sit
 * in six groups, and each entry carries the highest user level that may run it. The tables are
 * built once, and GroupOf and LevelOf look commands up by index. ComputeMenuState starts from all
 * on or all off, then applies rules in a fixed order to a Switches set, where a later write
 * overrides an earlier one.
 */
#include "mainwin/MenuRules.h"

#include "data/CurrentExam.h"
#include "data/SchoolData.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace menu {

namespace {

using Groups = std::array<std::vector<MenuRuleEntry>, GroupCount>;

// ruleStage compares groups 1 to 5 with ExamStatus, so a command's group is the stage at which it
// runs. A level of 0 keeps a command for user level 0 only, while 2 lets levels 0, 1 and 2 use it.
Groups buildTables()
{
    Groups g;
    g[0] = {{Cmd::mnuTruynhapHethong, 2}, {Cmd::tbrLogin, 2},      {Cmd::mnuDongCSDLtruong, 2},
            {Cmd::mnuDSKythi, 2},         {Cmd::mnuSystimer, 0},   {Cmd::tbrTimer, 0},
            {Cmd::mn1PrinterInfo, 2},     {Cmd::mn1User, 0},       {Cmd::mn1ChangePassword, 2}};
    // setFirstFourOfGroup1 switches the first four entries here (the initialise and open commands,
    // in menu and toolbar form), so they must stay first.
    g[1] = {{Cmd::mnuKhoitaoDLthi, 0},    {Cmd::tbrInitExam, 0},   {Cmd::mnuMoDLthi, 2},
            {Cmd::tbrOpenExam, 2},        {Cmd::mnuTTkythiHienthoi, 0}, {Cmd::mnuDSNhomThi, 0},
            {Cmd::mnuPhancongMonthi, 0}};
    g[2] = {{Cmd::mn2Reg, 0},      {Cmd::mn21NhapDSHS, 1},        {Cmd::mn22ChuyenNhap, 1},
            {Cmd::mn2SBD, 0},      {Cmd::mn2Phongthi, 0},         {Cmd::mnuDieuchinhDSHSthi, 0},
            {Cmd::mn2Print, 2}};
    g[3] = {{Cmd::mn31Tinhtrangthi, 2},   {Cmd::mn32Phieuthi, 2},       {Cmd::mn33Tonghop, 2},
            {Cmd::mnuTTChiTietThi, 1},    {Cmd::mn3TongHopChitiet, 1},  {Cmd::mnuKtaoTuibaithi, 0},
            {Cmd::mnuInMakhoaTuiBthi, 0}, {Cmd::mnuInDSTuibaithi, 1},   {Cmd::mnuNhapPhachbaithi, 0},
            {Cmd::mnuInBangphach, 0},     {Cmd::mnuThietlapKhoaphach, 0}};
    g[4] = {{Cmd::mn3Nhapdiem, 1},    {Cmd::tbrInputMark, 1},       {Cmd::mnuInBangdiemPhongTuibthi, 1},
            {Cmd::mnuMoKhoaphach, 0}, {Cmd::mnuTonghopDiemthi, 0},  {Cmd::tbrTotal, 0}};
    g[5] = {{Cmd::mnuTinhtrangthiLop, 2},  {Cmd::mn3PrintPhong, 2},      {Cmd::mn41Phong, 2},
            {Cmd::mn42Nhom, 2},            {Cmd::mn43CaNhan, 2},         {Cmd::mn45TongHop, 2},
            {Cmd::mnuBcaoCluongDiemMon, 2}, {Cmd::mnuKetquaThiOfLop, 2}, {Cmd::mnuKetquaThiOfKhoi, 2},
            {Cmd::mnuDSDiemthiOfLop, 2},   {Cmd::mnuCluongKQthiCaclop, 2}, {Cmd::mnuCluongKQdoCaclop, 2},
            {Cmd::mn4Find, 2},             {Cmd::tbrFind, 2},            {Cmd::mn4ChuyenDiem, 0},
            {Cmd::mn4DSHS, 0},             {Cmd::mnuBackupDulieu, 0},    {Cmd::mnuKhoasoKythi, 0},
            {Cmd::tbrCloseExam, 0}};
    return g;
}

struct Placement
{
    int group = -1;
    int level = 0;
};

const std::array<Placement, CommandCount>& placements()
{
    // Built once from the tables. A command found in no table keeps group -1 and level 0, and a
    // command listed twice takes its last entry.
    static const std::array<Placement, CommandCount> table = [] {
        std::array<Placement, CommandCount> p{};
        const auto& groups = MenuRuleTables();
        for (int g = 0; g < GroupCount; ++g)
            for (const auto& e : groups[g])
                p[index(e.cmd)] = Placement{g, e.level};
        return p;
    }();
    return table;
}

// The enabled state being computed, written step by step: a later write wins.
class Switches
{
public:
    void set(Cmd c, bool on) { m_on.set(index(c), on); }
    void set(std::initializer_list<Cmd> cmds, bool on)
    {
        for (Cmd c : cmds)
            set(c, on);
    }
    void setGroup(int group, bool on)
    {
        for (const auto& e : MenuRuleTables()[group])
            set(e.cmd, on);
    }
    void setAll(bool on)
    {
        for (int g = 0; g < GroupCount; ++g)
            setGroup(g, on);
    }
    void setFirstFourOfGroup1(bool on)
    {
        const auto& g1 = MenuRuleTables()[1];
        for (int i = 0; i < 4; ++i)
            set(g1[i].cmd, on);
    }
    const CommandSet& result() const { return m_on; }

private:
    CommandSet m_on;
};

// Only ever turns commands off: a command whose level is below the user's level goes. For example,
// level 1 with user level 2 is disabled, while level 2 stays.
void ruleUserLevel(Switches& s, const MenuState& st)
{
    for (const auto& group : MenuRuleTables())
        for (const auto& e : group)
            if (e.level < st.userLevel)
                s.set(e.cmd, false);
}

void ruleExamLoaded(Switches& s, const MenuState& st)
{
    const bool loaded = st.examDataStatus != 0;
    s.set({Cmd::mnuSystimer, Cmd::tbrTimer}, loaded);
    // With an exam loaded, groups 1 to 5 and the timer are on but initialising and opening are
    // off. With no exam loaded, only those four commands of groups 1 to 5 stay on.
    for (int g = 1; g < GroupCount; ++g)
        s.setGroup(g, loaded);
    s.setFirstFourOfGroup1(!loaded);
}

void ruleStage(Switches& s, const MenuState& st)
{
    if (st.examDataStatus != 1)
        return;
    // Only the current stage's group stays on, so at ExamStatus 3 groups 1, 2, 4 and 5 go off. A
    // stage outside 1 to 5 leaves all five groups off.
    for (int g = 1; g < GroupCount; ++g) {
        const bool current = g == st.examStatus;
        s.setGroup(g, current);
        // At stage 1 the exam is already loaded, so initialising and opening stay off.
        if (current && g == 1)
            s.setFirstFourOfGroup1(false);
    }
}

void ruleDataType(Switches& s, const MenuState& st)
{
    if (st.examDataStatus != 1)
        return;
    // At stage 2, data type 0 drops mn21NhapDSHS and mn22ChuyenNhap, and type 1 drops mn2Reg. At
    // stage 5, type 0 drops mn4DSHS and type 1 drops mn4ChuyenDiem.
    if (st.examStatus == 2) {
        if (st.examDataType == 0)
            s.set({Cmd::mn21NhapDSHS, Cmd::mn22ChuyenNhap}, false);
        else
            s.set(Cmd::mn2Reg, false);
    } else if (st.examStatus == 5) {
        s.set(st.examDataType == 0 ? Cmd::mn4DSHS : Cmd::mn4ChuyenDiem, false);
    }
}

void ruleNoAnonymisation(Switches& s, const MenuState& st)
{
    // With KeyPhach 0 (no anonymisation), the bag, code and key commands of stages 3 and 4 go off.
    if (st.examDataStatus != 1 || st.keyPhach != 0)
        return;
    if (st.examStatus == 3)
        s.set({Cmd::mnuKtaoTuibaithi, Cmd::mnuInMakhoaTuiBthi, Cmd::mnuInDSTuibaithi, Cmd::mnuNhapPhachbaithi,
               Cmd::mnuInBangphach, Cmd::mnuThietlapKhoaphach},
              false);
    else if (st.examStatus == 4)
        s.set({Cmd::mnuInBangdiemPhongTuibthi, Cmd::mnuMoKhoaphach}, false);
}

void ruleNoKey(Switches& s, const MenuState& st)
{
    // A key type of 0 turns off mnuMoKhoaphach at stage 4, even with anonymisation on.
    if (st.examDataStatus == 1 && st.examStatus == 4 && st.keyPhachType == 0)
        s.set(Cmd::mnuMoKhoaphach, false);
}

void ruleProtectedKey(Switches& s, const MenuState& st)
{
    if (st.examDataStatus != 1 || st.keyPhach != 1 || st.keyPhachType <= 0)
        return;
    if (st.keyPhachStatus == 0 && st.examStatus == 5) {
        // While the key is closed the results stay sealed: only the backup remains.
        for (const auto& e : MenuRuleTables()[5])
            if (e.cmd != Cmd::mnuBackupDulieu)
                s.set(e.cmd, false);
    } else if (st.keyPhachStatus != 0 && st.examStatus == 3) {
        // While the key is open the bags and codes are frozen.
        s.set({Cmd::mnuKtaoTuibaithi, Cmd::mnuNhapPhachbaithi, Cmd::mnuThietlapKhoaphach}, false);
    }
}

} // namespace

const std::array<std::vector<MenuRuleEntry>, GroupCount>& MenuRuleTables()
{
    // A function-local static, so placements() and every rule see the same tables once the first
    // call has built them.
    static const Groups tables = buildTables();
    return tables;
}

int GroupOf(Cmd c)
{
    // Returns -1 for a command that no table lists.
    return placements()[index(c)].group;
}

int LevelOf(Cmd c)
{
    return placements()[index(c)].level;
}

bool IsToolbarButton(Cmd c)
{
    switch (c) {
    case Cmd::tbrLogin: case Cmd::tbrTimer: case Cmd::tbrInitExam: case Cmd::tbrOpenExam:
    case Cmd::tbrInputMark: case Cmd::tbrTotal: case Cmd::tbrFind: case Cmd::tbrCloseExam:
        return true;
    default:
        return false;
    }
}

QString CommandName(Cmd c)
{
    // Indexed by index(c), so the entries must follow Cmd's order exactly.
    static const char* const names[CommandCount] = {
        "mnuTruynhapHethong", "Login", "mnuDongCSDLtruong", "mnuDSKythi", "mnuSystimer", "Timer",
        "mn1PrinterInfo", "mn1User", "mn1ChangePassword",
        "mnuKhoitaoDLthi", "InitExam", "mnuMoDLthi", "OpenExam", "mnuTTkythiHienthoi", "mnuDSNhomThi",
        "mnuPhancongMonthi",
        "mn2Reg", "mn21NhapDSHS", "mn22ChuyenNhap", "mn2SBD", "mn2Phongthi", "mnuDieuchinhDSHSthi", "mn2Print",
        "mn31Tinhtrangthi", "mn32Phieuthi", "mn33Tonghop", "mnuTTChiTietThi", "mn3TongHopChitiet",
        "mnuKtaoTuibaithi", "mnuInMakhoaTuiBthi", "mnuInDSTuibaithi", "mnuNhapPhachbaithi", "mnuInBangphach",
        "mnuThietlapKhoaphach",
        "mn3Nhapdiem", "InputMark", "mnuInBangdiemPhongTuibthi", "mnuMoKhoaphach", "mnuTonghopDiemthi", "Total",
        "mnuTinhtrangthiLop", "mn3PrintPhong", "mn41Phong", "mn42Nhom", "mn43CaNhan", "mn45TongHop",
        "mnuBcaoCluongDiemMon", "mnuKetquaThiOfLop", "mnuKetquaThiOfKhoi", "mnuDSDiemthiOfLop",
        "mnuCluongKQthiCaclop", "mnuCluongKQdoCaclop", "mn4Find", "Find", "mn4ChuyenDiem", "mn4DSHS",
        "mnuBackupDulieu", "mnuKhoasoKythi", "CloseExam"};
    return QString::fromLatin1(names[index(c)]);
}

MenuState MenuState::current()
{
    // A snapshot of the program's globals, so a state can also be built by hand and passed to
    // ComputeMenuState.
    MenuState s;
    s.yearDataOpen = YearConnection.isOpen();
    s.examDataStatus = ExamDataStatus;
    s.examStatus = CurrentExam.ExamStatus;
    s.examDataType = CurrentExam.ExamDataType;
    s.keyPhach = CurrentExam.KeyPhach;
    s.keyPhachType = CurrentExam.KeyPhachType;
    s.keyPhachStatus = CurrentExam.KeyPhachStatus;
    s.userLevel = CurrentUserLevel;
    return s;
}

CommandSet ComputeMenuState(const MenuState& st)
{
    Switches s;
    // Without open year data, every command in the tables is off and none of the rules below runs.
    s.setAll(st.yearDataOpen);                         // data open or not
    if (st.yearDataOpen) {
        if (st.examDataStatus != 0 && st.examDataStatus != 1) {
            // The working tables are in no state the commands know: none of
            // them may run until the data is opened again.
            s.setAll(false);
        } else {
            // Order matters: each rule overwrites the ones before it, so ruleStage can undo
            // ruleExamLoaded. ruleUserLevel runs last and can only take commands away.
            ruleExamLoaded(s, st);
            ruleStage(s, st);
            ruleDataType(s, st);
            ruleNoAnonymisation(s, st);
            ruleNoKey(s, st);
            ruleProtectedKey(s, st);
            ruleUserLevel(s, st);
        }
    }
    // The class-based reports mean nothing for candidates entered for the exam.
    if (st.examStatus == 5 && st.examDataType == 1)
        s.set({Cmd::mnuTinhtrangthiLop, Cmd::mnuBcaoCluongDiemMon, Cmd::mnuKetquaThiOfLop, Cmd::mnuKetquaThiOfKhoi,
               Cmd::mnuDSDiemthiOfLop, Cmd::mnuCluongKQthiCaclop, Cmd::mnuCluongKQdoCaclop},
              false);
    return s.result();
}

bool CommandAllowed(Cmd c, const MenuState& state)
{
    // Recomputes the whole set for a single command, using the same rules as the menus.
    return ComputeMenuState(state).test(index(c));
}

bool LevelAllows(Cmd c, int userLevel)
{
    // The same test as ruleUserLevel, inverted: level 2 allows user levels 0 to 2.
    return userLevel <= LevelOf(c);
}

} // namespace menu
