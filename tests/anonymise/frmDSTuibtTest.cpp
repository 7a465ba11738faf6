// The bag and subject selection list: what it offers and writes under each
// report code, Chọn refusing an empty choice, Hủy (and Esc) emptying the
// ticks while the close box keeps them, a fill with nothing to offer, and
// the group and subject it remembers after it has closed.
#include "anonymise/frmDSTuibt.h"

#include "BagPrintoutsFixture.h"
#include "platform/forms/Forms.h"

#include <QKeyEvent>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using List = frmDSTuibt;

namespace {

// Reads every offered entry's text in list order, so a test can compare the whole offer in one
// check.
QStringList items(const List* list)
{
    QStringList out;
    for (int i = 0; i < list->lstTuibt->count(); ++i)
        out << list->lstTuibt->item(i)->text();
    return out;
}

// Sets the tick straight on the item rather than by a click; the index counts offered entries
// only, so under fourRows item 1 is row D.
void tick(List* list, int item)
{
    list->lstTuibt->item(item)->setCheckState(Qt::Checked);
}

// Only B and D are flagged true, and only those two are offered under every served code, so the
// flag marks a row with something to print.
const std::vector<List::Row> fourRows = {{u"A"_s, false}, {u"B"_s, true}, {u"C"_s, false}, {u"D"_s, true}};

} // namespace

// The three members are handed to fill by pointer and the list writes back into them; each starts
// non-empty or non-zero so a write is visible.
class frmDSTuibtTest : public testsupport::BagPrintoutsFixture
{
protected:
    // The caller's members.
    QString position = u"stale"_s;
    QString ticks = u"10"_s;
    int count = 1;

    // The report code must be set before the fill, which reads it to pick the caption, the entry
    // prefix and the reply.
    List* filled(ReportCode code, const std::vector<List::Row>& rows = fourRows)
    {
        CurrentReportCode = code;
        List* list = Forms::get<List>();
        list->fill(u"01"_s, u"TO"_s, rows, {&position, &ticks, &count});
        return list;
    }
};

TEST_F(frmDSTuibtTest, OffersTheRowsWithSomethingToPrintUnderEachCode)
{
    struct Case
    {
        ReportCode code;
        QString caption;
        QStringList items;
        bool keepsSubject; // a subject list leaves the remembered subject alone
    };
    // BagLockCodes and BagList offer subjects ("Môn" prefix, subject caption); CodeTable and
    // MarksByBag offer bags ("Túi bài thi" prefix, bag caption).
    const Case cases[] = {
        {ReportCode::BagLockCodes, u"Danh sach mon thi"_s, {u"Môn B"_s, u"Môn D"_s}, true},
        {ReportCode::BagList, u"Danh sach mon thi"_s, {u"Môn B"_s, u"Môn D"_s}, true},
        {ReportCode::CodeTable, u"Danh sach tui bai thi"_s, {u"Túi bài thi B"_s, u"Túi bài thi D"_s}, false},
        {ReportCode::MarksByBag, u"Danh sach tui bai thi"_s, {u"Túi bài thi B"_s, u"Túi bài thi D"_s}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString() + std::to_string(int(c.code)));
        // Cleared each pass so the remembered group and subject come from this fill and not from
        // the previous pass.
        ResetSelectionListState();
        List::strMamon = u"old"_s;
        position = u"stale"_s;
        List* list = filled(c.code);
        EXPECT_TRUE(list->isLoaded());
        EXPECT_EQ(list->windowTitle(), c.caption);
        EXPECT_EQ(items(list), c.items);
        // One character per row, 1 where the row is offered: A, B, C, D with B and D flagged gives
        // "0101".
        EXPECT_EQ(position, u"0101"_s);
        EXPECT_EQ(list->lstTuibt->currentRow(), 0);
        EXPECT_EQ(list->lstTuibt->item(0)->checkState(), Qt::Unchecked);
        // The group (and a bag list's subject) outlive the list.
        list->close();
        EXPECT_EQ(Forms::find<List>(), nullptr);
        EXPECT_EQ(List::strManhom, u"01"_s);
        // Only bag codes store the subject passed to fill ("TO"); subject codes leave "old" in
        // place.
        EXPECT_EQ(List::strMamon, c.keepsSubject ? u"old"_s : u"TO"_s);
        // Unloaded forms are deleted so the next pass's Forms::get builds a fresh list.
        Forms::deleteUnloaded();
    }
}

TEST_F(frmDSTuibtTest, ChonWritesTheTicksAndRefusesAnEmptyChoice)
{
    struct Case
    {
        ReportCode code;
        QString refusal;
    };
    const Case cases[] = {
        {ReportCode::BagList, u"Bạn hãy chọn môn thi !<b><bo Đó&ng><nb><ix>"_s},
        {ReportCode::CodeTable, u"Bạn hãy chọn túi bài thi !<b><bo Đó&ng><nb><ix>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        // Reset each pass because the previous pass's successful Chọn wrote "01" and 1.
        ticks = u"10"_s;
        count = 1;
        List* list = filled(c.code);
        messages().expectMessage(c.refusal);
        list->cmdChon_Click();
        EXPECT_EQ(messages().pendingExpectations(), 0);
        EXPECT_NE(Forms::find<List>(), nullptr); // stays open
        // Even the refused choice overwrites the caller's ticks and count before the list stays
        // open.
        EXPECT_EQ(ticks, QString());
        EXPECT_EQ(count, 0);

        tick(list, 1);
        list->cmdChon_Click();
        EXPECT_EQ(Forms::find<List>(), nullptr);
        // One character per offered entry, 1 where ticked: only item 1 ticked gives "01", and
        // count 1.
        EXPECT_EQ(ticks, u"01"_s);
        EXPECT_EQ(count, 1);
        Forms::deleteUnloaded();
    }
}

TEST_F(frmDSTuibtTest, HuyAndEscEmptyTheTicksTheCloseBoxKeepsThem)
{
    struct Case
    {
        const char* name;
        std::function<void(List*)> close;
        QString ticksAfter;
    };
    // Hủy and Esc both empty the ticks, while the close box leaves the caller's "10" untouched.
    const Case cases[] = {
        {"Hủy", [](List* l) { l->cmdHuy->click(); }, QString()},
        {"Esc",
         [](List* l) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(l, &esc);
         },
         QString()},
        {"close box", [](List* l) { l->close(); }, u"10"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ticks = u"10"_s;
        count = 1;
        List* list = filled(ReportCode::BagLockCodes);
        tick(list, 0);
        list->show();
        c.close(list);
        EXPECT_EQ(Forms::find<List>(), nullptr);
        EXPECT_EQ(ticks, c.ticksAfter);
        EXPECT_EQ(count, 1); // the count is left as it was
        Forms::deleteUnloaded();
    }
}

TEST_F(frmDSTuibtTest, NothingToOfferShowsTheFillsMessageAndTheListOnlyCloses)
{
    struct Case
    {
        ReportCode code;
        QString message;
    };
    const Case cases[] = {
        {ReportCode::BagLockCodes, u"Lỗi trong Function DSMon trong frmDSTuibt ! <b><bo Đó&ng><nb><ix>"_s},
        {ReportCode::CodeTable, u"Lỗi trong Function DSTuibt trong frmDSTuibt ! <b><bo Đó&ng><nb><ix>"_s},
        {ReportCode::MarksByBag, u"Lỗi trong Function TuibaithiInDiem trong frmDSTuibt ! <b><bo Đó&ng><nb><ix>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        // An empty row set and a single row with nothing to print both count as nothing to offer.
        for (const auto& rows : {std::vector<List::Row>{}, std::vector<List::Row>{{u"A"_s, false}}}) {
            ticks = u"10"_s;
            messages().expectMessage(c.message);
            List* list = filled(c.code, rows);
            EXPECT_EQ(messages().pendingExpectations(), 0);
            EXPECT_FALSE(list->isLoaded());
            // Position still gets one '0' per row: empty for no rows, "0" for the one unflagged
            // row.
            EXPECT_EQ(position, QString(qsizetype(rows.size()), u'0'));
            list->cmdChon_Click(); // does nothing
            EXPECT_NE(Forms::find<List>(), nullptr);
            // Chọn on an unloaded list leaves the ticks as they were and the window open; only Hủy
            // closes it.
            EXPECT_EQ(ticks, u"10"_s);
            list->cmdHuy->click();
            EXPECT_EQ(Forms::find<List>(), nullptr);
            Forms::deleteUnloaded();
        }
    }

    // Under a code it does not serve the list stays empty and writes nothing.
    ResetSelectionListState();
    position = u"stale"_s;
    ticks = u"10"_s;
    // RoomLists is outside the codes the list serves, yet it still loads.
    List* list = filled(ReportCode::RoomLists);
    EXPECT_TRUE(list->isLoaded());
    EXPECT_EQ(list->lstTuibt->count(), 0);
    // Under an unserved code neither position nor the remembered group is written.
    EXPECT_EQ(position, u"stale"_s);
    EXPECT_EQ(List::strManhom, QString());
    list->cmdChon_Click();
    EXPECT_EQ(Forms::find<List>(), nullptr);
    // Here Chọn closes the empty list without writing the caller's ticks.
    EXPECT_EQ(ticks, u"10"_s);
}
