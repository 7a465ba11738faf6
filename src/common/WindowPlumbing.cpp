/*
 * Gives the child windows shared routines for loading, placing and dressing themselves. LoadWindow
 * applies the data font and runs the window's load step under one catch-all.
 * ShowMaximisedWithoutControlBox reshapes the enclosing MDI frame once per frame. The room helpers
 * store each room number as item data, which ChosenRoom reads back. The heading and header helpers
 * set fonts and colours through DressLabel and the grid's cell setters.
 */
#include "common/WindowPlumbing.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "platform/grid/FlexGrid.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScreen>

using namespace Qt::StringLiterals;

bool LoadWindow(QWidget* window, const QString& failure, const std::function<bool()>& load)
{
    try {
        ApplyDataFont(window, DataFont.name, 10);
        // Any exception, whatever its type, ends in the query-error message with failure as its
        // text and a false result.
        return load();
    } catch (...) {
        ShowQueryError(failure);
        return false;
    }
}

void ShowMaximisedWithoutControlBox(QWidget* window)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    // The flag is kept on the frame, so a later show of the same window returns here without
    // touching the flags again.
    if (!sub || sub->property("tessarinMaximisedSetUp").toBool())
        return;
    // The flag is set before showing, so a show event raised by showMaximized returns at the check
    // above.
    sub->setProperty("tessarinMaximisedSetUp", true);
    // Changing window flags hides the frame, which is why it is shown again right after.
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->showMaximized();
}

void CentreOnScreen(QWidget* window)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        window->adjustSize();
        // adjustSize runs first so rect() reflects the content. For an available area of 1920 ×
        // 1040 at the origin, the centre is (959, 519). A 400 × 300 window has its centre at (199,
        // 149), so it moves to (760, 370).
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
}

void StepChoice(QComboBox* box, int step)
{
    const int index = box->currentIndex();
    // With nothing chosen (index −1), a forward step selects the first entry. An empty box never
    // changes, and a step of 0 does nothing.
    if (step < 0 && index > 0)
        box->setCurrentIndex(index - 1);
    else if (step > 0 && index < box->count() - 1)
        box->setCurrentIndex(index + 1);
}

void AddRoomEntry(QComboBox* box, qint64 room)
{
    box->addItem(ShownRoom(room), room);
}

qint64 ChosenRoom(const QComboBox* box)
{
    // An index of −1 is tested first because currentData is then invalid and would read as 0.
    return box->currentIndex() < 0 ? -1 : box->currentData().toLongLong();
}

void DressRoomListHeading(QWidget* window, const RoomListLabels& labels, const RoomListTexts& texts,
                          const QList<std::pair<QLabel*, QString>>& chosen)
{
    // Every label is made navy first; the named labels are dressed again below, so their later
    // colours override it.
    for (QLabel* label : window->findChildren<QLabel*>())
        DressLabel(label, HeadingNavy);
    for (const auto& [label, text] : chosen) {
        label->setText(text);
        DressLabel(label, HeadingMagenta);
    }
    labels.school->setText(texts.school);
    DressLabel(labels.school, HeadingBlue);
    labels.year->setText(u"Năm học : "_s + texts.schoolYear);
    DressLabel(labels.year, HeadingBlue);
    labels.title->setText(texts.title);
    DressLabel(labels.title, HeadingBlue, texts.titleSize);
    // The count label keeps its current text; only its look is set.
    DressLabel(labels.count, HeadingMagenta);
    DressLabel(labels.caption, HeadingBrown);
}

void DressHeaderCell(grid::FlexGrid* g, int col)
{
    // Row 0 of the grid is the header row.
    g->setFixedAlignment(col, grid::AlignCenterCenter);
    g->setCellFontName(0, col, u"Kalvoro Sans Serif"_s);
    g->setCellFontSize(0, col, 10);
    g->setCellFontBold(0, col, true);
    g->setCellForeColor(0, col, HeadingNavy);
}
