#pragma once
// The splash and version window: a borderless picture with the build number
// drawn in its top-right corner. Start-up shows it once the main window is
// up, and the Help menu's version command shows it again; any key press or
// mouse button closes it.
//
// Its size is set in frmAbout.ui; the picture and the read-out are painted.
#include "ui_frmAbout.h"

#include <QDialog>
#include <QPixmap>
#include <QStringList>

class frmAbout : public QDialog, public Ui::frmAbout
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Loads the window, shows it modally over the owner (centred on it, or on
    // the screen without one) and returns once the user has closed it.
    static void ShowModal(QWidget* owner);

    // The two lines of the build read-out for the program's version numbers:
    // "Build Version: <major>.<minor>.<revision>" and
    // "<revision> - <last two characters of minor> - 200<first character of minor>".
    static QStringList BuildReadout(const QString& major, const QString& minor, const QString& revision);
    // The read-out for this program's version (QCoreApplication::applicationVersion()).
    static QStringList BuildReadout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
};

// The program's picture (splash and about dialog), drawn at the given size.
QPixmap TessarinPicture(const QSize& size);
// The program's logo, a square of the given side.
QPixmap TessarinLogo(int side);
