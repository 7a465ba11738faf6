/*
 * Draws the program's own toolbar pictures as vector shapes, packs them into icons, and chooses
 * between these and the style's pictures. DrawToolbarIcon paints each picture through drawPicture
 * at four sizes and in normal and disabled modes. It uses ink and a translucent accent taken from
 * the palette. ToolbarIcon forwards to it for the help button and to the widget's style otherwise.
 * Nothing is kept between calls.
 */
#include "common/ToolbarPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace {

// Every picture is drawn on a 32-unit square and scaled to the size asked.
void drawPicture(QPainter& p, ToolbarPicture picture, const QColor& ink, const QColor& accent)
{
    // QPainter keeps a copy of the pen, so later width changes to pen take effect only after
    // setPen is called again, as the cases below do.
    QPen pen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (picture) {
    case ToolbarPicture::Padlock:
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, so 0 to 180 × 16 is the upper half of the ellipse.
        // The two short lines extend that curve down into the body.
        p.drawArc(QRectF(9, 4, 14, 16), 0, 180 * 16);
        p.drawLine(QPointF(9, 12), QPointF(9, 15));
        p.drawLine(QPointF(23, 12), QPointF(23, 15));
        // The body is drawn after the curve and its lines, so its fill covers their lower ends.
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(6, 14, 20, 15), 2, 2);
        p.setBrush(ink);
        p.drawEllipse(QPointF(16, 20.5), 1.5, 1.5);
        p.drawLine(QPointF(16, 21), QPointF(16, 25));
        break;
    case ToolbarPicture::Magnifier:
        p.setBrush(accent);
        // The circle around (13, 13) with radius 8.5 ends near (19, 19), where the thicker handle
        // line starts.
        p.drawEllipse(QPointF(13, 13), 8.5, 8.5);
        pen.setWidthF(4.5);
        p.setPen(pen);
        p.drawLine(QPointF(19.5, 19.5), QPointF(27, 27));
        break;
    case ToolbarPicture::Pencil: {
        p.setBrush(accent);
        QPainterPath body;
        body.moveTo(22, 4);
        body.lineTo(28, 10);
        body.lineTo(11, 27);
        body.lineTo(4, 28);
        body.lineTo(5, 21);
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(QPointF(18, 8), QPointF(24, 14));
        p.drawLine(QPointF(5, 21), QPointF(11, 27));
        break;
    }
    case ToolbarPicture::Sigma: {
        p.setBrush(Qt::NoBrush);
        pen.setWidthF(3);
        p.setPen(pen);
        // The path is left open and unfilled, so the pen draws the strokes without joining the two
        // ends.
        QPainterPath sigma;
        sigma.moveTo(25, 8);
        sigma.lineTo(25, 5);
        sigma.lineTo(7, 5);
        sigma.lineTo(17, 16);
        sigma.lineTo(7, 27);
        sigma.lineTo(25, 27);
        sigma.lineTo(25, 24);
        p.drawPath(sigma);
        break;
    }
    case ToolbarPicture::Help: {
        p.setBrush(accent);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        pen.setWidthF(3.2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath hook;
        hook.moveTo(11.5, 12.5);
        hook.cubicTo(11.5, 6.5, 21, 6.5, 20.5, 12);
        hook.cubicTo(20.2, 15.5, 16, 15.5, 16, 19.5);
        p.drawPath(hook);
        // NoPen makes the dot a filled disc with no outline widening it.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(16, 24.5), 2, 2);
        break;
    }
    case ToolbarPicture::Printer:
        // The paper going in at the top, the body, the printed sheet below.
        pen.setWidthF(2);
        p.setPen(pen);
        // Shapes are painted in order, so the white sheet drawn last hides the lower part of the
        // accent body.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 9));
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(3, 11, 26, 12), 2.5, 2.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 18, 16, 11));
        p.drawLine(QPointF(11, 22), QPointF(21, 22));
        p.drawLine(QPointF(11, 25.5), QPointF(18, 25.5));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(24.5, 15), 1.3, 1.3);
        break;
    }
}

} // namespace

QIcon DrawToolbarIcon(ToolbarPicture picture, const QPalette& palette)
{
    QIcon icon;
    // Four sizes times two modes gives eight pixmaps, so the icon has a drawing ready at each of
    // these sizes instead of rescaling one.
    for (const int size : {16, 24, 32, 48}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
            QColor accent = palette.color(group, QPalette::Highlight);
            // Disabled pictures take the Disabled colour group and a fainter accent, alpha 60
            // against 110.
            accent.setAlpha(mode == QIcon::Disabled ? 60 : 110);
            QPixmap pixmap(size, size);
            // A new QPixmap's content is undefined, so it is cleared to transparent before
            // drawing.
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            // At 24 pixels the scale is 0.75, so the 32-unit drawing fills the pixmap exactly.
            p.scale(size / 32.0, size / 32.0);
            drawPicture(p, picture, palette.color(group, QPalette::WindowText), accent);
            // The painter is ended before the pixmap is added, so the painting is complete when
            // the icon takes it.
            p.end();
            icon.addPixmap(pixmap, mode);
        }
    }
    return icon;
}

QIcon ToolbarIcon(QStyle::StandardPixmap picture, const QWidget* widget)
{
    if (picture == QStyle::SP_DialogHelpButton)
        return DrawToolbarIcon(ToolbarPicture::Help, widget->palette());
    // The widget is passed so the style can choose its picture for that widget.
    return widget->style()->standardIcon(picture, nullptr, widget);
}
