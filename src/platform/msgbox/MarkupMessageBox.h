#pragma once
// The message box that shows one marked-up message (see MessageMarkup.h) and
// returns the button pressed: 6 for the yes button and for a single button,
// 7 for the no button, 2 for the cancel button. Closing it by Escape or by
// its title-bar button returns Message::escapeResult(). Buttons stand in the
// order yes, no, cancel (or the single button), with their '&' access keys;
// the first is the default button.
//
// Child objects by name: lblIcon, lblMessage, cmdYes, cmdNo, cmdCancel,
// cmdClose (the single button).
#include "platform/msgbox/MessageMarkup.h"

#include <QDialog>

class QLabel;
class QPushButton;

class MarkupMessageBox : public QDialog
{
    Q_OBJECT
public:
    MarkupMessageBox(const QString& title, const QString& markup, QWidget* parent = nullptr);

    const msgbox::Message& message() const { return m_message; }
    QPushButton* button(msgbox::ButtonRole role) const;   // nullptr when the box has none

    // Shows one message modally and returns the button pressed.
    static int Show(const QString& title, const QString& markup, QWidget* owner = nullptr);

public slots:
    void reject() override;   // Escape and the title-bar button

private:
    msgbox::Message m_message;
    QLabel* m_text = nullptr;
    QList<QPushButton*> m_buttons;
};
