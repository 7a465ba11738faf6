#pragma once
// The main window: the multiple-document frame of the program with its menu
// bar and toolbar. It owns every message box of the run, hosts the working
// windows as child windows, opens the dialogs of the commands and ends the
// program.
//
// The program creates it once (new frmSeas; it registers itself as the
// window registry's main window and as the data layer's host), reads
// isLoadded and shows it. Other windows reach it through frmSeas::instance()
// and refresh its menus through UpdateMenuState().
//
// The frame is laid out in frmSeas.ui: the multiple-document area mdiArea,
// the menus and their items, the hidden menu mnuChuyensangPhongkhac and the
// toolbar tbrToolbarMain with its buttons, each a public member under its
// objectName (mnuMoCSDLtruong, mn2StudentList, Login, ...). A menu item runs
// the command of its name; a toolbar button, the command of its role.
#include "data/DataHost.h"
#include "mainwin/MenuRules.h"
#include "ui_frmSeas.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <array>

class QAction;

class frmSeas : public QMainWindow, public DataHost, public Ui::frmSeas
{
    Q_OBJECT

public:
    explicit frmSeas(QWidget* parent = nullptr);
    ~frmSeas() override;

    // The main window of the run, or nullptr when there is none.
    static frmSeas* instance();

    // True once the load has succeeded.
    bool isLoadded = false;

    // Closes the school data: every other window, the school-year and school
    // connections; the caption and menus follow. A window that keeps itself
    // open (its unsaved work kept at its own question) stops the command
    // and the data stays open. The data layer's closeData(), run when the
    // opening of the school-year data fails, closes it regardless.
    void mnuDongCSDLtruong_Click();
    // Locks the current exam; also run by the exam-stage dialog. Refused to
    // an operator whose level does not allow the lock, and without an exam.
    void mnuKhoasoKythi_Click();

    // Switches every command of the menu rules on or off for the state now.
    void UpdateMenuState();
    // Sets the caption for the data state now (see MainWindowCaption).
    void RefreshCaption();

    // Runs the command of the menu item named `item` as its click does, with
    // every check of its own, whether the item is switched on or not. Unknown
    // names do nothing.
    void RunCommand(const QString& item);
    // The toolbar's click: runs the menu command of the button's role.
    void tbrToolbarMain_ButtonClick(const QString& key);

    // The toolbar button of the key ("Login", "OpenCSDL", ...), or nullptr.
    QAction* Button(const QString& key) const;
    // The menu item or toolbar button that a menu rule governs.
    QAction* RuleElement(menu::Cmd c) const;

    // What opening and closing the data asks of the main window.
    bool showLogin() override;
    void closeData() override;
    void setCaption(const QString& caption) override;
    void updateMenuState() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void wireUi();
    void buildRuleElements();

    void runWindowCommand(const QString& item);
    // Every other window, the school-year and school connections; caption
    // and menus follow.
    void closeSchoolData();
    void openSchoolData();
    void backupExamData();
    void showHelpContents();

    QHash<QString, QAction*> m_buttons;                        // toolbar buttons by key
    std::array<QAction*, menu::CommandCount> m_ruleElements{}; // built once, on the first refresh
    bool m_ruleElementsBuilt = false;
};

// Applies the menu rules to the main window's commands (nothing when there is
// no main window).
void UpdateMenuState();
