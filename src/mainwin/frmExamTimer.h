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
#include <QColor>
#include <QDialog>
#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class frmExamTimer : public QDialog
{
    Q_OBJECT

public:
    explicit frmExamTimer(QWidget* parent = nullptr);

    bool blLoad = false;
    // The stage highlighted now; what "&Cập nhật" stores.
    int SelectedStage = 1;

    // The stage names, 1 "Khởi tạo dữ liệu" … 5 "Xử lý sau thi"; empty for
    // any other number.
    static QString StageName(int stage);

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
    QColor SelectedColor() const { return m_selectedColor; }
    QColor NormalColor() const { return m_normalColor; }

    QLabel* lblSchoolName = nullptr;
    QLabel* lblSchoolYear = nullptr;
    QLabel* lblExamName = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* txtNgaythi = nullptr;
    QLabel* Label1 = nullptr;   // the five stages, left to right
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    std::array<QLabel*, 5> StageLabels{};   // Label1 … Label5
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* Command1 = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void readStoredStage();
    void paintStages(int highlighted);

    QColor m_selectedColor;
    QColor m_normalColor;
    // The stage exmInfo holds (none when it is Null or 0), and whether it
    // could be read at all.
    std::optional<int> m_storedStage;
    bool m_storedRead = false;
};
