#pragma once
// Candidates brought into the own candidate list (frmNHDSHS) from an .xls
// file: the sheet chosen among the workbook's visible ones (cboSheet; at first
// the first that holds data) is shown (F1Book1), a rectangular range of it is
// copied into the mapping grid vsfSelect, where the operator ticks the rows to
// take and tells which column holds the name, the birth date and the gender
// (a click on the mapping row opens its list); "Cập nhật" appends the ticked
// rows to the list's grid as new candidates and closes.
//
// Opened by the list's import command, which has taken its new-entry row away
// and blocks the list meanwhile; a child window of the main window, maximised
// and without a control box. Its load ties it to the loaded list window
// (bIsLoad stays false without one). However it closes, it starts the list's
// Timer1, which numbers the added rows and puts the new-entry row back.
// Nothing is written to the database here: the list's save does that.
//
// The rules are in CandidateImport; this window wires them.
#include "candidates/CandidateImport.h"
#include "ui_frmImHSExcel.h"

#include <QPointer>
#include <QWidget>

class frmNHDSHS;

class frmImHSExcel : public QWidget, public Ui::frmImHSExcel
{
    Q_OBJECT

public:
    explicit frmImHSExcel(QWidget* parent = nullptr);
    ~frmImHSExcel() override;

    bool bIsLoad = false;

    void cmdOpen_Click();
    // The sheet chosen in cboSheet shown for a range to be chosen in it.
    void cboSheet_Click();
    // "Chuyển nhập dữ liệu": the sheet's selected range into the mapping grid.
    void cmdDL_Click();
    // "Chọn lại dữ liệu": the sheet shown again for another range.
    void cmdChon_Click();
    // 0 "Cập nhật", 1 "Đóng".
    void cmdOK_Click(int index);
    bool CheckMapping();

    // The operator's choice in the mapping row: entry 0 (blank) to 3 of the
    // mapping list for the grid column col (1 and beyond).
    void vsfSelect_ChooseKey(int col, int entry);
    // A double click on the grid cell (row, col).
    void vsfSelect_DblClick(int row, int col);
    // A click on the grid cell (row, col): in the mapping row it opens the list.
    void vsfSelect_Click(int row, int col);

    const candidateimport::Mapping& mapping() const { return m_mapping; }
    // The sheets of the opened workbook, hidden ones too.
    const QList<sheet::Sheet>& sheets() const { return m_sheets; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setButtons(bool open, bool copy, bool update, bool choose);
    void readTicks();
    void showMapping();
    // The list window this import appends to, while it still waits for it.
    frmNHDSHS* openList() const;

    QPointer<frmNHDSHS> m_list;
    candidateimport::Mapping m_mapping;
    QList<sheet::Sheet> m_sheets;
    QList<int> m_offered; // the index in m_sheets of each entry of cboSheet
};
