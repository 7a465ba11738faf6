#pragma once
// The admission conditions dialog of the start-of-year transfer: the minimum
// mark total and, per subject of the group, a minimum mark (a number, or a
// letter grade for a letter-marked subject). It reads the minimums held in
// the transfer dialog's options and, on its OK button, writes the checked
// conditions back there (AdmissionConditions); nothing reaches the database.
//
// The grid vsfCondition: row 0 the headers, column 0 the row number, then
// the subject's name (1), the tick (2), the minimum (3) and, hidden, the
// subject code (4) and its mark kind (5).
#include "transfer/AdmissionConditions.h"
#include "ui_frmDKChuyen.h"

#include <QDialog>
#include <QList>
#include <QString>

class frmDKChuyen : public QDialog, public Ui::frmDKChuyen
{
    Q_OBJECT

public:
    explicit frmDKChuyen(QWidget* parent = nullptr);
    ~frmDKChuyen() override;

    // The group, set by the transfer dialog before the load.
    static inline QString strManhom;
    static inline QString strTenNhom; // as stored
    bool blLoaded = false;

    enum Column { ColNumber = 0, ColName, ColTick, ColMinimum, ColCode, ColKind, ColCount };

    bool LoadData();
    admission::ConditionsEntries entries() const;

    void cmdOK_Click();
    void cmdCancel_Click();
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beforeEdit(int row, int col, bool& cancel);
    void startEdit(int row, int col, bool& cancel);
    void afterEdit(int row, int col);
    // The minimum-total box left: commas become points; a text that is no
    // number is refused with the focus kept in the box.
    void totalBoxLeft(Qt::FocusReason reason);

    QList<admission::ConditionSubject> m_subjects; // row i + 1 shows subject i
};
