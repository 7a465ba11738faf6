/*
 * Turns a message's mark-up string into a Message made of styled text runs, an icon and buttons,
 * and turns a Message back into plain text or Qt rich text. parseMarkup runs a one-shot Parser
 * over the whole string. Each '<' that opens a known tag changes the current style, icon or
 * buttons. Every other character collects in a pending buffer, and flush() turns that buffer into
 * a run when the style changes, a break comes or the text ends. The Message helpers decide which
 * buttons show, what Escape returns and how runs render; the access-key helpers handle the '&'
 * marker in captions.
 */
#include "platform/msgbox/MessageMarkup.h"

using namespace Qt::StringLiterals;

namespace msgbox {

namespace {

class Parser
{
public:
    Message parse(const QString& s)
    {
        qsizetype i = 0;
        const qsizetype n = s.size();
        while (i < n) {
            // A '<' is read as a tag only when a '>' follows and no other '<' lies between them:
            // in "a <<b>" the first '<' stays text and the second opens <b>.
            if (s.at(i) == u'<') {
                const qsizetype close = s.indexOf(u'>', i + 1);
                if (close > i) {
                    const QString inner = s.mid(i + 1, close - i - 1);
                    if (!inner.contains(u'<') && applyTag(inner)) {
                        i = close + 1;
                        continue;
                    }
                }
            }
            // Anything not consumed as a tag, including a rejected '<', joins the pending text and
            // takes the style that is current when it is flushed.
            m_pending.append(s.at(i));
            ++i;
        }
        // The final flush turns trailing text into a run; m_message is moved out, so one Parser
        // serves one parse only.
        flush();
        return std::move(m_message);
    }

private:
    bool applyTag(const QString& inner)
    {
        const qsizetype blank = inner.indexOf(u' ');
        const QString word = blank < 0 ? inner : inner.left(blank);
        // A tag without a blank can only be a formatting, break, icon or <lt> tag, and a tag with
        // a blank can only be a button, so "<b x>" is rejected and shown as text.
        if (blank < 0) {
            if (word == u"b") return setStyle(m_bold, true);
            if (word == u"nb") return setStyle(m_bold, false);
            if (word == u"i") return setStyle(m_italic, true);
            if (word == u"ni") return setStyle(m_italic, false);
            if (word == u"u") return setStyle(m_underline, true);
            if (word == u"nu") return setStyle(m_underline, false);
            if (word == u"br") {
                // Pending text is flushed before the break run so it keeps its place, and flush()
                // never merges text into a lineBreak run.
                flush();
                Run run;
                run.lineBreak = true;
                m_message.runs.append(run);
                return true;
            }
            if (word == u"ie") return setIcon(Icon::Error);
            if (word == u"ix") return setIcon(Icon::Refusal);
            if (word == u"iq") return setIcon(Icon::Question);
            if (word == u"ii") return setIcon(Icon::Notice);
            if (word == u"ia") return setIcon(Icon::Alert);
            if (word == u"lt") {
                m_pending.append(u'<');
                return true;
            }
            return false;
        }
        // The caption is trimmed, so "<by  >" has an empty caption and stays text.
        const QString caption = inner.mid(blank + 1).trimmed();
        if (caption.isEmpty())
            return false;
        if (word == u"by") return addButton(ButtonRole::Yes, caption);
        if (word == u"bn") return addButton(ButtonRole::No, caption);
        if (word == u"bc") return addButton(ButtonRole::Cancel, caption);
        if (word == u"bo") return addButton(ButtonRole::Single, caption);
        return false;
    }

    bool setStyle(bool& flag, bool on)
    {
        // Flushing before the flag changes gives the pending text the old style; a tag that
        // repeats the current style changes nothing but still counts as consumed.
        if (flag != on) {
            flush();
            flag = on;
        }
        return true;
    }

    bool setIcon(Icon icon)
    {
        m_message.icon = icon;
        return true;
    }

    bool addButton(ButtonRole role, const QString& caption)
    {
        auto& buttons = m_message.buttons;
        // A repeated role keeps its position and takes the later caption.
        for (auto& b : buttons) {
            if (b.role == role) {
                b.caption = caption;
                return true;
            }
        }
        qsizetype at = 0;
        // The insertion point keeps the list in the enum's declared order (Yes, No, Cancel,
        // Single), whatever order the tags came in.
        while (at < buttons.size() && int(buttons.at(at).role) < int(role))
            ++at;
        buttons.insert(at, Button{role, caption});
        return true;
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        auto& runs = m_message.runs;
        if (!runs.isEmpty()) {
            Run& last = runs.last();
            // Merges into an equally styled last run: in "A<b><nb>B" the <b> flushes "A", the <nb>
            // finds nothing pending, and "B" joins "A" as one plain run "AB".
            if (!last.lineBreak && last.bold == m_bold && last.italic == m_italic
                && last.underline == m_underline) {
                last.text += m_pending;
                m_pending.clear();
                return;
            }
        }
        Run run;
        run.text = m_pending;
        run.bold = m_bold;
        run.italic = m_italic;
        run.underline = m_underline;
        runs.append(run);
        m_pending.clear();
    }

    Message m_message;
    QString m_pending;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
};

} // namespace

Message parseMarkup(const QString& markup)
{
    return Parser().parse(markup);
}

QString escapeMarkup(const QString& text)
{
    QString out = text;
    out.replace(u'<', u"<lt>"_s);
    return out;
}

QString stripAccessKey(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A single '&' is dropped, "&&" keeps one '&', and a trailing '&' is dropped.
        if (caption.at(i) == u'&') {
            if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
                out.append(u'&');
                ++i;
            }
            continue;
        }
        out.append(caption.at(i));
    }
    return out;
}

QChar accessKeyOf(const QString& caption)
{
    // The bound i + 1 < size means a trailing '&' gives no key, and "&&" is skipped as a pair, so
    // "A&&B" gives a null key.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return caption.at(i + 1);
    }
    return QChar();
}

int Button::result() const
{
    switch (role) {
    case ButtonRole::No: return ResultNo;
    case ButtonRole::Cancel: return ResultCancel;
    // Yes and Single both fall through to ResultYes.
    case ButtonRole::Yes:
    case ButtonRole::Single: break;
    }
    return ResultYes;
}

QString Button::displayCaption() const
{
    return stripAccessKey(caption);
}

bool Message::hasButton(ButtonRole role) const
{
    for (const auto& b : buttons)
        if (b.role == role)
            return true;
    return false;
}

QList<Button> Message::effectiveButtons() const
{
    if (!buttons.isEmpty())
        return buttons;
    return {Button{ButtonRole::Single, u"Đó&ng"_s}};
}

int Message::escapeResult() const
{
    // Cancel wins over No: a yes/no/cancel box gives 2, a yes/no box gives 7, and a box with only
    // a yes or single button, or with no tagged button, gives the first shown button's 6.
    if (hasButton(ButtonRole::Cancel))
        return ResultCancel;
    if (hasButton(ButtonRole::No))
        return ResultNo;
    return effectiveButtons().constFirst().result();
}

QString Message::plainText() const
{
    QString out;
    for (const auto& run : runs)
        out += run.lineBreak ? u"\n"_s : run.text;
    return out;
}

QString Message::html() const
{
    // pre-wrap keeps runs of blanks as written.
    QString out = u"<p style=\"white-space:pre-wrap\">"_s;
    for (const auto& run : runs) {
        if (run.lineBreak) {
            out += u"<br>"_s;
            continue;
        }
        // The text is escaped first and then wrapped with underline innermost and bold outermost,
        // so a bold italic run becomes <b><i>text</i></b>.
        QString piece = run.text.toHtmlEscaped();
        if (run.underline)
            piece = u"<u>"_s + piece + u"</u>"_s;
        if (run.italic)
            piece = u"<i>"_s + piece + u"</i>"_s;
        if (run.bold)
            piece = u"<b>"_s + piece + u"</b>"_s;
        out += piece;
    }
    out += u"</p>"_s;
    return out;
}

} // namespace msgbox
