// The message mark-up: any text parses; the message it gives is whole, and
// the same text escaped is shown as written.
#include "platform/msgbox/MessageMarkup.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString markup = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const msgbox::Message message = msgbox::parseMarkup(markup);

    // the rich text escapes every '<' the message holds: the only tags are the box's own
    const QString html = message.html();
    for (qsizetype i = html.indexOf(u'<'); i >= 0; i = html.indexOf(u'<', i + 1)) {
        const QStringView rest = QStringView(html).mid(i);
        check(rest.startsWith(u"<b>") || rest.startsWith(u"</b>") || rest.startsWith(u"<i>")
              || rest.startsWith(u"</i>") || rest.startsWith(u"<u>") || rest.startsWith(u"</u>")
              || rest.startsWith(u"<br>") || rest.startsWith(u"<p style=\"white-space:pre-wrap\">")
              || rest == u"</p>");
    }
    message.plainText();

    const QList<msgbox::Button> buttons = message.effectiveButtons();
    check(!buttons.isEmpty());
    for (const msgbox::Button& button : buttons) {
        const int result = button.result();
        check(result == msgbox::ResultYes || result == msgbox::ResultNo || result == msgbox::ResultCancel);
        button.displayCaption();
        button.accessKey();
    }
    const int escape = message.escapeResult();
    check(escape == msgbox::ResultYes || escape == msgbox::ResultNo || escape == msgbox::ResultCancel);

    msgbox::stripAccessKey(markup);
    msgbox::accessKeyOf(markup);

    // the same text escaped is shown as written and adds nothing to the message around it
    const msgbox::Message escaped = msgbox::parseMarkup(msgbox::escapeMarkup(markup));
    check(escaped.plainText() == markup && escaped.buttons.isEmpty() && escaped.icon == msgbox::Icon::None);
    for (const msgbox::Run& run : escaped.runs)
        check(!run.bold && !run.italic && !run.underline && !run.lineBreak);
    const msgbox::Message framed =
        msgbox::parseMarkup(u"<b>"_s + msgbox::escapeMarkup(markup) + u"<nb><iq><bo &Đồng ý>"_s);
    check(framed.plainText() == markup && framed.icon == msgbox::Icon::Question && framed.buttons.size() == 1
          && framed.buttons.first().caption == u"&Đồng ý"_s);
    return 0;
}
