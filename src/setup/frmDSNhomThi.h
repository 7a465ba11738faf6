#pragma once
// The exam-group list: the groups of the working exam in a list box, the
// selected group's symbol, name, subject count and room count in four boxes,
// and the buttons that create, save and delete groups.
//
// List item i always stands for Groups()[i], the group rows in the order the
// table returned them at the load: a new group is appended, a deleted one
// removed, and the list is never rebuilt while the window is open.
//
// The main window loads it, shows it modally when isLoaded is true and
// unloads it otherwise. The controls are laid out in frmDSNhomThi.ui.
#include "setup/ExamGroups.h"
#include "ui_frmDSNhomThi.h"

#include <QDialog>
#include <QList>

class frmDSNhomThi : public QDialog, public Ui::frmDSNhomThi
{
    Q_OBJECT

public:
    explicit frmDSNhomThi(QWidget* parent = nullptr);

    bool isLoaded = false;

    // The groups as listed: list item i is entry i.
    const QList<examgroups::ExamGroup>& Groups() const { return m_groups; }
    // On after "Tạo mới" until a group is clicked in the list.
    bool IsNewGroupMode() const { return m_newGroup; }

    void lstDSNhomThi_Click();
    void cmdTaoMoi_Click();
    void cmdCapNhat_Click();
    void cmdXoaDL_Click();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void emptyBoxes();
    examgroups::GroupEntry entry() const;

    QList<examgroups::ExamGroup> m_groups;
    int m_current = -1; // the group the boxes show, -1 none
    bool m_newGroup = false;
};
