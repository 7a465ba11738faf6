#pragma once
// A hyperlink control: an underlined blue text that opens an address with the
// desktop's handler when the left mouse button is pressed on it.
//
// Before the address is opened the control emits GoToURL with a copy of the
// address and a cancel flag; a handler connected directly may change the
// copy or set the flag to keep the address from being opened.
//
// The three properties are kept by the host window's property store as a
// map under the keys "Text", "URL" and "ShowToolTip" (readProperties /
// writeProperties); a value equal to its default need not be stored.
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QLabel;

class URLLink : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(QString URL READ URL WRITE setURL)
    Q_PROPERTY(bool ShowToolTip READ ShowToolTip WRITE setShowToolTip)

public:
    explicit URLLink(QWidget* parent = nullptr);

    // The address a new control shows and opens.
    static QString DefaultAddress();

    QString Text() const;
    void setText(const QString& text);
    QString URL() const { return m_url; }
    void setURL(const QString& url);
    bool ShowToolTip() const { return m_showToolTip; }
    void setShowToolTip(bool show);

    // Properties from the host's store; an absent key takes its default, a
    // store that cannot be read gives the defaults of a new control.
    void readProperties(const QVariantMap& store);
    QVariantMap writeProperties() const;
    // Which properties were set since the last writeProperties().
    QStringList changedProperties() const { return m_changed; }

    QSize sizeHint() const override;

    QLabel* lblURL = nullptr;

signals:
    // Raised before the address is opened; handlers connected directly may
    // change the address or set cancel.
    void GoToURL(QString& url, bool& cancel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initProperties();
    void refreshToolTip();
    void propertyChanged(const QString& name);
    void openAddress();

    QString m_url;
    bool m_showToolTip = false;
    QStringList m_changed;
};
