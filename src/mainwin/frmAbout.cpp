/*
 * Draws the program's picture and logo with QPainter and runs the borderless splash and version
 * dialog. The constructor paints the picture once, at the size the .ui gives the window, and keeps
 * it in m_picture. paintEvent copies that pixmap on each paint and draws the two-line build
 * read-out over it. ShowModal takes the form registry's instance, centres it, runs it modally and
 * unloads it once a key or mouse press has closed it.
 */
#include "mainwin/frmAbout.h"

#include "platform/forms/Forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// Twips become pixels at a fixed 15 per pixel, that is 1440 per inch at 96 pixels per inch, not at
// the screen's real resolution.
constexpr double TwipsPerPixel = 15.0;

int twips(double t)
{
    // Rounded to the nearest pixel: twips(200) is 200 / 15 = 13.33, which gives 13.
    return qRound(t / TwipsPerPixel);
}

} // namespace

QPixmap TessarinLogo(int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The rounded square keeps a 4% margin on each side; every coordinate below is a fraction of
    // side, so the logo scales to any size.
    const QRectF r(side * 0.04, side * 0.04, side * 0.92, side * 0.92);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0x1F, 0x5F, 0xB4));
    g.setColorAt(1, QColor(0x0B, 0x2C, 0x5E));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, side * 0.18, side * 0.18);
    // A ticked answer sheet: three lines and a check mark.
    p.setPen(QPen(QColor(0xE8, 0xF0, 0xFA), side * 0.06, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // The three lines lie at 30%, 46% and 62% of the height.
        const double y = side * (0.30 + 0.16 * i);
        p.drawLine(QPointF(side * 0.22, y), QPointF(side * 0.50, y));
    }
    QPainterPath tick;
    tick.moveTo(side * 0.56, side * 0.50);
    tick.lineTo(side * 0.66, side * 0.62);
    tick.lineTo(side * 0.82, side * 0.32);
    p.setPen(QPen(QColor(0xF4, 0xC4, 0x30), side * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return pm;
}

QPixmap TessarinPicture(const QSize& size)
{
    // No transparent fill is needed here: the gradient below covers every pixel.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    g.setColorAt(0.55, QColor(0xDD, 0xEA, 0xF8));
    g.setColorAt(1, QColor(0x9C, 0xBD, 0xE6));
    p.fillRect(pm.rect(), g);

    const int w = size.width();
    const int h = size.height();
    // The layout is in fractions of the height: for a window 400 pixels high the logo is 100
    // pixels square with its top at 88, and the title band starts at 200 and is 66 high.
    const int logo = h / 4;
    p.drawPixmap((w - logo) / 2, h * 22 / 100, TessarinLogo(logo));

    QFont title = QApplication::font();
    title.setPixelSize(h / 8);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x0B, 0x2C, 0x5E));
    const QRect titleRect(0, h * 50 / 100, w, h / 6);
    p.drawText(titleRect, Qt::AlignCenter, u"Tessarin"_s);

    QFont sub = QApplication::font();
    // The subtitle is never smaller than 10 pixels, however small the picture.
    sub.setPixelSize(qMax(10, h / 26));
    p.setFont(sub);
    p.setPen(QColor(0x24, 0x3B, 0x5C));
    p.drawText(QRect(0, h * 66 / 100, w, h / 12), Qt::AlignCenter,
               u"Phần mềm quản lý thi trong nhà trường"_s);

    QFont maker = sub;
    maker.setBold(true);
    p.setFont(maker);
    p.setPen(QColor(0x0B, 0x2C, 0x5E));
    p.drawText(QRect(0, h * 86 / 100, w, h / 12), Qt::AlignCenter, u"Kalvoro"_s);
    return pm;
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setupUi(this);
    m_picture = TessarinPicture(size());
}

void frmAbout::ShowModal(QWidget* owner)
{
    frmAbout* w = Forms::get<frmAbout>();
    // setParent without flags would reset the window flags, so the current ones are passed to keep
    // the dialog frameless.
    if (owner && w->parentWidget() != owner)
        w->setParent(owner, w->windowFlags());
    // Centre on the owner, or on the screen when there is none.
    const QRect area = owner ? owner->frameGeometry()
                             : (w->screen() ? w->screen()->availableGeometry() : QRect());
    if (area.isValid())
        w->move(area.center() - w->rect().center());
    w->exec();
    Forms::unload(w);
}

QStringList frmAbout::BuildReadout(const QString& major, const QString& minor, const QString& revision)
{
    // Example: major 1, minor 305, revision 12 give "Build Version: 1.305.12" and "12 - 05 -
    // 2003".
    return {u"Build Version: "_s + major + u'.' + minor + u'.' + revision,
            revision + u" - "_s + minor.right(2) + u" - 200"_s + minor.left(1)};
}

QStringList frmAbout::BuildReadout()
{
    QStringList parts = QCoreApplication::applicationVersion().split(u'.');
    // A version with fewer than three parts is padded with zeros, so "2" reads as 2.0.0.
    while (parts.size() < 3)
        parts.append(u"0"_s);
    return BuildReadout(parts.at(0), parts.at(1), parts.at(2));
}

void frmAbout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
    // The read-out in the window's own font and text colour: line 1 ends
    // 200 twips from the right edge, line 2 is centred under it.
    const QStringList lines = BuildReadout();
    const QFontMetrics fm(font());
    const int w1 = fm.horizontalAdvance(lines.at(0));
    const int w2 = fm.horizontalAdvance(lines.at(1));
    const int left = width() - w1 - twips(200);
    const int top = twips(200);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(left, top + fm.ascent(), lines.at(0));
    p.drawText(left + (w1 - w2) / 2, top + fm.lineSpacing() + fm.ascent(), lines.at(1));
}

void frmAbout::keyPressEvent(QKeyEvent*)
{
    // Any key closes the dialog, not only Escape, because QDialog's own key handling is never
    // called.
    close();
}

void frmAbout::mousePressEvent(QMouseEvent*)
{
    close();
}
