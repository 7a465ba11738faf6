#pragma once
// The search by marks: the candidates of the working exam found by parts of
// their name, their group, room, candidate number and mark criteria, listed
// read-only with one column per subject name and their total, and printed
// into the print window (report code 24). A child window of the main window,
// maximised and without a control box (its Exit button closes it); the
// opener shows it when isLoaded is true and unloads it otherwise. It writes
// nothing to the database.
//
// The mark criteria come from the criteria dialog (frmTieuchuanDiemthi),
// which writes them, as values, into sSQL_TieuchuanDiem (the total) and
// sFILTER_TieuchuanDiem (single subjects) when it is accepted; they stay in
// force across searches until its next accept. The search itself and the
// grid's texts are in MarkSearch, the printout in SearchResultPrint.
#include "common/DataFont.h"
#include "marks/MarkCriteria.h"
#include "ui_frmTimkiemHStheoDiem.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class frmTimkiemHStheoDiem : public QWidget, public Ui::frmTimkiemHStheoDiem
{
    Q_OBJECT

public:
    explicit frmTimkiemHStheoDiem(QWidget* parent = nullptr);
    ~frmTimkiemHStheoDiem() override;

    bool isLoaded = false;
    // The code of the group chosen in cboNhomthi; empty while its box is
    // unchecked.
    QString sManhom;
    // The condition on the total, and those on single subjects (all must
    // hold), as the criteria dialog accepted them last.
    std::optional<markcriteria::TotalCondition> sSQL_TieuchuanDiem;
    QList<markcriteria::SubjectCondition> sFILTER_TieuchuanDiem;

    // Fill the group and room lists; false (with their message) when there
    // is none or the query failed.
    bool KTComboNhomthi();
    bool KTComboPhongThi();
    // Runs the search and fills the grid; true when at least one candidate
    // is listed.
    bool TimkiemHocsinh();
    // Draws the grid as shown into the print window; false after an error,
    // with its message. Also what the print window runs to draw it again
    // (while this window is loaded).
    bool PrintFindResultHS();
    // The title font's name for the data character set.
    QString SetFontsTitle(const FontSpec& objFont) const;

    // Keys: "Find", "Preview", "Exit"; the help button has none.
    void tbrToolbar_ButtonClick(const QString& key);
    void cmdTieuchuanDiemthi_Click();

    // The room chosen last in cboPhongthi (0 before any).
    qint64 chosenRoom() const { return iPhongthi; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpLoadedState();
    QStringList m_groupCodes; // behind cboNhomthi, in list order
    QList<qint64> m_rooms;    // behind cboPhongthi
    qint64 iPhongthi = 0;
};
