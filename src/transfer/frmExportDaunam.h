#pragma once
// The start-of-year transfer dialog: the user chooses an exam group and the
// grade of the start-of-year list its candidates move into, ticks the
// subjects whose marks are carried over, gives each a coefficient and a
// score column, sets the admission conditions (frmDKChuyen) and runs the
// transfer (StartOfYearTransfer). Modal; it stays open after a run.
//
// The options grid vsfOption: row 0 the headers, column 0 the row number,
// then per subject of the group the tick (1), the name (2), the coefficient
// (3), the score column's caption (4) and, hidden, the subject code (5), the
// held minimum (6) and the score column (7).
#include "transfer/StartOfYearOptions.h"
#include "transfer/StartOfYearTransfer.h"
#include "ui_frmExportDaunam.h"

#include <QDialog>
#include <QList>
#include <QString>

class frmExportDaunam : public QDialog, public Ui::frmExportDaunam
{
    Q_OBJECT

public:
    explicit frmExportDaunam(QWidget* parent = nullptr);
    ~frmExportDaunam() override;

    bool blLoaded = false;
    // The minimum mark total; 0 after every change of group.
    double sMarkTotal = 0;
    // Whether the conditions dialog was saved for the chosen group; until
    // then only ticked, numerically marked subjects carry a minimum.
    bool conditionsSet = false;

    enum Column {
        ColNumber = 0,
        ColTick,
        ColName,
        ColCoefficient,
        ColCaption,
        ColCode,
        ColMinimum,
        ColTarget,
        ColCount
    };

    bool LoadData();
    // The options as plain rows, in grid order.
    QList<startofyear::OptionRow> optionRows() const;
    // The chosen group's code and stored name; empty when none is chosen.
    QString groupCode() const;
    QString groupName() const;
    // The minimum held for a subject (column 6), empty when none.
    QString heldMinimum(const QString& subjectCode) const;
    // Takes saved conditions over: each subject's minimum, the minimum total.
    void applyConditions(const QStringList& minimums, double minimumTotal);

    void cmdOK_Click();
    void cmdCondition_Click();
    void cmdCancel_Click();
    void done(int result) override;

private:
    void groupChosen();
    void gradeChosen();
    void beforeEdit(int row, int col, bool& cancel);
    void startEdit(int row, int col, bool& cancel);
    void afterEdit(int row, int col);

    startofyear::TransferSources m_sources;
    QList<startofyear::GroupSubject> m_subjects; // row i + 1 shows subject i
};
