/*
 * Builds the hyperlink control around one child label. The constructor styles the label, filters
 * its mouse presses and sets the three properties to their defaults through the same setters the
 * host's store uses. Each setter adds its property name to m_changed, which the constructor and
 * writeProperties clear, so changedProperties lists only what was set since the last save. A left
 * press on the label runs openAddress, which emits GoToURL with a copy of the address and opens it
 * unless a handler cancelled.
 */
#include "mainwin/URLLink.h"

#include "platform/dialogs/Shell.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

URLLink::URLLink(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"URLLink"_s);
    lblURL = new QLabel(this);
    lblURL->setObjectName(u"lblURL"_s);
    QFont f = lblURL->font();
    f.setPointSizeF(8.25);
    f.setUnderline(true);
    lblURL->setFont(f);
    QPalette p = lblURL->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    lblURL->setPalette(p);
    lblURL->setCursor(Qt::PointingHandCursor);
    // Presses land on the label rather than on this widget, so eventFilter is where they are
    // taken.
    lblURL->installEventFilter(this);
    initProperties();
    // initProperties went through the setters, which marked all three properties as changed;
    // clearing here makes a new control start with nothing changed.
    m_changed.clear();
}

QString URLLink::DefaultAddress()
{
    return u"www.kalvoro.example"_s;
}

QString URLLink::Text() const
{
    return lblURL->text();
}

void URLLink::setText(const QString& text)
{
    lblURL->setText(text);
    // The label sits in the top-left corner, as large as its text.
    lblURL->move(0, 0);
    // sizeHint returns this size, so updateGeometry lets the layout fit the control to the new
    // text.
    lblURL->resize(lblURL->fontMetrics().size(Qt::TextSingleLine, text));
    updateGeometry();
    propertyChanged(u"Text"_s);
}

void URLLink::setURL(const QString& url)
{
    m_url = url;
    refreshToolTip();
    propertyChanged(u"URL"_s);
}

void URLLink::setShowToolTip(bool show)
{
    m_showToolTip = show;
    refreshToolTip();
    propertyChanged(u"ShowToolTip"_s);
}

void URLLink::initProperties()
{
    setText(DefaultAddress());
    setURL(DefaultAddress());
    setShowToolTip(false);
}

void URLLink::readProperties(const QVariantMap& store)
{
    const QVariant text = store.value(u"Text"_s, DefaultAddress());
    const QVariant url = store.value(u"URL"_s, DefaultAddress());
    const QVariant tip = store.value(u"ShowToolTip"_s, false);
    // If even one value cannot convert, all three properties go back to their defaults, including
    // those that could be read.
    if (!text.canConvert<QString>() || !url.canConvert<QString>() || !tip.canConvert<bool>()) {
        initProperties();
        return;
    }
    setText(text.toString());
    setURL(url.toString());
    setShowToolTip(tip.toBool());
}

QVariantMap URLLink::writeProperties() const
{
    QVariantMap store;
    // Only values that differ from the defaults are stored, so a control left at its defaults
    // writes an empty map and readProperties fills each absent key back in.
    if (Text() != DefaultAddress())
        store.insert(u"Text"_s, Text());
    if (m_url != DefaultAddress())
        store.insert(u"URL"_s, m_url);
    if (m_showToolTip)
        store.insert(u"ShowToolTip"_s, true);
    // The method is const for the host, so the change list is cleared through a cast.
    const_cast<URLLink*>(this)->m_changed.clear();
    return store;
}

QSize URLLink::sizeHint() const
{
    return lblURL->size();
}

void URLLink::refreshToolTip()
{
    // An empty tooltip shows none, which is why both setURL and setShowToolTip call this.
    lblURL->setToolTip(m_showToolTip ? m_url : QString());
}

void URLLink::propertyChanged(const QString& name)
{
    if (!m_changed.contains(name))
        m_changed.append(name);
}

bool URLLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblURL && event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            openAddress();
        // Every press on the label is consumed, whatever the button, but only the left button
        // opens the address.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void URLLink::openAddress()
{
    QString address = m_url;
    bool cancel = false;
    // address and cancel are passed by reference, so only handlers that run inside this emit can
    // change them before the next line reads cancel.
    emit GoToURL(address, cancel);
    if (cancel)
        return;
    // OpenLink shows the hourglass while the desktop opens the address and
    // reports an address it cannot open in a plain message box.
    dialogs::OpenLink(address);
}
