/*
 * Tests the window that assigns exam numbers to one group's candidates. It loads from the group
 * and exam data and refuses to load in three cases, and it changes its format captions with the
 * option boxes. It previews numbers in the vsfPreview grid, then stores them. The stored rows are
 * read back as strings such as "01-09=AK01#1". A sort runs through the modal frmSort dialog and
 * reorders the preview. Storing is refused when a number clashes with another group's, and the
 * window can also be opened modally through a main-window command.
 */
#include "DanhSBDFixture.h"

#include "candidates/CandidateWindows.h"
#include "candidates/frmDanhSBD.h"
#include "candidates/frmSort.h"
#include "common/MainWindowCommands.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "support/FailOnUnexpected.h"
#include "support/WindowReading.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// LoadRefusals passes only the first 40 characters of each text to expectMessage.
const QString NoYearData
    = u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được lệnh này.<ix><bo Đóng>"_s;
const QString NoExamInfo = u"Chưa tồn tại thông tin về kỳ thi.<ix><bo Đóng>"_s;
const QString NoGroups = u"Bạn chưa nhập danh sách nhóm dự thi.<ix><bo Đóng>"_s;

// Group 01 (code A) has nine candidates and group 02 (code B) has none, which the empty-group test
// relies on.
class DanhSBDWindow : public testsupport::DanhSBDFixture
{
protected:
    void SetUp() override
    {
        DanhSBDFixture::SetUp();
        addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
        addGroup(u"02"_s, u"Khối 11"_s, u"B"_s);
        addCandidates(u"01"_s, 9);
    }

    frmDanhSBD* load()
    {
        auto* w = Forms::get<frmDanhSBD>();
        EXPECT_TRUE(w->blLoaded);
        return w;
    }

    static QStringList column(frmDanhSBD* w, int col) { return testsupport::gridColumn(w->vsfPreview, col); }

    // Runs the sort button; `choose` sets the dialog up and confirms or cancels it.
    static void sortWith(frmDanhSBD* w, const std::function<void(frmSort*)>& choose)
    {
        // The timer is queued before cmdSort_Click opens frmSort modally and fires inside that
        // modal loop. choose must close the dialog, or cmdSort_Click never returns.
        QTimer::singleShot(0, [choose] {
            auto* dialog = qobject_cast<frmSort*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            choose(dialog);
        });
        w->cmdSort_Click();
    }

    // Any message not announced with expectMessage fails the test.
    ScriptedMessageScope messages{testsupport::failOnUnexpected};
};

TEST_F(DanhSBDWindow, OpensOnTheFirstGroupInItsStoredOrder)
{
    frmDanhSBD* w = load();
    EXPECT_EQ(w->windowTitle(), u"Danh so bao danh"_s);
    EXPECT_EQ(w->cboNhom->count(), 2);
    EXPECT_EQ(w->cboNhom->itemText(1), u"Khối 11"_s);
    EXPECT_EQ(w->lblTotal->text(), u"9"_s);
    EXPECT_EQ(w->optFormat1->text(), u"[GP][PREFIX][AUTO]"_s);
    EXPECT_TRUE(w->chkGP->isChecked());
    EXPECT_TRUE(w->chkPrefix->isChecked());
    EXPECT_FALSE(w->chkAutoLength->isChecked());
    EXPECT_TRUE(w->txtLength->isHidden());
    EXPECT_FALSE(w->cmdOK->isEnabled());
    // The hidden column 5 holds the candidate codes, which the Vietnamese-letter test reads back.
    EXPECT_TRUE(w->vsfPreview->ColHidden(5));
    EXPECT_EQ(w->vsfPreview->TextMatrix(0, 1), u"Số báo danh"_s);
    EXPECT_EQ(w->vsfPreview->TextMatrix(1, 2), u"Thí sinh 9"_s); // name keys run backwards
    EXPECT_EQ(w->vsfPreview->TextMatrix(1, 3), u"09/01/2010"_s);
    EXPECT_EQ(w->vsfPreview->TextMatrix(1, 4), u"Nữ"_s);
    EXPECT_EQ(w->vsfPreview->TextMatrix(2, 4), u"Nam"_s);
    // Column 0 numbers the rows, so its last entry is the count, 9.
    EXPECT_EQ(column(w, 0).last(), u"9"_s);

    // Unchecking the prefix drops "[PREFIX]" from the selected format's caption. After switching
    // to format 2, re-checking it changes only format 2, which places the prefix first.
    w->chkPrefix->click();
    EXPECT_EQ(w->optFormat1->text(), u"[GP][AUTO]"_s);
    w->optFormat2->click();
    EXPECT_EQ(w->optFormat2->text(), u"[GP][AUTO]"_s);
    w->chkPrefix->click();
    EXPECT_EQ(w->optFormat2->text(), u"[PREFIX][GP][AUTO]"_s);
    EXPECT_EQ(w->optFormat1->text(), u"[GP][AUTO]"_s); // keeps its last caption
}

TEST_F(DanhSBDWindow, LoadRefusals)
{
    struct Case
    {
        const char* what;
        QString sql;
        bool closeYear;
        QString message;
        bool loaded;
    };
    const Case cases[] = {
        {"year data not open", {}, true, NoYearData, false},
        {"no exam information", u"DELETE FROM exmInfo"_s, false, NoExamInfo, true},
        {"no group", u"DELETE FROM exmDangKyThi; DELETE FROM exmDSnhom"_s, false, NoGroups, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the fixture's data.
        db::Transaction undo(YearConnection);
        if (!c.sql.isEmpty())
            YearConnection.executeScript(c.sql);
        // The open connection is kept aside. An empty Connection then stands for no open year
        // data, and the real one is put back before the next case.
        db::Connection year = YearConnection;
        if (c.closeYear)
            YearConnection = db::Connection();
        messages->expectMessage(c.message.left(40));
        auto* w = Forms::get<frmDanhSBD>();
        // Missing exam information raises its message, but the window still loads.
        EXPECT_EQ(w->blLoaded, c.loaded);
        if (c.loaded) {
            // Numbers are built without the prefix.
            w->cmdPreview_Click();
            EXPECT_EQ(w->vsfPreview->TextMatrix(1, 1), u"A1"_s);
        }
        // Unloading and deleting makes the next Forms::get build a fresh window rather than return
        // this one.
        Forms::unload(w);
        Forms::deleteUnloaded();
        YearConnection = year;
        messages->verify();
    }
}

TEST_F(DanhSBDWindow, PreviewsAndStoresTheNumbers)
{
    frmDanhSBD* w = load();
    // Checking the box shows the length field, which starts at 0; a length of 2 pads the running
    // number, giving AK01 to AK09.
    w->chkAutoLength->click();
    EXPECT_TRUE(w->txtLength->isVisibleTo(w));
    EXPECT_EQ(w->txtLength->text(), u"0"_s);
    w->txtLength->setText(u"2"_s);
    w->cmdPreview->click();
    EXPECT_TRUE(w->IsPreview());
    EXPECT_EQ(w->cmdPreview->text(), u"Lựa chọn lại"_s);
    // While previewing, the group and options are locked and only OK can store.
    EXPECT_FALSE(w->cboNhom->isEnabled());
    EXPECT_FALSE(w->chkGP->isEnabled());
    EXPECT_TRUE(w->cmdOK->isEnabled());
    EXPECT_EQ(column(w, 1).first(), u"AK01"_s);
    EXPECT_EQ(column(w, 1).last(), u"AK09"_s);

    w->cmdOK->click();
    EXPECT_FALSE(w->IsPreview());
    EXPECT_EQ(w->cmdPreview->text(), u"Đánh số báo danh"_s);
    EXPECT_FALSE(w->cmdOK->isEnabled());
    // The first listed is the last registered (name keys run backwards).
    EXPECT_EQ(stored(u"01"_s).first(), u"01-09=AK01#1"_s);
    // Candidate 01-01, listed last, gets AK09 at position 9.
    EXPECT_EQ(stored(u"01"_s).last(), u"01-01=AK09#9"_s);
    EXPECT_EQ(column(w, 1).first(), u"AK01"_s);
}

TEST_F(DanhSBDWindow, ASortAfterThePreviewNumbersTheNewOrder)
{
    frmDanhSBD* w = load();
    w->cmdPreview->click();
    EXPECT_EQ(w->vsfPreview->TextMatrix(1, 2), u"Thí sinh 9"_s);
    // Names Z -> A, no second or third key: "Thí sinh 1" comes first.
    sortWith(w, [](frmSort* d) {
        d->optKey1Down->setChecked(true);
        d->cboKey2->setCurrentIndex(0);
        d->cboKey3->setCurrentIndex(0);
        // The text is compared verbatim, double space included.
        EXPECT_EQ(d->SortText(), u"hotenindex  DESC"_s);
        d->cmdOK->click();
    });
    EXPECT_EQ(w->strSort, u"hotenindex  DESC"_s);
    EXPECT_TRUE(w->IsPreview());
    EXPECT_EQ(w->vsfPreview->TextMatrix(1, 2), u"Thí sinh 1"_s);
    // The length is not fixed in this test, so numbers are unpadded (AK1).
    EXPECT_EQ(column(w, 1).first(), u"AK1"_s);
    EXPECT_EQ(column(w, 0).first(), u"1"_s);
    w->cmdOK->click();
    EXPECT_EQ(stored(u"01"_s).first(), u"01-01=AK1#1"_s);
    EXPECT_EQ(stored(u"01"_s).last(), u"01-09=AK9#9"_s);

    // A cancelled sort changes nothing.
    sortWith(w, [](frmSort* d) { d->cmdCancel->click(); });
    // Cancelling clears strSort, yet the previewed order stays as the last sort left it.
    EXPECT_TRUE(w->strSort.isEmpty());
    EXPECT_EQ(w->vsfPreview->TextMatrix(1, 2), u"Thí sinh 1"_s);
}

TEST_F(DanhSBDWindow, TheSortDialogOpensOnNameDateAndMenFirst)
{
    QString text;
    // The dialog writes its result into the string it is given when OK is clicked.
    frmSort d(&text);
    EXPECT_EQ(d.windowTitle(), u"Khoa sap xep"_s);
    EXPECT_EQ(d.optKey3Up->text(), u"Nam -> Nữ"_s);
    EXPECT_EQ(d.SortText(), u"hotenindex , ngaysinh , gioitinh DESC "_s);
    // Index 0 of the second key drops that key and disables its direction. With key 3 turned to
    // descending, gioitinh loses the DESC it has by default.
    d.cboKey2->setCurrentIndex(0);
    EXPECT_FALSE(d.optKey2Up->isEnabled());
    d.optKey3Down->setChecked(true);
    d.cmdOK->click();
    EXPECT_EQ(text, u"hotenindex , gioitinh "_s);
}

TEST_F(DanhSBDWindow, RefusesNumbersOfAnotherGroupNamingIt)
{
    addCandidates(u"02"_s, 2, {u"K1"_s, u"K2"_s});
    // With the group code cleared, group 01's first number becomes K1, which group 02 already
    // holds.
    YearConnection.execute(u"UPDATE exmDSnhom SET GP = NULL"_s);
    frmDanhSBD* w = load();
    w->cmdPreview->click();
    EXPECT_EQ(column(w, 1).first(), u"K1"_s);
    messages->expectMessage(u"Số báo danh mới trùng với số báo danh đã có của nhóm <b>Khối 11<nb>"_s);
    w->cmdOK->click();
    // Nothing is stored, the window stays in preview, and the message names the clashing group.
    EXPECT_EQ(stored(u"01"_s).first(), u"01-01=#"_s);
    EXPECT_TRUE(w->IsPreview());
}

TEST_F(DanhSBDWindow, AnEmptyGroupPreviewsAndStoresNothing)
{
    frmDanhSBD* w = load();
    w->cboNhom->setCurrentIndex(1);
    EXPECT_EQ(w->lblTotal->text(), u"0"_s);
    // Only the header row remains.
    EXPECT_EQ(w->vsfPreview->Rows(), 1);
    w->cmdPreview->click();
    // OK on an empty preview stores nothing and still leaves preview mode.
    w->cmdOK->click();
    EXPECT_FALSE(w->IsPreview());
    EXPECT_TRUE(stored(u"02"_s).isEmpty());
}

TEST_F(DanhSBDWindow, TheMainWindowsCommandShowsItModallyOrNotAtAll)
{
    // Opening by name needs the windows registered. The timer cancels the modal window so open can
    // return.
    RegisterCandidateWindows();
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<frmDanhSBD*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->cmdCancel->click();
    });
    EXPECT_TRUE(mainwin::MainWindowCommands::open({.window = u"frmDanhSBD"_s, .command = u"mn2SBD"_s}));
    EXPECT_EQ(Forms::find<frmDanhSBD>(), nullptr);

    YearConnection.executeScript(u"DELETE FROM exmDangKyThi; DELETE FROM exmDSnhom"_s);
    messages->expectMessage(NoGroups);
    // With no groups, open still returns true, but the window shows the message and is not left
    // loaded.
    EXPECT_TRUE(mainwin::MainWindowCommands::open({.window = u"frmDanhSBD"_s, .command = u"mn2SBD"_s}));
    EXPECT_EQ(Forms::find<frmDanhSBD>(), nullptr);
    // Registrations are cleared here because this fixture's TearDown does not do it.
    mainwin::MainWindowCommands::clear();
}

// Candidates whose codes differ only in the case of a Vietnamese letter are
// two, as the store's NOCASE holds them: both listed and numbered in their
// group, and a twin in another group keeps his number against the other.
TEST_F(DanhSBDWindow, CodesThatDifferInTheCaseOfAVietnameseLetterAreTwoCandidates)
{
    const auto add = [](const QString& code, const QString& group, const QString& nameKey, const QVariant& number) {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, SBD) "
                               u"VALUES (?, ?, ?, ?, ?)"_s,
                               {code, group, QString(u"Thí sinh "_s + code), nameKey, number});
    };
    // First by name in group 01: é, then É; in group 02, đ's twin keeps the
    // number đ will get (the third).
    add(u"éGA042IHD1D0"_s, u"01"_s, u"a1"_s, {});
    add(u"ÉGA042IHD1D0"_s, u"01"_s, u"a2"_s, {});
    add(u"đGA042IHD1D0"_s, u"01"_s, u"a3"_s, {});
    // The twin in group 02 holds AK3, the number đ gets as third in group 01, so the first store
    // must clash.
    add(u"ĐGA042IHD1D0"_s, u"02"_s, u"a1"_s, u"AK3"_s);
    frmDanhSBD* w = load();
    // Nine fixture candidates plus the three added here make 12.
    EXPECT_EQ(w->lblTotal->text(), u"12"_s);
    EXPECT_EQ(column(w, 5).mid(0, 3), (QStringList{u"éGA042IHD1D0"_s, u"ÉGA042IHD1D0"_s, u"đGA042IHD1D0"_s}));
    w->cmdPreview->click();
    EXPECT_EQ(column(w, 1).mid(0, 3), (QStringList{u"AK1"_s, u"AK2"_s, u"AK3"_s}));
    messages->expectMessage(u"Số báo danh mới trùng với số báo danh đã có của nhóm <b>Khối 11<nb>"_s);
    w->cmdOK->click();
    EXPECT_EQ(stored(u"01"_s).first(), u"01-01=#"_s);

    // Once the twin's number is another, the group is numbered, each twin
    // his own.
    YearConnection.execute(u"UPDATE exmDangKyThi SET SBD = 'BK1' WHERE MaHocSinh = ?"_s, {u"ĐGA042IHD1D0"_s});
    // The same preview is stored again, with no new preview, now that the twin holds BK1.
    w->cmdOK->click();
    EXPECT_FALSE(w->IsPreview());
    const QStringList numbered = stored(u"01"_s);
    EXPECT_EQ(numbered.mid(0, 3),
              (QStringList{u"éGA042IHD1D0=AK1#1"_s, u"ÉGA042IHD1D0=AK2#2"_s, u"đGA042IHD1D0=AK3#3"_s}));
    EXPECT_EQ(numbered.size(), 12);
    // The twin keeps BK1 and his position stays empty.
    EXPECT_EQ(stored(u"02"_s), QStringList{u"ĐGA042IHD1D0=BK1#"_s});
}

} // namespace
