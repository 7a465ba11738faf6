#pragma once
// The exam-stage dialog: shows the school, the school year, the current exam
// and its date, and the five stages of an exam, the current one in red. The
// operator clicks a stage (any, forwards or backwards) and presses
// "&Cập nhật": only then is the stage written to exmInfo, mirrored in
// CurrentExam.ExamStatus and the menus brought up to date. Leaving the dialog
// any other way writes nothing.
//
// A double-click on the school's name shows (or hides again) the button of
// the hard lock, which runs the main window's lock command.
//
// The main window loads it, shows it modally when blLoad is true (an exam is
// loaded) and unloads it otherwise.
//
// The controls are laid out in frmExamTimer.ui.
#include "ui_frmExamTimer.h"

#include <QColor>
#include <QDialog>
#include <array>
#include <optional>

class frmExamTimer : public QDialog, public Ui::frmExamTimer
{
    Q_OBJECT

public:
    explicit frmExamTimer(QWidget* parent = nullptr);

    bool blLoad = false;
    // The stage highlighted now; what "&Cập nhật" stores.
    int SelectedStage = 1;

    // A click on the label of the stage (1..5).
    void Label_Click(int stage);
    // "&Cập nhật": stores the highlighted stage when it is not the stored
    // one, then closes. A failure to store is reported and changes nothing;
    // the dialog stays open.
    void cmdOK_Click();
    void lblSchoolName_DblClick();
    // "Khóa cứng kỳ thi".
    void Command1_Click();

    // The colour the label of the stage is painted in now.
    QColor StageColor(int stage) const;
    QColor NormalColor() const { return m_normalColor; }

    std::array<QLabel*, 5> StageLabels{};   // Label1 … Label5, the five stages left to right

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readStoredStage();
    void paintStages(int highlighted);

    QColor m_selectedColor;
    QColor m_normalColor;
    // The stage exmInfo holds (none when it is Null or 0), and whether it
    // could be read at all.
    std::optional<int> m_storedStage;
    bool m_storedRead = false;
};
