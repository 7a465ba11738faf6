/*
 * Tests the markup parser alone: how text mixed with angle-bracket tags becomes a Message of
 * styled runs, an icon and buttons, and which escape result, access keys, HTML and escaped values
 * follow. Table cases run parseMarkup on each string and compare plain text, icon, buttons and
 * escape result.
 */
#include "platform/msgbox/MessageMarkup.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace msgbox;

namespace {

// One row: the markup, the text left once tags are removed, the icon and buttons expected and the
// expected escapeResult().
struct ParseCase
{
    const char* name;
    QString markup;
    QString plain;
    Icon icon;
    QList<Button> buttons;
    int escape;
};

// Builders for expected buttons, pairing a role with its caption as written, & included.
Button yes(const QString& c) { return {ButtonRole::Yes, c}; }
Button no(const QString& c) { return {ButtonRole::No, c}; }
Button cancel(const QString& c) { return {ButtonRole::Cancel, c}; }
Button single(const QString& c) { return {ButtonRole::Single, c}; }

} // namespace

TEST(MessageMarkup, ParsesTextIconButtonsAndEscapeResult)
{
    // These rows pin down that buttons come out Yes, No, Cancel whatever their markup order; the
    // last icon tag wins; a repeated button tag keeps its last caption; unknown, upper-case,
    // argument-carrying, caption-less or unclosed tags stay text; and a stray < stays text, so
    // <<b>c<nb>> reads <c>.
    const QList<ParseCase> cases = {
        {"error with single button", u"Lỗi khi cập nhật dữ liệu!<bo Đồng ý><ie>"_s,
         u"Lỗi khi cập nhật dữ liệu!"_s, Icon::Error, {single(u"Đồng ý"_s)}, 6},
        {"icon before buttons", u"Xoá nhóm thi này?<iq><by Có><bn Không>"_s,
         u"Xoá nhóm thi này?"_s, Icon::Question, {yes(u"Có"_s), no(u"Không"_s)}, 7},
        {"icon after buttons", u"Xoá nhóm thi này?<by Có><bn Không><iq>"_s,
         u"Xoá nhóm thi này?"_s, Icon::Question, {yes(u"Có"_s), no(u"Không"_s)}, 7},
        {"three buttons", u"Ghi lại?<by &Có><bn &Không><bc &Xem lại><iq>"_s, u"Ghi lại?"_s,
         Icon::Question, {yes(u"&Có"_s), no(u"&Không"_s), cancel(u"&Xem lại"_s)}, 2},
        {"no before yes keeps yes first", u"Tiếp?<bn &Thoát><by &Tiếp tục><ix>"_s, u"Tiếp?"_s,
         Icon::Refusal, {yes(u"&Tiếp tục"_s), no(u"&Thoát"_s)}, 7},
        {"caption with blanks", u"x<by &Bỏ qua><bn &Kiểm tra lại>"_s, u"x"_s, Icon::None,
         {yes(u"&Bỏ qua"_s), no(u"&Kiểm tra lại"_s)}, 7},
        {"notice and alert icons", u"a<ii>b<ia>"_s, u"ab"_s, Icon::Alert, {}, 6},
        {"tags in the middle of the text", u"<b>Chưa mở CSLD trường!<nb><br>Không thể."_s,
         u"Chưa mở CSLD trường!\nKhông thể."_s, Icon::None, {}, 6},
        {"unknown tag shown", u"a<x>b<B>c"_s, u"a<x>b<B>c"_s, Icon::None, {}, 6},
        {"formatting tag with argument shown", u"<b x>y"_s, u"<b x>y"_s, Icon::None, {}, 6},
        {"button tag without caption shown", u"z<bo><bo  >"_s, u"z<bo><bo  >"_s, Icon::None, {}, 6},
        {"unclosed tag shown", u"1 < 2 <br"_s, u"1 < 2 <br"_s, Icon::None, {}, 6},
        {"stray less-than before a tag", u"<<b>c<nb>>"_s, u"<c>"_s, Icon::None, {}, 6},
        {"repeated button tag replaces caption", u"<bo Đóng><bo Thoát>"_s, QString(), Icon::None,
         {single(u"Thoát"_s)}, 6},
        {"yes alone escapes to yes", u"<by Đồng ý>"_s, QString(), Icon::None, {yes(u"Đồng ý"_s)}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Message m = parseMarkup(c.markup);
        EXPECT_EQ(m.plainText(), c.plain);
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(m.buttons, c.buttons);
        EXPECT_EQ(m.escapeResult(), c.escape);
    }
}

// The spliced path stays one run despite slashes and dots; each change of <b>, <i> or <u> starts a
// new run, its flags in that order, so 'tồn' is italic and underlined.
TEST(MessageMarkup, StylesFollowTagsAcrossComposedLiterals)
{
    const QString file = u"D:/Truong/2008.brx"_s;
    const Message m = parseMarkup(u"Tệp <b>"_s + file + u"<nb> <i>không <u>tồn<nu> tại<ni>!"_s);
    ASSERT_EQ(m.runs.size(), 7);
    EXPECT_EQ(m.runs[0], (msgbox::Run{u"Tệp "_s}));
    EXPECT_EQ(m.runs[1], (msgbox::Run{file, true}));
    EXPECT_EQ(m.runs[2], (msgbox::Run{u" "_s}));
    EXPECT_EQ(m.runs[3], (msgbox::Run{u"không "_s, false, true}));
    EXPECT_EQ(m.runs[4], (msgbox::Run{u"tồn"_s, false, true, true}));
    EXPECT_EQ(m.runs[5], (msgbox::Run{u" tại"_s, false, true}));
    EXPECT_EQ(m.runs[6], (msgbox::Run{u"!"_s}));
}

TEST(MessageMarkup, UnbalancedTagsNeitherFailNorLeakEmptyRuns)
{
    // Closing tags with nothing open and a repeated <b> change nothing, so two runs remain and no
    // empty one.
    const Message m = parseMarkup(u"<nb>thực hiện được lệnh này<b>!<b><nb><nb>"_s);
    ASSERT_EQ(m.runs.size(), 2);
    EXPECT_EQ(m.runs[0], (msgbox::Run{u"thực hiện được lệnh này"_s}));
    EXPECT_EQ(m.runs[1], (msgbox::Run{u"!"_s, true}));

    // An unclosed bold carries past the line break, which is a run of its own.
    const Message open = parseMarkup(u"<b>đậm đến hết<br>dòng sau"_s);
    ASSERT_EQ(open.runs.size(), 3);
    EXPECT_TRUE(open.runs[0].bold);
    EXPECT_TRUE(open.runs[1].lineBreak);
    EXPECT_TRUE(open.runs[2].bold);
}

TEST(MessageMarkup, TextWithoutButtonsGetsOneClosingButton)
{
    const Message m = parseMarkup(u"Đang sao lưu dữ liệu...<ii>"_s);
    EXPECT_TRUE(m.buttons.isEmpty());
    ASSERT_EQ(m.effectiveButtons().size(), 1);
    EXPECT_EQ(m.effectiveButtons().first().displayCaption(), u"Đóng"_s);
    EXPECT_EQ(m.escapeResult(), ResultYes);
}

TEST(MessageMarkup, AccessKeys)
{
    struct Case { QString caption; QString shown; QChar key; };
    // & marks the next character, kept in its written case; && shows one &; a trailing & or a
    // caption without & gives a null key.
    const QList<Case> cases = {
        {u"Đó&ng"_s, u"Đóng"_s, u'n'},
        {u"&Đóng"_s, u"Đóng"_s, u'Đ'},
        {u"Đồng ý"_s, u"Đồng ý"_s, QChar()},
        {u"A&&B&c"_s, u"A&Bc"_s, u'c'},
        {u"trailing&"_s, u"trailing"_s, QChar()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(stripAccessKey(c.caption), c.shown);
        EXPECT_EQ(accessKeyOf(c.caption), c.key);
    }
}

TEST(MessageMarkup, HtmlEscapesTheTextAndKeepsBlanks)
{
    // Double blanks survive through the pre-wrap style; <, >, & and double quotes in text are
    // escaped, while <b> becomes real HTML.
    const Message m = parseMarkup(u"a <x> & \"q\"  <b>1 < 2<nb><br>c"_s);
    EXPECT_EQ(m.html(), u"<p style=\"white-space:pre-wrap\">a &lt;x&gt; &amp; &quot;q&quot;  "
                        "<b>1 &lt; 2</b><br>c</p>"_s);
}

// Values from data, files or paths are shown as written, whatever tags they
// hold, and add no button, icon, emphasis or line break.
TEST(MessageMarkup, EscapedValuesAreShownAsWritten)
{
    // Each value goes through escapeMarkup inside bold tags and must come back as the exact middle
    // run; only the surrounding markup supplies the Refusal icon and the one button.
    const QString values[] = {
        u"<b>KT01<nb>"_s,
        u"<bo Xoá><by Có><ie>"_s,
        u"/data/<br>/Exam2026"_s,
        u"KT<"_s,
        u"<lt>"_s,
        u"a<<b>>b"_s,
        u"<"_s,
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        const Message m = parseMarkup(u"Kỳ thi <b>"_s + escapeMarkup(value) + u"<nb> đang mở.<bo Đó&ng><ix>"_s);
        EXPECT_EQ(m.plainText(), u"Kỳ thi "_s + value + u" đang mở."_s);
        ASSERT_EQ(m.runs.size(), 3);
        EXPECT_EQ(m.runs[1], (msgbox::Run{value, true}));
        EXPECT_EQ(m.icon, msgbox::Icon::Refusal);
        ASSERT_EQ(m.buttons.size(), 1);
        EXPECT_EQ(m.buttons[0].caption, u"Đó&ng"_s);
    }
}
