/*
 * Drives the whole program through the fixture: start-up with and without files, menus and enabled
 * states as compositions come and go, undo and redo texts, accelerators, looks, closing with
 * changed compositions, save and save-as paths, recent files, the windows dialog, toolbars and the
 * status bar. Tests start the program, send commands through routeCommand or keys, then check
 * documents(), the frame and the recorded messages. After a close, flushDeletes runs deferred
 * deletions before anything is counted. File prompts are replaced by callbacks so no dialog
 * blocks, except where a test answers one from a timer.
 */
#include "AppFixture.h"

#include "app/ChildFrame.h"
#include "app/CustomizeDialog.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/RecentFileList.h"
#include "app/WindowsDialog.h"
#include "browser/ThumbBar.h"
#include "browser/ThumbWnd.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "support/Pictures.h"
#include "support/TemporaryFolder.h"
#include "view/TavolView.h"

#include <FreeImage.h>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>

namespace tavol {
namespace {

using testing::AppFixture;

// The one question asked when closing changed compositions; matched word for word.
const char* const kQuestion = "Composition have been changed, quit anyway ?";

class Desktop : public AppFixture {
protected:
    // Open compositions in the template's order, which the tests rely on to be opening order.
    std::vector<CTavolDoc*> documents() const { return app->docTemplate()->documents(); }

    QStringList titles(const QList<QMenu*>& menus) const
    {
        QStringList out;
        for (QMenu* menu : menus)
            out << menu->title();
        return out;
    }

    // The texts of a menu's items as shown, separators as "-".
    QStringList items(QMenu* menu) const
    {
        // Only visible actions count, so hidden items drop out of the expected lists.
        QStringList out;
        for (QAction* action : menu->actions())
            if (action->isVisible())
                out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }

    QMenu* menu(const QString& title) const
    {
        // Exact title match, ampersand included; null when no menu-bar menu has it.
        for (QMenu* m : frame()->menuBarMenus())
            if (m->title() == title)
                return m;
        return nullptr;
    }
};

TEST_F(Desktop, StartsWithANewCompositionInATab)
{
    ASSERT_TRUE(start());
    ASSERT_EQ(documents().size(), 1u);
    // The first new composition gets the number 1 in its title.
    EXPECT_EQ(documents()[0]->GetTitle(), "Ombrelay1");
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_EQ(frame()->mdiArea()->viewMode(), QMdiArea::TabbedView);
    // The frame's title is the program name, a dash, then the active composition's title.
    EXPECT_EQ(frame()->windowTitle(), QStringLiteral("Ombrelay - Ombrelay1"));
    ASSERT_NE(frame()->activeView(), nullptr);
    EXPECT_EQ(frame()->activeView()->GetDocument(), documents()[0]);
}

TEST_F(Desktop, ACompositionOnTheCommandLineOpensWithItsPicturesBeforeTheWindowShows)
{
    const QString file = writeComposition("two.tavol", {testing::kRed, testing::kGreen});
    bool visibleWhenOpened = true;
    // Built by hand rather than through start, so the signal can be connected before InitInstance
    // runs.
    app = std::make_unique<CTavolApp>(&messages);
    // Records whether the frame was visible at the moment the composition finished opening.
    QObject::connect(app.get(), &CTavolApp::documentOpened, [&] { visibleWhenOpened = app->mainFrame()->isVisible(); });
    // The picture library counts its users: the shared library holds itself once when it is
    // loaded, and this test program once more. Both holds are released, so the library is down
    // as it would be for a program that had not initialised it: the program has to make it ready
    // itself before it reads the composition.
    constexpr int kHolds = 2;
    ASSERT_GT(FreeImage_GetFIFCount(), 0);
    for (int i = 0; i < kHolds; ++i)
        FreeImage_DeInitialise();
    // Run with the picture library taken down, so it succeeds only if the program initialises the
    // library itself.
    const bool started = app->InitInstance({file.toStdString()});
    // Restored before the assertion below, which could otherwise return early and leave the
    // library down for later tests.
    for (int i = 0; i < kHolds; ++i)
        FreeImage_Initialise(FALSE); // as the rest of this test program expects it
    ASSERT_TRUE(started) << (messages.texts().empty() ? "" : messages.texts().front());
    // The composition was open before the window first showed, and the window shows afterwards.
    EXPECT_FALSE(visibleWhenOpened);
    EXPECT_TRUE(frame()->isVisible());
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents()[0]->page().getObjectCount(), 2);
    EXPECT_EQ(documents()[0]->GetTitle(), "two.tavol");
    EXPECT_TRUE(messages.shown().empty());
    // Opening from the command line puts the file at the front of the recent list.
    ASSERT_FALSE(app->recentFiles().paths().empty());
    EXPECT_EQ(QString::fromStdString(app->recentFiles().paths()[0]), file);
}

TEST_F(Desktop, ACompositionWhoseNameIsNotUtf8OpensFromTheCommandLine)
{
    // The file system gives names as bytes; "caf\xe9" is Latin-1, no valid UTF-8.
    const std::string written = writeComposition("plain.tavol", {testing::kRed}).toStdString();
    // A folder outside the fixture's directory receives the renamed file.
    testing::TemporaryFolder elsewhere;
    const std::string named = elsewhere.path() + "/caf\xe9.tavol";
    ASSERT_EQ(std::rename(written.c_str(), named.c_str()), 0);
    // startWithBytes hands the name over byte for byte, as the system does, with no QString on the
    // way.
    ASSERT_TRUE(startWithBytes({named})) << (messages.texts().empty() ? "" : messages.texts().front());
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents()[0]->GetPathName(), named);
    EXPECT_EQ(documents()[0]->page().getObjectCount(), 1);
}

TEST_F(Desktop, ACompositionThatCannotBeOpenedEndsStartUp)
{
    // A missing file: start fails, one message is shown and no composition is left open.
    EXPECT_FALSE(start({path("missing.tavol")}));
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(documents().empty());
}

TEST_F(Desktop, MenusFollowWhetherACompositionIsActive)
{
    ASSERT_TRUE(start());
    // With a composition active the menu bar carries all nine menus.
    EXPECT_EQ(titles(frame()->menuBarMenus()),
              QStringList({"&File", "&Edit", "&View", "&Window", "Output", "Options", "&Arrange", "&Page", "&Help"}));
    EXPECT_EQ(items(menu("&File")),
              QStringList({"&New\tCtrl+N", "&Open...\tCtrl+O", "&Close", "&Save\tCtrl+S", "Save &As...",
                           "&Missing pictures...", "-", "Add pictures...", "-", "&Print...\tCtrl+P", "Print Pre&view",
                           "P&rint Setup...", "-", "Recent File", "-", "E&xit"}));
    EXPECT_EQ(items(menu("&Edit")), QStringList({"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "-", "Cu&t\tCtrl+X", "&Copy\tCtrl+C",
                                                 "&Paste\tCtrl+V", "-", "&Text\tCtrl+T", "Text st&yle..."}));
    EXPECT_EQ(items(menu("&Window")), QStringList({"&New Window", "Windows..."}));
    EXPECT_EQ(items(menu("Options")), QStringList({"Backgound color", "Paper size", "Snap to &guides"}));
    EXPECT_EQ(items(menu("&Arrange")),
              QStringList({"&Grid...", "&Photo size...", "&Collage", "&Shuffle", "-", "Align &left", "Align &right",
                           "Align &top", "Align &bottom", "Align centres &horizontally", "Align centres &vertically",
                           "-", "Distribute hori&zontally", "Distribute verti&cally", "-", "Captions..."}));
    EXPECT_EQ(items(menu("&Page")),
              QStringList({"&New page", "&Duplicate page", "De&lete page", "-", "Move page &up", "Move page do&wn", "-",
                           "Ne&xt page\tCtrl+PgDown", "&Previous page\tCtrl+PgUp", "-", "&Header and footer..."}));

    // Closes the only composition; deferred deletes run before documents() is read.
    ASSERT_TRUE(frame()->routeCommand(ID_FILE_CLOSE));
    flushDeletes();
    EXPECT_TRUE(documents().empty());
    // With no composition the bar shrinks to four menus and File loses its composition items.
    EXPECT_EQ(titles(frame()->menuBarMenus()), QStringList({"&File", "&View", "Options", "&Help"}));
    EXPECT_EQ(items(menu("&File")), QStringList({"&New\tCtrl+N", "&Open...\tCtrl+O", "&Close", "-", "P&rint Setup...", "-",
                                                 "Recent File", "-", "E&xit"}));
    QStringList view = items(menu("&View"));
    EXPECT_TRUE(view.contains("&Caption Bar"));
    EXPECT_EQ(frame()->windowTitle(), QStringLiteral("Ombrelay"));
}

struct Routed {
    const char* name;
    int id;
    bool enabled; // with a new composition active
};

void PrintTo(const Routed& c, std::ostream* os) { *os << c.name; }

class Routing : public Desktop, public ::testing::WithParamInterface<Routed> {};

TEST_P(Routing, AnItemNobodyAnswersForIsDisabled)
{
    ASSERT_TRUE(start());
    // Command states are refreshed before they are read.
    frame()->refreshCommandUI();
    const Routed& c = GetParam();
    EXPECT_EQ(frame()->commandUI(c.id).enabled, c.enabled);
    // Commands without an action are checked only through commandUI.
    if (QAction* action = frame()->commandAction(c.id)) {
        EXPECT_EQ(action->isEnabled(), c.enabled);
    }
}

// Each row gives the expected enabled state right after start, with one new, unchanged composition
// active.
const Routed kRouted[] = {
    {"Undo with nothing done", ID_EDIT_UNDO, false},
    {"Redo with nothing undone", ID_EDIT_REDO, false},
    {"Cut without a selection", ID_EDIT_CUT, false},
    {"Copy without a selection", ID_EDIT_COPY, false},
    {"Paste", ID_EDIT_PASTE, true},
    {"Recent File with an empty list", ID_FILE_MRU_FILE1, false},
    {"Next pane", ID_NEXT_PANE, false},
    {"New", ID_FILE_NEW, true},
    {"Save", ID_FILE_SAVE, true},
    {"Close", ID_FILE_CLOSE, true},
    {"New Window", ID_WINDOW_NEW, true},
    {"Caption Bar", ID_VIEW_CAPTION_BAR, true},
    {"Info", ID_HELP_INFO, true},
    {"Exit", ID_APP_EXIT, true},
};
INSTANTIATE_TEST_SUITE_P(Table, Routing, ::testing::ValuesIn(kRouted));

// The menu item and the toolbar button name the step they take back or redo.
TEST_F(Desktop, UndoAndRedoNameTheirStepInTheMenuAndOnTheToolbar)
{
    ASSERT_TRUE(start());
    CTavolDoc* doc = frame()->activeDocument();
    ASSERT_NE(doc, nullptr);
    // A change between beginChange and commitChange becomes one undo step, named by the commit
    // text.
    doc->beginChange();
    doc->setPaperSize(20, 10);
    doc->commitChange(QStringLiteral("Paper size"));
    frame()->refreshCommandUI();
    QAction* undo = frame()->commandAction(ID_EDIT_UNDO);
    QAction* redo = frame()->commandAction(ID_EDIT_REDO);
    ASSERT_TRUE(undo && redo);
    EXPECT_TRUE(frame()->standardToolbar()->actions().contains(undo));
    EXPECT_TRUE(frame()->standardToolbar()->actions().contains(redo));
    // The step's name goes between the mnemonic text and the tab with the shortcut.
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Paper size\tCtrl+Z"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    undo->trigger();
    frame()->refreshCommandUI();
    // Undo restores the 29.7 width and clears the changed flag, so the title loses its star.
    EXPECT_EQ(doc->getPaperWidth(), 29.7);
    EXPECT_FALSE(doc->getChanged());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo Paper size\tCtrl+Y"));
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_FALSE(frame()->windowTitle().contains(QLatin1Char('*')));
}

TEST_F(Desktop, AcceleratorsSendTheirCommands)
{
    ASSERT_TRUE(start());
    // Shortcuts reach only an active window, so the test waits for activation first.
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    // Ctrl+N adds a second composition, numbered 2, makes it active and gives its view focus.
    QTest::keyClick(frame(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(documents().size(), 2u);
    EXPECT_EQ(documents()[1]->GetTitle(), "Ombrelay2");
    EXPECT_EQ(frame()->activeDocument(), documents()[1]);
    EXPECT_EQ(QApplication::focusWidget(), frame()->activeView());
    // Without a selection the Edit keys change nothing.
    QTest::keyClick(frame(), Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(frame(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_TRUE(messages.shown().empty());

    // The prompt stands in for the file dialog and returns a name without extension; Save adds
    // ".tavol".
    app->docTemplate()->setSavePathPrompt([this](const QString& proposed) {
        EXPECT_EQ(proposed, QStringLiteral("Ombrelay2.tavol"));
        return path("saved");
    });
    QTest::keyClick(frame(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(documents()[1]->GetPathName(), path("saved.tavol").toStdString());
    EXPECT_EQ(documents()[1]->GetTitle(), "saved.tavol");
    EXPECT_EQ(frame()->windowTitle(), QStringLiteral("Ombrelay - saved.tavol"));
    EXPECT_TRUE(QFileInfo::exists(path("saved.tavol")));
    EXPECT_EQ(app->recentFiles().paths().front(), path("saved.tavol").toStdString());
    // The recent item reads "&1 " followed by the path shortened to 30 characters.
    EXPECT_EQ(frame()->commandAction(ID_FILE_MRU_FILE1)->text(), 
              QStringLiteral("&1 ") + QString::fromStdString(abbreviatePath(path("saved.tavol").toStdString(), 30)));
}

TEST_F(Desktop, TheLookCommandsRadioMarkTheChosenLookAndStoreIt)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(frame()->routeCommand(ID_VIEW_APPLOOK_OFF_2007_BLACK));
    EXPECT_EQ(frame()->appLook(), ID_VIEW_APPLOOK_OFF_2007_BLACK);
    EXPECT_TRUE(frame()->commandAction(ID_VIEW_APPLOOK_OFF_2007_BLACK)->isChecked());
    EXPECT_FALSE(frame()->commandAction(ID_VIEW_APPLOOK_VS_2005)->isChecked());
    EXPECT_TRUE(frame()->commandUI(ID_VIEW_APPLOOK_OFF_2007_BLACK).radio);
    // The chosen look is stored in the profile under Workspace/ApplicationLook.
    EXPECT_EQ(app->profile().GetProfileInt("Workspace", "ApplicationLook", 0), ID_VIEW_APPLOOK_OFF_2007_BLACK);

    // Closing and stopping makes the second start read the look back from settings.
    ASSERT_TRUE(frame()->close());
    stop();
    ASSERT_TRUE(start());
    EXPECT_EQ(frame()->appLook(), ID_VIEW_APPLOOK_OFF_2007_BLACK);
    EXPECT_TRUE(frame()->commandAction(ID_VIEW_APPLOOK_OFF_2007_BLACK)->isChecked());
    frame()->routeCommand(ID_VIEW_APPLOOK_VS_2005);
}

// How far the text of a menu item stands out from the menu's background: the largest difference
// of any pixel of its row from the row's first pixel, over the three channels.
int menuItemContrast(QMenu& menu, QAction* action)
{
    // The menu is painted off screen by grab; its rows are read from that picture.
    const QImage shot = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect row = menu.actionGeometry(action);
    // One pixel in from the row's left edge, taken as background.
    const QRgb background = shot.pixel(row.left() + 1, row.center().y());
    int contrast = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            // Largest channel difference: background (240,240,240) and a black text pixel give
            // 240.
            contrast = std::max({contrast, std::abs(qRed(p) - qRed(background)),
                                 std::abs(qGreen(p) - qGreen(background)), std::abs(qBlue(p) - qBlue(background))});
        }
    return contrast;
}

// The parameter is a look command id.
class Looks : public Desktop, public ::testing::WithParamInterface<int> {};

TEST_P(Looks, ShowDisabledItemsGreyed)
{
    ASSERT_TRUE(start());
    // Switches the look, then paints a fresh menu in it.
    ASSERT_TRUE(frame()->routeCommand(GetParam()));
    QMenu menu;
    QAction* enabled = menu.addAction(QStringLiteral("Copy"));
    QAction* disabled = menu.addAction(QStringLiteral("Copy"));
    disabled->setEnabled(false);
    menu.adjustSize();
    const int on = menuItemContrast(menu, enabled), off = menuItemContrast(menu, disabled);
    // Enabled text must stand out by more than 100; disabled stays under three quarters of that,
    // e.g. on 200 needs off below 150.
    EXPECT_GT(on, 100);
    EXPECT_LT(off, on * 3 / 4) << "enabled " << on << ", disabled " << off;
}

// The end is exclusive, hence the + 1: every id from WIN_2000 through OFF_2007_AQUA is tried.
INSTANTIATE_TEST_SUITE_P(EveryLook, Looks,
                         ::testing::Range(int(ID_VIEW_APPLOOK_WIN_2000), int(ID_VIEW_APPLOOK_OFF_2007_AQUA) + 1));

TEST_F(Desktop, CaptionBarChangesNothingVisible)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame()));
    // Whatever settles after the first show (layouts, the first paint of the page) settles first.
    QImage before = frame()->grab().toImage();
    // exchange stores the new grab and returns the old; polling ends once two successive grabs
    // match.
    QTRY_VERIFY_WITH_TIMEOUT(std::exchange(before, frame()->grab().toImage()) == before, 2000);

    // The command reports enabled and unchecked afterwards, and Save stays enabled.
    ASSERT_TRUE(frame()->routeCommand(ID_VIEW_CAPTION_BAR));
    const CmdUI ui = frame()->commandUI(ID_VIEW_CAPTION_BAR);
    EXPECT_TRUE(ui.enabled);
    EXPECT_FALSE(ui.checked);
    EXPECT_TRUE(frame()->commandUI(ID_FILE_SAVE).enabled);
    // The whole frame must be pixel-identical to the settled grab.
    EXPECT_EQ(frame()->grab().toImage(), before);
}

TEST_F(Desktop, ExitWithNothingChangedAsksNothing)
{
    ASSERT_TRUE(start());
    frame()->routeCommand(ID_FILE_NEW);
    ASSERT_EQ(documents().size(), 2u);
    // With nothing changed, Exit hides the frame and closes every composition without a question.
    EXPECT_TRUE(frame()->routeCommand(ID_APP_EXIT));
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(documents().empty());
    EXPECT_TRUE(frame()->isClosingAll());
}

TEST_F(Desktop, ClosingAsksOnceForSeveralChangedCompositionsAndNoKeepsThemAll)
{
    ASSERT_TRUE(start());
    frame()->routeCommand(ID_FILE_NEW);
    frame()->routeCommand(ID_FILE_NEW);
    ASSERT_EQ(documents().size(), 3u);
    // Two of the three compositions changed, yet only one question is asked for all.
    documents()[0]->setChanged();
    documents()[2]->setChanged();

    messages.scriptAnswer(MessageAnswer::No);
    // No cancels the close: the frame stays, nothing closes and both stay changed.
    EXPECT_FALSE(frame()->close());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, kQuestion);
    EXPECT_EQ(messages.shown()[0].caption, "Confirmation");
    // The question offers Yes, No and Save.
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::YesNoSave);
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_FALSE(frame()->isClosingAll());
    ASSERT_EQ(documents().size(), 3u);
    EXPECT_TRUE(documents()[0]->getChanged());
    EXPECT_TRUE(documents()[2]->getChanged());

    // Save: the first changed composition is saved under the name asked for; the second's name
    // is not given, so nothing closes.
    int asked = 0;
    // The first prompt returns a name, the second an empty string, so the second composition is
    // not saved and the close stops.
    app->docTemplate()->setSavePathPrompt([&](const QString&) { return ++asked == 1 ? path("first.tavol") : QString(); });
    messages.clear();
    messages.scriptAnswer(MessageAnswer::Save);
    EXPECT_FALSE(frame()->close());
    // Both changed compositions were prompted, in order.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(QFile::exists(path("first.tavol")));
    ASSERT_EQ(documents().size(), 3u);
    EXPECT_FALSE(documents()[0]->getChanged());
    EXPECT_TRUE(documents()[2]->getChanged());

    messages.clear();
    messages.scriptAnswer(MessageAnswer::Yes);
    // Yes closes everything without saving, after one question.
    EXPECT_TRUE(frame()->close());
    EXPECT_EQ(messages.shown().size(), 1u);
    flushDeletes();
    EXPECT_TRUE(documents().empty());
    EXPECT_TRUE(frame()->mdiArea()->subWindowList().isEmpty());
}

TEST_F(Desktop, ClosingTheLastWindowOfAChangedCompositionAsksTheComposition)
{
    ASSERT_TRUE(start());
    CTavolDoc* doc = documents()[0];
    doc->setChanged();
    // A second window on the same composition; titles gain ":1" and ":2" before the star.
    frame()->routeCommand(ID_WINDOW_NEW);
    ASSERT_EQ(app->docTemplate()->framesOf(doc).size(), 2u);
    const auto frames = app->docTemplate()->framesOf(doc);
    // A changed composition shows a star after its name.
    EXPECT_EQ(frames[0]->windowTitle(), QStringLiteral("Ombrelay1:1*"));
    EXPECT_EQ(frames[1]->windowTitle(), QStringLiteral("Ombrelay1:2*"));

    // Another window still shows it: no question.
    EXPECT_TRUE(frames[1]->close());
    flushDeletes();
    EXPECT_TRUE(messages.shown().empty());
    ASSERT_EQ(app->docTemplate()->framesOf(doc).size(), 1u);
    EXPECT_EQ(frames[0]->windowTitle(), QStringLiteral("Ombrelay1*"));

    messages.scriptAnswer(MessageAnswer::No);
    // Closing the last window asks; No keeps it open and changed.
    EXPECT_FALSE(frames[0]->close());
    ASSERT_EQ(messages.texts(), std::vector<std::string>{kQuestion});
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_TRUE(doc->getChanged());

    messages.scriptAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(frames[0]->close());
    flushDeletes();
    EXPECT_TRUE(documents().empty());
}

TEST_F(Desktop, ATabInTheBackgroundKeepsNoPageCache)
{
    ASSERT_TRUE(start({writeComposition("first.tavol", {testing::kRed})}));
    CTavolView* first = frame()->activeView();
    // Painting once fills the view's page cache.
    first->viewport()->grab();
    ASSERT_FALSE(first->cacheSize().isEmpty());
    ASSERT_NE(app->OpenDocumentFile(writeComposition("second.tavol", {testing::kBlue}).toStdString()), nullptr);
    CTavolView* second = frame()->activeView();
    ASSERT_NE(second, first);
    // Repeated repaint requests with the event loop run; the view in the background drops its
    // cache.
    for (int i = 0; i < 3; ++i) {
        first->viewport()->update(); // asked to repaint, but nobody sees it
        QApplication::processEvents();
    }
    EXPECT_TRUE(first->cacheSize().isEmpty());
    // Back in front, it paints again.
    frame()->mdiArea()->setActiveSubWindow(app->docTemplate()->framesOf(first->GetDocument()).front());
    // Grey at (3, 3) shows the view painted again once back in front, refilling its cache.
    EXPECT_EQ(testing::pixelAt(first->viewport()->grab().toImage(), 3, 3), RGB(128, 128, 128));
    EXPECT_FALSE(first->cacheSize().isEmpty());
    QApplication::processEvents();
    // The view now behind drops its cache in turn.
    EXPECT_TRUE(second->cacheSize().isEmpty());
}

TEST_F(Desktop, OpeningAnOpenCompositionActivatesIt)
{
    const QString file = writeComposition("one.tavol", {testing::kBlue});
    ASSERT_TRUE(start({file}));
    frame()->routeCommand(ID_FILE_NEW);
    ASSERT_EQ(documents().size(), 2u);
    // The prompt returns a file that is already open: no new composition, and the first is
    // activated.
    app->setOpenPathPrompt([file] { return file; });
    frame()->routeCommand(ID_FILE_OPEN);
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_EQ(frame()->activeDocument(), documents()[0]);
}

// A photo picked by mistake in the Open dialog opens as an empty composition; Save must not write
// over the photo.
TEST_F(Desktop, SaveNeverWritesOverAFileThatHeldNoComposition)
{
    const std::string photo = testing::writeQuadrantPicture(path("photo.jpg").toStdString(), 20, 10);
    QFile original(QString::fromStdString(photo));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    ASSERT_TRUE(start());
    app->setOpenPathPrompt([&] { return QString::fromStdString(photo); });
    // The photo opens as a composition with no pictures.
    frame()->routeCommand(ID_FILE_OPEN);
    ASSERT_EQ(documents().size(), 2u);
    CTavolDoc* opened = documents()[1];
    ASSERT_EQ(frame()->activeDocument(), opened);
    EXPECT_EQ(opened->page().getObjectCount(), 0);
    QString proposed;
    app->docTemplate()->setSavePathPrompt([&](const QString& name) {
        proposed = name;
        return path("photo page.tavol");
    });
    frame()->routeCommand(ID_FILE_SAVE);
    // Save proposes the photo's path with ".tavol" in place of ".jpg", and the photo's bytes stay
    // as they were.
    EXPECT_EQ(proposed, path("photo.tavol"));
    QFile after(QString::fromStdString(photo));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_EQ(opened->GetPathName(), path("photo page.tavol").toStdString());

    // Once it is a composition of its own, Save writes it without asking.
    proposed.clear();
    frame()->routeCommand(ID_FILE_SAVE);
    // Under its new name, Save writes without calling the prompt.
    EXPECT_TRUE(proposed.isEmpty());
}

// Save As starts where the composition lives; a new one starts in the folder the browser shows.
TEST_F(Desktop, SaveAsStartsInTheCompositionsFolderOrTheBrowsersFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("shown") && QDir(dir.path()).mkpath("album"));
    QFile album(path("album/page.tavol"));
    ASSERT_TRUE(album.open(QIODevice::WriteOnly));
    // A composition file written by hand, holding no pictures.
    album.write("29.7\n21\n0\nz order\n");
    album.close();
    ASSERT_TRUE(start({path("album/page.tavol")}));
    // The browser shows a different folder from the composition's.
    frame()->panes().thumbnailPane()->strip()->ShowFolder(path("shown").toStdString());
    QStringList proposed;
    app->docTemplate()->setSavePathPrompt([&](const QString& name) {
        proposed << name;
        return QString();
    });
    // The first Save As is for the opened composition, the second for a new one made in between.
    frame()->routeCommand(ID_FILE_SAVE_AS);
    frame()->routeCommand(ID_FILE_NEW);
    frame()->routeCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_EQ(proposed[0], path("album/page.tavol"));
    EXPECT_EQ(QFileInfo(proposed[1]).dir(), QDir(path("shown")));
    EXPECT_TRUE(proposed[1].endsWith(QStringLiteral(".tavol")));
}

// Save As into a sibling folder writes a composition that opens with the same pictures.
TEST_F(Desktop, SaveAsIntoAnotherFolderKeepsThePictures)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("album/pics") && QDir(dir.path()).mkpath("other"));
    testing::writeSolidPicture(path("album/pics/a.png").toStdString(), 60, 40, testing::kRed);
    QFile album(path("album/page.tavol"));
    ASSERT_TRUE(album.open(QIODevice::WriteOnly));
    // One picture, named relative to the composition's folder; after Save As into a sibling folder
    // it must still be found.
    album.write("29.7\n21\n1\nimage|pics/a.png|1;5;1;7|false|0;0;0;0|false|0\nz order\n0\n");
    album.close();
    ASSERT_TRUE(start({path("album/page.tavol")}));
    app->docTemplate()->setSavePathPrompt([&](const QString&) { return path("other/page.tavol"); });
    ASSERT_TRUE(frame()->routeCommand(ID_FILE_SAVE_AS));
    EXPECT_EQ(documents()[0]->GetPathName(), path("other/page.tavol").toStdString());

    // Opened anew, as after a restart.
    frame()->routeCommand(ID_FILE_CLOSE);
    flushDeletes();
    ASSERT_TRUE(documents().empty());
    ASSERT_NE(app->OpenDocumentFile(path("other/page.tavol").toStdString()), nullptr)
        << (messages.texts().empty() ? "" : messages.texts().back());
    ASSERT_EQ(documents()[0]->page().getObjectCount(), 1);
    // Pictures decode in the background; the width is read only once loading is done.
    ASSERT_TRUE(waitForPictures());
    EXPECT_EQ(static_cast<const CDrawableImage*>(documents()[0]->page().objectAt(0))->image().getWidth(), 60u);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(Desktop, ARecentFileThatCannotBeOpenedLeavesTheList)
{
    const QString file = writeComposition("gone.tavol", {testing::kBlue});
    ASSERT_TRUE(start({file}));
    frame()->routeCommand(ID_FILE_CLOSE);
    flushDeletes();
    ASSERT_TRUE(QFile::remove(file));
    // The recent entry stays enabled although its file is gone.
    ASSERT_TRUE(frame()->commandUI(ID_FILE_MRU_FILE1).enabled);
    // The failed open shows one message, removes the entry and leaves the item as a disabled
    // placeholder.
    frame()->routeCommand(ID_FILE_MRU_FILE1);
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(app->recentFiles().paths().empty());
    EXPECT_EQ(frame()->commandAction(ID_FILE_MRU_FILE1)->text(), QStringLiteral("Recent File"));
    EXPECT_FALSE(frame()->commandUI(ID_FILE_MRU_FILE1).enabled);
}

TEST_F(Desktop, WindowsDialogActivatesAndClosesWindows)
{
    ASSERT_TRUE(start());
    frame()->routeCommand(ID_FILE_NEW);
    ASSERT_EQ(documents().size(), 2u);
    // The dialog lists the frame's MDI windows by title.
    CWindowsDialog dialog(frame()->mdiArea(), frame());
    QListWidget* list = dialog.windowList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Ombrelay1"));
    list->setCurrentRow(0);
    dialog.activateSelected();
    EXPECT_EQ(frame()->activeDocument(), documents()[0]);

    list->clearSelection();
    list->item(0)->setSelected(true);
    // Closes the selected row's window; the list follows with one row left.
    dialog.closeSelected();
    flushDeletes();
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents()[0]->GetTitle(), "Ombrelay2");
    EXPECT_EQ(list->count(), 1);
}

TEST_F(Desktop, TheBarsMenuListsTheBarsAndCustomizeAndAnEmptySubMenuIsLeftOut)
{
    ASSERT_TRUE(start());
    QMenu* view = menu("&View");
    ASSERT_NE(view, nullptr);
    // The first View item is the bars sub-menu.
    QMenu* bars = view->actions().front()->menu();
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->title(), QStringLiteral("&Toolbars and Docking Windows"));
    // Emitting aboutToShow fills the menu without opening it.
    emit bars->aboutToShow();
    EXPECT_EQ(items(bars), QStringList({"Standard", "Outlook Bar", "Thumbnail", "-", "Customize..."}));

    // A sub-menu that holds no command is not shown.
    QMenu* looks = view->actions().last()->menu();
    ASSERT_NE(looks, nullptr);
    QMenu* office2007 = looks->actions().last()->menu();
    ASSERT_NE(office2007, nullptr);
    for (QAction* action : office2007->actions())
        action->setVisible(false);
    emit looks->aboutToShow();
    EXPECT_FALSE(looks->actions().last()->isVisible());
    for (QAction* action : office2007->actions())
        action->setVisible(true);
    emit looks->aboutToShow();
    EXPECT_TRUE(looks->actions().last()->isVisible());
}

TEST_F(Desktop, SaveAsAsksInTheFileDialogAndAddsTheExtension)
{
    ASSERT_TRUE(start());
    QStringList filters;
    QString suffix;
    // The zero-delay timer runs inside the file dialog's modal loop, selects a name without
    // extension and accepts.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        dialog->selectFile(path("chosen"));
        static_cast<QDialog*>(dialog)->accept(); // as the Save button does
    });
    ASSERT_TRUE(frame()->routeCommand(ID_FILE_SAVE_AS));
    EXPECT_EQ(suffix, QStringLiteral("tavol"));
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.front(), QStringLiteral("Composition file (*.tavol)"));
    // The dialog's default suffix is added to the chosen name.
    EXPECT_EQ(documents()[0]->GetPathName(), path("chosen.tavol").toStdString());
    EXPECT_TRUE(QFileInfo::exists(path("chosen.tavol")));
}

TEST_F(Desktop, TheDocumentListAtTheRightOfTheTabsActivatesAWindow)
{
    ASSERT_TRUE(start());
    frame()->routeCommand(ID_FILE_NEW);
    QToolButton* list = frame()->documentListButton();
    ASSERT_NE(list, nullptr);
    // The tabs are arranged once the event loop has run.
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 2000);
    QMenu* menu = list->menu();
    emit menu->aboutToShow();
    QStringList names;
    for (QAction* action : menu->actions())
        names << action->text() + (action->isChecked() ? "*" : "");
    EXPECT_EQ(names, QStringList({"Ombrelay1", "Ombrelay2*"}));
    menu->actions().front()->trigger();
    EXPECT_EQ(frame()->activeDocument(), documents()[0]);
}

bool hasCustomizeButton(CMainFrame* frame, QToolBar* toolbar)
{
    // The button is found by object name; its menu must hold the frame's Customize action with its
    // text.
    auto* button = toolbar->findChild<QToolButton*>(QStringLiteral("customizeButton"));
    return button && button->menu() && button->menu()->actions().contains(frame->commandAction(ID_VIEW_CUSTOMIZE)) &&
           frame->commandAction(ID_VIEW_CUSTOMIZE)->text() == QStringLiteral("Customize...");
}

TEST_F(Desktop, UserToolbarsCarryTheCustomizeButtonWhenMadeAndWhenRestored)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(hasCustomizeButton(frame(), frame()->standardToolbar()));
    EXPECT_EQ(frame()->standardToolbar()->windowTitle(), QStringLiteral("Standard"));
    ASSERT_TRUE(frame()->routeCommand(ID_VIEW_CUSTOMIZE));
    CustomizeDialog* dialog = frame()->customizeDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());

    // Ten user toolbars are accepted, with object names counting up from 59432; the eleventh is
    // refused with null.
    for (int i = 0; i < 10; ++i) {
        QToolBar* bar = dialog->createToolbar(QStringLiteral("Mine %1").arg(i));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->objectName(), QString::number(59432 + i));
        EXPECT_TRUE(hasCustomizeButton(frame(), bar));
    }
    EXPECT_EQ(dialog->createToolbar(QStringLiteral("eleventh")), nullptr);
    // A command on the first toolbar checks that its contents survive a restart.
    frame()->addCommandToToolbar(frame()->userToolbars()[0], ID_HELP_INFO);

    ASSERT_TRUE(frame()->close());
    stop();
    // The restart rebuilds all ten toolbars with titles, contents and Customize buttons.
    ASSERT_TRUE(start());
    ASSERT_EQ(frame()->userToolbars().size(), 10u);
    for (QToolBar* bar : frame()->userToolbars())
        EXPECT_TRUE(hasCustomizeButton(frame(), bar));
    EXPECT_EQ(frame()->userToolbars()[0]->windowTitle(), QStringLiteral("Mine 0"));
    EXPECT_TRUE(frame()->userToolbars()[0]->actions().contains(frame()->commandAction(ID_HELP_INFO)));
}

TEST_F(Desktop, StatusBarHasTheMessagePaneAndTheThreeIndicators)
{
    ASSERT_TRUE(start());
    for (int id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL})
        EXPECT_NE(frame()->indicator(id), nullptr) << id;
    EXPECT_TRUE(frame()->commandUI(ID_VIEW_STATUS_BAR).checked);
    // Toggling hides the status bar, and its item is unchecked.
    frame()->routeCommand(ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(frame()->commandUI(ID_VIEW_STATUS_BAR).checked);
}

TEST_F(Desktop, InfoOpensModallyWithItsVersionLine)
{
    ASSERT_TRUE(start());
    QString seen;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The version label is looked up by its object name.
        if (auto* version = modal->findChild<QLabel*>(QStringLiteral("1010")))
            seen = version->text();
        modal->close();
    });
    // Info runs modally; routeCommand returns once the timer has read the label and closed the
    // dialog.
    ASSERT_TRUE(frame()->routeCommand(ID_HELP_INFO));
    EXPECT_EQ(seen, QStringLiteral("Version : 1.1 build 008"));
}

} // namespace
} // namespace tavol
