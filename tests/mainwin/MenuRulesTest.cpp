/*
 * Checks the menu rules: for each sample MenuState, the set of commands ComputeMenuState switches
 * on must equal a set built from the rule-table groups with set union and difference. The helpers
 * turn a group of MenuRuleTables, or the bits of a CommandSet, into a std::set<Cmd>, so a failure
 * can name the extra and the missing commands. The state builders stack: dataOpen opens the
 * school-year data, exam adds an exam at a stage with an open key, and withKey replaces the three
 * key fields. Other tests check that toolbar buttons track their menu items, that the tables hold
 * each command once, and that the single-command checks agree with the menus.
 */
#include "mainwin/MenuRules.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

using menu::Cmd;
using menu::MenuState;

namespace {

using Cmds = std::set<Cmd>;

// Collects the commands of group g in table order. g indexes the tables directly, so it should lie
// in 0 to GroupCount - 1, as the table test loops.
Cmds group(int g)
{
    Cmds out;
    for (const auto& e : menu::MenuRuleTables()[g])
        out.insert(e.cmd);
    return out;
}

// Set union with a taken by value, so neither operand changes and expressions such as group(0) +
// group(1) - kCreateOpen chain left to right.
Cmds operator+(Cmds a, const Cmds& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Set difference. Erasing a command that a lacks does nothing, so subtracting commands that are
// not in the left side is harmless.
Cmds operator-(Cmds a, const Cmds& b)
{
    for (Cmd c : b)
        a.erase(c);
    return a;
}

// Turns the bit set into commands by testing indexes 0 to CommandCount - 1 and casting each set
// index back to Cmd, which relies on bit i standing for Cmd(i).
Cmds onIn(const MenuState& s)
{
    const menu::CommandSet on = menu::ComputeMenuState(s);
    Cmds out;
    for (int i = 0; i < menu::CommandCount; ++i)
        if (on.test(i))
            out.insert(Cmd(i));
    return out;
}

// Space-separated command names for failure messages; std::set keeps the order stable between
// runs.
std::string names(const Cmds& cmds)
{
    std::string out;
    for (Cmd c : cmds)
        out += menu::CommandName(c).toStdString() + " ";
    return out;
}

// Level 0 is the default; the cases pass 1 or 2 for the restricted operators and 3 for a level the
// rules do not know.
MenuState dataOpen(int level = 0)
{
    MenuState s;
    s.yearDataOpen = true;
    s.userLevel = level;
    return s;
}

// stage goes into examStatus and dataType into examDataType. examDataStatus 1 marks an exam as
// present; the case table shows that 2 switches every command off.
MenuState exam(int stage, int dataType = 0, int level = 0)
{
    MenuState s = dataOpen(level);
    s.examDataStatus = 1;
    s.examStatus = stage;
    s.examDataType = dataType;
    s.keyPhach = 1;
    s.keyPhachType = 1;
    s.keyPhachStatus = 1;   // an open key: the stage groups follow the other rules
    return s;
}

// Returns a copy with keyPhach, keyPhachType and keyPhachStatus replaced, in that argument order,
// for the anonymisation cases.
MenuState withKey(MenuState s, int keyPhach, int keyType, int keyStatus)
{
    s.keyPhach = keyPhach;
    s.keyPhachType = keyType;
    s.keyPhachStatus = keyStatus;
    return s;
}

// Group 0 less the timer item and its button is what a level-0 operator sees with data open and no
// exam, together with kCreateOpen.
const Cmds kSystemNoTimer = group(0) - Cmds{Cmd::mnuSystimer, Cmd::tbrTimer};
// The create and open exam items with their buttons. The table test requires these to be the first
// four entries of group 1, and the stage-1 cases expect them off once an exam exists.
const Cmds kCreateOpen = {Cmd::mnuKhoitaoDLthi, Cmd::tbrInitExam, Cmd::mnuMoDLthi, Cmd::tbrOpenExam};
// The system commands open to operators of levels 1 and 2.
const Cmds kSystemForAll = {Cmd::mnuTruynhapHethong, Cmd::tbrLogin, Cmd::mnuDongCSDLtruong, Cmd::mnuDSKythi,
                            Cmd::mn1PrinterInfo, Cmd::mn1ChangePassword};
// The class reports that the stage 5, type 1 case expects switched off.
const Cmds kClassReports = {Cmd::mnuTinhtrangthiLop,   Cmd::mnuBcaoCluongDiemMon, Cmd::mnuKetquaThiOfLop,
                            Cmd::mnuKetquaThiOfKhoi,   Cmd::mnuDSDiemthiOfLop,    Cmd::mnuCluongKQthiCaclop,
                            Cmd::mnuCluongKQdoCaclop};
// Bag and anonymisation-code commands, all expected off at stage 3 when keyPhach is 0.
const Cmds kBagsAndCodes = {Cmd::mnuKtaoTuibaithi, Cmd::mnuInMakhoaTuiBthi, Cmd::mnuInDSTuibaithi,
                            Cmd::mnuNhapPhachbaithi, Cmd::mnuInBangphach, Cmd::mnuThietlapKhoaphach};

// The label goes to SCOPED_TRACE, and expectedOn is the exact set that must be on: every command
// outside it must be off.
struct RuleCase
{
    const char* name;
    MenuState state;
    Cmds expectedOn;
};

// Builds the table afresh on each call so both case-driven tests walk the same rows. Two states
// are altered after exam(): examDataStatus 2 and closed school-year data with leftover exam
// fields, and each expects nothing on.
std::vector<RuleCase> ruleCases()
{
    MenuState stage0 = exam(0);
    MenuState stage7 = exam(7);
    MenuState unknownExamState = exam(3);
    unknownExamState.examDataStatus = 2;
    MenuState closedDataStage5 = exam(5, 1);
    closedDataStage5.yearDataOpen = false;

    // Expected sets are groups plus or minus the commands a rule singles out. For example, stage 2
    // with type 0 is group 0 and group 2 less mn21NhapDSHS and mn22ChuyenNhap, while type 1 drops
    // only mn2Reg.
    return {
        {"no school-year data", MenuState{}, {}},
        {"no data, exam values left from before", closedDataStage5, {}},
        {"no exam, level 0", dataOpen(0), kSystemNoTimer + kCreateOpen},
        {"no exam, level 1", dataOpen(1), kSystemForAll + Cmds{Cmd::mnuMoDLthi, Cmd::tbrOpenExam}},
        {"no exam, level 2", dataOpen(2), kSystemForAll + Cmds{Cmd::mnuMoDLthi, Cmd::tbrOpenExam}},

        {"stage 1, type 0", exam(1, 0), group(0) + group(1) - kCreateOpen},
        {"stage 1, type 1", exam(1, 1), group(0) + group(1) - kCreateOpen},
        {"stage 2, type 0", exam(2, 0), group(0) + group(2) - Cmds{Cmd::mn21NhapDSHS, Cmd::mn22ChuyenNhap}},
        {"stage 2, type 1", exam(2, 1), group(0) + group(2) - Cmds{Cmd::mn2Reg}},
        {"stage 3, type 0", exam(3, 0), group(0) + group(3) - Cmds{Cmd::mnuKtaoTuibaithi, Cmd::mnuNhapPhachbaithi,
                                                                     Cmd::mnuThietlapKhoaphach}},
        {"stage 3, type 1", exam(3, 1), group(0) + group(3) - Cmds{Cmd::mnuKtaoTuibaithi, Cmd::mnuNhapPhachbaithi,
                                                                     Cmd::mnuThietlapKhoaphach}},
        {"stage 4, type 0", exam(4, 0), group(0) + group(4)},
        {"stage 4, type 1", exam(4, 1), group(0) + group(4)},
        {"stage 5, type 0", exam(5, 0), group(0) + group(5) - Cmds{Cmd::mn4DSHS}},
        {"stage 5, type 1", exam(5, 1), group(0) + group(5) - Cmds{Cmd::mn4ChuyenDiem} - kClassReports},

        {"stage 0 with an exam", stage0, group(0)},
        {"stage 7 with an exam", stage7, group(0)},
        {"exam state 2", unknownExamState, {}},

        {"stage 1, level 1", exam(1, 0, 1), kSystemForAll},
        {"stage 2, type 1, level 1", exam(2, 1, 1),
         kSystemForAll + Cmds{Cmd::mn21NhapDSHS, Cmd::mn22ChuyenNhap, Cmd::mn2Print}},
        {"stage 3, level 2", exam(3, 0, 2),
         kSystemForAll + Cmds{Cmd::mn31Tinhtrangthi, Cmd::mn32Phieuthi, Cmd::mn33Tonghop}},
        {"stage 4, level 1, key", exam(4, 0, 1),
         kSystemForAll + Cmds{Cmd::mn3Nhapdiem, Cmd::tbrInputMark, Cmd::mnuInBangdiemPhongTuibthi}},
        {"stage 5, level 2", exam(5, 0, 2),
         kSystemForAll + group(5) - Cmds{Cmd::mn4ChuyenDiem, Cmd::mn4DSHS, Cmd::mnuBackupDulieu,
                                         Cmd::mnuKhoasoKythi, Cmd::tbrCloseExam}},

        // anonymisation settings
        {"stage 3 without bags and codes", withKey(exam(3), 0, 0, 0), group(0) + group(3) - kBagsAndCodes},
        {"stage 3, key closed", withKey(exam(3), 1, 2, 0), group(0) + group(3)},
        {"stage 3, key open", withKey(exam(3), 1, 2, 1),
         group(0) + group(3) - Cmds{Cmd::mnuKtaoTuibaithi, Cmd::mnuNhapPhachbaithi, Cmd::mnuThietlapKhoaphach}},
        {"stage 3, bags and codes without a key", withKey(exam(3), 1, 0, 0), group(0) + group(3)},
        {"stage 4 without bags and codes", withKey(exam(4), 0, 0, 0),
         group(0) + group(4) - Cmds{Cmd::mnuInBangdiemPhongTuibthi, Cmd::mnuMoKhoaphach}},
        {"stage 4, bags and codes without a key", withKey(exam(4), 1, 0, 0),
         group(0) + group(4) - Cmds{Cmd::mnuMoKhoaphach}},
        {"stage 4, key closed", withKey(exam(4), 1, 1, 0), group(0) + group(4)},
        {"stage 5, key closed", withKey(exam(5), 1, 1, 0), group(0) + Cmds{Cmd::mnuBackupDulieu}},
        {"stage 5, key file closed, type 1", withKey(exam(5, 1), 1, 2, 0), group(0) + Cmds{Cmd::mnuBackupDulieu}},
        {"stage 5, key open", withKey(exam(5), 1, 1, 1), group(0) + group(5) - Cmds{Cmd::mn4DSHS}},
        {"stage 5, no key", withKey(exam(5), 1, 0, 0), group(0) + group(5) - Cmds{Cmd::mn4DSHS}},
        {"stage 5, key closed, level 2", withKey(exam(5, 0, 2), 1, 1, 0), kSystemForAll},
    };
}

// A failure prints both directions of the difference, so a wrong rule shows which commands leaked
// on and which were lost.
TEST(MenuRules, CaseTable)
{
    for (const auto& c : ruleCases()) {
        SCOPED_TRACE(c.name);
        const Cmds on = onIn(c.state);
        EXPECT_EQ(on, c.expectedOn) << "switched on but not expected: " << names(on - c.expectedOn)
                                    << "\nexpected but switched off: " << names(c.expectedOn - on);
    }
}

// In every case a menu item and its toolbar button must be on or off together, share group and
// level, and only the button may count as a toolbar button.
TEST(MenuRules, ToolbarButtonsFollowTheirItemsInEveryCase)
{
    // Each pair is (menu item, toolbar button).
    const std::pair<Cmd, Cmd> pairs[] = {
        {Cmd::mnuTruynhapHethong, Cmd::tbrLogin}, {Cmd::mnuSystimer, Cmd::tbrTimer},
        {Cmd::mnuKhoitaoDLthi, Cmd::tbrInitExam}, {Cmd::mnuMoDLthi, Cmd::tbrOpenExam},
        {Cmd::mn3Nhapdiem, Cmd::tbrInputMark},    {Cmd::mnuTonghopDiemthi, Cmd::tbrTotal},
        {Cmd::mn4Find, Cmd::tbrFind},             {Cmd::mnuKhoasoKythi, Cmd::tbrCloseExam},
    };
    for (const auto& c : ruleCases()) {
        SCOPED_TRACE(c.name);
        const menu::CommandSet on = menu::ComputeMenuState(c.state);
        for (const auto& [item, button] : pairs) {
            // Reads the bits through menu::index, so this also holds if the index differs from the
            // plain cast that onIn uses.
            EXPECT_EQ(on.test(menu::index(item)), on.test(menu::index(button))) << menu::CommandName(button).toStdString();
            EXPECT_TRUE(menu::IsToolbarButton(button));
            EXPECT_FALSE(menu::IsToolbarButton(item));
            EXPECT_EQ(menu::GroupOf(item), menu::GroupOf(button));
            EXPECT_EQ(menu::LevelOf(item), menu::LevelOf(button));
        }
    }
}

// Checks the tables' shape: each command appears once, GroupOf agrees with the table it sits in,
// and together the tables cover all CommandCount commands.
TEST(MenuRules, TablesHoldEveryCommandOnceInItsGroup)
{
    const auto& tables = menu::MenuRuleTables();
    // One expected size per group, so the loop needs GroupCount to be 6.
    const size_t sizes[] = {9, 7, 7, 11, 6, 19};
    std::set<Cmd> seen;
    for (int g = 0; g < menu::GroupCount; ++g) {
        EXPECT_EQ(tables[g].size(), sizes[g]) << "group " << g;
        for (const auto& e : tables[g]) {
            EXPECT_TRUE(seen.insert(e.cmd).second) << menu::CommandName(e.cmd).toStdString();
            EXPECT_EQ(menu::GroupOf(e.cmd), g);
        }
    }
    // With every insert unique, this holds only when CommandCount equals the sum of the sizes, 9 +
    // 7 + 7 + 11 + 6 + 19 = 59.
    EXPECT_EQ(int(seen.size()), menu::CommandCount);
    // Order matters here: kCreateOpen must be exactly the first four entries of group 1.
    const Cmds firstFour = {tables[1][0].cmd, tables[1][1].cmd, tables[1][2].cmd, tables[1][3].cmd};
    EXPECT_EQ(firstFour, kCreateOpen);
}

// CommandAllowed judges one command against a full state, and LevelAllows against a level alone.
// These checks keep both consistent with the case table.
TEST(MenuRules, CommandChecksAgreeWithTheMenus)
{
    // A level-2 operator at stage 4 may enter marks but not total them, with
    // or without the menus.
    const MenuState s = exam(4, 0, 2);
    EXPECT_FALSE(menu::CommandAllowed(Cmd::mnuTonghopDiemthi, s));
    EXPECT_FALSE(menu::CommandAllowed(Cmd::mn3Nhapdiem, s));
    EXPECT_TRUE(menu::CommandAllowed(Cmd::mn1PrinterInfo, s));
    EXPECT_TRUE(menu::CommandAllowed(Cmd::mn3Nhapdiem, exam(4, 0, 1)));

    // LevelAllows ignores the stage: closing the exam admits only level 0, and entering marks
    // admits level 1 but not level 2.
    EXPECT_TRUE(menu::LevelAllows(Cmd::mnuKhoasoKythi, 0));
    EXPECT_FALSE(menu::LevelAllows(Cmd::mnuKhoasoKythi, 1));
    EXPECT_TRUE(menu::LevelAllows(Cmd::mn3Nhapdiem, 1));
    EXPECT_FALSE(menu::LevelAllows(Cmd::mn3Nhapdiem, 2));
    // a level the program does not know gets nothing
    EXPECT_TRUE(onIn(exam(4, 0, 3)).empty());
}

} // namespace
