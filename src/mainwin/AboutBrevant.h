#pragma once
// The about dialog: the product's name, version and owner, the maker's
// contact address and web link, and the button that shows the credits.
//
// The controls are laid out in AboutBrevant.ui.
#include "ui_AboutBrevant.h"

#include <QDialog>

class AboutBrevant : public QDialog, public Ui::AboutBrevant
{
    Q_OBJECT

public:
    explicit AboutBrevant(QWidget* parent = nullptr);

    // Loads the dialog, shows it modally owned by the owner, centred on the
    // screen, and returns once it is closed.
    static void ShowModal(QWidget* owner);

private:
    void cmThanhvien_Click();
};
