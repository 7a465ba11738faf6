/*
 * Builds one label for each credit line on the picture, queues the labels below its bottom edge,
 * and then lets two timers animate the window. The 50 ms tick moves each label to its entry in
 * m_start and then lowers that entry. The 100 ms tick records the dots in m_drawn, moves them on
 * and asks the picture to repaint. The event filter paints the recorded points, so the dots shown
 * are one step behind the dots' state. ShowModal runs the instance that Forms::get returns,
 * centred on its screen, and unloads it once it closes.
 */
#include "mainwin/frmGroupBrv.h"

#include "platform/forms/Forms.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A uniform double in [0, 1) from the global generator; every dot position and speed below scales
// it.
double rnd()
{
    return QRandomGenerator::global()->generateDouble();
}

// The credit lines in order: a role heading followed by its people.
struct CreditLine
{
    bool heading;
    const char16_t* text;
};

// Entry i becomes myLabel[i], so the order here is the order in which the lines scroll.
constexpr CreditLine Credits[frmGroupBrv::LabelCount] = {
    {true, u"Tessarin"},
    {false, u"Phần mềm quản lý thi"},
    {true, u"Chủ nhiệm dự án"},
    {false, u"Nguyễn Văn An"},
    {true, u"Phân tích nghiệp vụ"},
    {false, u"Trần Thị Bình"},
    {false, u"Lê Minh Châu"},
    {true, u"Thiết kế"},
    {false, u"Phạm Quốc Dũng"},
    {false, u"Hoàng Thu Hà"},
    {true, u"Lập trình"},
    {false, u"Vũ Đức Giang"},
    {false, u"Đặng Thanh Hải"},
    {false, u"Bùi Ngọc Khánh"},
    {false, u"Đỗ Hữu Lâm"},
    {true, u"Cơ sở dữ liệu"},
    {false, u"Ngô Bảo Minh"},
    {false, u"Dương Thị Nga"},
    {true, u"Kiểm thử"},
    {false, u"Lý Văn Phúc"},
    {false, u"Mai Thị Quỳnh"},
    {false, u"Trịnh Công Sơn"},
    {true, u"Tài liệu hướng dẫn"},
    {false, u"Phan Thị Thảo"},
    {false, u"Cao Minh Tuấn"},
    {true, u"Hỗ trợ khách hàng"},
    {false, u"Hồ Thị Uyên"},
    {false, u"Lương Văn Việt"},
    {true, u"Tư vấn chuyên môn"},
    {false, u"Các thầy cô giáo"},
    {true, u"Cảm ơn"},
    {false, u"Kalvoro"},
};

} // namespace

frmGroupBrv::frmGroupBrv(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setupUi(this);
    // A .ui font has whole points only: the window's 9.75-point font, which
    // the headings use, and the 8.25-point font of the names are set here.
    QFont windowFont = font();
    // The names' font copies this one and changes only the size, so names are bold as well.
    windowFont.setPointSizeF(9.75);
    windowFont.setBold(true);
    setFont(windowFont);
    // The filter paints the dots on the picture and closes the window on a press on it.
    picScroll->installEventFilter(this);

    QFont entryFont = windowFont;
    entryFont.setPointSizeF(8.25);
    for (int i = 0; i < LabelCount; ++i) {
        // Parented to the picture, so each label's position is in picture coordinates.
        auto* l = new QLabel(QString::fromUtf16(Credits[i].text), picScroll);
        l->setObjectName(u"myLabel_"_s + QString::number(i));
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setFont(Credits[i].heading ? windowFont : entryFont);
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, Credits[i].heading ? QColor(0x00, 0xFF, 0x00)
                                                             : QColor(0x00, 0xFF, 0xFF));
        l->setPalette(lp);
        // Sizes the label to its text; the centring below and the stacking in StartLabelScroll use
        // that width and height.
        l->adjustSize();
        l->installEventFilter(this);
        myLabel.append(l);
    }

    tmrScroll = new QTimer(this);
    tmrScroll->setObjectName(u"tmrScroll"_s);
    tmrScroll->setInterval(50);
    connect(tmrScroll, &QTimer::timeout, this, &frmGroupBrv::tmrScroll_Timer);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &frmGroupBrv::Timer1_Timer);

    // Read once: lines wrap and dots fall within this size, whatever the picture measures later.
    m_w = picScroll->width();
    m_h = picScroll->height();
    for (QLabel* l : myLabel)
        l->move((m_w - l->width()) / 2, m_h);
    StartLabelScroll();
    StartDotFall();
}

void frmGroupBrv::ShowModal(QWidget* owner)
{
    frmGroupBrv* w = Forms::get<frmGroupBrv>();
    if (owner && w->parentWidget() != owner)
        w->setParent(owner, w->windowFlags());
    if (QScreen* s = w->screen())
        w->move(s->availableGeometry().center() - w->rect().center());
    w->exec();
    Forms::unload(w);
}

void frmGroupBrv::StartLabelScroll()
{
    // The lines queue one after another below the bottom edge, in order;
    // the first starts one line height below it.
    tmrScroll->start();
    m_start.clear();
    // With labels 20 pixels high and m_h 600, the starts are 620, 640, 660 and so on.
    int b = myLabel.at(0)->height();
    for (QLabel* l : myLabel) {
        m_start.append(m_h + b);
        b += l->height();
    }
}

void frmGroupBrv::StartDotFall()
{
    m_dots.clear();
    for (int i = 0; i < DotCount; ++i) {
        Dot d;
        // x falls in 1..m_w+1, y in 0..16 and speed in 1..16 pixels a tick.
        d.x = qRound(rnd() * m_w + 1);
        d.y = qRound(rnd() * 16);
        d.speed = qRound(rnd() * 15 + 1);
        m_dots.append(d);
    }
    Timer1->start();
}

void frmGroupBrv::tmrScroll_Timer()
{
    for (int i = 0; i < myLabel.size(); ++i) {
        QLabel* l = myLabel.at(i);
        // The label moves before its start is lowered. A start at -30 still moves once more to -30
        // and becomes -32, which is below -30, so it restarts at m_h.
        l->move(l->x(), m_start.at(i));
        m_start[i] -= 2;
        if (m_start.at(i) < -30)
            m_start[i] = m_h;
    }
}

void frmGroupBrv::Timer1_Timer()
{
    m_drawn.clear();
    for (Dot& d : m_dots) {
        // The point is recorded before the fall, so the next paint shows where the dot was, not
        // where it now is.
        m_drawn.append(QPoint(d.x, d.y));
        d.y += d.speed;
        if (d.y > m_h) {
            // A restarted dot keeps its speed and takes x in 0..m_w.
            d.x = qRound(rnd() * m_w);
            d.y = 7;
        }
    }
    picScroll->update();
}

void frmGroupBrv::keyPressEvent(QKeyEvent*)
{
    close();
}

void frmGroupBrv::mousePressEvent(QMouseEvent*)
{
    close();
}

bool frmGroupBrv::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == picScroll) {
        // The dots over the picture's black background.
        QPainter p(picScroll);
        // Returning true below keeps the picture's own paint handler from running for this event.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::white);
        p.setBrush(Qt::white);
        for (const QPoint& d : m_drawn)
            p.drawEllipse(d, 1, 1);
        return true;
    }
    // Presses on the picture and on any label close the window as well; presses on the dialog
    // itself reach mousePressEvent.
    if (event->type() == QEvent::MouseButtonPress && watched != this) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmGroupBrv::closeEvent(QCloseEvent* event)
{
    // Stopping both timers means no tick moves a label or repaints after the window has closed.
    tmrScroll->stop();
    Timer1->stop();
    QDialog::closeEvent(event);
}
