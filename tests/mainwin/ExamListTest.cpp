/*
 * Tests the exam list window, frmDSKythi, and the functions behind it. These cover listing the
 * exams recorded in exmList, deleting selected exams together with their archive files, showing an
 * archived exam read-only in the information dialog, and building messages that carry values taken
 * from data. archiveExam creates an exam, backs it up to its archive path, then clears the working
 * tables and copies the operators back, so several exams can be archived in turn and none is left
 * current. An archive counts as in use while a db::LockMarker is held on its path.
 */
#include "ExamPeriodFixture.h"

#include "mainwin/ExamCreation.h"
#include "mainwin/ExamList.h"
#include "mainwin/ExamPeriods.h"
#include "mainwin/Operators.h"
#include "mainwin/frmDSKythi.h"
#include "mainwin/frmTTKythiHienthoi.h"
#include "platform/db/LockMarker.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "support/FailOnUnexpected.h"
#include "support/WindowReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QSysInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ExamListTest : public testsupport::ExamPeriodFixture
{
protected:
    // An exam of the list with its archive; the working tables are left without an exam.
    void archiveExam(const QString& code, const QString& name)
    {
        createExam(code, name);
        // The archive folder may not exist before the first backup.
        QDir().mkpath(ExamArchiveFolder());
        ASSERT_TRUE(BackupExamData(YearConnection, ExamArchivePath(code)));
        // Repeats the clearing and operator copy that the fixture's SetUp does, so the next
        // createExam starts from empty tables with operators present. ExamDataStatus undoes the 1
        // that createExam set.
        ASSERT_TRUE(ClearExamTables(YearConnection));
        CopyOperatorsFromSchool(YearConnection, SchoolDbPath, CopiedPasswords::Hashed);
        ExamDataStatus = 0;
    }

    static void selectRows(frmDSKythi* list, std::initializer_list<int> rows)
    {
        // Rows count from 1, since row 0 is the grid's header.
        for (int row : rows)
            list->vsfGridDSKythi->setIsSelected(row, true);
    }

    static QStringList column(frmDSKythi* list, int col) { return testsupport::gridColumn(list->vsfGridDSKythi, col); }

    static qint64 listed(const QString& code)
    {
        return count(u"SELECT COUNT(*) FROM exmList WHERE ExamCode = ?"_s, {code});
    }
};

TEST_F(ExamListTest, ASchoolYearWithoutExamsHasNoList)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // With exmList empty, the window shows this message and does not load.
    messages->expectMessage(u"<b>Chưa có Kỳ thi nào được tổ chức trong năm học này!<nb><bo Đó&ng><ii>"_s);
    EXPECT_FALSE(Forms::get<frmDSKythi>()->isLoaded);
}

TEST_F(ExamListTest, GridListsEveryExamInTheOrderItWasRecorded)
{
    db::Connection year(YearConnection);
    // The rows are inserted directly, in an order sorted neither by code nor by date. They include
    // a code with an apostrophe, a NULL date and an empty Notes.
    year.execute(u"INSERT INTO exmList (ExamCode, ExamDate, ExamName, Notes) VALUES "
                 u"('KT02', '2026-11-03', 'Giữa kỳ', NULL), ('KT01', '2027-01-20', 'Cuối kỳ', 'Khối 12'), "
                 u"('K''T', NULL, 'Thử', '')"_s);

    frmDSKythi* list = Forms::get<frmDSKythi>();
    ASSERT_TRUE(list->isLoaded);
    grid::FlexGrid* g = list->vsfGridDSKythi;
    // Three exams plus the header row.
    EXPECT_EQ(g->Rows(), 4);
    EXPECT_EQ(g->Cols(), 5);
    EXPECT_EQ(g->TextMatrix(0, 1), u"Mã kỳ thi"_s);
    EXPECT_EQ(g->TextMatrix(0, 4), u"Thông tin ghi chú"_s);
    // Column 0 numbers the rows from 1. Dates are shown as dd/MM/yyyy, and a NULL date or an empty
    // note shows as empty text.
    EXPECT_EQ(column(list, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(column(list, 1), (QStringList{u"KT02"_s, u"KT01"_s, u"K'T"_s}));
    EXPECT_EQ(column(list, 2), (QStringList{u"Giữa kỳ"_s, u"Cuối kỳ"_s, u"Thử"_s}));
    EXPECT_EQ(column(list, 3), (QStringList{u"03/11/2026"_s, u"20/01/2027"_s, QString()}));
    EXPECT_EQ(column(list, 4), (QStringList{QString(), u"Khối 12"_s, QString()}));
    EXPECT_EQ(list->ExamCodeOfRow(3), u"K'T"_s);
    EXPECT_EQ(list->lblNienkhoa->text(), u"Niên khóa : 2026-2027"_s);
}

TEST_F(ExamListTest, DeletingStopsAtTheFirstArchiveInUse)
{
    archiveExam(u"KT01"_s, u"Một"_s);
    archiveExam(u"KT02"_s, u"Hai"_s);
    archiveExam(u"KT03"_s, u"Ba"_s);
    // While this marker is held, KT02's archive counts as in use.
    const db::LockMarker inUse(ExamArchivePath(u"KT02"_s));   // held open by a running program

    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmDSKythi* list = Forms::get<frmDSKythi>();
    ASSERT_TRUE(list->isLoaded);
    selectRows(list, {1, 2, 3});
    // The confirmation is answered with 6, after which the deletion goes ahead.
    messages->expectMessage(u"Bạn chắc chắn muốn <b>xóa kỳ thi được chọn"_s, 6);
    messages->expectMessage(u"Tệp dữ liệu của kỳ thi KT02 đang bị mở"_s);
    // KT01 is deleted first. KT02, being in use, stops the run, so KT03 is kept even though it was
    // selected.
    list->DeleteSelectedExams();

    EXPECT_FALSE(QFileInfo::exists(ExamArchivePath(u"KT01"_s)));
    EXPECT_EQ(listed(u"KT01"_s), 0);
    for (const QString& kept : {u"KT02"_s, u"KT03"_s}) {
        EXPECT_TRUE(QFileInfo::exists(ExamArchivePath(kept))) << kept.toStdString();
        EXPECT_EQ(listed(kept), 1) << kept.toStdString();
    }
    EXPECT_EQ(column(list, 0), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(column(list, 1), (QStringList{u"KT02"_s, u"KT03"_s}));
    // Nothing is left aside in the folder.
    EXPECT_EQ(QDir(ExamArchiveFolder()).entryList(QDir::Files),
              (QStringList{u"KT02.exm"_s, u"KT02.ldb"_s, u"KT03.exm"_s}));
}

TEST_F(ExamListTest, AMissingArchiveIsToldAndAStaleMarkerDoesNotStopTheDeletion)
{
    archiveExam(u"KT01"_s, u"Một"_s);
    archiveExam(u"KT02"_s, u"Hai"_s);
    ASSERT_TRUE(QFile::remove(ExamArchivePath(u"KT01"_s)));
    // A marker left by a program that is no longer running.
    QFile stale(db::LockMarker::markerPath(ExamArchivePath(u"KT02"_s)));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The marker is written by hand, and the next line checks that IsArchiveInUse already reads it
    // as not in use before the window runs.
    stale.write("999999999\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    ASSERT_FALSE(IsArchiveInUse(ExamArchivePath(u"KT02"_s)));

    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmDSKythi* list = Forms::get<frmDSKythi>();
    ASSERT_TRUE(list->isLoaded);
    selectRows(list, {1, 2});
    messages->expectMessage(u"xóa kỳ thi được chọn"_s, 6);
    // A missing archive is reported, and its exam is still removed from the list.
    messages->expectMessage(u"Tệp dữ liệu của kỳ thi KT01 không tồn tại<nb>.<br>Kỳ thi chỉ được xóa khỏi danh sách"_s);
    list->DeleteSelectedExams();

    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmList"_s), 0);
    // The stale marker file is removed along with its archive.
    EXPECT_TRUE(QDir(ExamArchiveFolder()).entryList(QDir::Files).isEmpty());

    // With every exam gone the list offers nothing more, the Delete key included.
    EXPECT_FALSE(list->cmdChapnhan->isEnabled());
    EXPECT_FALSE(list->cmdTTKythi->isEnabled());
    // With nothing listed, calling this again must show no message, since none is expected.
    list->DeleteSelectedExams();
}

TEST_F(ExamListTest, AnArchiveComesBackWhenItsRowCannotBeDeleted)
{
    archiveExam(u"KT01"_s, u"Một"_s);
    // The trigger makes deleting KT01's row from exmList fail.
    YearConnection.execute(u"CREATE TRIGGER keepList BEFORE DELETE ON exmList BEGIN SELECT RAISE(ABORT, 'kept'); END"_s);
    const QString archive = ExamArchivePath(u"KT01"_s);

    // The exception reaches the caller, and the archive is back under its own name while the row
    // stays listed.
    EXPECT_THROW(DeleteListedExam(YearConnection, u"KT01"_s, u"KT01"_s), db::DbException);
    EXPECT_TRUE(QFileInfo(archive).isFile());
    EXPECT_EQ(listed(u"KT01"_s), 1);
    EXPECT_EQ(QDir(ExamArchiveFolder()).entryList(QDir::Files), QStringList{u"KT01.exm"_s});

    // The window reports it and keeps the exam listed.
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmDSKythi* list = Forms::get<frmDSKythi>();
    selectRows(list, {1});
    messages->expectMessage(u"xóa kỳ thi được chọn"_s, 6);
    // The window turns the failure into this constraint message.
    messages->expectMessage(u"Dữ liệu vi phạm ràng buộc của cơ sở dữ liệu"_s);
    list->DeleteSelectedExams();
    // The header plus KT01's row.
    EXPECT_EQ(list->vsfGridDSKythi->Rows(), 2);
    EXPECT_TRUE(QFileInfo(archive).isFile());
}

TEST_F(ExamListTest, AnArchivedExamIsShownReadOnly)
{
    archiveExam(u"KT01"_s, u"Một"_s);
    archiveExam(u"KT02"_s, u"Kiểm tra đầu năm"_s);
    // A code with an apostrophe, in the list and in its archive.
    YearConnection.execute(u"UPDATE exmList SET ExamCode = 'K''T' WHERE ExamCode = 'KT02'"_s);
    ASSERT_TRUE(QFile::rename(ExamArchivePath(u"KT02"_s), ExamArchivePath(u"K'T"_s)));
    {
        db::Connection file = db::Connection::open(ExamArchivePath(u"K'T"_s));
        file.execute(u"UPDATE exmInfo SET ExamCode = 'K''T'"_s);
        file.close();
    }
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmDSKythi* list = Forms::get<frmDSKythi>();
    ASSERT_TRUE(list->isLoaded);

    messages->expectMessage(u"Chưa có kỳ thi nào được chọn để xem thông tin"_s);
    // The info button refuses when no row is selected and when two are.
    list->cmdTTKythi_Click();
    selectRows(list, {1, 2});
    messages->expectMessage(u"Chỉ cho phép chọn một kỳ thi để xem thông tin"_s);
    list->cmdTTKythi_Click();

    struct Seen
    {
        QString title, name;
        bool generalEnabled = true, systemEnabled = true, acceptShown = true;
    } seen;
    // ShowExamOfRow does not return while the dialog is open. A zero-delay timer therefore runs
    // inside the dialog's event loop, records what it shows and rejects it.
    QTimer::singleShot(0, [&seen] {
        auto* info = Forms::find<frmTTKythiHienthoi>();
        ASSERT_NE(info, nullptr);
        seen = {info->windowTitle(), info->txtTenKythi->text(), info->fraThongtinChung->isEnabled(),
                info->fraTTHethongKythi->isEnabled(), !info->cmdChapnhan->isHidden()};
        info->reject();
    });
    list->ShowExamOfRow(2);   // a double click shows the row's exam whatever is selected

    // The code appears in the title as written, with its apostrophe unescaped.
    EXPECT_EQ(seen.title, u"Thong tin chi tiet cua Ky thi K'T"_s);
    EXPECT_EQ(seen.name, u"Kiểm tra đầu năm"_s);
    EXPECT_FALSE(seen.generalEnabled);
    EXPECT_FALSE(seen.systemEnabled);
    EXPECT_FALSE(seen.acceptShown);
    EXPECT_FALSE(ViewOtherExam);
    // Once the dialog closes, the archive's record set is released and the archive is no longer in
    // use.
    EXPECT_FALSE(list->rsInfo);
    EXPECT_FALSE(IsArchiveInUse(ExamArchivePath(u"K'T"_s)));   // the window let it go again
    list->ShowExamOfRow(0);   // the header row shows nothing
}

TEST_F(ExamListTest, AnArchiveThatIsMissingOrInUseIsNotShown)
{
    archiveExam(u"KT01"_s, u"Một"_s);
    archiveExam(u"KT02"_s, u"Hai"_s);
    ASSERT_TRUE(QFile::remove(ExamArchivePath(u"KT01"_s)));
    const db::LockMarker inUse(ExamArchivePath(u"KT02"_s));

    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmDSKythi* list = Forms::get<frmDSKythi>();
    messages->expectMessage(u"Tệp dữ liệu của kỳ thi KT01 không tồn tại<nb>.<br>Không thể xem thông tin chi tiết"_s);
    // A missing archive and an archive in use each return false with their own message, and leave
    // rsInfo empty.
    EXPECT_FALSE(list->SelectedExamInfo(u"KT01"_s));
    messages->expectMessage(u"Tệp dữ liệu của kỳ thi KT02 đang bị mở"_s);
    EXPECT_FALSE(list->SelectedExamInfo(u"KT02"_s));
    EXPECT_FALSE(list->rsInfo);
}

// Exam codes come from archives and the exam list, names from the school's
// user list: in a message they are shown as written, and a code that looks
// like mark-up adds no button, icon or emphasis.
TEST(ExamMessages, ValuesFromDataAreShownAsWritten)
{
    const QString plain = u"KT01"_s;
    // The value is built from the same tags the messages themselves use.
    const QString hostile = u"<nb><bo Xoá>k<br>t<ii>"_s;
    const struct
    {
        const char* name;
        std::function<QString(const QString&)> build;
        bool capitals;   // the message shows the value in capitals
    } messages[] = {
        {"archive in use", [](const QString& v) { return ArchiveInUseMessage(v); }, false},
        {"archive missing", [](const QString& v) { return ArchiveWasMissingMessage(v); }, false},
        {"exam in the tables",
         [](const QString& v) { return ExamCreationMessage(ExamCreationCheck::ExamInTables, v); }, false},
        {"operator's name",
         [](const QString& v) -> QString {
             return u"Xoá "_s + operators::NameForMessage(v, 3) + u"?<iq><by Có><bn Không>"_s;
         },
         true},
    };
    for (const auto& m : messages) {
        SCOPED_TRACE(m.name);
        // Each message is built once with the plain code and once with the tag-laden value, and
        // both are parsed.
        const msgbox::Message expected = msgbox::parseMarkup(m.build(plain));
        const msgbox::Message shown = msgbox::parseMarkup(m.build(hostile));
        // The tag-laden value must appear literally, in capitals where the message upper-cases it.
        // Buttons, icon and run count must equal those of the plain build, so no tag inside the
        // value acted as markup.
        EXPECT_EQ(shown.plainText(),
                  expected.plainText().replace(plain, m.capitals ? hostile.toUpper() : hostile));
        EXPECT_EQ(shown.buttons, expected.buttons);
        EXPECT_EQ(shown.icon, expected.icon);
        EXPECT_EQ(shown.runs.size(), expected.runs.size());
    }
}

} // namespace
