// The anonymisation key through the main window: its two commands open the
// key dialogs, and a key set up, opened and closed there switches the bag,
// code and set-up commands and the tools by the menu rules.
#include "anonymise/AnonymiseWindows.h"
#include "anonymise/KeyPhachFixture.h"
#include "anonymise/frmKeyPhachCreation.h"
#include "anonymise/frmOpenKeyPhach.h"
#include "common/MainWindowCommands.h"
#include "mainwin/MainWindowState.h"
#include "mainwin/frmSeas.h"
#include "platform/forms/Forms.h"

#include <QAction>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;
using menu::Cmd;

namespace {

class AnonymisationKeyMenusTest : public testsupport::KeyPhachFixture
{
protected:
    void SetUp() override
    {
        KeyPhachFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        main = std::make_unique<frmSeas>();
        ASSERT_TRUE(main->isLoadded);
        setDataHost(main.get());
        RegisterAnonymiseWindows();
    }

    void TearDown() override
    {
        mainwin::MainWindowCommands::clear();
        for (QWidget* w : Forms::loaded())
            if (w != main.get())
                Forms::unload(w);
        main.reset();
        Forms::deleteUnloaded();
        ResetMainWindowState();
        KeyPhachFixture::TearDown();
    }

    // Runs the command; `inDialog` acts in the modal dialog it shows.
    template<class Dialog>
    void runWith(const QString& item, const std::function<void(Dialog*)>& inDialog)
    {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            Dialog* d = Forms::find<Dialog>();
            ASSERT_NE(d, nullptr);
            inDialog(d);
            acted = true;
            if (d->isVisible())
                d->reject();
        });
        main->RunCommand(item);
        EXPECT_TRUE(acted) << item.toStdString();
    }

    bool on(Cmd c) { return main->RuleElement(c)->isEnabled(); }

    void atStage(int stage)
    {
        CurrentExam.ExamStatus = quint8(stage);
        main->UpdateMenuState();
    }

    void openOrClose(const QString& key)
    {
        atStage(4);
        ASSERT_TRUE(on(Cmd::mnuMoKhoaphach));
        runWith<frmOpenKeyPhach>(u"mnuMoKhoaphach"_s, [&](frmOpenKeyPhach* d) {
            for (auto* box : {d->txtKey0001, d->txtKey0001x})
                box->setText(key.mid(0, 4));
            for (auto* box : {d->txtKey0002, d->txtKey0002x})
                box->setText(key.mid(5, 4));
            for (auto* box : {d->txtKey0003, d->txtKey0003x})
                box->setText(key.mid(10, 4));
            d->cmdChapnhan->click();
        });
    }

    std::unique_ptr<frmSeas> main;
};

TEST_F(AnonymisationKeyMenusTest, KeySetUpOpenedAndClosedSwitchesTheCommands)
{
    atStage(3);
    ASSERT_TRUE(on(Cmd::mnuThietlapKhoaphach));
    EXPECT_FALSE(on(Cmd::mnuMoKhoaphach));
    QString key;
    runWith<frmKeyPhachCreation>(u"mnuThietlapKhoaphach"_s, [&](frmKeyPhachCreation* d) {
        d->cmdSinhKhoaphachmem->click();
        key = d->keyText();
        d->cmdCapnhat->click();
    });
    ASSERT_EQ(CurrentExam.KeyPhachType, 1);
    // a closed key leaves the bags and codes open at the exam stage
    EXPECT_TRUE(on(Cmd::mnuKtaoTuibaithi));
    EXPECT_TRUE(on(Cmd::mnuThietlapKhoaphach));

    // closed at the stage of results: only the backup among the tools
    atStage(5);
    EXPECT_FALSE(on(Cmd::mn41Phong));
    EXPECT_FALSE(on(Cmd::mn4Find));
    EXPECT_TRUE(on(Cmd::mnuBackupDulieu));

    openOrClose(key);
    ASSERT_EQ(CurrentExam.KeyPhachStatus, 1);
    EXPECT_EQ(YearConnection.scalar(u"SELECT KeyPhachStatus FROM exmInfo"_s).toInt(), 1);
    atStage(5);
    EXPECT_TRUE(on(Cmd::mn41Phong));
    EXPECT_TRUE(on(Cmd::mn4Find));
    // open: bags, codes and the set-up are frozen; the printouts stay
    atStage(3);
    EXPECT_FALSE(on(Cmd::mnuKtaoTuibaithi));
    EXPECT_FALSE(on(Cmd::mnuNhapPhachbaithi));
    EXPECT_FALSE(on(Cmd::mnuThietlapKhoaphach));
    EXPECT_TRUE(on(Cmd::mnuInBangphach));

    openOrClose(key);
    ASSERT_EQ(CurrentExam.KeyPhachStatus, 0);
    atStage(3);
    EXPECT_TRUE(on(Cmd::mnuThietlapKhoaphach));
    atStage(5);
    EXPECT_FALSE(on(Cmd::mn41Phong));
}

} // namespace
