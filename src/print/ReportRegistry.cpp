/*
 * Keeps the print window's callbacks in one static Registrations, each table keyed by the report
 * code's underlying qint16. Several codes share a value (PageSetupAlone and BlankStatusSummary are
 * both -1, OverallSummaryChoice and SearchResult are both 24), so a registration under one name is
 * found under its twin too, and a later registration under either replaces it. closingActionFor is
 * a plain switch that touches no table.
 */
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

qint16 key(ReportCode code)
{
    return qToUnderlying(code);
}

bool runFrom(const QHash<qint16, std::function<void()>>& table, ReportCode code)
{
    const auto it = table.constFind(key(code));
    // A key registered with an empty function counts as nothing registered, and false is returned.
    if (it == table.constEnd() || !*it)
        return false;
    // A copy: the routine may register again and so replace itself.
    const std::function<void()> routine = *it;
    routine();
    return true;
}

} // namespace

void registerRedraw(ReportCode code, std::function<bool()> available, std::function<void()> redraw)
{
    // An empty redraw routine removes the entry instead of storing one that could not run.
    if (!redraw) {
        unregisterRedraw(code);
        return;
    }
    regs().redraw.insert(key(code), RedrawEntry{std::move(available), std::move(redraw)});
}

void unregisterRedraw(ReportCode code)
{
    regs().redraw.remove(key(code));
}

bool canRedraw(ReportCode code)
{
    const auto it = regs().redraw.constFind(key(code));
    if (it == regs().redraw.constEnd())
        return false;
    // An empty available function means the routine can always run.
    return !it->available || it->available();
}

bool redraw(ReportCode code)
{
    if (!canRedraw(code))
        return false;
    // canRedraw has just found the entry; the routine is copied before the call, as in runFrom, so
    // a re-registration during the call cannot destroy it.
    const std::function<void()> routine = regs().redraw.value(key(code)).run;
    routine();
    return true;
}

ClosingAction closingActionFor(ReportCode code)
{
    using enum ReportCode;
    // The switch matches values, so each alias shares its twin's case: OverallSummaryChoice (24)
    // closes alone, just as SearchResult does.
    switch (code) {
    case PageSetupAlone:         // also the blank status summary
    case ExamDayRecords:         // the records window stays open
    case GroupMarkSheet:         // the preview stays open
    case RoomCandidateList:
    case TrackingSheet:          // the exam-forms dialog shows itself again
    case FilledStatusSummary:    // once this window is gone
    case RoomMarkSheet:
    case MarkSlips:              // the Exit button shows the selection again
    case RoomMarkSummary:
    case OverallMarkSummary:
    case GroupMarkSummary:
    case SearchResult:           // also the overall summary chosen by group
        return ClosingAction::CloseAlone;
    case ExamNotices:
    case CodeTable:
    case BagLockCodes:
    case BagList:
    case MarksByBag:
        return ClosingAction::ShowOwnerAgain;
    default:   // no report, room lists, status detail sheets, mark entry's choice, statistics, attendance, any other
        return ClosingAction::CloseAllChildren;
    }
}

void registerReshowOnClose(ReportCode code, std::function<void()> reshow)
{
    regs().reshow.insert(key(code), std::move(reshow));
}

bool reshowOnClose(ReportCode code)
{
    return runFrom(regs().reshow, code);
}

void registerAfterExit(ReportCode code, std::function<void()> routine)
{
    regs().afterExit.insert(key(code), std::move(routine));
}

bool runAfterExit(ReportCode code)
{
    return runFrom(regs().afterExit, code);
}

void registerUnloadOnClose(std::function<QWidget*()> findLoaded)
{
    // Empty finders are dropped; a finder registered twice is run twice.
    if (findLoaded)
        regs().unloadOnClose.append(std::move(findLoaded));
}

void unloadRegisteredOnClose()
{
    // The loop walks a copy, so a finder or an unload that registers another finder cannot disturb
    // it.
    const auto finders = regs().unloadOnClose;
    for (const auto& find : finders) {
        QWidget* w = find();
        if (w && Forms::isLoaded(w))
            Forms::unload(w);
    }
}

void registerScopeChooser(ReportCode code, std::function<void()> showChooser)
{
    regs().scope.insert(key(code), std::move(showChooser));
}

bool showScopeChooser(ReportCode code)
{
    return runFrom(regs().scope, code);
}

void setChildWindowHost(std::function<void(QWidget*)> host)
{
    regs().childHost = std::move(host);
}

bool showAsChildWindow(QWidget* window)
{
    // False tells the caller that no host took the window, so the window shows itself on its own.
    if (!window || !regs().childHost)
        return false;
    regs().childHost(window);
    return true;
}

void clearRegistrations()
{
    // Clears the child-window host as well as every table.
    regs() = Registrations{};
}

} // namespace reports
