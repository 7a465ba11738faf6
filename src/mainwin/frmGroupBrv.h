#pragma once
// The credits window: the credit lines scroll upwards over a black picture
// while white dots fall, driven by two repeating timers (50 ms for the
// lines, 100 ms for the dots). A click or a key press closes it.
//
// The window and its picture are laid out in frmGroupBrv.ui: the picture is
// taller than the window and sits above its top edge, so it has a place,
// not a layout. The credit lines are made from the credits list and moved
// by the timer.
#include "ui_frmGroupBrv.h"

#include <QDialog>
#include <QList>
#include <QPoint>

class QLabel;
class QTimer;

class frmGroupBrv : public QDialog, public Ui::frmGroupBrv
{
    Q_OBJECT

public:
    explicit frmGroupBrv(QWidget* parent = nullptr);

    static void ShowModal(QWidget* owner);

    // One tick of each timer: the lines move 2 pixels up (a line that has
    // left the top by more than 30 pixels starts again at the bottom edge);
    // the dots are drawn where they are and then fall by their speed (a dot
    // past the bottom starts again near the top at a new place).
    void tmrScroll_Timer();
    void Timer1_Timer();

    static constexpr int LabelCount = 32;
    static constexpr int DotCount = 51;

    QList<QLabel*> myLabel;   // myLabel_0 … myLabel_31
    QTimer* tmrScroll = nullptr;
    QTimer* Timer1 = nullptr;

    struct Dot
    {
        int x = 0;
        int y = 0;
        int speed = 1;
    };
    const QList<Dot>& dots() const { return m_dots; }
    const QList<QPoint>& drawnDots() const { return m_drawn; }
    const QList<int>& labelStarts() const { return m_start; }
    int pictureHeight() const { return m_h; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartLabelScroll();
    void StartDotFall();

    int m_w = 0;
    int m_h = 0;
    QList<int> m_start;
    QList<Dot> m_dots;
    QList<QPoint> m_drawn;   // where the dots were drawn on the last tick
};
