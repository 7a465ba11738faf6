#pragma once
// The registration window: puts pupils of the school into the exam groups of
// an exam whose candidates are the school's pupils. The user chooses a group
// and registers pupils by ticking grade levels or classes, or picks single
// pupils in the pupil picker (frmChonhs). Registrations and removals collect
// in memory and reach the database, in one transaction, only when the user
// saves; the window asks before it drops unsaved work on a change of group
// or on its own Close button (not when the main window unloads it).
//
// A child window of the main window; the main window shows it when blLoaded
// is true and unloads it otherwise.
#include "setup/Registration.h"
#include "ui_frmReg.h"

#include <QList>
#include <QWidget>

class frmReg : public QWidget, public Ui::frmReg
{
    Q_OBJECT

public:
    explicit frmReg(QWidget* parent = nullptr);
    ~frmReg() override;

    bool blLoaded = false;
    // The pupils the picker hands over (its OK appends them); emptied before
    // the picker opens, never written to the database.
    QList<registration::PupilRow> rsPublic;

    // Grid columns.
    enum Column {
        ColNo = 0,
        ColFillNo = 1,
        ColClass = 2,
        ColSortKey = 3,
        ColStoredClass = 4,
        ColName = 5,
        ColBirth = 6,
        ColGender = 7,
        ColCode = 8,
        ColAdded = 9,
        ColumnCount = 10
    };

    // The user's choice of a group in cboNhom (the entry now current); the
    // group shown already does nothing.
    void cboNhom_Click();
    void optKhoi_Click();
    void optlop_Click();
    void optHocsinh_Click(); // registers chosen pupils through the picker
    void cmdApply_Click();
    void cmdDelete_Click();
    // A double-click on the grid at the cell (row, col): the headers sort.
    void vsfDangky_DblClick(int row, int col);
    // Keys "Save", "KHOI", "LOP", "HOCSINH", "Help", "Close" (any case).
    void Toolbar1_ButtonClick(const QString& key);

    bool changed() const { return m_changed; }
    const registration::RegistrationBatch& batch() const { return m_batch; }
    QString currentGroupCode() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool SaveData(); // false when the save failed (reported)
    bool loadGroup(int index);
    void FillRegistrationGrid(const QList<registration::PupilRow>& rows, int existingRows);
    void renumber(bool fillColumnToo);
    void fillTickList(bool grades);
    void registerRows(const QList<registration::PupilRow>& rows);

    QList<registration::GroupRow> m_groups;
    QList<registration::GradeRow> m_grades;
    QStringList m_classes;
    registration::RegistrationBatch m_batch;
    bool m_changed = false;
    int m_groupIndex = -1; // entry of cboNhom whose group is loaded
};
