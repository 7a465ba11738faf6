#include "print/ReportRegistry.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace reports {

namespace {

struct RedrawEntry
{
    std::function<bool()> available;
    std::function<void()> run;
};

struct Registrations
{
    QHash<qint16, RedrawEntry> redraw;
    QHash<qint16, std::function<void()>> reshow;
    QHash<qint16, std::function<void()>> afterExit;
    QHash<qint16, std::function<void()>> scope;
    QList<std::function<QWidget*()>> unloadOnClose;
    std::function<void(QWidget*)> childHost;
};

Registrations& regs()
{
    static Registrations r;
    return r;
}

bool runFrom(const QHash<qint16, std::function<void()>>& table, qint16 code)
{
    const auto it = table.constFind(code);
    if (it == table.constEnd() || !*it)
        return false;
    // A copy: the routine may register again and so replace itself.
    const std::function<void()> routine = *it;
    routine();
    return true;
}

} // namespace

void registerRedraw(qint16 code, std::function<bool()> available, std::function<void()> redraw)
{
    if (!redraw) {
        unregisterRedraw(code);
        return;
    }
    regs().redraw.insert(code, RedrawEntry{std::move(available), std::move(redraw)});
}

void unregisterRedraw(qint16 code)
{
    regs().redraw.remove(code);
}

bool canRedraw(qint16 code)
{
    const auto it = regs().redraw.constFind(code);
    if (it == regs().redraw.constEnd())
        return false;
    return !it->available || it->available();
}

bool redraw(qint16 code)
{
    if (!canRedraw(code))
        return false;
    const std::function<void()> routine = regs().redraw.value(code).run;
    routine();
    return true;
}

ClosingAction closingActionFor(qint16 code)
{
    switch (code) {
    case -1:   // page set-up alone, blank status summary
    case 4:    // exam-day records of a room: the records window stays open
    case 6:    // group mark-sheet preview: the preview stays open
    case 7:    // candidate list of a room
    case 8:    // tracking sheets, status summaries, room mark sheets: the
    case 10:   // exam-forms dialog shows itself again once this window is gone
    case 11:
    case 20:   // mark slips: the Exit button shows the selection again
    case 22:   // mark summaries by room, by group, overall
    case 23:
    case 100:
    case 24:   // search result, overall summary
        return ClosingAction::CloseAlone;
    case 9:    // exam notices
    case 31:   // anonymisation codes
    case 32:   // bag lock codes, bag list
    case 33:
    case 34:   // marks by bag
        return ClosingAction::ShowOwnerAgain;
    default:   // 0, 1, 2, 3, 5, 25 to 30, 51 and every other code
        return ClosingAction::CloseAllChildren;
    }
}

void registerReshowOnClose(qint16 code, std::function<void()> reshow)
{
    regs().reshow.insert(code, std::move(reshow));
}

bool reshowOnClose(qint16 code)
{
    return runFrom(regs().reshow, code);
}

void registerAfterExit(qint16 code, std::function<void()> routine)
{
    regs().afterExit.insert(code, std::move(routine));
}

bool runAfterExit(qint16 code)
{
    return runFrom(regs().afterExit, code);
}

void registerUnloadOnClose(std::function<QWidget*()> findLoaded)
{
    if (findLoaded)
        regs().unloadOnClose.append(std::move(findLoaded));
}

void unloadRegisteredOnClose()
{
    const auto finders = regs().unloadOnClose;
    for (const auto& find : finders) {
        QWidget* w = find();
        if (w && Forms::isLoaded(w))
            Forms::unload(w);
    }
}

void registerScopeChooser(qint16 code, std::function<void()> showChooser)
{
    regs().scope.insert(code, std::move(showChooser));
}

bool showScopeChooser(qint16 code)
{
    return runFrom(regs().scope, code);
}

void setChildWindowHost(std::function<void(QWidget*)> host)
{
    regs().childHost = std::move(host);
}

bool showAsChildWindow(QWidget* window)
{
    if (!window || !regs().childHost)
        return false;
    regs().childHost(window);
    return true;
}

void clearRegistrations()
{
    regs() = Registrations{};
}

} // namespace reports
