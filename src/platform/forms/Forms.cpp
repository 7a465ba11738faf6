/*
 * Keeps one process-wide registry of loaded windows, keyed by their exact C++ type and kept in
 * load order, and unloads windows through their close events. Forms::get guards construction with
 * LoadScope, then registerWindow installs one shared CloseWatcher filter on the window. A close
 * the window accepts, whether from the user or from Forms::unload, ends in retire, which drops the
 * entry, hides the window and queues it on the unloaded list. reap deletes that list from a timer
 * and puts itself off while a nested event loop runs. The closing set stops the watcher and unload
 * from handling one close twice, and byProgram answers isUnloadingByProgram while unload runs.
 */
#include "platform/forms/Forms.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <stdexcept>

namespace {

// One registered window. The window is held by QPointer, so a window deleted elsewhere reads as
// null and is dropped by purge.
struct Entry
{
    std::type_index type;
    QPointer<QWidget> window;
    bool owned = true;   // created by the registry, which deletes it after unloading
};

class CloseWatcher;

struct Registry
{
    QList<Entry> entries;                 // load order
    QPointer<QWidget> mainWindow;
    // Types whose constructors are running, pushed and popped by LoadScope; finding a type here
    // again means a recursive load.
    QList<std::type_index> loading;
    QSet<const QWidget*> closing;         // a close event is being delivered by us
    // Windows being closed from Forms::unload, read by isUnloadingByProgram; a window is in it
    // only while its close() call runs.
    QSet<const QWidget*> byProgram;
    QList<QPointer<QWidget>> unloaded;    // waiting to be deleted
    // True while a reap timer is pending, so scheduleReap starts at most one.
    bool reapScheduled = false;
    // Created on the first registration, has no parent and is shared by every registered window.
    CloseWatcher* watcher = nullptr;

    void purge()
    {
        // Drops entries whose window was destroyed by other code, for example by a parent, so
        // lookups and loaded() never hand out a null window.
        entries.removeIf([](const Entry& e) { return e.window.isNull(); });
    }

    qsizetype indexOf(const QWidget* w)
    {
        // Purges first, so the index returned matches the list the caller goes on to remove from.
        purge();
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries.at(i).window == w)
                return i;
        return -1;
    }
};

Registry& registry()
{
    static Registry r;
    return r;
}

void scheduleReap();

// Deletes unloaded windows once no modal loop is running: then no caller
// further up the stack can still be using one of them.
void reap()
{
    auto& r = registry();
    r.reapScheduled = false;
    // A loop level above 1 means a nested loop, such as a modal exec(), is running, and a window
    // whose exec() is still on the stack could be deleted under it; the deletion is postponed
    // instead.
    if (QThread::currentThread()->loopLevel() > 1) {
        scheduleReap();
        return;
    }
    Forms::deleteUnloaded();
}

void scheduleReap()
{
    auto& r = registry();
    // Without an application object no timer can fire, so unloaded windows wait for an explicit
    // deleteUnloaded().
    if (r.reapScheduled || !QCoreApplication::instance())
        return;
    r.reapScheduled = true;
    // Inside a nested loop the retry comes every 100 ms rather than on every pass; for example, a
    // reap run during a dialog's exec() sees level 2 and rearms with 100.
    const int delay = QThread::currentThread()->loopLevel() > 1 ? 100 : 0;
    QTimer::singleShot(delay, QCoreApplication::instance(), &reap);
}

// Takes the window out of the registry, hides it and queues its deletion.
void retire(QWidget* w)
{
    auto& r = registry();
    const qsizetype at = r.indexOf(w);
    // A window missing from the registry counts as not owned and is only hidden.
    const bool owned = at >= 0 && r.entries.at(at).owned;
    if (at >= 0)
        r.entries.removeAt(at);
    if (r.mainWindow == w)
        r.mainWindow.clear();
    if (!owned) {
        w->hide();
        return;
    }
    QWidget* victim = w;
    // A form shown in an MDI area lives inside a QMdiSubWindow; the sub-window is hidden and
    // deleted, taking the form with it as its child.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()); sub && sub->widget() == w)
        victim = sub;
    victim->hide();
    // Held by QPointer, so a victim destroyed in the meantime is skipped when deleteUnloaded
    // deletes null.
    r.unloaded.append(victim);
    scheduleReap();
}

// Sees the close events of registered windows: a close the window accepts
// unloads it.
class CloseWatcher : public QObject
{
public:
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !obj->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(obj);
        auto& r = registry();
        // A widget in the closing set is already being closed by this code, either from unload or
        // from the event() call below, so the event goes through untouched; unregistered widgets
        // are ignored.
        if (r.closing.contains(w) || r.indexOf(w) < 0)
            return false;
        // The window's closeEvent may delete it, so the guard is checked before retire.
        QPointer<QWidget> guard(w);
        r.closing.insert(w);
        // Delivers the event now, so the window's closeEvent can accept or ignore it before the
        // result is read; the closing mark keeps this filter from re-entering for the same event.
        obj->event(event);   // the window's own close handling
        r.closing.remove(w);
        if (guard && event->isAccepted())
            retire(w);
        // Returning true stops Qt from delivering the event a second time.
        return true;
    }
};

} // namespace

// Works as a guard object: the destructor removes the type even when T's constructor throws, so a
// failed load can be tried again.
Forms::LoadScope::LoadScope(const std::type_info& type)
    : m_type(type)
{
    auto& r = registry();
    if (r.loading.contains(m_type))
        throw std::logic_error(std::string("window loaded again while it loads: ") + type.name());
    r.loading.append(m_type);
}

Forms::LoadScope::~LoadScope()
{
    registry().loading.removeOne(m_type);
}

// The first entry whose type is exactly this one; a subclass does not match, because type_index
// compares exact types.
QWidget* Forms::findByType(const std::type_info& type)
{
    auto& r = registry();
    r.purge();
    for (const auto& e : std::as_const(r.entries))
        if (e.type == std::type_index(type))
            return e.window.data();
    return nullptr;
}

void Forms::registerForm(const std::type_info& type, QWidget* window)
{
    registerWindow(type, window, true);
}

// owned decides whether retire deletes the window or only hides it.
void Forms::registerWindow(const std::type_info& type, QWidget* window, bool owned)
{
    auto& r = registry();
    if (!r.watcher)
        r.watcher = new CloseWatcher;
    window->installEventFilter(r.watcher);
    r.entries.append(Entry{std::type_index(type), window, owned});
}

bool Forms::isLoaded(const QWidget* window)
{
    // A null window gives false without touching the registry.
    return window && registry().indexOf(window) >= 0;
}

QList<QWidget*> Forms::loaded()
{
    auto& r = registry();
    r.purge();
    QList<QWidget*> out;
    for (const auto& e : std::as_const(r.entries))
        out.append(e.window.data());
    return out;
}

bool Forms::unload(QWidget* window)
{
    auto& r = registry();
    if (!isLoaded(window))
        return true;
    // A window's own closeEvent calling unload finds its close already in progress; the outer
    // close then decides the outcome.
    if (r.closing.contains(window))   // asked from inside its own close handling
        return true;
    QPointer<QWidget> guard(window);
    // The closing mark makes the watcher step aside, so close() returns the window's own verdict;
    // byProgram lets its closeEvent skip questions about unsaved changes.
    r.closing.insert(window);
    r.byProgram.insert(window);
    bool closed = false;
    // Both marks are cleared when closeEvent throws, so later closes of this window are still
    // watched.
    try {
        closed = window->close();
    } catch (...) {
        r.closing.remove(window);
        r.byProgram.remove(window);
        throw;
    }
    r.closing.remove(window);
    r.byProgram.remove(window);
    // The window destroyed itself while closing, for example with WA_DeleteOnClose; nothing is
    // left to retire, and it counts as unloaded.
    if (!guard)
        return true;
    if (!closed)
        return false;
    // Retired here because the watcher passed over this close.
    retire(window);
    return true;
}

namespace {

// The child windows, newest first, each unloaded in turn; a refusal ends
// the loop when stopAtRefusal. False when a window refused.
bool unloadChildren(bool stopAtRefusal)
{
    auto& r = registry();
    // Takes a snapshot, newest first, in QPointers, because each unload changes entries and may
    // delete windows; null entries are then skipped. With M (the main window), A, B and C loaded
    // in that order, the order is C, B, A, and M is skipped.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : Forms::loaded())
        windows.prepend(w);
    bool all = true;
    for (const auto& w : windows) {
        if (!w || w == r.mainWindow)
            continue;
        bool closed = true;
        try {
            // A window that throws keeps closed true, so it neither stops the loop nor makes the
            // result false. If B refuses when stopAtRefusal is set, A and B stay loaded and the
            // result is false.
            closed = Forms::unload(w);
        } catch (...) {
            // errors are passed over: the next window is unloaded
        }
        if (!closed) {
            all = false;
            if (stopAtRefusal)
                break;
        }
    }
    return all;
}

} // namespace

void Forms::unloadChildForms()
{
    unloadChildren(false);
}

bool Forms::closeChildForms()
{
    return unloadChildren(true);
}

// typeid of the dereferenced pointer gives the window's dynamic type. The window is registered
// with owned false. A null window only clears the pointer.
void Forms::setMainWindow(QWidget* window)
{
    auto& r = registry();
    r.mainWindow = window;
    if (window && !isLoaded(window))
        registerWindow(typeid(*window), window, false);
}

QWidget* Forms::mainWindow()
{
    return registry().mainWindow.data();
}

bool Forms::isUnloadingByProgram(const QWidget* window)
{
    return registry().byProgram.contains(window);
}

// Takes the list before deleting, so a window retired while another one is being deleted lands in
// the fresh list rather than in the one being walked.
void Forms::deleteUnloaded()
{
    auto& r = registry();
    const auto victims = std::exchange(r.unloaded, {});
    for (const auto& w : victims)
        delete w.data();
}

// Free-function forms of the Forms calls, with the same results.
bool IsFormLoaded(const QWidget* window)
{
    return Forms::isLoaded(window);
}

void UnloadChildForms()
{
    Forms::unloadChildForms();
}

bool CloseChildForms()
{
    return Forms::closeChildForms();
}
