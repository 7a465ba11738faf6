#pragma once
// The window registry: each window class of the program has at most one
// loaded instance, reached by its class.
//
//   auto* dlg = Forms::get<frmChonNhom>();   // loads it when it is not loaded
//   if (!dlg->blLoaded) { Forms::unload(dlg); return; }
//   dlg->exec();
//
// Loading is constructing: a window's constructor is its load handler. The
// registry remembers the load order. A window leaves the registry when it is
// unloaded: by Forms::unload() (the program), or when a close event reaches it
// and the window accepts it (the user's close button, QWidget::close()). Hiding
// a window (QDialog::accept()/reject()/hide()) leaves it loaded, so a chooser
// that hides itself can still be read by its caller.
//
// An unloaded window is hidden at once and deleted later, once control is back
// in the main event loop with no modal loop running, so a caller that still
// holds the pointer after exec() may read its members. Long work whose
// progress lets events run should guard its own window with a QPointer.
// Forms::deleteUnloaded() deletes them at once (tests).
//
// A window's closeEvent can ask Forms::isUnloadingByProgram(this): true while
// the program unloads it (Forms::unload, UnloadChildForms), when questions
// about unsaved changes are not to be asked.
#include <QList>
#include <QWidget>
#include <typeindex>
#include <typeinfo>
#include <type_traits>

class Forms
{
public:
    // The loaded instance of T, loading it first when there is none. A load
    // that throws leaves nothing registered. Loading T again from inside T's
    // own constructor throws std::logic_error.
    template<class T>
    static T* get()
    {
        static_assert(std::is_base_of_v<QWidget, T>, "windows derive from QWidget");
        if (QWidget* w = findByType(typeid(T)))
            return static_cast<T*>(w);
        LoadScope scope(typeid(T));
        T* w = new T();
        registerForm(typeid(T), w);
        return w;
    }

    // The loaded instance of T, or nullptr; never loads.
    template<class T>
    static T* find()
    {
        static_assert(std::is_base_of_v<QWidget, T>, "windows derive from QWidget");
        return static_cast<T*>(findByType(typeid(T)));
    }

    static bool isLoaded(const QWidget* window);
    // Loaded windows in load order (the oldest first).
    static QList<QWidget*> loaded();

    // Unloads the window: sends it a close event (with isUnloadingByProgram()
    // true) and, when the window accepts it, removes it from the registry,
    // hides it and deletes it later. Returns false when the window refused to
    // close; it stays loaded then. A window that is not loaded gives true.
    static bool unload(QWidget* window);
    // Unloads every loaded window except the main window, newest first; a
    // window that refuses or throws is passed over.
    static void unloadChildForms();
    // The same, but a window that refuses to close (it keeps unsaved work
    // its user chose to keep) stops it there: that window and the ones
    // loaded before it stay loaded, and the result is false. A window that
    // throws is passed over, as above.
    static bool closeChildForms();

    // The main window; it is registered as loaded when it was not. A window
    // registered this way belongs to its creator: unloading it hides it and
    // takes it out of the registry, but does not delete it.
    static void setMainWindow(QWidget* window);
    static QWidget* mainWindow();

    static bool isUnloadingByProgram(const QWidget* window);

    // Deletes the unloaded windows that are still waiting to be deleted.
    static void deleteUnloaded();

private:
    class LoadScope
    {
    public:
        explicit LoadScope(const std::type_info& type);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        std::type_index m_type;
    };

    static QWidget* findByType(const std::type_info& type);
    static void registerForm(const std::type_info& type, QWidget* window);
    static void registerWindow(const std::type_info& type, QWidget* window, bool owned);
};

// Whether the window is among the loaded windows (by identity).
bool IsFormLoaded(const QWidget* window);
// Unloads every loaded window but the main window, newest first.
void UnloadChildForms();
// Unloads them newest first until one refuses to close; false then, with
// that window and the older ones still loaded.
bool CloseChildForms();
