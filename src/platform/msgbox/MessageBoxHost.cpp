/*
 * Routes the boxes shown through MessageBoxHost to one replaceable implementation. That
 * implementation is held in function-local static state, together with a prepared flag, an owner
 * window and the application title. Show and ShowPlain fetch the current implementation, creating
 * the dialog-based one on first need, and pass it a parent: the active modal widget if there is
 * one, otherwise the owner window. The dialog implementation makes the previously active window
 * active again once its box closes. SetImplementation swaps the implementation and returns the old
 * one; ScopedMessageHost puts the old one back on destruction, so nested swaps unwind in reverse
 * order.
 */
#include "platform/msgbox/MessageBoxHost.h"

#include "platform/msgbox/MarkupMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

struct HostState
{
    bool prepared = false;
    // QPointer clears itself when the owner widget is destroyed, so OwnerWindow() returns null
    // rather than a dangling pointer.
    QPointer<QWidget> owner;
    QString applicationTitle = u"Tessarin"_s;
    std::shared_ptr<msgbox::MessageHostImpl> impl;
};

HostState& state()
{
    // The state is created on first use and shared by every MessageBoxHost call.
    static HostState s;
    return s;
}

std::shared_ptr<msgbox::MessageHostImpl> currentImpl()
{
    auto& s = state();
    // The dialog-based host is made lazily, the first time any call needs an implementation and
    // none is set.
    if (!s.impl)
        s.impl = std::make_shared<msgbox::DialogMessageHost>();
    return s.impl;
}

// Once a box is answered, the window that was active before it is active
// again, with its focus where it was (an open cell editor goes on taking
// what is typed): without a window manager to hand the activation back, no
// window would be.
class ActiveWindowKeeper
{
public:
    ActiveWindowKeeper()
        : m_window(QApplication::activeWindow())
    {
    }
    ~ActiveWindowKeeper()
    {
        // Activation is restored only if that window still exists, is still visible, no other
        // modal widget is open (such as an outer box) and it is not already active.
        if (m_window && m_window->isVisible() && !QApplication::activeModalWidget()
            && QApplication::activeWindow() != m_window)
            m_window->activateWindow();
    }
    // Copying is disabled, so each keeper restores the window at most once.
    ActiveWindowKeeper(const ActiveWindowKeeper&) = delete;
    ActiveWindowKeeper& operator=(const ActiveWindowKeeper&) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace

namespace msgbox {

int DialogMessageHost::showMarkup(const QString& title, const QString& markup, QWidget* owner)
{
    // The keeper records the active window before the box appears; its destructor runs after
    // exec() returns.
    const ActiveWindowKeeper keeper;
    return MarkupMessageBox::Show(title, markup, owner);
}

void DialogMessageHost::showPlain(const QString& caption, const QString& text, PlainIcon icon,
                                  QWidget* owner)
{
    const ActiveWindowKeeper keeper;
    // Only the Error icon maps to a Critical box; every other PlainIcon value shows no icon.
    QMessageBox box(icon == PlainIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, owner);
    // Plain text format makes characters that look like markup show literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace msgbox

void MessageBoxHost::Prepare()
{
    state().prepared = true;
}

bool MessageBoxHost::IsPrepared()
{
    return state().prepared;
}

void MessageBoxHost::SetOwnerWindow(QWidget* owner)
{
    state().owner = owner;
}

QWidget* MessageBoxHost::OwnerWindow()
{
    return state().owner.data();
}

void MessageBoxHost::Release()
{
    // Release resets only the prepared flag and the owner; the implementation and the application
    // title stay as they are.
    state().prepared = false;
    state().owner.clear();
}

QString MessageBoxHost::ApplicationTitle()
{
    return state().applicationTitle;
}

QWidget* MessageBoxHost::dialogParent()
{
    // An open modal dialog takes precedence, so a box raised from inside a dialog stacks over that
    // dialog and not over the owner window.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return state().owner.data();
}

int MessageBoxHost::Show(const QString& title, const QString& markup)
{
    // The local shared_ptr keeps this implementation alive even if SetImplementation replaces it
    // while the modal box is running.
    auto impl = currentImpl();   // kept alive for the call
    return impl->showMarkup(title, markup, dialogParent());
}

void MessageBoxHost::ShowPlain(const QString& caption, const QString& text, msgbox::PlainIcon icon)
{
    auto impl = currentImpl();
    impl->showPlain(caption, text, icon, dialogParent());
}

std::shared_ptr<msgbox::MessageHostImpl>
MessageBoxHost::SetImplementation(std::shared_ptr<msgbox::MessageHostImpl> impl)
{
    // Because currentImpl() creates the default host when none is set, the returned previous
    // implementation is never null.
    auto previous = currentImpl();
    state().impl = std::move(impl);
    return previous;
}

std::shared_ptr<msgbox::MessageHostImpl> MessageBoxHost::Implementation()
{
    return currentImpl();
}

ScopedMessageHost::ScopedMessageHost(std::shared_ptr<msgbox::MessageHostImpl> impl)
    : m_previous(MessageBoxHost::SetImplementation(std::move(impl)))
{
}

ScopedMessageHost::~ScopedMessageHost()
{
    // The implementation that was current before this scope is restored, even if other swaps
    // happened in between.
    MessageBoxHost::SetImplementation(std::move(m_previous));
}
