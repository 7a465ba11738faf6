/*
 * Builds a modal dialog from one marked-up message. parseMarkup turns the markup into a
 * msgbox::Message; its html() fills a word-wrapped rich-text label beside an optional standard
 * icon, and its effectiveButtons() become a centred row of push buttons. Each button ends the
 * dialog with its own result, while Escape and the title-bar close go through reject() to the
 * message's escape result. button() finds a button afterwards by the role stored on it, and Show()
 * builds, runs and discards one box on the stack.
 */
#include "platform/msgbox/MarkupMessageBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString objectNameFor(msgbox::ButtonRole role)
{
    switch (role) {
    case msgbox::ButtonRole::Yes: return u"cmdYes"_s;
    case msgbox::ButtonRole::No: return u"cmdNo"_s;
    case msgbox::ButtonRole::Cancel: return u"cmdCancel"_s;
    // The single button has no case of its own, so it falls out of the switch and takes the
    // cmdClose name.
    case msgbox::ButtonRole::Single: break;
    }
    return u"cmdClose"_s;
}

QIcon iconFor(msgbox::Icon icon, QStyle* style)
{
    switch (icon) {
    case msgbox::Icon::Error: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    // Refusal and Alert both show the style's warning icon.
    case msgbox::Icon::Refusal:
    case msgbox::Icon::Alert: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case msgbox::Icon::Question: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case msgbox::Icon::Notice: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    // None gives a null icon, but the constructor adds no icon label in that case anyway.
    case msgbox::Icon::None: break;
    }
    return {};
}

} // namespace

MarkupMessageBox::MarkupMessageBox(const QString& title, const QString& markup, QWidget* parent)
    : QDialog(parent)
    , m_message(msgbox::parseMarkup(markup))
{
    setObjectName(u"MarkupMessageBox"_s);
    setWindowTitle(title);
    setModal(true);
    setSizeGripEnabled(false);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    if (m_message.icon != msgbox::Icon::None) {
        auto* icon = new QLabel(this);
        icon->setObjectName(u"lblIcon"_s);
        // The pixmap is drawn at the style's message-box icon size, so the icon matches the
        // platform's own message boxes.
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(iconFor(m_message.icon, style()).pixmap(extent, extent));
        icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        top->addWidget(icon, 0, Qt::AlignTop);
    }
    m_text = new QLabel(this);
    m_text->setObjectName(u"lblMessage"_s);
    m_text->setTextFormat(Qt::RichText);
    m_text->setText(m_message.html());
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label is as wide as its longest line, up to two thirds of the
    // screen: a wrapped label left to the layout comes out narrow and tall,
    // and breaks lines that would have fitted ("hợp lệ" over a lone "!").
    QTextDocument measure;
    measure.setDefaultFont(m_text->font());
    measure.setHtml(m_text->text());
    measure.setDocumentMargin(0);
    // Without a parent the primary screen sets the limit, and with no screen at all the limit is a
    // flat 640 pixels.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Two thirds of the available width, never less than 420: a 1920-pixel-wide screen allows up
    // to 1280, and a 540-pixel one still allows 420.
    const int widest = screen ? std::max(420, screen->availableGeometry().width() * 2 / 3) : 640;
    // The ideal width is rounded up, gets 2 pixels of slack and is clamped between 260 and the
    // limit; an ideal width of 300.4 gives a minimum of 303.
    m_text->setMinimumWidth(std::clamp(int(std::ceil(measure.idealWidth())) + 2, 260, widest));
    top->addWidget(m_text, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    bool first = true;
    for (const auto& b : m_message.effectiveButtons()) {
        auto* button = new QPushButton(b.caption, this);   // '&' marks the access key
        button->setObjectName(objectNameFor(b.role));
        // button() finds buttons by this stored role rather than by caption or object name.
        button->setProperty("markupRole", int(b.role));
        // The result is copied into the lambda by value, so each button ends the dialog with its
        // own code.
        const int result = b.result();
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        // Only the first button in the effective order becomes the default and takes the focus, so
        // Enter presses it.
        if (first) {
            button->setDefault(true);
            button->setFocus();
            first = false;
        }
        m_buttons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(row);
    // With a fixed size constraint the dialog is always exactly its layout's size hint and cannot
    // be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton* MarkupMessageBox::button(msgbox::ButtonRole role) const
{
    // This is a linear search that returns the first button whose role matches.
    for (auto* b : m_buttons)
        if (b->property("markupRole").toInt() == int(role))
            return b;
    return nullptr;
}

void MarkupMessageBox::reject()
{
    // Without this override QDialog::reject would return QDialog::Rejected (0) instead of the
    // message's own escape result.
    done(m_message.escapeResult());
}

int MarkupMessageBox::Show(const QString& title, const QString& markup, QWidget* owner)
{
    // The box lives on the stack; exec() blocks in a local event loop until a button or Escape
    // ends it.
    MarkupMessageBox box(title, markup, owner);
    return box.exec();
}
