#pragma once
// The spreadsheet export of the own candidate list (frmNHDSHS): the operator
// picks an .xls file ("&Chọn thư mục..."), and "Đồ&ng ý" writes the list's
// heading and the visible cells of its grid there, as the list shows them at
// that moment (unsaved edits included, the new-entry row left out), then
// closes. An existing file is replaced only after the operator agrees, and only
// once the new workbook is written whole: a failed save keeps the old file,
// says why and leaves the window open as it was before OK (the bar at its
// start, the buttons enabled, the window active), ready for another name. A
// new file in place whose folder could not be flushed is saved: one warning
// says it may not be on disk yet. "&Huỷ lệnh" closes without writing.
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
    // Writes the workbook to targetPath; false when it was not saved. `message`:
    // what to say afterwards (why it was not saved; none when the operator
    // cancelled; for a saved file whose folder could not be flushed, that).
    bool exportList(QString* message);
    // The window as it was before OK: the bar at its start, OK enabled, the
    // window active and the focus back on `focused` (else on OK).
    void restoreAfterFailure(QWidget* focused);

    QPointer<frmNHDSHS> m_list;
    struct
    {
        int minimum = 0;
        int maximum = 0;
        int value = 0;
    } m_barStart; // the bar as the window opened
};
