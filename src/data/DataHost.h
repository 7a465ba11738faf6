#pragma once
// What opening and closing the school data asks of the main window: the
// login, the caption, the menu state, closing the data and the busy pointer.
// The data layer cannot include the main window, so the main window
// registers itself here as the host (setDataHost) and unregisters when it
// goes; until then a default host stands in: it refuses every login, writes
// no caption and has no menus, and closes the data by closing the
// connections.
#include <QString>

class DataHost
{
public:
    virtual ~DataHost();

    // Shows the login dialog modally; true when an operator logged in (the
    // dialog's pDialogResult). The default refuses.
    virtual bool showLogin();
    // Closes the school data as the main window's close command does:
    // unloads the other windows, sets ExamDataStatus to 0 and closes the
    // school-year and school connections (CloseDataConnections), resets the
    // caption to the product name, brings the menus up to date. Any error
    // ends it silently. The default runs exactly these steps through the
    // other members.
    virtual void closeData();
    // The main window's caption. The default does nothing.
    virtual void setCaption(const QString& caption);
    // Applies the menu-enabling rules. The default does nothing.
    virtual void updateMenuState();
    // Busy (hourglass) pointer on or off; calls nest. The default overrides
    // the application's cursor while a GUI application exists.
    virtual void setBusy(bool busy);
};

// The registered host, or the default one.
DataHost& dataHost();
// Whether a host is registered (the default one does not count).
bool hasDataHost();
// Registers the host (not owned); nullptr returns to the default host.
void setDataHost(DataHost* host);

// Registers a host for its lifetime and restores the previous one (tests).
class ScopedDataHost
{
public:
    explicit ScopedDataHost(DataHost* host);
    ~ScopedDataHost();
    ScopedDataHost(const ScopedDataHost&) = delete;
    ScopedDataHost& operator=(const ScopedDataHost&) = delete;

private:
    DataHost* m_previous;
};

// The busy pointer for a scope: on while the object lives, also when the
// scope is left by an early return or an exception.
class BusyPointer
{
public:
    BusyPointer() { dataHost().setBusy(true); }
    ~BusyPointer() { dataHost().setBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
