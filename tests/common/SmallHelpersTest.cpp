/*
 * Covers small shared helpers: decimal rounding, counting one character, checking that a path
 * exists, reading date formats and typed dates, giving a window's data controls their font, and
 * wiring toolbar actions. File checks run under a scripted message host that fails on any
 * unannounced message, and only malformed paths are expected to produce one. The date-format check
 * can take its format from a provider, which a test sets and then resets to nullptr. DataFont is
 * global state that ApplyDataFont reads for grids and ReleaseDataFont clears.
 */
#include "common/DataFont.h"
#include "common/SmallHelpers.h"
#include "platform/msgbox/ScriptedMessageHost.h"

#include "support/FailOnUnexpected.h"
#include "support/TempDir.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(RoundToDecimals, RoundsUpFromFortyNineHundredthsOfTheLastUnit)
{
    struct Case { double value; qint16 digits; double expected; };
    // Half a unit rounds up from 0.49 of the last unit: 6.49 to 0 digits gives 7 but 6.48 gives 6,
    // and 7.549 to 1 digit gives 7.6. A negative half rounds upward too: -1.25 gives -1.2.
    const QList<Case> cases = {
        {7.25, 1, 7.3},   {7.24, 1, 7.2},   {6.49, 0, 7},     {6.48, 0, 6},
        {8.335, 2, 8.34}, {8.333, 2, 8.33}, {4, 0, 4},        {0, 2, 0},
        {8.3349, 2, 8.34},   // 833.49 of the last unit: binary error would drop it to 8.33
        {1.149, 2, 1.15},    {9.999, 2, 10},  {5.5, 0, 6},    {7.549, 1, 7.6},
        {-1.25, 1, -1.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.digits);
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.value, c.digits), c.expected);
    }
}

TEST(CountChar, CountsOneExactCharacter)
{
    // Only a second argument of exactly one character is counted, case-sensitively; an empty
    // string on either side gives 0.
    EXPECT_EQ(CountChar(u"01-02-2008-x"_s, u"-"_s), 3);
    EXPECT_EQ(CountChar(QString(), u"-"_s), 0);
    EXPECT_EQ(CountChar(u"Aa a"_s, u"a"_s), 2);     // case counts
    EXPECT_EQ(CountChar(u"----"_s, u"--"_s), 0);    // longer second argument never matches
    EXPECT_EQ(CountChar(u"x"_s, QString()), 0);
}

TEST(FileExists, FilesAndFoldersAndRejectedPaths)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    testsupport::TempDir dir;
    QFile file(dir.file(u"Khoá phách.key"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case { QString path; bool folder; bool expected; };
    // With folder true both files and folders count; with it false only files do; an empty path or
    // a path through a file is false, all without a message.
    const QList<Case> cases = {
        {QString(), true, false},
        {dir.path(), true, true},
        {dir.path(), false, false},
        {dir.file(u"Khoá phách.key"_s), false, true},
        {dir.file(u"Khoá phách.key"_s), true, true},
        {dir.file(u"missing.key"_s), true, false},
        {dir.file(u"Khoá phách.key/inside"_s), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(FileExists(c.path, c.folder), c.expected);
    }
    EXPECT_TRUE(messages->shown().isEmpty());

    // A path holding a NUL character and one with a 5000-character name are refused with a message
    // and a false result.
    const QStringList rejected{dir.path() + u"/a"_s + QChar(0) + u"b"_s,
                               dir.path() + u'/' + QString(5000, u'x')};
    for (const QString& bad : rejected) {
        messages->expectMessage(u"Tên tệp hay thư mục bị sai!<bo Đó&ng><ii>"_s);
        EXPECT_FALSE(FileExists(bad, true));
    }
    EXPECT_EQ(messages->last().title, u"Tessarin"_s);
}

TEST(IsMonthFirstDateFormat, FollowsWhereTheMonthStands)
{
    struct Case { QString format; bool expected; };
    // The cases fix the answer for each pattern: a year-first pattern and a day before a
    // three-letter month name count as month-first, a lone four-letter month name does not.
    const QList<Case> cases = {
        {u"M/d/yyyy"_s, true},   {u"MM/dd/yy"_s, true},   {u"dd/MM/yyyy"_s, false},
        {u"d.M.yy"_s, false},    {u"yyyy-MM-dd"_s, true}, {u"d MMM yyyy"_s, true},
        {u"MMMM yyyy"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        EXPECT_EQ(IsMonthFirstDateFormat(c.format), c.expected);
    }
    // Without an argument the format comes from the provider; resetting it to nullptr keeps the
    // override out of later tests.
    SetShortDateFormatProvider([] { return u"MM/dd/yyyy"_s; });
    EXPECT_TRUE(IsMonthFirstDateFormat());
    SetShortDateFormatProvider([] { return u"dd/MM/yyyy"_s; });
    EXPECT_FALSE(IsMonthFirstDateFormat());
    SetShortDateFormatProvider(nullptr);
}

TEST(NormaliseTypedDate, ReadsDayFirstAndRefusesWhatIsNoDate)
{
    struct Case { QString typed; std::optional<QString> held; };
    // Day comes first unless the second number is over 12, in which case the two swap (05/13
    // becomes 13/05). A missing year takes the year passed in. Two-digit years below 30 land in
    // the 2000s and 30 or more in the 1900s, with 0 read as 2000. Blank input gives an empty
    // string rather than nullopt. Impossible days, extra or empty parts, non-digits, years over
    // four digits and negatives give nullopt. One separator must be used throughout, commas are
    // refused, and a year-first date is refused.
    const QList<Case> cases = {
        {u"5/6/2000"_s, u"05/06/2000"_s},   {u"05/13/2000"_s, u"13/05/2000"_s},
        {u"13/05/2000"_s, u"13/05/2000"_s}, {u" 29/2/2008 "_s, u"29/02/2008"_s},
        {u"5/6"_s, u"05/06/2026"_s},        {u"1/1/29"_s, u"01/01/2029"_s},
        {u"1/1/30"_s, u"01/01/1930"_s},     {u"1/1/0"_s, u"01/01/2000"_s},
        {u"31/12/1999"_s, u"31/12/1999"_s}, {u"5 / 6 / 2000"_s, u"05/06/2000"_s},
        {u""_s, u""_s},                     {u"   "_s, u""_s},
        {u"31/02/2000"_s, std::nullopt},    {u"29/02/2009"_s, std::nullopt},
        {u"13/13/2000"_s, std::nullopt},    {u"0/5/2000"_s, std::nullopt},
        {u"5/0/2000"_s, std::nullopt},      {u"5/6/7/8"_s, std::nullopt},
        {u"5/x/2000"_s, std::nullopt},      {u"2000"_s, std::nullopt},
        {u"5//2000"_s, std::nullopt},       {u"5/6/99999"_s, std::nullopt},
        {u"5/6/-1"_s, std::nullopt},        {u"5/6/"_s, std::nullopt},
        // Dashes and dots part the numbers as slashes do, one mark throughout.
        {u"05-03-2008"_s, u"05/03/2008"_s}, {u"5-3-08"_s, u"05/03/2008"_s},
        {u"05.03.2008"_s, u"05/03/2008"_s}, {u"5.3.45"_s, u"05/03/1945"_s},
        {u"5-3"_s, u"05/03/2026"_s},        {u"05-13-2000"_s, u"13/05/2000"_s},
        {u" 5 . 3 . 2008 "_s, u"05/03/2008"_s},
        {u"31-02-2000"_s, std::nullopt},    {u"5/3-2008"_s, std::nullopt},
        {u"5.3/2008"_s, std::nullopt},      {u"5-3-"_s, std::nullopt},
        {u"-5-3-2008"_s, std::nullopt},     {u"5--3-2008"_s, std::nullopt},
        {u"5,3,2008"_s, std::nullopt},      {u"2008-03-05"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(NormaliseTypedDate(c.typed, 2026), c.held);
    }
}

TEST(ApplyDataFont, GivesDataControlsTheFontAndGridsTheDataFont)
{
    // Grids take this global data font, not the font passed to ApplyDataFont.
    DataFont = FontSpec{u"DejaVu Serif"_s, 13};
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* txtTen = new QLineEdit(&window);
    auto* cboNhom = new QComboBox(&window);
    cboNhom->setEditable(true);
    auto* lstLop = new QListWidget(&window);
    auto* vsfGrid = new QTableWidget(2, 2, &window);
    auto* lblTen = new QLabel(u"Tên"_s, &window);
    auto* frame = new QGroupBox(&window);
    auto* txtGhichu = new QTextEdit(frame);
    (new QVBoxLayout(frame))->addWidget(txtGhichu);
    for (QWidget* w : {static_cast<QWidget*>(txtTen), static_cast<QWidget*>(cboNhom),
                       static_cast<QWidget*>(lstLop), static_cast<QWidget*>(vsfGrid),
                       static_cast<QWidget*>(lblTen), static_cast<QWidget*>(frame)})
        layout->addWidget(w);
    // A child dialog is a window of its own, so the font is not pushed into it.
    auto* owned = new QDialog(&window);    // a window of its own
    auto* txtOwned = new QLineEdit(owned);
    const QFont labelFont = lblTen->font();
    const QFont ownedFont = txtOwned->font();

    // Input controls get the given family and size, including one nested inside a group box;
    // labels keep their font.
    ApplyDataFont(&window, u"Liberation Sans"_s, 10);

    for (QWidget* w : {static_cast<QWidget*>(txtTen), static_cast<QWidget*>(cboNhom),
                       static_cast<QWidget*>(lstLop), static_cast<QWidget*>(txtGhichu)}) {
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_EQ(w->font().family(), u"Liberation Sans"_s);
        EXPECT_EQ(w->font().pointSizeF(), 10);
    }
    EXPECT_EQ(vsfGrid->font().family(), u"DejaVu Serif"_s);
    EXPECT_EQ(vsfGrid->font().pointSizeF(), 13);
    EXPECT_EQ(lblTen->font(), labelFont);
    EXPECT_EQ(txtOwned->font(), ownedFont);
    // ReleaseDataFont clears the global so later code sees no data font set.
    ReleaseDataFont();
    EXPECT_FALSE(DataFont.isSet());
}

TEST(SetUpToolbarButtons, GivesThePicturesAndPassesEachClickOnByTheButtonsText)
{
    QWidget window;
    QAction save(u"Save"_s, &window);
    QAction exit(u"Exit"_s, &window);
    QStringList clicked;
    // Each action gets the standard icon paired with it, and a trigger calls back with that
    // action's text.
    SetUpToolbarButtons(&window, {{&save, QStyle::SP_DialogSaveButton}, {&exit, QStyle::SP_DialogCloseButton}},
                        [&clicked](const QString& key) { clicked << key; });
    EXPECT_FALSE(save.icon().isNull());
    EXPECT_FALSE(exit.icon().isNull());
    exit.trigger();
    save.trigger();
    // Keys arrive in trigger order, not setup order.
    EXPECT_EQ(clicked, (QStringList{u"Exit"_s, u"Save"_s}));
}
