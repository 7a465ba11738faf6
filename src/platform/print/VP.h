#pragma once
// VP: the print control. A widget that owns one report document (it is a
// VPDocument: reports draw into it with the document's commands) and shows it
// as a preview: one page at a time, at a zoom in percent or fitted to the
// window. It also knows the printers: those the system has, plus a PDF
// printer of our own that is always there, so that preview, page set-up and
// export work on a machine without a printer.
//
// A click on the page raises zoomStep(), the control's notification without
// arguments; the print window answers it by moving its zoom list one step up.
#include "platform/print/VPDocument.h"

#include <QAbstractScrollArea>
#include <QStringList>

#include <functional>

class QPrinter;

class VP : public QAbstractScrollArea, public VPDocument
{
    Q_OBJECT
public:
    explicit VP(QWidget* parent = nullptr);
    ~VP() override;

    // ---- Preview -------------------------------------------------------
    int Zoom() const { return m_zoom; }
    void setZoom(int percent);              // 10 to 800; switches to ZoomPercent
    int ZoomMode() const { return m_zoomMode; }
    void setZoomMode(int mode);             // vp::ZoomMode
    // The page shown, from 1; 0 while the control holds no page.
    int PreviewPage() const;
    void setPreviewPage(int page);

    // ---- Printers ------------------------------------------------------
    static QString PdfPrinterName();
    QStringList Printers() const;           // the system's printers, then the PDF printer
    int PrinterCount() const { return int(Printers().size()); }
    QString PrinterName(int index) const;   // from 0; empty out of range
    QString CurrentPrinter() const { return m_currentPrinter; }
    // Chooses a printer by name (case-blind). An empty name leaves the choice
    // as it is; an unknown name changes nothing and gives false.
    bool setCurrentPrinter(const QString& name);
    // Whether the current printer takes a paper code (1 to 68).
    bool PaperSizeSupported(int code) const;
    void refreshPrinters();

    // ---- Output --------------------------------------------------------
    // Prints the document on the current printer after the printer dialog
    // (or without it); false when cancelled or when nothing could be printed.
    bool PrintDoc(bool showDialog = true);
    // Prints pages from..to on the printer; a printer that prints into a file
    // gets the file written whole or not at all (vp::writeWholeFile).
    bool printTo(QPrinter& printer, int fromPage = 0, int toPage = 0);
    bool SavePdf(const QString& path);
    bool ExportRtf(const QString& path);
    // Why the file that the last PrintDoc, printTo, SavePdf or ExportRtf
    // wrote was not written; failed() is false when it was, when nothing
    // went to a file, and after a cancelled dialog.
    const vp::FileError& LastFileError() const { return m_fileError; }

    // Tests: stands in for the printer dialog of PrintDoc(true); it gets the
    // printer as the control prepared it and returns whether it was
    // accepted. An empty function gives the dialog back.
    static void setPrintDialogForTest(std::function<bool(QPrinter&)> dialog);

    // The pointer over the preview: 0 default, 1 arrow, 2 cross, 3 I-beam,
    // 11 hourglass, 13 arrow with hourglass; other codes act as 0.
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int code);

    QSize sizeHint() const override;

signals:
    void zoomStep();
    void previewPageChanged(int page);

protected:
    void documentChanged() override;
    void documentReset() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double pixelsPerTwip() const;
    void updateScrollBars();
    void preparePrinter(QPrinter& printer) const;

    int m_zoom = 100;
    int m_zoomMode = vp::ZoomPercent;
    int m_previewPage = 1;
    int m_mousePointer = 0;
    QStringList m_systemPrinters;
    QString m_currentPrinter;
    vp::FileError m_fileError;
};
