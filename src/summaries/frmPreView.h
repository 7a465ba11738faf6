#pragma once
// The group mark-sheet preview: the mark sheet of the exam group chosen in
// the group chooser (frmChonNhom, report code 6), laid out by room or by
// class (GroupMarkSheet). The grid shows the first room or class as a
// sample on which the user picks the pupil columns and subjects and drags
// the column widths; PrintDiemPhong draws every room or class, one to a
// page, with those columns in those proportions, into the print window,
// which draws it again through it while the preview is open.
//
// A child window of the main window. The opener shows it only when
// blLoaded is true (the group has rooms, subjects, candidates and marks);
// closing it closes the hidden chooser too.
#include "summaries/GroupMarkSheet.h"
#include "ui_frmPreView.h"

#include <QString>
#include <QWidget>

class frmPreView : public QWidget, public Ui::frmPreView
{
    Q_OBJECT

public:
    explicit frmPreView(QWidget* parent = nullptr);
    ~frmPreView() override;

    // The result of the load: the group's sheet was read and is shown.
    bool blLoaded = false;

    // Draws the whole sheet into the print window; false after a failure
    // (reported) or when nothing is loaded.
    bool PrintDiemPhong();

    // The layout chosen in cboStyle: fills the grid with its first page.
    void cboStyle_Click();
    // Keys "print", "export" (no action), "exit".
    void tbrPreview_ButtonClick(const QString& key);

    // The grid columns that would be printed, with their widths.
    std::vector<groupmarksheet::PrintColumn> printedColumns() const;
    groupmarksheet::Layout layout() const;
    const groupmarksheet::SheetData& sheet() const { return m_data; }
    QString groupCode() const { return m_groupCode; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool Loaddata();
    void buildGrid();
    void applyColumnChoice();

    groupmarksheet::SheetData m_data;
    QString m_groupCode;
    QString m_groupName;
};
