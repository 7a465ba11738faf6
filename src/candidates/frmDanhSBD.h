#pragma once
// Candidate numbering: the operator picks an exam group, orders its
// candidates (frmSort), chooses the shape of the number, previews the numbers
// in the grid and stores them with their order indexes.
//
// The numbers are worked out by candidatenumbers (CandidateNumbers.h) from the
// list's current order: a sort while the numbers are previewed previews them
// again for the new order, and storing writes the numbers of the order shown,
// never old numbers with new positions. Storing is refused when a number is
// already held by another group's candidate, naming the groups.
//
// The main window loads it, shows it modally when blLoaded is true and
// unloads it otherwise.
#include "candidates/CandidateNumbers.h"
#include "ui_frmDanhSBD.h"

#include <QDialog>
#include <QList>
#include <QString>

class frmDanhSBD : public QDialog, public Ui::frmDanhSBD
{
    Q_OBJECT

public:
    explicit frmDanhSBD(QWidget* parent = nullptr);

    bool blLoaded = false;
    // The sort text frmSort writes; emptied before the dialog is shown.
    QString strSort;

    // Reads the exam prefix and fills the group list; false (with its
    // message) when the window cannot be used.
    bool LoadData();
    // Fills the grid from the candidates in their current order.
    bool FillData();
    // One number of the chosen shape for the position text.
    QString CreatSBD(const QString& position, int width) const;
    void SetDefaultFormat();
    void ShowFormatPattern();

    // The shape the choices give, and the width of the position part.
    candidatenumbers::NumberFormat CurrentFormat() const;
    int CurrentWidth() const;
    bool IsPreview() const { return m_preview; }
    // The candidates in the order the grid shows (row i + 1 is entry i).
    const QList<candidatenumbers::Candidate>& Candidates() const { return m_candidates; }
    const QList<candidatenumbers::NumberingGroup>& Groups() const { return m_groups; }

    void cboNhom_Click(int index);
    void cmdSort_Click();
    void cmdPreview_Click();
    void cmdOK_Click();

    void reject() override;

private:
    void setEditing(bool editing);
    void writeNumbers();
    void selectGroupEntry(int position); // without running the list's Click

    QList<candidatenumbers::NumberingGroup> m_groups;
    QList<candidatenumbers::Candidate> m_candidates;
    QString m_prefix;
    QString m_symbol;
    QString m_groupCode;
    int m_shown = -1; // list position of the group the grid shows
    bool m_preview = false;
};
