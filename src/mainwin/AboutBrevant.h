#pragma once
// The about dialog: the product's name, version and owner, the maker's
// contact address and web link, and the button that shows the credits.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class URLLink;

class AboutBrevant : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBrevant(QWidget* parent = nullptr);

    // Loads the dialog, shows it modally owned by the owner, centred on the
    // screen, and returns once it is closed.
    static void ShowModal(QWidget* owner);

    QLabel* imgLogo = nullptr;
    QLabel* lblProduct = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblDC = nullptr;
    QPlainTextEdit* txtDC = nullptr;
    QLabel* lblWeb1 = nullptr;
    URLLink* URLLink1 = nullptr;
    QLabel* lblWeb2 = nullptr;
    QLabel* lblThanks = nullptr;
    QPushButton* cmThanhvien = nullptr;
    QPushButton* cmOK = nullptr;

private:
    void cmThanhvien_Click();
};
