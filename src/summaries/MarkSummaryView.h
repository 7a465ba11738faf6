#pragma once
// What the room and group summary windows share: their controls by role,
// dressing them at load, loading and showing a summary, and reading what
// they show for the printout.
#include "summaries/MarkSummary.h"
#include "summaries/MarkSummaryPrint.h"

#include <QString>

#include <array>

class QLabel;
class QWidget;

namespace grid {
class FlexGrid;
}

namespace summaryview {

struct SummaryControls
{
    QLabel* lblTenTruong = nullptr;
    QLabel* lblNamHoc = nullptr;
    QLabel* lblKythi = nullptr;
    QLabel* lblBaocao = nullptr;
    QLabel* lblPhongthi = nullptr;
    QLabel* lblNhom = nullptr;
    QLabel* lblSohs = nullptr;
    std::array<QLabel*, 6> lblSoths{};
    grid::FlexGrid* VSFBangdiem = nullptr;
};

// Every label of the window in "Kalvoro Sans Serif" at 10 points, the title
// at titleSize; the grid in the data font, read-only; the school, school
// year, exam and title written.
void DressWindow(QWidget* window, const SummaryControls& c, const QString& title, int titleSize);

// Shows a load's figures: the room, group and count lines and the six
// statistics lines as the load left them (empty where it did not reach),
// and the grid rebuilt from nothing: header row bold and centred, names
// left-aligned, the widths of the load.
void ShowFigures(const SummaryControls& c, const marksummary::SummaryFigures& figures);

// Reads the summary of the group (room -1) or of one of its rooms and shows
// it (ShowFigures); a refusal shows its message, a failed read its error.
// True when the summary loaded whole.
bool LoadAndShow(const SummaryControls& c, marksummary::Scope scope, const QString& groupCode, const QString& groupName,
                 qint64 room);

// What the window shows, for the printout.
summaryprint::SummaryPrintContent ReadForPrint(const SummaryControls& c, summaryprint::SummaryKind kind);

// A summary window inside the main window: maximised, without window
// buttons of its own (it closes through its toolbar). Called from showEvent.
void ShowMaximisedWithoutButtons(QWidget* window);

} // namespace summaryview
