#pragma once
// The subjects and timetable of the exam groups: one group at a time, chosen
// in cboDSNhomThi, with a grid row for every exam subject of the school year
// (tick, date, start time, duration, mark kind, coefficient). The ticked
// subjects are stored as the group's rows of exmPhanNhomMon.
//
// Every tick and completed cell edit marks the grid as changed. Saving, by
// "Cập nhật", on a change of group or on closing, checks the dates and times,
// asks about clashing exam times and writes the shown group in one
// transaction; a save that is refused or fails keeps the edits, the shown
// group and the window. A group whose rows cannot be read leaves the grid
// showing the previous group.
//
// The main window loads it, shows it modally when isLoaded is true and
// unloads it otherwise.
#include "setup/SubjectAssignments.h"
#include "ui_frmPhancongMonthi.h"

#include <QDialog>
#include <QList>

class frmPhancongMonthi : public QDialog, public Ui::frmPhancongMonthi
{
    Q_OBJECT

public:
    explicit frmPhancongMonthi(QWidget* parent = nullptr);

    bool isLoaded = false;
    // The grid holds ticks or cell edits not yet saved.
    bool isModified = false;
    // The group the grid shows: its list position counted from 1.
    int indexNhomThiShown = 0;

    // The groups and subjects as listed: entry i of cboDSNhomThi is group i,
    // grid row k is subject k - 1.
    const QList<subjects::ExamGroup>& Groups() const { return m_groups; }
    const QList<subjects::ExamSubject>& Subjects() const { return m_subjects; }

    // Fills the group list; false (with its message) when there is none or
    // it cannot be read.
    bool KTComboNhomthi();
    // Lays out the grid and lists the subjects; false (with its message)
    // when there is none or they cannot be read.
    bool KTvsfGrid();
    // A click or a space on a cell: opens a date, time, duration, mark-kind
    // or coefficient editor of a ticked row, or ticks or unticks a subject.
    bool SetupEditGrid(int Row, int Col);
    // Loads the stored rows of the group selected in the list into the grid;
    // false (with its message) leaves the grid as it was.
    bool NhomThiIsChanged();
    // Writes the grid into the group at list position indexNhomThi (from 1)
    // in one transaction; false (with its message) when nothing was written.
    bool SaveChangedData(int indexNhomThi);
    // True when no two ticked rows of the grid clash.
    bool OverlappedHour() const;
    // The Update command.
    void cmdCapNhat_Click();

    // The grid's rows as the save reads them (row k + 1 is entry k).
    QList<subjects::AssignmentRow> GridRows() const;

    void reject() override;

private:
    void cboDSNhomThi_Click(int index);
    void vsfGridPhanMon_KeyPress(int& keyAscii);
    void vsfGridPhanMon_BeforeEdit(int row, int col, bool& cancel);
    void vsfGridPhanMon_AfterEdit(int row, int col);
    void showRow(int row, const subjects::AssignmentRow& values);
    void markModified();
    // The checks, the clash question and the save of the shown group; false
    // when refused or failed (the grid keeps its edits).
    bool saveShownGroup();
    void selectListEntry(int position); // without running the list's Click

    QList<subjects::ExamGroup> m_groups;
    QList<subjects::ExamSubject> m_subjects;
};
