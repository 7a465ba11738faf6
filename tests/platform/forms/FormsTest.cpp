/*
 * Tests the window registry in Forms. Forms::get creates a window type once and Forms::find only
 * looks it up. Unloading closes a window with the program flagged as the closer and keeps it alive
 * until Forms::deleteUnloaded. A main window set with setMainWindow stays the caller's to delete.
 * UnloadChildForms and CloseChildForms walk the other windows newest first. The close log is
 * shared by every Window<N> and cleared before each test, and TearDown empties the registry so
 * each test starts from nothing.
 */
#include "platform/forms/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Shared by every Window<N> instantiation, so the tests can check the order in which different
// windows were asked to close, for example "w3:program" before "w2:program".
QStringList closeLog;   // "<name>:<program|user>" per close event a window saw

// A window that notes each close event and whether the program asked.
template<int N>
class Window : public QWidget
{
public:
    // Each N has its own counter, and it is never reset between tests, so tests compare against
    // the value read before loading.
    Window() { ++constructed; }
    // When set, closeEvent ignores the event, so the close is refused and the window stays loaded.
    bool refuse = false;
    static inline int constructed = 0;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Asked inside the close event itself, so it tells an unload by Forms::unload or
        // UnloadChildForms apart from a close the user started.
        closeLog << u"w%1:%2"_s.arg(N).arg(Forms::isUnloadingByProgram(this) ? u"program"_s : u"user"_s);
        if (refuse)
            e->ignore();
    }
};

// A plain widget serves as the main window, and a QDialog checks that hiding after accept() does
// not unload.
class frmSeas : public QWidget {};
class frmChooser : public QDialog {};

class frmThrows : public QWidget
{
public:
    // The throw escapes Forms::get, which must then leave no entry behind.
    frmThrows() { throw std::runtime_error("load failed"); }
};

class frmLoadsItself : public QWidget
{
public:
    // Loads its own type while it is still being constructed; the test expects std::logic_error
    // from this nested call.
    frmLoadsItself() { Forms::get<frmLoadsItself>(); }
};

class FormsTest : public ::testing::Test
{
protected:
    void SetUp() override { closeLog.clear(); }
    // Loaded windows are deleted first and the main window is cleared next; deleteUnloaded then
    // frees the windows whose deletion was deferred by unloads during the test.
    void TearDown() override
    {
        for (QWidget* w : Forms::loaded())
            delete w;
        Forms::setMainWindow(nullptr);
        Forms::deleteUnloaded();
    }
};

} // namespace

TEST_F(FormsTest, GetLoadsOnceAndFindNeverLoads)
{
    EXPECT_EQ(Forms::find<Window<1>>(), nullptr);
    const int before = Window<1>::constructed;
    auto* a = Forms::get<Window<1>>();
    auto* b = Forms::get<Window<2>>();
    EXPECT_EQ(Forms::get<Window<1>>(), a);
    EXPECT_EQ(Forms::find<Window<1>>(), a);
    // Three calls to get and one to find construct Window<1> only once.
    EXPECT_EQ(Window<1>::constructed, before + 1);
    EXPECT_TRUE(IsFormLoaded(a));
    // The list keeps load order.
    EXPECT_EQ(Forms::loaded(), (QList<QWidget*>{a, b}));
    QWidget stranger;
    EXPECT_FALSE(IsFormLoaded(&stranger));
    EXPECT_FALSE(IsFormLoaded(nullptr));
}

TEST_F(FormsTest, UnloadedWindowIsGoneAndLoadsAfresh)
{
    auto* first = Forms::get<Window<1>>();
    QPointer<QWidget> guard(first);
    EXPECT_TRUE(Forms::unload(first));
    EXPECT_EQ(closeLog, QStringList{u"w1:program"_s});
    EXPECT_FALSE(IsFormLoaded(first));
    EXPECT_EQ(Forms::find<Window<1>>(), nullptr);
    EXPECT_FALSE(first->isVisible());
    // Unload hides the window and drops it from the registry, but deletion waits for
    // deleteUnloaded, so the pointer is still valid here.
    ASSERT_FALSE(guard.isNull());          // deleted later, not under the caller's feet

    auto* second = Forms::get<Window<1>>();
    EXPECT_TRUE(IsFormLoaded(second));
    Forms::deleteUnloaded();
    EXPECT_TRUE(guard.isNull());
    // The guard is null by now, and unloading it reports success without doing anything.
    EXPECT_TRUE(Forms::unload(guard.data()));   // unloading what is not loaded does nothing
}

TEST_F(FormsTest, UnloadChildFormsKeepsTheMainWindowAndGoesNewestFirst)
{
    frmSeas main;
    Forms::setMainWindow(&main);
    EXPECT_TRUE(IsFormLoaded(&main));
    auto* w1 = Forms::get<Window<1>>();
    auto* w2 = Forms::get<Window<2>>();
    auto* w3 = Forms::get<Window<3>>();
    w2->refuse = true;

    // Every child is asked, newest first. The refusing w2 is passed over and the remaining windows
    // still go; the main window is never asked.
    UnloadChildForms();

    EXPECT_EQ(closeLog, (QStringList{u"w3:program"_s, u"w2:program"_s, u"w1:program"_s}));
    EXPECT_TRUE(IsFormLoaded(&main));
    EXPECT_TRUE(IsFormLoaded(w2));       // refused; passed over
    EXPECT_FALSE(IsFormLoaded(w1));
    EXPECT_FALSE(IsFormLoaded(w3));
    EXPECT_EQ(Forms::loaded(), (QList<QWidget*>{&main, w2}));
    EXPECT_EQ(Forms::find<frmSeas>(), &main);
}

// Closing the children before the program ends, or before the data goes:
// a window that keeps itself open stops it, and the older windows stay with
// it.
TEST_F(FormsTest, CloseChildFormsStopsAtAWindowThatKeepsItselfOpen)
{
    frmSeas main;
    Forms::setMainWindow(&main);
    auto* w1 = Forms::get<Window<1>>();
    auto* w2 = Forms::get<Window<2>>();
    auto* w3 = Forms::get<Window<3>>();
    w2->refuse = true;

    // Returns false at the first refusal. w1 is older than w2, so it is never asked and stays
    // loaded.
    EXPECT_FALSE(CloseChildForms());
    EXPECT_EQ(closeLog, (QStringList{u"w3:program"_s, u"w2:program"_s}));
    EXPECT_FALSE(IsFormLoaded(w3));
    EXPECT_EQ(Forms::loaded(), (QList<QWidget*>{&main, w1, w2}));

    closeLog.clear();
    w2->refuse = false;
    EXPECT_TRUE(CloseChildForms());
    EXPECT_EQ(closeLog, (QStringList{u"w2:program"_s, u"w1:program"_s}));
    EXPECT_EQ(Forms::loaded(), QList<QWidget*>{&main});
    // With only the main window left, there is nothing to close and the result is true.
    EXPECT_TRUE(CloseChildForms()) << "nothing to close";
}

TEST_F(FormsTest, MainWindowBelongsToItsCreator)
{
    frmSeas main;                        // not created by the registry
    Forms::setMainWindow(&main);
    main.show();
    EXPECT_TRUE(main.close());
    EXPECT_FALSE(IsFormLoaded(&main));
    EXPECT_EQ(Forms::mainWindow(), nullptr);
    // A registry that deleted this stack object would crash here or at scope exit. The object name
    // is read to touch the object afterwards.
    Forms::deleteUnloaded();             // must not delete it
    EXPECT_EQ(main.objectName(), QString());
}

TEST_F(FormsTest, UserCloseUnloadsButHidingDoesNot)
{
    auto* w = Forms::get<Window<1>>();
    w->show();
    w->refuse = true;
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(IsFormLoaded(w));
    w->refuse = false;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(closeLog, (QStringList{u"w1:user"_s, u"w1:user"_s}));
    EXPECT_FALSE(IsFormLoaded(w));

    auto* chooser = Forms::get<frmChooser>();
    chooser->open();
    // Hiding by accept() keeps the dialog loaded, while close() on the reopened dialog unloads it.
    chooser->accept();                   // a chooser hides itself for its caller to read
    EXPECT_TRUE(IsFormLoaded(chooser));
    chooser->open();
    chooser->close();
    EXPECT_FALSE(IsFormLoaded(chooser));
}

TEST_F(FormsTest, FailedOrRecursiveLoadRegistersNothing)
{
    EXPECT_THROW(Forms::get<frmThrows>(), std::runtime_error);
    EXPECT_EQ(Forms::find<frmThrows>(), nullptr);
    // A second attempt throws the constructor's error again, not a recursion error, so the first
    // failure cleared the loading mark.
    EXPECT_THROW(Forms::get<frmThrows>(), std::runtime_error);   // not stuck as "loading"
    EXPECT_THROW(Forms::get<frmLoadsItself>(), std::logic_error);
    EXPECT_TRUE(Forms::loaded().isEmpty());
}

TEST_F(FormsTest, UnloadingAnMdiChildTakesItsFrameAlong)
{
    QMdiArea area;
    auto* w1 = Forms::get<Window<1>>();
    QPointer<QMdiSubWindow> frame1 = area.addSubWindow(w1);
    frame1->show();
    EXPECT_TRUE(Forms::unload(w1));
    EXPECT_FALSE(frame1->isVisible());
    Forms::deleteUnloaded();
    // Deleting the unloaded child also removes the QMdiSubWindow frame that held it.
    EXPECT_TRUE(frame1.isNull());

    auto* w2 = Forms::get<Window<2>>();
    QPointer<QMdiSubWindow> frame2 = area.addSubWindow(w2);
    frame2->show();
    frame2->close();                     // the user closes the child window
    EXPECT_EQ(closeLog.last(), u"w2:user"_s);
    EXPECT_FALSE(IsFormLoaded(w2));
}

TEST_F(FormsTest, DeletionWaitsUntilModalLoopsHaveEnded)
{
    QPointer<QWidget> unloaded;
    bool aliveAfterModal = false;
    QEventLoop mainLoop;
    QTimer::singleShot(0, [&] {
        unloaded = Forms::get<Window<1>>();
        Forms::unload(unloaded);
        QDialog modal;
        QTimer::singleShot(0, &modal, [&] {
            // Posted events are delivered inside the modal loop to check that this does not delete
            // the unloaded window.
            QCoreApplication::sendPostedEvents();
            modal.reject();
        });
        modal.exec();
        // Even an explicit flush of deferred deletes after the modal loop leaves the window alive;
        // only deleteUnloaded frees it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveAfterModal = !unloaded.isNull();
        mainLoop.quit();
    });
    mainLoop.exec();
    EXPECT_TRUE(aliveAfterModal);
    Forms::deleteUnloaded();
    EXPECT_TRUE(unloaded.isNull());
}
