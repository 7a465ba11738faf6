/*
 * Tests the dialog built from a markup string: which buttons it creates and in what order, the
 * result each button, Escape or closing gives, the escaped rich text it shows, and where its
 * message label wraps. Each test builds its own box, opens it without blocking where a result is
 * needed and then reads result(); the wrapping test shows the box so the label has its laid-out
 * width.
 */
#include "platform/msgbox/MarkupMessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using msgbox::ButtonRole;

namespace {

QStringList buttonNames(const MarkupMessageBox& box)
{
    QStringList names;
    // layout order is creation order
    for (auto* b : box.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        names << b->objectName();
    return names;
}

// Opens the box without blocking, delivers one Escape press straight to it and returns the result
// left behind, so the Escape answer can be compared with the one close() gives.
int pressEscape(MarkupMessageBox& box)
{
    box.open();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    return box.result();
}

} // namespace

TEST(MarkupMessageBox, ShowsButtonsInOrderWithAccessKeys)
{
    // The markup lists Cancel, No, Yes, yet the buttons come out Yes, No, Cancel with Yes as
    // default, and '&Không' gives No the shortcut Alt+K.
    MarkupMessageBox box(u"Tessarin"_s, u"Ghi lại?<bc &Xem lại><bn &Không><by &Có><iq>"_s);
    EXPECT_EQ(box.windowTitle(), u"Tessarin"_s);
    EXPECT_EQ(buttonNames(box), (QStringList{u"cmdYes"_s, u"cmdNo"_s, u"cmdCancel"_s}));
    EXPECT_EQ(box.button(ButtonRole::Yes)->text(), u"&Có"_s);
    EXPECT_TRUE(box.button(ButtonRole::Yes)->isDefault());
    EXPECT_EQ(box.button(ButtonRole::No)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_K));
    EXPECT_NE(box.findChild<QLabel*>(u"lblIcon"_s), nullptr);

    // A lone <bo> button is named cmdClose and reached through the Single role; 'Đó&ng' marks n,
    // giving Alt+N.
    MarkupMessageBox close(u"Tessarin"_s, u"Lỗi<bo Đó&ng><ie>"_s);
    EXPECT_EQ(buttonNames(close), QStringList{u"cmdClose"_s});
    EXPECT_EQ(close.button(ButtonRole::Single)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_N));
}

TEST(MarkupMessageBox, ButtonsReturnTheirResults)
{
    const QString markup = u"Ghi lại?<by &Có><bn &Không><bc &Xem lại><iq>"_s;
    // Yes answers 6, No 7 and Cancel 2; a fresh box is built per role because the click hides the
    // box.
    for (auto [role, result] : {std::pair{ButtonRole::Yes, 6}, std::pair{ButtonRole::No, 7},
                                std::pair{ButtonRole::Cancel, 2}}) {
        SCOPED_TRACE(result);
        MarkupMessageBox box(u"Tessarin"_s, markup);
        box.open();
        box.button(role)->click();
        EXPECT_EQ(box.result(), result);
        EXPECT_FALSE(box.isVisible());
    }
    MarkupMessageBox single(u"Tessarin"_s, u"Xong.<bo Đồng ý><ii>"_s);
    single.open();
    single.button(ButtonRole::Single)->click();
    EXPECT_EQ(single.result(), 6);
}

TEST(MarkupMessageBox, EscapeAndCloseGiveTheSafeAnswer)
{
    struct Case { QString markup; int result; };
    // Expected: 2 whenever Cancel exists, 7 for Yes with No, and 6 for a single button or for text
    // with no button tag.
    const QList<Case> cases = {
        {u"a<by Có><bn Không><bc &Xem lại>"_s, 2},
        {u"a<iq><by Có><bn Không>"_s, 7},
        {u"a<bo Đóng><ix>"_s, 6},
        {u"a"_s, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup.toStdString());
        MarkupMessageBox box(u"Tessarin"_s, c.markup);
        EXPECT_EQ(pressEscape(box), c.result);

        MarkupMessageBox closed(u"Tessarin"_s, c.markup);
        closed.open();
        closed.close();
        EXPECT_EQ(closed.result(), c.result);
    }
}

TEST(MarkupMessageBox, RendersTheTextAsEscapedRichText)
{
    // <x> is no known tag, so it must reach the label as &lt;x&gt;, while <b>…<nb> turns bold, &
    // becomes &amp; and <br> a break; with no icon tag no lblIcon exists.
    MarkupMessageBox box(u"T"_s, u"Tệp <b><x>.brx<nb> & bản sao<br>hết"_s);
    auto* label = box.findChild<QLabel*>(u"lblMessage"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    EXPECT_EQ(label->text(), box.message().html());
    EXPECT_TRUE(label->text().contains(u"<b>&lt;x&gt;.brx</b> &amp; bản sao<br>hết"_s));
    EXPECT_EQ(box.findChild<QLabel*>(u"lblIcon"_s), nullptr);
}

// A message that fits the screen's width keeps to its own lines, never
// wrapped into a narrow, tall box; a long one wraps within the box.
TEST(MarkupMessageBox, TextWrapsOnlyWhereItDoesNotFit)
{
    const QString shortMessages[] = {
        u"Dữ liệu ngày không hợp lệ!<bo Đồng ý><ix>"_s,
        u"Bạn phải chọn đường dẫn lưu tệp dữ liệu Excel!<ix><bo Đồng ý>"_s,
        u"Giá trị điểm giới hạn cho môn học <b>Ngữ văn<nb> phải là giá trị kiểu số.<ix><bo Đóng>"_s,
        u"Tên tệp này đã tồn tại!<br>Bạn có muốn ghi đè không?<iq><by &Có><bn &Không>"_s,
    };
    for (const QString& markup : shortMessages) {
        SCOPED_TRACE(markup.toStdString());
        MarkupMessageBox box(u"Tessarin"_s, markup);
        box.show();
        auto* label = box.findChild<QLabel*>(u"lblMessage"_s);
        ASSERT_NE(label, nullptr);
        // One more line than there are <br> tags: the last message has 2 lines, so its text must
        // take under 3 line spacings, leaving no room for a wrapped line.
        const int lines = 1 + int(markup.count(u"<br>"_s));
        // The height the text takes at the label's width (the label itself
        // is as tall as the icon beside it).
        EXPECT_LT(label->heightForWidth(label->width()), (lines + 1) * label->fontMetrics().lineSpacing());
    }

    // Sixty repetitions, too long for one line: the label must wrap to two lines or more, while
    // the box stays within 640 pixels or the screen's available width, whichever is wider.
    QString words;
    for (int i = 0; i < 60; ++i)
        words += u"học sinh "_s;
    MarkupMessageBox box(u"Tessarin"_s, words + u"<ix>"_s);
    box.show();
    auto* label = box.findChild<QLabel*>(u"lblMessage"_s);
    EXPECT_GE(label->heightForWidth(label->width()), 2 * label->fontMetrics().lineSpacing());
    EXPECT_LE(box.width(), std::max(640, box.screen()->availableGeometry().width()));
}
