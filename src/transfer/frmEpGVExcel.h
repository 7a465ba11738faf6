#pragma once
// The spreadsheet export of the own candidate list (frmNHDSHS): the operator
// picks an .xls file ("&Chọn thư mục..."), and "Đồ&ng ý" writes the list's
// heading and the visible cells of its grid there, as the list shows them at
// that moment (unsaved edits included, the new-entry row left out), then
// closes. An existing file is replaced only after the operator agrees, and only
// once the new workbook is written whole: a failed save keeps the old file,
// says why and leaves the window open. "&Huỷ lệnh" closes without writing.
// The writing is long work (prgGV follows the cells copied); cancelled, it
// writes nothing and leaves the window open.
//
// Opened modally by the list's export command (the opener, under
// "frmEpGVExcel"); isLoaded is false when no list window is loaded. The
// workbook is built by CandidateListExport; this window wires it.
#include "ui_frmEpGVExcel.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class frmNHDSHS;

namespace grid {
class FlexGrid;
}

class frmEpGVExcel : public QDialog, public Ui::frmEpGVExcel
{
    Q_OBJECT

public:
    explicit frmEpGVExcel(QWidget* parent = nullptr);

    bool isLoaded = false;
    QString targetPath; // the chosen file, as txtDD shows it

    // The grid exported: the candidate grid of the loaded list window.
    grid::FlexGrid* GetExportedOpject() const;

    void cmdOpen_Click();
    void cmdOk_Click();
    void cmdCancel_Click();
    void done(int result) override;

private:
    // Writes the workbook to targetPath; false (with its message) when it could
    // not be saved.
    bool exportList();

    QPointer<frmNHDSHS> m_list;
};
