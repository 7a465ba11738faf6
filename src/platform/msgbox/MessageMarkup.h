#pragma once
// The message mark-up: a message is one string holding text and tags.
//
//   <b> … <nb>   bold on / off          <br>          line break
//   <i> … <ni>   italics on / off       <bo Caption>  the only button      (result 6)
//   <u> … <nu>   underline on / off     <by Caption>  yes button           (result 6)
//   <ie> error  <ix> refusal/warning    <bn Caption>  no button            (result 7)
//   <iq> question  <ii> notice          <bc Caption>  cancel button        (result 2)
//   <ia> page set-up alert              <lt>          a literal '<'
//
// Tags may stand anywhere; callers often compose a message from several
// literals, so a tag opened in one literal may be closed in the next: the
// parser always works on the whole composed string. Tag words are lower case.
// A '<' that does not start one of the tags above (an unknown word, a missing
// '>', a formatting or icon tag with an argument, a button tag without a
// caption) is ordinary text and shown as written. An '&' in a caption marks
// the next letter as the access key ("&&" is a literal '&'); '&' in the text
// itself is shown as written.
//
// Text that comes from data, files or paths (an exam code, a folder, an error
// description) goes into a message through escapeMarkup(), so that it is shown
// as written and can add no button, icon or emphasis.
#include <QList>
#include <QString>

namespace msgbox {

// The button results the box returns.
inline constexpr int ResultYes = 6;
inline constexpr int ResultNo = 7;
inline constexpr int ResultCancel = 2;

enum class Icon { None, Error, Refusal, Question, Notice, Alert };   // ie ix iq ii ia

enum class ButtonRole { Yes, No, Cancel, Single };                  // by bn bc bo

struct Run
{
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool lineBreak = false;   // a <br>; text is empty then

    bool operator==(const Run&) const = default;
};

struct Button
{
    ButtonRole role = ButtonRole::Single;
    QString caption;          // as written, with its '&'

    int result() const;                  // 6, 7 or 2; the single button gives 6
    QString displayCaption() const;      // without the access-key marker

    bool operator==(const Button&) const = default;
};

struct Message
{
    QList<Run> runs;          // text runs in order; neighbours of equal style are merged
    Icon icon = Icon::None;   // the last icon tag of the text wins
    QList<Button> buttons;    // one per role (a repeated tag replaces the caption), in the
                              // order yes, no, cancel, single

    bool hasButton(ButtonRole role) const;
    // The buttons the box shows: the tagged ones, or one closing button
    // ("Đó&ng") for a text without button tags.
    QList<Button> effectiveButtons() const;
    // What closing the box by Escape or by its title-bar button returns:
    // 2 when there is a cancel button, else 7 when there is a no button, else
    // the result of the first button shown (6).
    int escapeResult() const;
    // The text without mark-up; line breaks as '\n'.
    QString plainText() const;
    // The text as Qt rich text for a QLabel: every character of the message
    // escaped, runs wrapped in <b>/<i>/<u>, blanks and newlines kept.
    QString html() const;
};

Message parseMarkup(const QString& markup);

// The text as mark-up that shows it as written: every '<' becomes "<lt>".
// Escape a value on its own, after any change of case (tag words are lower
// case), before it is joined with the message's own tags.
QString escapeMarkup(const QString& text);

// The caption without its access-key marker ("Đó&ng" → "Đóng", "A&&B" → "A&B").
QString stripAccessKey(const QString& caption);
// The letter after the first single '&', null when none.
QChar accessKeyOf(const QString& caption);

} // namespace msgbox
