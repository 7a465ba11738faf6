#pragma once
// The process-wide host of the message boxes.
//
// Every marked-up message of the program and the few plain system message
// boxes (caption, text, OK, optional error icon) go through this host. The
// main window prepares it once when it loads and names itself the owner
// window; messages shown before that (start-up checks) work as well, without
// an owner. The implementation behind the host can be replaced: the default
// shows real modal dialogs, ScriptedMessageHost (ScriptedMessageHost.h)
// records messages and answers them for tests.
//
// Only the user-interface thread shows messages.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

namespace msgbox {

enum class PlainIcon { None, Error };

// What the host does with a message.
class MessageHostImpl
{
public:
    virtual ~MessageHostImpl() = default;
    // Shows a marked-up message and returns the button pressed (6, 7 or 2).
    virtual int showMarkup(const QString& title, const QString& markup, QWidget* owner) = 0;
    // Shows a plain message with an OK button.
    virtual void showPlain(const QString& caption, const QString& text, PlainIcon icon,
                           QWidget* owner) = 0;
};

// The default: MarkupMessageBox and QMessageBox, modal.
class DialogMessageHost : public MessageHostImpl
{
public:
    int showMarkup(const QString& title, const QString& markup, QWidget* owner) override;
    void showPlain(const QString& caption, const QString& text, PlainIcon icon,
                   QWidget* owner) override;
};

} // namespace msgbox

class MessageBoxHost
{
public:
    // Called by the main window's load: Prepare() then SetOwnerWindow(itself).
    static void Prepare();
    static bool IsPrepared();
    static void SetOwnerWindow(QWidget* owner);
    static QWidget* OwnerWindow();          // nullptr before SetOwnerWindow or once it is gone
    // Called when the main window closes: forgets the owner and the prepared
    // state (the implementation stays).
    static void Release();

    // The caption of the boxes that name no title of their own ("Tessarin").
    static QString ApplicationTitle();

    // Shows a marked-up message; returns 6, 7 or 2. The box is owned by the
    // active modal dialog when there is one, else by the owner window.
    static int Show(const QString& title, const QString& markup);
    // Shows a plain system message box (OK button).
    static void ShowPlain(const QString& caption, const QString& text,
                          msgbox::PlainIcon icon = msgbox::PlainIcon::None);

    // Replaces the implementation; nullptr restores the default. Returns the
    // one replaced.
    static std::shared_ptr<msgbox::MessageHostImpl>
    SetImplementation(std::shared_ptr<msgbox::MessageHostImpl> impl);
    static std::shared_ptr<msgbox::MessageHostImpl> Implementation();

private:
    static QWidget* dialogParent();
};

// Installs an implementation for the lifetime of the object and restores the
// previous one afterwards.
class ScopedMessageHost
{
public:
    explicit ScopedMessageHost(std::shared_ptr<msgbox::MessageHostImpl> impl);
    ~ScopedMessageHost();
    ScopedMessageHost(const ScopedMessageHost&) = delete;
    ScopedMessageHost& operator=(const ScopedMessageHost&) = delete;

private:
    std::shared_ptr<msgbox::MessageHostImpl> m_previous;
};
