#pragma once
// What the three choosers of the statistics reports share (their life is
// told in statistics/ReportChoices.h): the dialog's frame, OK and Close wired
// to cmdChon_Click and cmdDong_Click, Close and Esc through CloseChooser, and
// the close box unloading the dialog.
#include <QDialog>

class QPushButton;

namespace statistics {

class ChooserDialog : public QDialog
{
    Q_OBJECT

public:
    virtual void cmdChon_Click() = 0;
    void cmdDong_Click();
    void reject() override; // Esc: as Close

protected:
    explicit ChooserDialog(QWidget* parent);
    // Once the form is set up.
    void wireButtons(QPushButton* ok, QPushButton* close);
    // The close box and the program unload the dialog; its lists and choice
    // go with it.
    void closeEvent(QCloseEvent* event) override;
};

} // namespace statistics
