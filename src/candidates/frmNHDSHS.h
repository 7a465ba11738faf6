#pragma once
// The own candidate list: in an exam whose candidates are entered for it,
// the registrations of one exam group at a time, listed in the grid vsfDSHS
// with a new-entry row at its end, deleted, saved in one batch, imported
// from a spreadsheet and exported to one.
//
// A child window of the main window, maximised and without a control box
// (its Exit button closes it); the opener shows it when blLoaded is true and
// unloads it otherwise. The rules and the SQL are in OwnCandidateList.
//
// The spreadsheet import and export windows and the typing of candidates
// into the grid plug in here:
// - Import opens "frmImHSExcel" through MainWindowCommands (a child window);
//   its load sets importWindow. While it is loaded the grid has no new-entry
//   row and the group choice, saving and deleting are switched off. It
//   appends its rows to vsfDSHS (name, name key, birth date, gender, the
//   change mark ticked) and, when it closes, starts Timer1 (1 ms), which
//   numbers the added rows and puts the new-entry row back.
// - Export opens "frmEpGVExcel" through MainWindowCommands, modally, with
//   "frmNHDSHS" as the asking command; it reads the grid and the labels.
//
// Typing: a candidate is begun by typing a name into the new-entry row (its
// other cells open only after that), which then becomes a candidate row
// numbered on from the shown row above it, and a new new-entry row follows.
// Names take at most 40 characters, birth dates 10 (digits, "/" and blanks;
// read day first and held as dd/MM/yyyy). An edit that changes a cell marks
// its row changed; the gender is the cell's tick box.
#include "candidates/OwnCandidateList.h"
#include "data/ExamGroupList.h"
#include "ui_frmNHDSHS.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QTimer;

class frmNHDSHS : public QWidget, public Ui::frmNHDSHS
{
    Q_OBJECT

public:
    explicit frmNHDSHS(QWidget* parent = nullptr);
    ~frmNHDSHS() override;

    bool blLoaded = false;
    QPointer<QWidget> importWindow; // the open spreadsheet import, set by its load
    QTimer* Timer1 = nullptr;       // stopped until the import window closes

    enum Column {
        ColStt = 0,
        ColHoten = 1,
        ColNgaysinh = 2,
        ColGioitinh = 3,
        ColMahocsinh = 4,
        ColHotenindex = 5,
        ColUpdate = 6,
        ColumnCount = 7
    };

    bool LoadData();
    // The user's choice of the entry now current in cboNhom.
    void cboNhom_Click();
    // Keys "Save", "Del", "Import", "Export", "Help", "Exit" (any case).
    void Toolbar1_ButtonClick(const QString& key);
    void Timer1_Timer();

    bool vsfFillData(const QList<owncandidates::Candidate>& rows);
    void AddNewRowLine();
    // False when the save was refused or failed; the changes are kept.
    bool SaveData();
    void DeleteSelectedRows();
    // The grid's edit events (connected in the constructor).
    void vsfDSHS_BeforeEdit(int row, int col, bool& cancel);
    void vsfDSHS_StartEdit(int row, int col, bool& cancel);
    void vsfDSHS_KeyPressEdit(int row, int col, int& keyAscii);
    void vsfDSHS_ValidateEdit(int row, int col, bool& cancel);
    // A cell's edit ended: a changed text marks the row changed.
    void vsfDSHS_AfterEdit(int row, int col);

    bool changed() const { return m_changed; }
    // The import window is loaded.
    bool importOpen() const;
    // From Import until the rows it added are numbered (Timer1): the group
    // choice, saving and deleting do nothing meanwhile.
    bool importRunning() const { return m_importing; }
    QString currentGroupCode() const;
    // The rows of the grid as the list holds them (the new-entry row excluded).
    QList<owncandidates::ListRow> listRows() const;
    // The grid's last row while it is the row for typing a new candidate.
    bool isNewEntryRow(int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool loadGroup(int index);
    void renumberShownRows();
    void layoutColumns();
    void setImportRunning(bool running);
    void DeleteRow(int row, bool noConfirm);
    bool HasChanges() const;
    bool CheckNames();

    QList<ExamGroupEntry> m_groups;
    int m_groupIndex = -1; // entry of cboNhom whose list is shown; -1 when none
    bool m_changed = false;
    bool m_filling = false;
    QString m_oldValue; // the edited cell's text when its edit began
    bool m_importing = false;
    int m_importRows = 0; // grid rows when the import started
};
