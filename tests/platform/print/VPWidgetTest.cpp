// The print control as a widget: printers, preview page and zoom.
#include "platform/print/VP.h"
#include "platform/print/VPRender.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vp;

TEST(VPPrinters, ThePdfPrinterIsAlwaysThereAndChoosable)
{
    VP vp;
    const QStringList printers = vp.Printers();
    ASSERT_FALSE(printers.isEmpty());
    // The PDF printer comes last in the list, and indexes outside 0..count-1 give an empty name.
    EXPECT_EQ(printers.last(), VP::PdfPrinterName());
    EXPECT_EQ(vp.PrinterCount(), printers.size());
    EXPECT_EQ(vp.PrinterName(0), printers.first());
    EXPECT_TRUE(vp.PrinterName(printers.size()).isEmpty());
    EXPECT_TRUE(vp.PrinterName(-1).isEmpty());
    EXPECT_FALSE(vp.CurrentPrinter().isEmpty());

    // Names match regardless of case, and the stored name keeps the list's own spelling.
    EXPECT_TRUE(vp.setCurrentPrinter(VP::PdfPrinterName().toUpper()));
    EXPECT_EQ(vp.CurrentPrinter(), VP::PdfPrinterName());
    EXPECT_FALSE(vp.setCurrentPrinter(u"No Such Printer"_s));
    // An empty name returns true but keeps the current choice, while an unknown name returns
    // false.
    EXPECT_TRUE(vp.setCurrentPrinter(QString()));   // empty: the choice stays
    EXPECT_EQ(vp.CurrentPrinter(), VP::PdfPrinterName());

    for (int code : {1, 5, 8, 9, 11, 68})
        EXPECT_TRUE(vp.PaperSizeSupported(code)) << code;
    for (int code : {0, 48, 49, 69})
        EXPECT_FALSE(vp.PaperSizeSupported(code)) << code;
}

TEST(VPPreview, PreviewPageStaysWithinTheDocumentAndZoomSteps)
{
    VP vp;
    vp.resize(600, 400);
    // With no document there is no page to show, so the preview page is 0.
    EXPECT_EQ(vp.PreviewPage(), 0);
    vp.StartDoc();
    vp.Paragraph(u"Trang một"_s);
    vp.NewPage();
    vp.NewPage();
    int changes = 0;
    // StartDoc plus two NewPage calls give 3 pages, with page 1 shown. The signal fires only on a
    // real change: setting 1 fires nothing, 7 clamps to 3 and fires, and 0 clamps to 1 and fires,
    // so changes ends at 2.
    QObject::connect(&vp, &VP::previewPageChanged, [&](int) { ++changes; });
    vp.setPreviewPage(1);
    EXPECT_EQ(vp.PreviewPage(), 1);
    vp.setPreviewPage(7);
    EXPECT_EQ(vp.PreviewPage(), 3);
    vp.setPreviewPage(0);
    EXPECT_EQ(vp.PreviewPage(), 1);
    EXPECT_EQ(changes, 2);
    vp.setPreviewPage(3);
    vp.EndDoc();
    vp.StartDoc();                      // a new document shows its first page
    vp.NewPage();
    vp.NewPage();
    EXPECT_EQ(vp.PreviewPage(), 1);
    vp.KillDoc();
    // KillDoc leaves no document, so the preview page goes back to 0.
    EXPECT_EQ(vp.PreviewPage(), 0);

    vp.setZoom(75);
    EXPECT_EQ(vp.Zoom(), 75);
    vp.setZoom(5000);
    // The zoom is capped at 800 percent.
    EXPECT_EQ(vp.Zoom(), 800);
    vp.setZoomMode(ZoomWholePage);
    EXPECT_EQ(vp.ZoomMode(), ZoomWholePage);
    vp.setZoom(100);
    // Setting a percentage switches the mode back to ZoomPercent.
    EXPECT_EQ(vp.ZoomMode(), ZoomPercent);

    vp.setMousePointer(11);
    EXPECT_EQ(vp.MousePointer(), 11);
    // The pointer code is applied to the viewport's cursor, where the preview is drawn.
    EXPECT_EQ(vp.viewport()->cursor().shape(), Qt::WaitCursor);
    vp.setMousePointer(42);
    // A code outside the known set falls back to 0.
    EXPECT_EQ(vp.MousePointer(), 0);
}

TEST(VPPreview, AClickOnThePageAsksForTheNextZoomStep)
{
    VP vp;
    vp.resize(600, 400);
    int steps = 0;
    QObject::connect(&vp, &VP::zoomStep, [&] { ++steps; });
    // A press and a release at the same viewport point make one click.
    auto click = [&] {
        const QPointF at(100, 100);
        QMouseEvent press(QEvent::MouseButtonPress, at, vp.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, vp.viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp.viewport(), &press);
        QApplication::sendEvent(vp.viewport(), &release);
    };
    click();
    EXPECT_EQ(steps, 0);   // nothing shown, nothing to zoom
    vp.StartDoc();
    vp.Paragraph(u"x"_s);
    vp.EndDoc();
    click();
    EXPECT_EQ(steps, 1);
}

TEST(VPPreview, PageRendersItsTextOntoThePaper)
{
    VP vp;
    vp.resize(500, 700);
    vp.StartDoc();
    vp.setFontSize(28);
    vp.Paragraph(u"Phiếu báo điểm"_s);
    vp.EndDoc();
    // Grabbing the widget checks that the preview paints at all; the text itself is checked on the
    // page drawn directly below.
    const QImage shot = vp.grab().toImage();
    ASSERT_FALSE(shot.isNull());

    // the page drawn at 1/10 scale: dark pixels where the text stands
    QImage page(int(vp.PageWidth() / 10), int(vp.PageHeight() / 10), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.scale(0.1, 0.1);
    renderPage(p, vp, 1);
    p.end();
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 50);
    // At least 50 dark pixels show that text was drawn, and fewer than a twentieth of the page
    // shows that the page was not painted dark.
    EXPECT_LT(dark, page.width() * page.height() / 20);
}
