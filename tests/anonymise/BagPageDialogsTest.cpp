// The two bag printout dialogs: the main window's commands refusing them
// (state, no groups, no subjects), the subject states that enable OK, OK
// drawing every bag or the chosen ones into the print window, which draws
// them again and shows the dialog again when it closes, the refusals of a
// stale or empty choice, the marks as printed, and a redraw after the stage
// has moved on or the dialog has closed.
#include "anonymise/AnonymiseWindows.h"
#include "anonymise/frmChonNhomInPhach.h"
#include "anonymise/frmDSTuibt.h"
#include "anonymise/frmIndiemTuibaithi.h"

#include "BagPagesFixture.h"
#include "common/MainWindowCommands.h"
#include "platform/print/VP.h"
#include "platform/text/VietTextHelper.h"
#include "print/frmPrint.h"
#include "support/FailedDrawing.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;

namespace {

const QString NoCodes = u"Môn thi này chưa đánh phách ! <b><bo Đó&ng><nb><ix>"_s;
const QString NoBags = u"Môn thi này chưa mã hoá túi bài thi ! <b><bo Đó&ng><nb><ix>"_s;

// The bag line of every page drawn, in page order.
QStringList bagLines(const VPDocument& doc)
{
    QStringList out;
    for (const vp::Block& b : doc.flow()) {
        QString line;
        for (const vp::Run& r : b.runs)
            line += r.text;
        if (line.startsWith(u"Túi bài thi : "_s))
            out << line.mid(14);
    }
    return out;
}

// The body rows of every bordered table, "cell cell cell", in order.
QStringList tableRows(const VPDocument& doc)
{
    QStringList out;
    for (int i = 0; i < doc.tableCount(); ++i) {
        const vp::TableOut& t = doc.table(i);
        if (t.border != vp::BorderAll)
            continue;
        for (int r = 2; r <= t.rows; ++r)
            out << t.cell(r, 1).text + u' ' + t.cell(r, 2).text + u' ' + t.cell(r, 3).text;
    }
    return out;
}

} // namespace

class BagPageDialogsTest : public testsupport::BagPagesFixture
{
protected:
    void SetUp() override
    {
        BagPagesFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        RegisterAnonymiseWindows();
    }

    void TearDown() override
    {
        SetBagSelectionList({});
        MainWindowCommands::clear();
        BagPagesFixture::TearDown();
    }

    // A stand-in for the bag selection list: ticks the offered bags as told
    // and remembers the group and subject it was filled for.
    void plugInSelectionList(const QString& ticks)
    {
        m_ticks = ticks;
        SetBagSelectionList(BagSelectionList{
            .open =
                [this](BagPageDialog& d) {
                    ++m_opened;
                    m_filledGroup = d.groupCode;
                    m_filledSubject = d.subjectCode;
                    d.strVitri = d.offeredBags().positions;
                    d.strTuibt = m_ticks;
                    d.nTuibt = int(m_ticks.count(u'1'));
                },
            .filledGroup = [this] { return m_filledGroup; },
            .filledSubject = [this] { return m_filledSubject; },
        });
    }

    template<class T>
    T* loaded()
    {
        T* w = Forms::get<T>();
        EXPECT_TRUE(w->isLoaded);
        return w;
    }

    int m_opened = 0;
    QString m_ticks;
    QString m_filledGroup;
    QString m_filledSubject;
};

TEST_F(BagPageDialogsTest, CommandsRefuseOutOfStateOrWithoutGroupsOrSubjects)
{
    struct Case
    {
        const char* name;
        QString window;
        std::function<void()> prepare;
        QString message; // empty: refused silently
    };
    const Case cases[] = {
        {"code table at mark entry",
         u"frmChonNhomInPhach"_s,
         [this] {
             standardExam();
             CurrentExam.ExamStatus = 4;
         },
         {}},
        {"code table for data entry",
         u"frmChonNhomInPhach"_s,
         [this] {
             standardExam();
             CurrentUserLevel = 1;
         },
         {}},
        {"code table of an exam without bags",
         u"frmChonNhomInPhach"_s,
         [this] {
             standardExam();
             CurrentExam.KeyPhach = 0;
         },
         {}},
        {"marks before mark entry", u"frmIndiemTuibaithi"_s, [this] { standardExam(); }, {}},
        {"marks for a user",
         u"frmIndiemTuibaithi"_s,
         [this] {
             standardExam();
             CurrentExam.ExamStatus = 4;
             CurrentUserLevel = 2;
         },
         {}},
        {"no group", u"frmChonNhomInPhach"_s, [] {}, u"Chưa nhập nhóm thi !<bo Đó&ng><ix>"_s},
        {"a group without subjects", u"frmChonNhomInPhach"_s, [this] { addGroup(u"01"_s, u"Khối 10"_s); },
         u"Chưa chọn môn thi cho nhóm !<bo Đó&ng><ix>"_s},
        {"a group without a name", u"frmChonNhomInPhach"_s, [this] { addGroup(u"01"_s, QVariant()); },
         u"Lỗi ở Function LmaNhom trong frmtuibaithi ! <b><bo Đó&ng><nb><ix>"_s},
        {"marks: a subject missing from the subject list", u"frmIndiemTuibaithi"_s,
         [this] {
             CurrentExam.ExamStatus = 4;
             addGroup(u"01"_s, u"Khối 10"_s);
             YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES ('01', 'XX')"_s);
         },
         u"Lỗi ở Function LayMamon trong frmtuibaithi ! <b><bo Đó&ng><nb><ix>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char16_t* table :
             {u"exmPhach", u"exmTuibaithi", u"exmChitietThi", u"exmDangKyThi", u"exmPhanNhomMon", u"exmDSnhom"})
            YearConnection.execute(u"DELETE FROM "_s + QString::fromUtf16(table));
        CurrentExam.ExamStatus = 3;
        CurrentExam.KeyPhach = 1;
        CurrentUserLevel = 0;
        c.prepare();
        if (!c.message.isEmpty())
            messages().expectMessage(c.message);
        // The command unloads the dialog again without showing it.
        ASSERT_TRUE(MainWindowCommands::open(
            mainwin::OpenRequest{c.window, mainwin::ShowMode::ModalOwned, nullptr, u"mnuInBangphach"_s}));
        EXPECT_EQ(Forms::find<frmChonNhomInPhach>(), nullptr);
        EXPECT_EQ(Forms::find<frmIndiemTuibaithi>(), nullptr);
        EXPECT_EQ(messages().pendingExpectations(), 0);
        Forms::deleteUnloaded();
    }
}

TEST_F(BagPageDialogsTest, OkFollowsTheChosenSubjectsBagsAndCodes)
{
    standardExam();
    // "Anh văn" comes first and has no bags yet: the dialog still opens.
    addSubject(u"01"_s, u"AV"_s, u"Anh văn"_s);
    messages().expectMessage(NoBags);
    auto* w = loaded<frmChonNhomInPhach>();
    EXPECT_EQ(w->maNh, u"01"_s);
    EXPECT_EQ(w->maM, u"AV"_s);
    EXPECT_FALSE(w->cmdOk->isEnabled());
    EXPECT_FALSE(w->cmdChontuibaithi->isEnabled());
    EXPECT_TRUE(w->optAll->isChecked());

    w->cboMon->setCurrentIndex(1);
    w->cboMon_Click();
    EXPECT_EQ(w->maM, u"TOAN"_s);
    EXPECT_TRUE(w->cmdOk->isEnabled());

    // Bags without codes.
    addBag(u"01"_s, u"VAN"_s, 1, u"AVAN1"_s, 2);
    messages().expectMessage(NoCodes);
    w->cboMon->setCurrentIndex(2);
    w->cboMon_Click();
    EXPECT_FALSE(w->cmdOk->isEnabled());

    // Another group: its first subject, with its own bags and codes.
    w->cboNhom->setCurrentIndex(1);
    w->cboNhom_Click();
    EXPECT_EQ(w->maNh, u"02"_s);
    EXPECT_EQ(w->cboMon->count(), 1);
    EXPECT_TRUE(w->cmdOk->isEnabled());

    w->optOnly->setChecked(true);
    EXPECT_TRUE(w->cmdChontuibaithi->isEnabled());
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

TEST_F(BagPageDialogsTest, OkDrawsEveryBagAndThePrintWindowRedrawsAndReshowsIt)
{
    standardExam();
    auto* w = loaded<frmChonNhomInPhach>();
    w->show();
    w->cmdOk->click();

    // Rooms 1 and 3 have coded papers; room 2 has none and no page.
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Forms::isLoaded(w));
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->VP->PageCount(), 2);
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/2"_s);
    EXPECT_EQ(bagLines(*p->VP), (QStringList{u"ATOAN1"_s, u"ATOAN3"_s}));
    EXPECT_EQ(tableRows(*p->VP), (QStringList{u"1 A002 T0101"_s, u"2 A001 T0102"_s, u"1 A005 T0301"_s}));

    // The print window draws it again from the data as it is now.
    addCode(u"H06"_s, u"TOAN"_s, u"T0201"_s);
    ASSERT_TRUE(reports::redraw(ReportCode::CodeTable));
    EXPECT_EQ(bagLines(*p->VP), (QStringList{u"ATOAN1"_s, u"ATOAN2"_s, u"ATOAN3"_s}));
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/3"_s);

    // Closing it shows the dialog again, modeless, with its choices.
    ASSERT_TRUE(reports::reshowOnClose(ReportCode::CodeTable));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->maM, u"TOAN"_s);

    // A redraw once the stage has moved on draws nothing.
    CurrentExam.ExamStatus = 4;
    EXPECT_FALSE(w->PrintMain());
    CurrentExam.ExamStatus = 3;

    // After Đóng the dialog is gone and nothing redraws.
    w->cmdExit->click();
    EXPECT_EQ(Forms::find<frmChonNhomInPhach>(), nullptr);
    EXPECT_FALSE(reports::canRedraw(ReportCode::CodeTable));
}

TEST_F(BagPageDialogsTest, ChosenBagsPrintOnlyForTheChoiceOfTheirSubject)
{
    standardExam();
    addCode(u"H06"_s, u"TOAN"_s, u"T0201"_s);
    auto* w = loaded<frmChonNhomInPhach>();
    w->show();
    w->optOnly->setChecked(true);

    // No choice made yet (the list was never filled for this subject).
    messages().expectMessage(u"Bạn hãy chọn lại môn thi ! <b><bo Đó&ng><nb><ix>"_s);
    w->cmdOk->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);

    // The list left with nothing ticked.
    plugInSelectionList(QString());
    w->cmdChontuibaithi->click();
    EXPECT_EQ(m_opened, 1);
    EXPECT_EQ(w->strVitri, u"111"_s);
    messages().expectMessage(u"Bạn chưa chọn túi bài thi ! <b><bo Đó&ng><nb><ix>"_s);
    w->cmdOk->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);

    // The first and third bags ticked.
    m_ticks = u"101"_s;
    w->cmdChontuibaithi->click();
    w->cmdOk->click();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bagLines(*p->VP), (QStringList{u"ATOAN1"_s, u"ATOAN3"_s}));
    EXPECT_EQ(p->VP->PageCount(), 2);

    // A choice made for another subject is refused, and the hidden dialog
    // comes back.
    ASSERT_TRUE(reports::reshowOnClose(ReportCode::CodeTable));
    addBag(u"01"_s, u"VAN"_s, 1, u"AVAN1"_s, 2);
    addCode(u"H01"_s, u"VAN"_s, u"V01"_s);
    YearConnection.execute(u"UPDATE exmChitietThi SET DaThi = -1 WHERE MaHocSinh = 'H01' AND MaMon = 'VAN'"_s);
    w->cboMon->setCurrentIndex(1);
    w->cboMon_Click();
    ASSERT_TRUE(w->cmdOk->isEnabled());
    w->hide();
    messages().expectMessage(u"Bạn hãy chọn lại môn thi ! <b><bo Đó&ng><nb><ix>"_s);
    EXPECT_FALSE(w->PrintMain());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

TEST_F(BagPageDialogsTest, MarksByBagPrintsCodesAgainstMarksAsStored)
{
    CurrentExam.ExamStatus = 4;
    standardExam();
    addSubject(u"01"_s, u"TD"_s, u"Thể dục"_s, 2);
    for (const char16_t* pupil : {u"H01", u"H02"})
        YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES ('TD', ?, -1)"_s,
                               {QString::fromUtf16(pupil)});
    addBag(u"01"_s, u"TD"_s, 1, u"ATD1"_s, 2);
    addCode(u"H01"_s, u"TD"_s, u"D02"_s);
    addCode(u"H02"_s, u"TD"_s, u"D01"_s);
    addMark(u"H01"_s, u"TD"_s, 7.0);
    addMark(u"H02"_s, u"TD"_s, 9.0);

    // The first subject (by name), "Thể dục", has marks; "Toán" none yet.
    auto* w = loaded<frmIndiemTuibaithi>();
    EXPECT_EQ(w->strMamon, u"TD"_s);
    EXPECT_TRUE(w->cmdOk->isEnabled());
    messages().expectMessage(u"Môn thi này chưa nhập điểm !<b><bo Đó&ng><nb><ix>"_s);
    w->cboMon->setCurrentIndex(1);
    w->cboMon_Click();
    EXPECT_FALSE(w->cmdOk->isEnabled());

    addMark(u"H01"_s, u"TOAN"_s, 7.5);
    addMark(u"H02"_s, u"TOAN"_s, double(6.3f));
    addMark(u"H04"_s, u"TOAN"_s, 9.0); // sat, but no code
    addMark(u"H05"_s, u"TOAN"_s, 10.0);
    w->cboMon_Click();
    ASSERT_TRUE(w->cmdOk->isEnabled());
    w->show();
    w->cmdOk->click();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bagLines(*p->VP), (QStringList{u"ATOAN1"_s, u"ATOAN3"_s}));
    EXPECT_EQ(tableRows(*p->VP), (QStringList{u"1 T0101 6.3"_s, u"2 T0102 7.5"_s, u"1 T0301 10"_s}));
    ASSERT_TRUE(reports::reshowOnClose(ReportCode::MarksByBag));

    // A letter-marked subject prints its marks as stored, not as letters.
    w->cboMon->setCurrentIndex(0);
    w->cboMon_Click();
    w->cmdOk->click();
    EXPECT_EQ(tableRows(*p->VP), (QStringList{u"1 D01 9"_s, u"2 D02 7"_s}));
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/1"_s);
}

TEST_F(BagPageDialogsTest, MarksDialogLoadTellsOfAFirstSubjectWithoutMarks)
{
    CurrentExam.ExamStatus = 4;
    standardExam();
    messages().expectMessage(u"Môn thi này chưa nhập điểm ! <b><bo Đó&ng><nb><ix>"_s);
    auto* w = loaded<frmIndiemTuibaithi>();
    EXPECT_FALSE(w->cmdOk->isEnabled());
    EXPECT_EQ(w->windowTitle(), u"In bang diem thi theo tui bai thi"_s);
    EXPECT_EQ(w->fra->title(), u"In bảng điểm thi theo túi bài thi"_s);
}

TEST_F(BagPageDialogsTest, StoredNamesAndCodesAreDecodedFromTheDataCharacterSet)
{
    DataCharset = 1; // TCVN3
    const QString group = VietTextHelper::encode(u"Khối 10"_s, 1);
    const QString subject = VietTextHelper::encode(u"Ngữ văn"_s, 1);
    addGroup(u"01"_s, group);
    addSubject(u"01"_s, u"NV"_s, subject);
    addCandidate(u"H01"_s, u"01"_s, 1, 1, u"A001"_s, {u"NV"_s});
    addBag(u"01"_s, u"NV"_s, 1, u"ANV1"_s, 1);
    addCode(u"H01"_s, u"NV"_s, u"V01"_s);

    auto* w = loaded<frmChonNhomInPhach>();
    EXPECT_EQ(w->cboNhom->currentText(), u"Khối 10"_s);
    EXPECT_EQ(w->cboMon->currentText(), u"Ngữ văn"_s);
    w->show();
    w->cmdOk->click();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    QStringList lines;
    for (const vp::Block& b : p->VP->flow()) {
        QString line;
        for (const vp::Run& r : b.runs)
            line += r.text;
        lines << line;
    }
    EXPECT_TRUE(lines.contains(u"BẢNG PHÁCH THEO TÚI BÀI THI - KHỐI 10 - MÔN  NGỮ VĂN"_s))
        << lines.join(u'|').toStdString();
    EXPECT_EQ(tableRows(*p->VP), (QStringList{u"1 A001 V01"_s}));
}

TEST_F(BagPageDialogsTest, TheBagSelectionListChoosesTheBagsToPrint)
{
    standardExam();
    addCode(u"H06"_s, u"TOAN"_s, u"T0201"_s);
    CurrentReportCode = ReportCode::CodeTable;
    auto* w = loaded<frmChonNhomInPhach>();
    w->show();
    w->optOnly->setChecked(true);
    // The list offers the three bags with papers; the second is ticked.
    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        frmDSTuibt* list = Forms::find<frmDSTuibt>();
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->lstTuibt->count(); ++i)
            offered << list->lstTuibt->item(i)->text();
        list->lstTuibt->item(1)->setCheckState(Qt::Checked);
        list->cmdChon_Click();
    });
    w->cmdChontuibaithi->click();
    EXPECT_EQ(offered, (QStringList{u"Túi bài thi ATOAN1"_s, u"Túi bài thi ATOAN2"_s, u"Túi bài thi ATOAN3"_s}));
    EXPECT_EQ(Forms::find<frmDSTuibt>(), nullptr);
    w->cmdOk->click();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bagLines(*p->VP), (QStringList{u"ATOAN2"_s}));
}

TEST_F(BagPageDialogsTest, AFailedDrawingLeavesNoDocumentAndShowsTheMessageOfPrintMain)
{
    standardExam();
    auto* w = loaded<frmChonNhomInPhach>();
    w->show();
    w->cmdOk->click();
    testsupport::expectFailedDrawingDiscarded(
        messages(), [] { reports::redraw(ReportCode::CodeTable); },
        u"Lỗi xảy ra trong Function PrintMain trong FrmChonNMTinPhach !"_s, u"Tessarin"_s);
}
