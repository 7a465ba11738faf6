/*
 * Checks the message functions against a scripted message host. Each test first tells the host how
 * many messages to expect and what to answer. It then calls ShowMessage, ShowErrorNumber,
 * ShowGlobalError or CaptureError and reads back the titles and texts that were shown. Any message
 * that was not scripted fails the test through failOnUnexpected. The last error is cleared before
 * every test, because ShowErrorNumber and CaptureError both read it.
 */
#include "common/Messages.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "support/FailOnUnexpected.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mainwin {
// Q_OBJECT gives this class its own class name, which the report title uses without the namespace.
// The moc include at the end of the file is what compiles it.
class frmQTND : public QWidget
{
    Q_OBJECT
};
} // namespace mainwin

namespace {

class MessagesTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearLastError(); }
    ScriptedMessageScope messages{testsupport::failOnUnexpected};
};

} // namespace

TEST_F(MessagesTest, ShowMessageReturnsTheButtonPressed)
{
    // The host answers 2, and ShowMessage must return that answer unchanged.
    messages->expectMessage(u"ghi đè"_s, 2);
    const qint16 answer =
        ShowMessage(u"Tessarin"_s, u"Tệp đã có, ghi đè?<iq><by &Có><bn &Không><bc &Xem lại>"_s);
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(messages->last().title, u"Tessarin"_s);
}

TEST_F(MessagesTest, ShowErrorNumberTitlesAndWordsTheReport)
{
    mainwin::frmQTND qtnd;
    QWidget chonhs;
    // A plain QWidget has no class name of its own to use, so its object name titles the report
    // instead.
    chonhs.setObjectName(u"frmChonhs"_s);
    const db::DbException noRow(3021, u"Either BOF or EOF is True"_s, u"Tessarin.Db.Recordset"_s);

    // Five calls but only three messages are scripted. The calls with number 0 and with an empty
    // ErrorInfo must show nothing, or the fixture would fail on an unexpected message.
    messages->expectMessage().expectMessage().expectMessage();
    ShowErrorNumber(noRow, &qtnd, u"Load_Data"_s);
    ShowErrorNumber(3021, &chonhs, u"cboDSlop_Click"_s);   // the last error carries the description
    ShowErrorNumber(noRow, nullptr, QString());
    ShowErrorNumber(0, &qtnd, u"Load_Data"_s);             // nothing for 0
    ShowErrorNumber(ErrorInfo{}, nullptr, QString());

    ASSERT_EQ(messages->shown().size(), 3);
    // Error 3021 is shown with a fixed Vietnamese wording, not the English description the
    // exception carries.
    const QString text = u"Lỗi số 3021: Không có bản ghi cần dùng (bản ghi không có hoặc đã bị xoá).<ie><bo Đóng>"_s;
    EXPECT_EQ(messages->shown()[0].title, u"frmQTND-Load_Data"_s);
    EXPECT_EQ(messages->shown()[0].text, text);
    EXPECT_EQ(messages->shown()[1].title, u"frmChonhs-cboDSlop_Click"_s);
    EXPECT_EQ(messages->shown()[1].text, text);
    // With no window and no procedure, the title falls back to the program name.
    EXPECT_EQ(messages->shown()[2].title, u"Tessarin"_s);
}

TEST_F(MessagesTest, NumberWithoutARecordedErrorGetsTheGenericDescription)
{
    // The recorded error is 3265, not 5, so its description is not borrowed and error 5 gets the
    // generic wording.
    SetLastError(ErrorInfo{3265, u"Item not found"_s, {}});
    messages->expectMessage();
    ShowErrorNumber(5, nullptr, u"Form_Load"_s);
    EXPECT_EQ(messages->last().text, u"Lỗi số 5: Giá trị hoặc thao tác không hợp lệ.<ie><bo Đóng>"_s);
}

TEST_F(MessagesTest, StartUpErrorsNameTheProcedure)
{
    messages->expectMessage();
    ShowGlobalError(u"MoDLNamHoc"_s, ErrorInfo{-2147467259, u"file is not a database"_s, {}});
    EXPECT_EQ(messages->last().title, u"Global - MoDLNamHoc"_s);
    // A start-up report puts a space before the colon, unlike ShowErrorNumber's "Lỗi số 3021:".
    EXPECT_EQ(messages->last().text, u"Lỗi số -2147467259 : Lỗi khi truy cập tệp dữ liệu.<ie><bo Đóng>"_s);
}

// An error text may quote data (a value, a path, a name): it is shown as
// written and adds no button, icon or emphasis.
TEST_F(MessagesTest, ErrorReportsShowTheDescriptionAsWritten)
{
    const QString description = u"no such table: <b>x<bo Bỏ qua><ii>"_s;
    messages->expectMessage().expectMessage();
    ShowErrorNumber(ErrorInfo{3265, description, {}, description}, nullptr, QString());
    ShowGlobalError(u"MoDLNamHoc"_s, ErrorInfo{3265, description, {}, description});
    for (const auto& shown : messages->shown()) {
        const msgbox::Message m = shown.parsed();
        EXPECT_TRUE(m.plainText().endsWith(description)) << m.plainText().toStdString();
        ASSERT_EQ(m.buttons.size(), 1);
        EXPECT_EQ(m.buttons[0].caption, u"Đóng"_s);
        EXPECT_EQ(m.icon, msgbox::Icon::Error);
        for (const auto& run : m.runs)
            EXPECT_FALSE(run.bold);
    }
}

TEST_F(MessagesTest, CaptureErrorReadsTheExceptionBeingHandled)
{
    struct Case { const char* name; std::function<void()> raise; ErrorInfo expected; };
    const QList<Case> cases = {
        {"database error", [] { throw db::DbException(3704, u"closed"_s, u"Tessarin.Db.Open"_s); },
         {3704, u"closed"_s, u"Tessarin.Db.Open"_s}},
        {"other exception", [] { throw std::runtime_error("Không đọc được"); },
         {5, u"Không đọc được"_s, {}}},
        {"anything else", [] { throw 42; }, {5, u"Unknown error"_s, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorInfo got;
        try {
            c.raise();
        } catch (...) {
            // CaptureError is called inside the catch, so the exception is still being handled. A
            // DbException keeps its number, description and source. A std::exception becomes 5
            // with its what() text. Anything else becomes 5 with "Unknown error".
            got = CaptureError();
        }
        EXPECT_EQ(got.number, c.expected.number);
        EXPECT_EQ(got.description, c.expected.description);
        EXPECT_EQ(got.source, c.expected.source);
        // Capturing an error also records it as the last error.
        EXPECT_EQ(LastError().number, c.expected.number);
    }
    // After the loop, the last recorded error is the "anything else" case, whose number is 5.
    EXPECT_EQ(CaptureError().number, 5);   // outside a handler: the last error
}

#include "MessagesTest.moc"
