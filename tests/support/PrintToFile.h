#pragma once
// The print window's print button with the PDF printer, its file chosen in
// the printer dialog, as a user prints a printout to a file:
//
//   testsupport::printToFile(*Forms::find<frmPrint>(), dir.file(u"baocao.pdf"_s));
//
// A path that names a folder makes the printout's file fail to be written.
#include "platform/print/VP.h"
#include "print/frmPrint.h"

#include <QPrinter>
#include <QString>

namespace testsupport {

inline void printToFile(frmPrint& p, const QString& file)
{
    p.VP->setCurrentPrinter(VP::PdfPrinterName());
    VP::setPrintDialogForTest([file](QPrinter& printer) {
        printer.setOutputFileName(file);
        return true;
    });
    p.ToolbarButtonClick(QStringLiteral("Print"));
    VP::setPrintDialogForTest({});
}

} // namespace testsupport
