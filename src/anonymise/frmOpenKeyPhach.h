#pragma once
// Opening ("&Ghép phách (mở phách)") and closing ("Đó&ng phách") the
// anonymisation key of the working exam. Only the opposite of the key's
// present state is offered. "&Chấp nhận" proves the key, typed twice and,
// for a hard key, through the key file (anonkey::CheckKey), stores the new
// state (anonkey::FlipKeyStatus: the program follows only once the database
// took it), refreshes the main window's menus and closes the dialog. A
// refused or failed accept says why and keeps the dialog open with what was
// typed.
//
// The load reads the exam's key columns into CurrentExam and refuses
// silently for an exam without bags and codes or without a key, or when the
// key may not be opened or closed now (anonkey::OpenCloseAllowed).
// Laid out in frmOpenKeyPhach.ui.
#include "anonymise/AnonymisationKey.h"
#include "ui_frmOpenKeyPhach.h"

#include <QDialog>
#include <QString>

class frmOpenKeyPhach : public QDialog, public Ui::frmOpenKeyPhach
{
    Q_OBJECT

public:
    explicit frmOpenKeyPhach(QWidget* parent = nullptr);

    bool isLoaded = false; // set last, when the load succeeded

    void optGhepphach_Click();
    void optDongphach_Click();
    void cmdFileSelect_Click();
    void cmdChapnhan_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void optionChosen();

    anonkey::StoredKey m_key;
    QString m_errorText;
};
