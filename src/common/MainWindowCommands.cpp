#include "common/MainWindowCommands.h"

#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace mainwin {

namespace {

QHash<QString, Opener>& openers()
{
    static QHash<QString, Opener> table;
    return table;
}

// Ends a local event loop once the watched window is hidden or destroyed:
// the modal show of a window that is not a dialog.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget* window, QEventLoop* loop)
        : m_loop(loop)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, loop, &QEventLoop::quit);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};

QMdiArea* frameArea(QWidget* frame)
{
    if (!frame)
        return nullptr;
    if (auto* area = qobject_cast<QMdiArea*>(frame))
        return area;
    return frame->findChild<QMdiArea*>();
}

} // namespace

void MainWindowCommands::setOpener(const QString& name, Opener opener)
{
    if (opener)
        openers().insert(name, std::move(opener));
    else
        openers().remove(name);
}

bool MainWindowCommands::hasOpener(const QString& name)
{
    return openers().contains(name);
}

bool MainWindowCommands::open(const OpenRequest& request)
{
    const auto it = openers().constFind(request.window);
    if (it == openers().constEnd())
        return false;
    const Opener opener = it.value();   // a copy: the opener may plug in others while it runs
    opener(request);
    return true;
}

void MainWindowCommands::clear()
{
    openers().clear();
}

void ShowOpenedWindow(QWidget* window, const OpenRequest& request)
{
    if (!window)
        return;
    if (request.show == ShowMode::Child) {
        QMdiArea* area = frameArea(request.frame);
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        if (area && !sub)
            sub = area->addSubWindow(window);
        window->show();
        if (sub) {
            sub->show();
            if (area)
                area->setActiveSubWindow(sub);
        }
        return;
    }
    if (request.show == ShowMode::ModalOwned && request.frame && !window->parentWidget())
        window->setParent(request.frame, window->windowFlags() | Qt::Dialog);
    // A window shown again (a chooser hidden while its report was shown)
    // keeps its old place among the windows; it comes to the front.
    QTimer::singleShot(0, window, [window] {
        window->raise();
        window->activateWindow();
    });
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
        return;
    }
    // A window that is not a dialog, shown modally: wait until it is hidden
    // (closed, unloaded) or gone.
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(window, &loop);
    window->show();
    if (guard && guard->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard)
        guard->removeEventFilter(&watcher);
}

} // namespace mainwin
