/*
 * Tests the dialogs layer: filter text is parsed into FileFilter lists and Qt filter strings,
 * CommonDialogHelper opens and saves files, and there are folder browsing, link opening and help
 * lookup. Most tests run under the fixture's two scripted scopes. A test first queues answers
 * (expectOpen, expectUrl, expectPlain, ...), then calls the code, then checks the recorded request
 * through last() or requests(). Both scopes are built with testsupport::failOnUnexpected. The help
 * tests set an application help file and reset it to an empty path before they end. The last test
 * drives a real QFileDialog through SystemDialogProvider and closes it from a zero-delay timer.
 */
#include "platform/dialogs/CommonDialogHelper.h"
#include "platform/dialogs/Help.h"
#include "platform/dialogs/ScriptedDialogProvider.h"
#include "platform/dialogs/Shell.h"
#include "platform/msgbox/ScriptedMessageHost.h"

#include "support/FailOnUnexpected.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using dialogs::FileFilter;
using dialogs::ScriptedDialogProvider;

namespace {

// The two scopes live for the duration of each test, which reaches the scripted hosts through ->.
class DialogsTest : public ::testing::Test
{
protected:
    ScriptedMessageScope messages{testsupport::failOnUnexpected};
    dialogs::ScriptedDialogScope scripted{testsupport::failOnUnexpected};
};

} // namespace

TEST(FileFilters, ReadsBothFilterTextFormsAndWritesQtFilters)
{
    // Each case holds the input text, the filters expected from it, and their Qt filter strings.
    struct Case { QString text; QList<FileFilter> filters; QStringList qt; };
    // The cases cover two input forms: description and pattern joined by NUL (with a trailing NUL)
    // and joined by '|'. "Tệp Excel(*.xls)" comes out as "Tệp Excel (*.xls)", a description
    // without parentheses gets its pattern appended with ';' turned into a space, and empty text
    // gives no filters.
    const QList<Case> cases = {
        {u"Tệp (*.brx)"_s + QChar(0) + u"*.brx"_s + QChar(0), {{u"Tệp (*.brx)"_s, u"*.brx"_s}},
         {u"Tệp (*.brx)"_s}},
        {u"Tệp Excel(*.xls)|*.xls"_s, {{u"Tệp Excel(*.xls)"_s, u"*.xls"_s}}, {u"Tệp Excel (*.xls)"_s}},
        {u"Tệp (*.RTF)|*.RTF"_s, {{u"Tệp (*.RTF)"_s, u"*.RTF"_s}}, {u"Tệp (*.RTF)"_s}},
        {u"Khoá|*.key|Mọi tệp|*.key;*.bak"_s,
         {{u"Khoá"_s, u"*.key"_s}, {u"Mọi tệp"_s, u"*.key;*.bak"_s}},
         {u"Khoá (*.key)"_s, u"Mọi tệp (*.key *.bak)"_s}},
        {QString(), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto filters = dialogs::parseFilterText(c.text);
        EXPECT_EQ(filters, c.filters);
        QStringList qt;
        for (const auto& f : filters)
            qt << dialogs::qtFilter(f);
        EXPECT_EQ(qt, c.qt);
    }
}

TEST_F(DialogsTest, FileDialogCarriesTheWindowsSettingsAndReturnsTheChoice)
{
    QWidget owner;
    // Queues two answers: a path for the open dialog and an empty string, meaning cancel, for the
    // save dialog.
    scripted->expectOpen(u"/data/2008/TruongA2008.brx"_s).expectSave(QString());

    CommonDialogHelper open;
    open.SetOwner(&owner);
    open.SetFilter(u"Tệp (*.brx)"_s + QChar(0) + u"*.brx"_s + QChar(0));
    open.SetFilterIndex(1);
    open.SetInitDir(u"/data"_s);
    open.SetTitle(u"Mo CSDL nam hoc nha truong"_s);
    open.SetFlags(0);
    open.SetExtraOption(true);
    EXPECT_TRUE(open.ShowOpen());
    EXPECT_EQ(open.FileName(), u"/data/2008/TruongA2008.brx"_s);
    // Checks that the settings given to the helper reached the open request.
    const auto& asked = scripted->last().file;
    EXPECT_EQ(asked.owner, &owner);
    EXPECT_EQ(asked.title, u"Mo CSDL nam hoc nha truong"_s);
    EXPECT_EQ(asked.initialDir, u"/data"_s);
    // The NUL-separated filter text arrives already parsed into a single filter.
    EXPECT_EQ(asked.filters, (QList<FileFilter>{{u"Tệp (*.brx)"_s, u"*.brx"_s}}));

    CommonDialogHelper save;
    save.SetDefaultExt(u"RTF"_s);
    save.SetFilter(u"Tệp (*.RTF)|*.RTF"_s);
    // An empty answer means cancel: ShowSave returns false and FileName stays empty.
    EXPECT_FALSE(save.ShowSave());     // cancelled
    EXPECT_TRUE(save.FileName().isEmpty());
    EXPECT_EQ(scripted->last().kind, ScriptedDialogProvider::Kind::Save);
    EXPECT_EQ(scripted->last().file.defaultExtension, u"RTF"_s);
}

TEST_F(DialogsTest, BrowseForFolderStartsAtTheDesktopAndGivesEmptyOnCancel)
{
    QWidget owner;
    // The first answer ends in '/', which BrowseForFolder strips; the second, empty answer means
    // cancel.
    scripted->expectFolder(u"/home/gv/Khoá phách/"_s).expectFolder(QString());
    EXPECT_EQ(BrowseForFolder(&owner, u"Ban hay chon mot thu muc:"_s), u"/home/gv/Khoá phách"_s);
    EXPECT_EQ(scripted->last().title, u"Ban hay chon mot thu muc:"_s);
    EXPECT_EQ(scripted->last().owner, &owner);
    EXPECT_EQ(scripted->last().startDir,
              QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    EXPECT_EQ(BrowseForFolder(&owner, u"Ban hay chon mot thu muc:"_s), QString());
}

TEST_F(DialogsTest, LinkThatCannotOpenIsReportedInThePlainBox)
{
    // An expectUrl with no argument is answered as a success.
    scripted->expectUrl();
    EXPECT_TRUE(dialogs::OpenLink(u"www.kalvoro.example"_s));
    EXPECT_EQ(scripted->last().url, QUrl(u"http://www.kalvoro.example"_s));

    // The failure answer carries error code 31 and its text, which the plain box shows as "Unable
    // to load '<link>' : <text> (Error 31)".
    scripted->expectUrl({false, 31, u"No application is associated with this address"_s});
    messages->expectPlain();
    EXPECT_FALSE(dialogs::OpenLink(u"https://kalvoro.example/tessarin"_s));
    EXPECT_EQ(messages->last().title, u"Tessarin"_s);
    EXPECT_EQ(messages->last().text, u"Unable to load 'https://kalvoro.example/tessarin' : "
                                     "No application is associated with this address (Error 31)"_s);
}

TEST_F(DialogsTest, LinksToFilesOrProgramsAreRefusedWithoutReachingTheShell)
{
    // A file URL, a bare path and a javascript link must each raise a plain message, while no
    // request reaches the scripted shell.
    for (const QString& link : {u"file:///usr/bin/xterm"_s, u"/usr/bin/xterm"_s, u"javascript:alert(1)"_s}) {
        SCOPED_TRACE(link.toStdString());
        messages->expectPlain(u"Unable to load '"_s + link + u"' : "_s);
        EXPECT_FALSE(dialogs::OpenLink(link));
    }
    EXPECT_TRUE(scripted->requests().isEmpty());
}

TEST_F(DialogsTest, HelpOpensTheContextPageOrTheIndex)
{
    testsupport::TempDir dir;
    QDir(dir.path()).mkpath(u"help"_s);
    // Creates empty index and context-4 pages in the help folder next to the help file's path.
    for (const QString& page : {u"help/index.html"_s, u"help/context-4.html"_s}) {
        QFile f(dir.file(page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    dialogs::SetApplicationHelpFile(dir.file(u"TSN.HLP"_s));
    const QUrl index = QUrl::fromLocalFile(dir.file(u"help/index.html"_s));

    // Queues one URL answer for each of the four opens below.
    scripted->expectUrl().expectUrl().expectUrl().expectUrl();
    EXPECT_TRUE(dialogs::ShowHelp(4));
    EXPECT_EQ(scripted->last().url, QUrl::fromLocalFile(dir.file(u"help/context-4.html"_s)));
    // Context 16 has no page of its own, so the index opens instead.
    EXPECT_TRUE(dialogs::ShowHelp(16));     // no page of its own
    EXPECT_EQ(scripted->last().url, index);
    EXPECT_TRUE(dialogs::ShowHelpContents());
    EXPECT_EQ(scripted->last().url, index);

    // With the HelpContents command the helper opens the index, even though context 4 is set.
    CommonDialogHelper help;               // the main window's help command
    help.SetHelpFile(dir.file(u"help"_s));
    help.SetHelpCommand(dialogs::HelpContents);
    help.SetHelpContext(4);
    EXPECT_TRUE(help.ShowHelp());
    EXPECT_EQ(scripted->last().url, index);
    dialogs::SetApplicationHelpFile(QString());
}

TEST_F(DialogsTest, MissingHelpIsToldToTheUser)
{
    testsupport::TempDir dir;
    dialogs::SetApplicationHelpFile(dir.file(u"TSN.HLP"_s));
    // The file's name only: the folder is where the program was built or put.
    messages->expectMessage(u"Chưa cài đặt phần trợ giúp.<br>Không tìm thấy tệp <b>index.html<nb>.<bo Đó&ng><ii>"_s);
    EXPECT_FALSE(dialogs::ShowHelp(2));
    EXPECT_TRUE(scripted->requests().isEmpty());
    dialogs::SetApplicationHelpFile(QString());
}

TEST(SystemDialogProvider, ShowsQtFileDialogSetUpFromTheRequest)
{
    testsupport::TempDir dir;
    dialogs::FileDialogRequest request;
    request.title = u"Chon tep Excel"_s;
    request.filters = dialogs::parseFilterText(u"Khoá|*.key|Tệp Excel(*.xls)|*.xls"_s);
    request.filterIndex = 2;
    request.initialDir = dir.path();
    QString title, filter, folder;
    // exec blocks inside the modal loop, so this zero-delay timer runs while the dialog is open.
    // It reads the dialog's state and rejects it; the ASSERT inside only returns from the lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        filter = dialog->selectedNameFilter();
        folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    // A rejected dialog gives an empty path.
    EXPECT_EQ(dialogs::SystemDialogProvider().openFile(request), QString());
    EXPECT_EQ(title, u"Chon tep Excel"_s);
    // filterIndex 2 selects the second filter, shown in its Qt form.
    EXPECT_EQ(filter, u"Tệp Excel (*.xls)"_s);
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
}
