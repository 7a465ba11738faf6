// Qt's own texts in Vietnamese, and the program's date boxes: a Vietnamese
// calendar, numbers left alone, a day that takes effect as it is typed.
#include "common/Localization.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString qtCancel()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// Removes what a test installed, whatever happened.
struct Uninstall
{
    QTranslator* translator;
    ~Uninstall()
    {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

QString qtTranslations()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

} // namespace

TEST(QtTranslationsTest, QtsVietnameseIsLoadedWhenInstalled)
{
    if (!QFile::exists(QDir(qtTranslations()).filePath(u"qtbase_vi.qm"_s)))
        GTEST_SKIP() << "Qt's Vietnamese translation (qtbase_vi.qm) is not installed";
    const Uninstall installed{InstallQtTranslations(*QCoreApplication::instance())};
    ASSERT_NE(installed.translator, nullptr);
    EXPECT_NE(qtCancel(), u"Cancel"_s);
}

TEST(QtTranslationsTest, TheFileOfTheFolderGivenTranslatesQtButNotNumbers)
{
    // Any language of Qt's serves to show that the file is found and used.
    QString other;
    for (const QString& name : {u"qtbase_fr.qm"_s, u"qtbase_de.qm"_s, u"qtbase_es.qm"_s})
        if (QFile::exists(QDir(qtTranslations()).filePath(name)))
            other = QDir(qtTranslations()).filePath(name);
    if (other.isEmpty())
        GTEST_SKIP() << "none of Qt's translations is installed";
    testsupport::TempDir dir;
    ASSERT_TRUE(QFile::copy(other, dir.file(u"qtbase_vi.qm"_s)));

    const Uninstall installed{InstallQtTranslations(*QCoreApplication::instance(), dir.path())};
    ASSERT_NE(installed.translator, nullptr);
    EXPECT_NE(qtCancel(), u"Cancel"_s);
    EXPECT_EQ(QLocale(), QLocale::c());
    EXPECT_EQ(QLocale().toString(1.25), u"1.25"_s);
}

TEST(QtTranslationsTest, WithoutAReadableFileQtStaysEnglish)
{
    const struct
    {
        const char* name;
        QByteArray content;   // empty: no file
    } cases[] = {
        {"no file", {}},
        {"a file that is no translation", "not a translation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        if (!c.content.isEmpty()) {
            QFile file(dir.file(u"qtbase_vi.qm"_s));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        const Uninstall installed{InstallQtTranslations(*QCoreApplication::instance(), dir.path())};
        EXPECT_EQ(installed.translator, nullptr);
        EXPECT_EQ(qtCancel(), u"Cancel"_s);
    }
}

namespace {

class DateBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        box = new QDateEdit(window.get());
        SetupDateBox(box);
        box->setDate(QDate(2024, 3, 15));
        window->resize(200, 60);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        box->setFocus();
    }

    void openCalendar()
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        ASSERT_TRUE(box->calendarWidget()->isVisible());
    }

    std::unique_ptr<QWidget> window;
    QDateEdit* box = nullptr;
};

} // namespace

TEST_F(DateBoxTest, TheCalendarIsVietnameseAndTheBoxKeepsItsNumbers)
{
    EXPECT_EQ(box->displayFormat(), u"dd/MM/yyyy"_s);
    EXPECT_EQ(box->text(), u"15/03/2024"_s);
    EXPECT_EQ(box->locale(), QLocale());
    EXPECT_EQ(QLocale(), QLocale::c());

    openCalendar();
    QCalendarWidget* calendar = box->calendarWidget();
    EXPECT_EQ(calendar->locale().language(), QLocale::Vietnamese);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    auto* month = calendar->findChild<QToolButton*>(u"qt_calendar_monthbutton"_s);
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), u"Tháng 3"_s);

    // The day names head the columns from Monday, each with a character's
    // room on either side.
    auto* days = calendar->findChild<QTableView*>(u"qt_calendar_calendarview"_s);
    ASSERT_NE(days, nullptr);
    const QFontMetrics metrics(days->font());
    const QString names[] = {u"Th 2"_s, u"Th 3"_s, u"Th 4"_s, u"Th 5"_s, u"Th 6"_s, u"Th 7"_s, u"CN"_s};
    for (int column = 0; column < 7; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(days->model()->index(0, column).data().toString(), names[column]);
        EXPECT_GE(days->columnWidth(column),
                  metrics.horizontalAdvance(names[column]) + 2 * metrics.averageCharWidth());
    }
    calendar->window()->hide();
}

TEST_F(DateBoxTest, ADayOrMonthTakesEffectAsItIsTyped)
{
    const struct
    {
        const char* typed;   // into the day, from 15/03/2024
        QString shown;
        QDateTimeEdit::Section next;   // the part typing goes on in
    } cases[] = {
        {"2", u"02/03/2024"_s, QDateTimeEdit::DaySection},   // the 2nd, or the 20th to 29th to come
        {"20", u"20/03/2024"_s, QDateTimeEdit::MonthSection},
        {"31", u"31/03/2024"_s, QDateTimeEdit::MonthSection},
        {"35", u"05/03/2024"_s, QDateTimeEdit::MonthSection},   // no 35th: the 5 starts again
        {"7", u"07/03/2024"_s, QDateTimeEdit::MonthSection},
        {"05", u"05/03/2024"_s, QDateTimeEdit::MonthSection},
        {"201", u"20/01/2024"_s, QDateTimeEdit::MonthSection},
        {"2012", u"20/12/2024"_s, QDateTimeEdit::YearSection},
        {"0204", u"02/04/2024"_s, QDateTimeEdit::YearSection},
        {"31122025", u"31/12/2025"_s, QDateTimeEdit::YearSection},
        {"312", u"29/02/2024"_s, QDateTimeEdit::YearSection},   // February holds the day it can
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setDate(QDate(2024, 3, 15));
        box->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(box->date(), QDate::fromString(c.shown, u"dd/MM/yyyy"_s));
        EXPECT_EQ(box->currentSection(), c.next);
    }
}
