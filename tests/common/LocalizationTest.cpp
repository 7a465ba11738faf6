// Qt's own texts in Vietnamese, and the program's date boxes: a Vietnamese
// calendar, numbers left alone, a day that takes effect as it is typed.
#include "common/Localization.h"
#include "platform/dialogs/DialogProvider.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <tuple>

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
    EXPECT_NE(qtCancel(), u"Hủy bỏ"_s);   // Qt's file, not ours
    EXPECT_EQ(QLocale(), QLocale::c());
    EXPECT_EQ(QLocale().toString(1.25), u"1.25"_s);
}

TEST(QtTranslationsTest, WithoutAReadableFileOursTranslatesQtButNotNumbers)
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
        ASSERT_NE(installed.translator, nullptr);
        EXPECT_EQ(qtCancel(), u"Hủy bỏ"_s);
        EXPECT_EQ(QLocale(), QLocale::c());
        EXPECT_EQ(QLocale().toString(1.25), u"1.25"_s);
    }
}

namespace {

// Records every text Qt looks up while it is installed (it is asked before
// the translators installed earlier) and answers none.
class LookupSpy : public QTranslator
{
public:
    LookupSpy() { QCoreApplication::installTranslator(this); }
    ~LookupSpy() override { QCoreApplication::removeTranslator(this); }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int) const override
    {
        asked.insert({context, sourceText, disambiguation ? disambiguation : ""});
        return {};
    }
    bool isEmpty() const override { return false; }

    // context, source text, disambiguation
    mutable std::set<std::tuple<QByteArray, QByteArray, QByteArray>> asked;
};

// Runs `open`, which shows a modal dialog or a pop-up menu and waits for it,
// hands what it showed to `look`, then closes it.
void lookAtWhatOpens(const std::function<void()>& open, const std::function<void(QWidget*)>& look)
{
    bool seen = false;
    const QObject scope;   // drops the look if `open` shows nothing
    QTimer::singleShot(0, &scope, [&] {
        QWidget* shown = QApplication::activePopupWidget();
        if (!shown)
            shown = QApplication::activeModalWidget();
        if (!shown)
            return;
        seen = true;
        look(shown);
        shown->close();
    });
    open();
    EXPECT_TRUE(seen) << "nothing opened";
}

QString buttonText(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    QAbstractButton* button = box ? box->button(which) : nullptr;
    return button ? button->text() : QString();
}

QString labelText(QWidget* dialog, const QString& name)
{
    auto* label = dialog->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

QStringList menuTexts(QWidget* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    return texts;
}

void openContextMenu(QWidget* widget)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Every text of Qt's that the program's users meet comes from our
// translation when Qt has none: the file dialogs the program opens, its plain
// message box, standard buttons, the context menus of its text, number and
// date boxes and scroll bars, the windows inside the main window and the
// print dialog. A text Qt asks for that ours lacks (a new or reworded text of
// another Qt version) would stay English; the key names of shortcuts stay as
// they are printed on the keys.
TEST(QtTranslationsTest, OursHoldsEveryTextQtsDialogsAskFor)
{
    testsupport::TempDir dir;   // holds no qtbase_vi.qm
    const Uninstall ours{InstallQtTranslations(*QCoreApplication::instance(), dir.path())};
    ASSERT_NE(ours.translator, nullptr);
    LookupSpy spy;

    // The program's file dialogs are Qt's own widgets, never a native one.
    dialogs::SystemDialogProvider files;
    dialogs::FileDialogRequest request;
    request.title = u"Mở tệp"_s;
    request.initialDir = dir.path();
    request.filters = {{u"Bảng tính Excel"_s, u"*.xls"_s}};
    lookAtWhatOpens([&] { files.openFile(request); }, [](QWidget* dialog) {
        EXPECT_EQ(labelText(dialog, u"lookInLabel"_s), u"Tìm trong:"_s);
        EXPECT_EQ(labelText(dialog, u"fileNameLabel"_s), u"&Tên tệp:"_s);
        EXPECT_EQ(labelText(dialog, u"fileTypeLabel"_s), u"Kiểu tệp:"_s);
        EXPECT_EQ(buttonText(dialog, QDialogButtonBox::Open), u"&Mở"_s);
        EXPECT_EQ(buttonText(dialog, QDialogButtonBox::Cancel), u"Hủy bỏ"_s);
    });
    request.confirmOverwrite = true;
    ASSERT_TRUE(QFile(dir.file(u"a.xls"_s)).open(QIODevice::WriteOnly));
    lookAtWhatOpens([&] { files.saveFile(request); }, [](QWidget* dialog) {
        EXPECT_EQ(buttonText(dialog, QDialogButtonBox::Save), u"&Lưu"_s);
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(chooser, nullptr);
        chooser->selectFile(u"a.xls"_s);
        QAbstractButton* save = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
        lookAtWhatOpens([&] { save->click(); }, [](QWidget* question) {
            EXPECT_TRUE(labelText(question, u"qt_msgbox_label"_s)
                            .endsWith(u"a.xls đã tồn tại.\nBạn có muốn thay thế không?"_s));
        });
    });
    lookAtWhatOpens([&] { files.chooseFolder(nullptr, u"Chọn thư mục"_s, dir.path()); }, [](QWidget* dialog) {
        EXPECT_EQ(labelText(dialog, u"fileNameLabel"_s), u"Thư mục:"_s);
        EXPECT_EQ(buttonText(dialog, QDialogButtonBox::Open), u"&Chọn"_s);
    });

    lookAtWhatOpens(
        [] { msgbox::DialogMessageHost().showPlain(u"Tessarin"_s, u"x"_s, msgbox::PlainIcon::Error, nullptr); },
        [](QWidget* box) { EXPECT_EQ(buttonText(box, QDialogButtonBox::Ok), u"Đồng ý"_s); });
    {
        QMessageBox box(QMessageBox::Question, u"Tessarin"_s, u"x"_s,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDetailedText(u"x"_s);
        box.show();
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), u"&Có"_s);
        EXPECT_EQ(box.button(QMessageBox::No)->text(), u"&Không"_s);
        const QDialogButtonBox all(
            QDialogButtonBox::Ok | QDialogButtonBox::Save | QDialogButtonBox::Open | QDialogButtonBox::Close
            | QDialogButtonBox::Apply | QDialogButtonBox::Reset | QDialogButtonBox::Help | QDialogButtonBox::Discard
            | QDialogButtonBox::RestoreDefaults | QDialogButtonBox::Abort | QDialogButtonBox::Retry
            | QDialogButtonBox::Ignore | QDialogButtonBox::YesToAll | QDialogButtonBox::NoToAll
            | QDialogButtonBox::SaveAll);
    }

    QLineEdit line(u"x"_s);
    delete line.createStandardContextMenu();
    QPlainTextEdit text;
    delete text.createStandardContextMenu();
    QDoubleSpinBox number;
    number.show();
    lookAtWhatOpens([&] { openContextMenu(&number); }, [](QWidget* menu) {
        EXPECT_TRUE(menuTexts(menu).contains(u"&Sao chép"_s)) << menuTexts(menu).join(u", "_s).toStdString();
        EXPECT_TRUE(menuTexts(menu).contains(u"Tăng lê&n"_s)) << menuTexts(menu).join(u", "_s).toStdString();
    });
    QDateEdit date;
    SetupDateBox(&date);
    date.show();
    lookAtWhatOpens([&] { openContextMenu(&date); }, [](QWidget*) {});
    date.calendarWidget()->show();
    QScrollBar bar(Qt::Vertical);
    bar.show();
    lookAtWhatOpens([&] { openContextMenu(&bar); }, [](QWidget* menu) {
        EXPECT_TRUE(menuTexts(menu).contains(u"Cuộn tới đây"_s)) << menuTexts(menu).join(u", "_s).toStdString();
    });
    QMdiArea area;
    area.addSubWindow(new QWidget)->show();

    QPrinter printer;
    QPrintDialog print(&printer);
    lookAtWhatOpens([&] { print.exec(); }, [](QWidget* dialog) {
        EXPECT_EQ(buttonText(dialog, QDialogButtonBox::Ok), u"&In"_s);
        if (auto* properties = dialog->findChild<QPushButton*>(u"properties"_s); properties && properties->isEnabled())
            lookAtWhatOpens([&] { properties->click(); }, [](QWidget*) {});
    });

    QStringList missing;
    for (const auto& [context, source, disambiguation] : spy.asked)
        if (context != "QShortcut"
            && ours.translator->translate(context.constData(), source.constData(), disambiguation.constData())
                   .isEmpty())
            missing << QString::fromUtf8(context + " / " + source + " / " + disambiguation);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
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

// A click leaves the caret inside a part's digits with nothing selected;
// what is typed next takes the part's place, one digit or two, and the
// separator typed after a part that typing has already left is not taken
// as a move past the next part.
TEST_F(DateBoxTest, TypingAfterAClickReplacesThePartClickedInto)
{
    auto* line = box->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    const struct
    {
        int caret; // in "15/03/2024", where the click left it
        const char* typed;
        QString shown;
    } cases[] = {
        {1, "5", u"05/03/2024"_s},       {1, "05", u"05/03/2024"_s},         {0, "05", u"05/03/2024"_s},
        {2, "5", u"05/03/2024"_s},       {1, "05/01/2027", u"05/01/2027"_s}, {1, "5/1/2027", u"05/01/2027"_s},
        {1, "1", u"01/03/2024"_s},       {1, "28", u"28/03/2024"_s},         {1, "0501", u"05/01/2024"_s},
        {4, "7", u"15/07/2024"_s},       {4, "01", u"15/01/2024"_s},         {3, "1", u"15/01/2024"_s},
        {4, "11/2030", u"15/11/2030"_s}, {8, "2027", u"15/03/2027"_s},       {1, "05-01-2027", u"05/01/2027"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.caret));
        box->setDate(QDate(2024, 3, 15));
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(4, line->height() / 2));
        line->deselect();
        line->setCursorPosition(c.caret);
        ASSERT_FALSE(line->hasSelectedText());
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        // Leaving the box settles a part still waiting for its second digit.
        box->clearFocus();
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(box->date(), QDate::fromString(c.shown, u"dd/MM/yyyy"_s));
        box->setFocus();
    }
}
