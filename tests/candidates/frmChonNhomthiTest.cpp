// The group chooser of the per-room candidate list: its load refusals, the
// chosen group handed over, and the list window reached by its name, so that
// the chooser works (and stays put) while that window is not plugged in.
#include "candidates/frmChonNhomthi.h"

#include "ChonNhomFixture.h"
#include "common/MainWindowCommands.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;

namespace {

const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmChonNhomthi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoGroup = u"Chưa nhập <b>Danh sách Nhóm thi<nb>!<bo Đó&ng><ix>"_s;

} // namespace

class frmChonNhomthiTest : public testsupport::ChonNhomFixture
{
protected:
    void TearDown() override
    {
        MainWindowCommands::clear();
        ChonNhomFixture::TearDown();
    }
};

TEST_F(frmChonNhomthiTest, LoadRefusesWithoutGroupsAndOnAFailingQuery)
{
    messages().expectMessage(NoGroup);
    frmChonNhomthi* w = Forms::get<frmChonNhomthi>();
    EXPECT_FALSE(w->isLoaded);
    Forms::unload(w);
    Forms::deleteUnloaded();

    YearConnection.execute(u"ALTER TABLE exmDSnhom RENAME TO exmDSnhomOld"_s);
    messages().expectMessage(LoadFailure);
    w = Forms::get<frmChonNhomthi>();
    EXPECT_FALSE(w->isLoaded);
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

TEST_F(frmChonNhomthiTest, ChoosingHandsTheGroupToTheListWindowWhenItIsThere)
{
    addGroup(u"02"_s, u"Khối 7"_s);
    addGroup(u"01"_s, u"Khối 6"_s);
    frmChonNhomthi* w = Forms::get<frmChonNhomthi>();
    ASSERT_TRUE(w->isLoaded);
    ASSERT_EQ(w->cboNhomthi->count(), 2);
    EXPECT_EQ(w->cboNhomthi->itemText(0), u"Khối 6"_s);

    // The list window is not plugged in: the choice is kept, the chooser stays.
    w->show();
    w->cboNhomthi->setCurrentIndex(1);
    w->cmdChon_Click();
    EXPECT_EQ(w->p_MaNhomthi, u"02"_s);
    EXPECT_EQ(w->p_TenNhomthi, u"Khối 7"_s);
    EXPECT_TRUE(w->isVisible());

    QStringList seen;
    MainWindowCommands::setOpener(frmChonNhomthi::ListWindowName(), [&](const mainwin::OpenRequest& r) {
        EXPECT_EQ(r.show, mainwin::ShowMode::Child);
        seen << Forms::get<frmChonNhomthi>()->p_MaNhomthi;
    });
    w->cboNhomthi->setCurrentIndex(0);
    w->cmdChon_Click();
    EXPECT_EQ(seen, QStringList{u"01"_s});
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Forms::isLoaded(w));

    // Without an open list window, "Hủy" unloads the chooser.
    w->show();
    w->cmdHuy_Click();
    EXPECT_FALSE(Forms::isLoaded(w));
}
