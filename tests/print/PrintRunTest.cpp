// The print run of the printouts: the document drawn whole or not at all,
// the failure message, the page read-out in its two spellings.
#include "PrintFixture.h"

#include "print/PrintRun.h"
#include "support/FailedDrawing.h"

#include <stdexcept>

using namespace Qt::StringLiterals;
using printtest::drawSmallReport;
using printtest::PrintFixture;

namespace {

class PrintRunTest : public PrintFixture
{
protected:
    void TearDown() override
    {
        printrun::FailNextDrawingForTest({});
        PrintFixture::TearDown();
    }

    // A body that writes two pages and then fails as a drawing can.
    static void failingBody(frmPrint& p)
    {
        p.PrintHeaderText();
        p.VP->Paragraph(u"Trang 1"_s);
        p.VP->NewPage();
        p.VP->Paragraph(u"Trang 2"_s);
        throw std::runtime_error("the data went missing");
    }
};

} // namespace

TEST_F(PrintRunTest, ABodyThatFailsLeavesNoDocumentAndShowsThePrintoutsMessage)
{
    struct Case
    {
        const char* name;
        std::function<void()> failed;
        QString message; // a part of the message shown
    };
    QWidget owner;
    owner.setObjectName(u"frmOwner"_s);
    const Case cases[] = {
        {"fixed message", printrun::MessageFailure(u"Lỗi khi in!<bo Đóng><ie>"_s), u"Lỗi khi in!"_s},
        {"numbered error", printrun::ErrorNumberFailure(&owner, u"PrintMain"_s), u"Lỗi số 5: "_s + testsupport::DrawingFailureShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawSmallReport(3);
        frmPrint* p = Forms::get<frmPrint>();
        ASSERT_EQ(p->VP->PageCount(), 3);
        messages->expectMessage(c.message);

        EXPECT_FALSE(printrun::Print({printrun::Readout::Tight, c.failed}, failingBody));
        // Nothing of the failed document remains, and the one shown before
        // was discarded when it started.
        EXPECT_EQ(p->VP->PageCount(), 0);
        EXPECT_FALSE(p->VP->IsTableOpen());
        EXPECT_EQ(messages->pendingExpectations(), 0);
    }
    // The English description of the exception never reaches the user.
    EXPECT_FALSE(messages->last().text.contains(u"the data went missing"_s));
}

TEST_F(PrintRunTest, AFailureWhileDrawingATableOrAfterTheBodyDiscardsTheDocumentToo)
{
    int failures = 0;
    const printrun::PrintRun run{printrun::Readout::Tight, [&failures] { ++failures; }};
    // A table left open by the failure.
    EXPECT_FALSE(printrun::Print(run, [](frmPrint& p) {
        p.VP->StartTable();
        p.VP->setTableCell(vp::TableRows, QVariant(200));
        p.VP->setTableCell(vp::TableCols, QVariant(2));
        throw std::runtime_error("broken");
    }));
    frmPrint* p = Forms::get<frmPrint>();
    EXPECT_EQ(p->VP->PageCount(), 0);
    EXPECT_FALSE(p->VP->IsTableOpen());
    // A body that drew everything, failing as the document is finished.
    printrun::FailNextDrawingForTest(u"late"_s);
    EXPECT_FALSE(printrun::Print(run, [](frmPrint& p) { p.VP->Paragraph(u"Xong"_s); }));
    EXPECT_EQ(p->VP->PageCount(), 0);
    EXPECT_EQ(failures, 2);
    // The failure is used once: the next run draws.
    EXPECT_TRUE(printrun::Print(run, [](frmPrint& p) { p.VP->Paragraph(u"Xong"_s); }));
    EXPECT_EQ(p->VP->PageCount(), 1);
}

TEST_F(PrintRunTest, AFailureBeforeTheDocumentStartsLeavesTheShownOneAsItWas)
{
    drawSmallReport(2);
    frmPrint* p = Forms::get<frmPrint>();
    bool drawn = false;
    printrun::PrintRun run{printrun::Readout::Tight, [] {}};
    run.prepare = [](frmPrint&) { throw std::runtime_error("no layout"); };
    EXPECT_FALSE(printrun::Print(run, [&drawn](frmPrint&) { drawn = true; }));
    EXPECT_FALSE(drawn);
    EXPECT_EQ(p->VP->PageCount(), 2);
    EXPECT_EQ(p->txtPage->text(), u"Tr : 1/2"_s);
}

TEST_F(PrintRunTest, ADrawnDocumentShowsPageOneAndTheReadOutInItsSpelling)
{
    const auto threePages = [](frmPrint& p) {
        for (int i = 1; i <= 3; ++i) {
            if (i > 1)
                p.VP->NewPage();
            p.VP->Paragraph(u"Trang "_s + QString::number(i));
        }
    };
    for (const auto& [readout, text] :
         {std::pair{printrun::Readout::Tight, u"Tr: 1/3"_s}, std::pair{printrun::Readout::Spaced, u"Tr : 1/3"_s}}) {
        std::vector<int> order;
        printrun::PrintRun run{readout, [] { ADD_FAILURE() << "no failure expected"; }};
        run.prepare = [&order](frmPrint& p) { order.push_back(p.VP->PageCount()); };
        ASSERT_TRUE(printrun::Print(run, threePages));
        frmPrint* p = Forms::get<frmPrint>();
        EXPECT_EQ(p->VP->PageCount(), 3);
        EXPECT_EQ(p->VP->PreviewPage(), 1);
        EXPECT_EQ(p->txtPage->text(), text);
        EXPECT_EQ(order.size(), 1u);
        p->cmdNext->click();
        EXPECT_EQ(p->txtPage->text(), u"Tr: 2/3"_s); // the window's own buttons write it without the blank
    }
}

TEST(PrintRunDocument, DrawDocumentDiscardsWhatTheBodyDrewBeforeItFailed)
{
    VPDocument doc;
    EXPECT_THROW(printrun::DrawDocument(doc,
                                        [&doc] {
                                            doc.Paragraph(u"Một"_s);
                                            doc.NewPage();
                                            throw std::runtime_error("broken");
                                        }),
                 std::runtime_error);
    EXPECT_EQ(doc.PageCount(), 0);
    printrun::DrawDocument(doc, [&doc] { doc.Paragraph(u"Một"_s); });
    EXPECT_EQ(doc.PageCount(), 1);
}
