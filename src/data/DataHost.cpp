/*
 * Keeps a non-owning pointer to the registered DataHost and falls back to a function-local default
 * whose virtual steps are no-ops or refusals. closeData drives the close through the virtual
 * setCaption and updateMenuState, so a registered subclass supplies the caption and menus.
 * ScopedDataHost saves and restores the pointer, so nested scopes unwind in reverse order.
 */
#include "data/DataHost.h"

#include "common/Messages.h"
#include "data/SchoolData.h"
#include "platform/forms/Forms.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

DataHost* g_host = nullptr;

DataHost& defaultHost()
{
    static DataHost host;
    return host;
}

} // namespace

DataHost::~DataHost() = default;

bool DataHost::showLogin()
{
    return false;
}

void DataHost::closeData()
{
    try {
        UnloadChildForms();
        CloseDataConnections();
        setCaption(ProductTitle());
        updateMenuState();
    } catch (...) {
        // Closing reports nothing: whatever was closed stays closed.
    }
}

void DataHost::setCaption(const QString&)
{
}

void DataHost::updateMenuState()
{
}

void DataHost::setBusy(bool busy)
{
    // Cursor calls need a GUI application; under a plain QCoreApplication, or with no application,
    // setBusy does nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

DataHost& dataHost()
{
    return g_host ? *g_host : defaultHost();
}

bool hasDataHost()
{
    return g_host != nullptr;
}

void setDataHost(DataHost* host)
{
    g_host = host;
}

ScopedDataHost::ScopedDataHost(DataHost* host)
    : m_previous(g_host)
{
    // The previous host is kept so the destructor puts it back, even if that was nullptr.
    g_host = host;
}

ScopedDataHost::~ScopedDataHost()
{
    g_host = m_previous;
}
