// The pages of a composition in the desktop: the page list beside the page view, the Page menu's
// commands, the keys that go from page to page, the status bar's page pane, a picture dragged
// onto another page's thumbnail, copy and paste between pages, and the thumbnails themselves.
#include "AppFixture.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "support/Modal.h"
#include "support/Pictures.h"
#include "view/PageList.h"
#include "view/TavolView.h"

#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <ostream>

namespace tavol {
namespace {

using testing::AppFixture;

class Pages : public AppFixture {
protected:
    // A composition of pages, each holding one solid picture per colour given for it.
    QString writePages(const QString& name, const std::vector<std::vector<unsigned>>& pages)
    {
        RecordingMessageService quiet;
        CTavolDoc doc(quiet);
        EXPECT_TRUE(doc.OnNewDocument());
        int made = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            if (p > 0)
                doc.newPage();
            for (unsigned colour : pages[p]) {
                const std::string picture =
                    testing::writeSolidPicture(path(QString("picture-%1.png").arg(made++)).toStdString(), 120, 80, colour);
                EXPECT_TRUE(doc.addImage(picture));
            }
        }
        doc.setCurrentPage(0);
        const QString file = path(name);
        EXPECT_TRUE(doc.OnSaveDocument(file.toStdString()));
        return file;
    }

    bool open(const QString& file)
    {
        if (!start({file}))
            return false;
        view = frame()->activeView();
        doc = view ? view->GetDocument() : nullptr;
        list = frame()->activeChild() ? frame()->activeChild()->pageList() : nullptr;
        return view && doc && list && waitForPictures();
    }

    // What the list, the view's document and the status bar say, checked against each other.
    void expectShown(int current, int count)
    {
        EXPECT_EQ(doc->pageCount(), count);
        EXPECT_EQ(doc->currentPage(), current);
        EXPECT_EQ(list->count(), count);
        EXPECT_EQ(list->currentRow(), current);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->item(i)->text(), QString::number(i + 1));
        EXPECT_EQ(frame()->pagePane()->text(), QStringLiteral("Page %1 of %2").arg(current + 1).arg(count));
    }

    // Where page index's thumbnail lies in the list's viewport.
    QPoint thumbnailCentre(int index) const { return list->visualItemRect(list->item(index)).center(); }

    CTavolView* view = nullptr;
    CTavolDoc* doc = nullptr;
    PageList* list = nullptr;
};

// ---- the list and the status bar follow the page operations, their undo and redo -------------

struct OperationCase {
    const char* name;
    std::vector<int> commands; // routed in order
    int current, count;        // the page shown and how many there are then
};

void PrintTo(const OperationCase& c, std::ostream* out)
{
    *out << c.name;
}

class PageOperations : public Pages, public ::testing::WithParamInterface<OperationCase> {};

// Starts on page 1 of three pages (red, green and blue, one picture each, no question asked for
// the deletion of a page holding pictures: the script answers Yes).
TEST_P(PageOperations, TheListAndTheStatusBarFollow)
{
    ASSERT_TRUE(open(writePages("three.tavol", {{testing::kRed}, {testing::kGreen}, {testing::kBlue}})));
    expectShown(0, 3);
    for (int i = 0; i < 4; ++i)
        messages.scriptAnswer(MessageAnswer::Yes);
    // A command with nothing to act on shows disabled and is not routed; the pages stay.
    for (int id : GetParam().commands)
        frame()->routeCommand(id);
    expectShown(GetParam().current, GetParam().count);
}

const OperationCase kOperations[] = {
    {"new page after the first", {ID_PAGE_NEW}, 1, 4},
    {"duplicate page", {ID_PAGE_DUPLICATE}, 1, 4},
    {"delete page", {ID_PAGE_DELETE}, 0, 2},
    {"delete page, undone", {ID_PAGE_DELETE, ID_EDIT_UNDO}, 0, 3},
    {"new page, undone, redone", {ID_PAGE_NEW, ID_EDIT_UNDO, ID_EDIT_REDO}, 1, 4},
    {"move page down", {ID_PAGE_MOVE_DOWN}, 1, 3},
    {"move page down twice", {ID_PAGE_MOVE_DOWN, ID_PAGE_MOVE_DOWN}, 2, 3},
    {"move page down, then up", {ID_PAGE_MOVE_DOWN, ID_PAGE_MOVE_UP}, 0, 3},
    {"move the first page up: nothing", {ID_PAGE_MOVE_UP}, 0, 3},
    {"next page", {ID_PAGE_NEXT}, 1, 3},
    {"next page past the last stays on it", {ID_PAGE_NEXT, ID_PAGE_NEXT, ID_PAGE_NEXT}, 2, 3},
    {"previous page before the first stays on it", {ID_PAGE_PREVIOUS}, 0, 3},
    {"next page, then previous", {ID_PAGE_NEXT, ID_PAGE_PREVIOUS}, 0, 3},
    {"every page deleted leaves one", {ID_PAGE_DELETE, ID_PAGE_DELETE, ID_PAGE_DELETE}, 0, 1},
};
INSTANTIATE_TEST_SUITE_P(Desktop, PageOperations, ::testing::ValuesIn(kOperations));

TEST_F(Pages, MovedPagesKeepTheirPicturesAndTheListShowsTheirOrder)
{
    ASSERT_TRUE(open(writePages("three.tavol", {{testing::kRed}, {testing::kGreen}, {testing::kBlue}})));
    const Page* first = &doc->pageAt(0);
    ASSERT_TRUE(frame()->routeCommand(ID_PAGE_MOVE_DOWN));
    EXPECT_EQ(&doc->pageAt(1), first);
    EXPECT_EQ(&doc->page(), first);
    ASSERT_TRUE(frame()->routeCommand(ID_EDIT_UNDO));
    EXPECT_EQ(&doc->pageAt(0), first);
    expectShown(0, 3);
}

struct DropCase {
    const char* name;
    int from, to;                // the row dragged and the row it is dropped on (-1: below the rows)
    std::vector<int> order;      // the pages as opened, in their new order
    int current;
};

void PrintTo(const DropCase& c, std::ostream* out)
{
    *out << c.name;
}

class PageDrop : public Pages, public ::testing::WithParamInterface<DropCase> {};

TEST_P(PageDrop, APageDroppedOnARowTakesItsPlaceInOneStep)
{
    const DropCase& c = GetParam();
    ASSERT_TRUE(open(writePages("three.tavol", {{testing::kRed}, {testing::kGreen}, {testing::kBlue}})));
    const Page* opened[] = {&doc->pageAt(0), &doc->pageAt(1), &doc->pageAt(2)};
    // A drag starts with a press on the row, which shows its page.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, thumbnailCentre(c.from));
    const int steps = doc->history().count();
    list->dropPage(c.from, c.to);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(&doc->pageAt(i), opened[c.order[size_t(i)]]) << i;
    const bool moved = c.order != std::vector<int>{0, 1, 2};
    EXPECT_EQ(doc->history().count(), steps + (moved ? 1 : 0));
    expectShown(c.current, 3);
}

const DropCase kDrops[] = {
    {"first onto last", 0, 2, {1, 2, 0}, 2},
    {"last onto first", 2, 0, {2, 0, 1}, 0},
    {"middle below the rows", 1, -1, {0, 2, 1}, 2},
    {"onto itself: nothing", 1, 1, {0, 1, 2}, 1},
};
INSTANTIATE_TEST_SUITE_P(Desktop, PageDrop, ::testing::ValuesIn(kDrops));

// ---- the delete question --------------------------------------------------------------------------

struct DeleteCase {
    const char* name;
    int pictures;         // on the page deleted
    MessageAnswer answer; // to the question, if asked
    bool asked, deleted;
};

void PrintTo(const DeleteCase& c, std::ostream* out)
{
    *out << c.name;
}

class DeleteQuestion : public Pages, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteQuestion, AskedOnlyWhenThePageHoldsPictures)
{
    const DeleteCase& c = GetParam();
    std::vector<unsigned> second(size_t(c.pictures), testing::kGreen);
    ASSERT_TRUE(open(writePages("two.tavol", {{testing::kRed}, second})));
    ASSERT_TRUE(frame()->routeCommand(ID_PAGE_NEXT));
    const size_t stepsBefore = size_t(doc->history().count());
    messages.clear();
    messages.scriptAnswer(c.answer);
    ASSERT_TRUE(frame()->routeCommand(ID_PAGE_DELETE));
    if (c.asked) {
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, "Delete page 2 and the pictures on it?");
        EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::YesNo);
    } else {
        EXPECT_TRUE(messages.shown().empty());
    }
    EXPECT_EQ(doc->pageCount(), c.deleted ? 1 : 2);
    EXPECT_EQ(size_t(doc->history().count()), stepsBefore + (c.deleted ? 1 : 0));
    expectShown(c.deleted ? 0 : 1, c.deleted ? 1 : 2);
}

const DeleteCase kDeletes[] = {
    {"pictures, yes", 2, MessageAnswer::Yes, true, true},
    {"pictures, no", 2, MessageAnswer::No, true, false},
    {"empty page, not asked", 0, MessageAnswer::No, false, true},
};
INSTANTIATE_TEST_SUITE_P(Desktop, DeleteQuestion, ::testing::ValuesIn(kDeletes));

// ---- going to a page ----------------------------------------------------------------------------

TEST_F(Pages, ClickingAThumbnailShowsItsPageAndLetsTheSelectionGo)
{
    ASSERT_TRUE(open(writePages("three.tavol", {{testing::kRed, testing::kBlue}, {testing::kGreen}, {testing::kBlue}})));
    view->setSelectedObject(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, thumbnailCentre(2));
    expectShown(2, 3);
    // Index 0 named a picture of page 1; on page 3 it would name another.
    EXPECT_TRUE(view->selection().empty());
    EXPECT_EQ(view->selectedObject(), -1);
    EXPECT_FALSE(doc->getChanged()); // showing a page changes nothing
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, thumbnailCentre(0));
    expectShown(0, 3);
}

struct KeyCase {
    const char* name;
    int start;
    Qt::Key key;
    int expected;
};

void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class PageKeys : public Pages, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PageKeys, CtrlPageDownAndUpGoFromPageToPage)
{
    ASSERT_TRUE(open(writePages("three.tavol", {{testing::kRed}, {testing::kGreen}, {testing::kBlue}})));
    doc->setCurrentPage(GetParam().start);
    // With the focus in the page view, where the user works.
    view->setFocus();
    QTest::keyClick(view, GetParam().key, Qt::ControlModifier);
    expectShown(GetParam().expected, 3);
}

const KeyCase kKeys[] = {
    {"down from the first", 0, Qt::Key_PageDown, 1},
    {"down from the middle", 1, Qt::Key_PageDown, 2},
    {"down from the last stays", 2, Qt::Key_PageDown, 2},
    {"up from the last", 2, Qt::Key_PageUp, 1},
    {"up from the first stays", 0, Qt::Key_PageUp, 0},
};
INSTANTIATE_TEST_SUITE_P(Desktop, PageKeys, ::testing::ValuesIn(kKeys));

TEST_F(Pages, UndoThatBringsBackAnotherPageLeavesNoStaleSelection)
{
    ASSERT_TRUE(open(writePages("two.tavol", {{testing::kRed}, {testing::kGreen, testing::kBlue, testing::kRed}})));
    ASSERT_TRUE(frame()->routeCommand(ID_PAGE_NEXT));
    // A step made on page 2, then page 1 shown with a picture selected there.
    view->setSelectedObject(2);
    ASSERT_TRUE(frame()->routeCommand(ID_CONTEXT_DELETEOBJECT));
    ASSERT_EQ(doc->page().getObjectCount(), 2);
    ASSERT_TRUE(frame()->routeCommand(ID_PAGE_PREVIOUS));
    view->setSelectedObject(0);
    // The undo shows page 2 again: index 0 of page 1 names nothing chosen there.
    ASSERT_TRUE(frame()->routeCommand(ID_EDIT_UNDO));
    EXPECT_EQ(doc->currentPage(), 1);
    EXPECT_TRUE(view->selection().empty());
    expectShown(1, 2);
    view->viewport()->grab(); // paints without touching a picture of the other page
}

// ---- pictures between pages -----------------------------------------------------------------------

TEST_F(Pages, APictureDraggedOntoAThumbnailMovesToThatPageInOneStep)
{
    ASSERT_TRUE(open(writePages("two.tavol", {{testing::kRed, testing::kBlue}, {testing::kGreen}})));
    view->viewport()->grab(); // painted: the pictures know where the view shows them
    const auto* dragged = static_cast<const CDrawableImage*>(doc->page().objectAt(1));
    const std::string file = dragged->m_file_name;
    const PageRect where = dragged->m_position;
    const int steps = doc->history().count();

    dragOntoPage(view, list, centreOf(view, 1), 1);

    ASSERT_EQ(doc->pageAt(0).getObjectCount(), 1);
    ASSERT_EQ(doc->pageAt(1).getObjectCount(), 2);
    const auto* landed = static_cast<const CDrawableImage*>(doc->pageAt(1).objectAt(1));
    EXPECT_EQ(landed->m_file_name, file);
    EXPECT_EQ(landed->m_position, where); // where it stood before the drag, not where it was let go
    EXPECT_EQ(doc->pageAt(1).getZOrder().front(), 1); // on top of the page's pictures
    EXPECT_EQ(doc->history().count(), steps + 1);
    EXPECT_EQ(doc->history().undoText(), QStringLiteral("Move to page"));
    EXPECT_TRUE(view->selection().empty());

    ASSERT_TRUE(frame()->routeCommand(ID_EDIT_UNDO));
    EXPECT_EQ(doc->pageAt(0).getObjectCount(), 2);
    EXPECT_EQ(doc->pageAt(1).getObjectCount(), 1);
    EXPECT_EQ(doc->currentPage(), 0);
}

TEST_F(Pages, APictureLetGoOverItsOwnPageThumbnailIsOnlyMoved)
{
    ASSERT_TRUE(open(writePages("two.tavol", {{testing::kRed, testing::kBlue}, {testing::kGreen}})));
    view->viewport()->grab();
    const QPoint from = centreOf(view, 1);
    const QPoint over = view->viewport()->mapFromGlobal(list->viewport()->mapToGlobal(thumbnailCentre(0)));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), over);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, over);
    EXPECT_EQ(doc->pageAt(0).getObjectCount(), 2);
    EXPECT_EQ(doc->pageAt(1).getObjectCount(), 1);
    EXPECT_EQ(doc->history().undoText(), QStringLiteral("Move picture"));
}

TEST_F(Pages, CopyOnOnePagePasteOnAnother)
{
    ASSERT_TRUE(open(writePages("two.tavol", {{testing::kRed, testing::kBlue}, {testing::kGreen}})));
    view->setSelectedObject(1);
    const auto* copied = static_cast<const CDrawableImage*>(doc->page().objectAt(1));
    const std::string location = copied->location();
    const PageRect where = copied->m_position;
    ASSERT_TRUE(frame()->routeCommand(ID_EDIT_COPY));
    ASSERT_TRUE(frame()->routeCommand(ID_PAGE_NEXT));
    ASSERT_TRUE(frame()->routeCommand(ID_EDIT_PASTE));
    ASSERT_EQ(doc->page().getObjectCount(), 2);
    const auto* pasted = static_cast<const CDrawableImage*>(doc->page().objectAt(1));
    EXPECT_EQ(pasted->location(), location);
    EXPECT_EQ(pasted->m_position, where); // no picture of that file lies there on this page
    EXPECT_EQ(doc->pageAt(0).getObjectCount(), 2);
    EXPECT_EQ(view->selectedObject(), 1);
}

// ---- the thumbnails ---------------------------------------------------------------------------

TEST_F(Pages, EveryPageGetsAThumbnailOfItsOwnPicturesAndAChangedPageIsDrawnAgain)
{
    ASSERT_TRUE(open(writePages("three.tavol", {{testing::kRed}, {testing::kGreen}, {testing::kBlue}})));
    PageThumbnails& thumbnails = list->thumbnails();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.pending() == 0; }, 30000));
    const COLORREF expected[] = {testing::kRed, testing::kGreen, testing::kBlue};
    for (int i = 0; i < 3; ++i) {
        const QImage image = thumbnails.thumbnail(i);
        ASSERT_FALSE(image.isNull()) << i;
        EXPECT_EQ(image.size(), thumbnails.thumbnailSize());
        // The picture lies in the middle of the paper, the paper's white at its corner.
        EXPECT_TRUE(testing::near(testing::pixelAt(image, image.width() / 2, image.height() / 2), expected[i])) << i;
        EXPECT_TRUE(testing::near(testing::pixelAt(image, 1, 1), testing::kWhite)) << i;
    }
    // The third page's picture is deleted on it; its thumbnail shows the bare paper once drawn.
    ASSERT_TRUE(frame()->routeCommand(ID_PAGE_NEXT));
    ASSERT_TRUE(frame()->routeCommand(ID_PAGE_NEXT));
    view->setSelectedObject(0);
    ASSERT_TRUE(frame()->routeCommand(ID_CONTEXT_DELETEOBJECT));
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.pending() == 0; }, 30000));
    const QImage bare = thumbnails.thumbnail(2);
    EXPECT_TRUE(testing::near(testing::pixelAt(bare, bare.width() / 2, bare.height() / 2), testing::kWhite));
    // Moving a page moves its thumbnail with it.
    ASSERT_TRUE(frame()->routeCommand(ID_PAGE_MOVE_UP));
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.pending() == 0; }, 30000));
    const QImage moved = thumbnails.thumbnail(1);
    EXPECT_TRUE(testing::near(testing::pixelAt(moved, moved.width() / 2, moved.height() / 2), testing::kWhite));
    const QImage green = thumbnails.thumbnail(2);
    EXPECT_TRUE(testing::near(testing::pixelAt(green, green.width() / 2, green.height() / 2), testing::kGreen));
}

TEST_F(Pages, ThePageListsContextMenuActsOnThePageClicked)
{
    ASSERT_TRUE(open(writePages("three.tavol", {{testing::kRed}, {testing::kGreen}, {testing::kBlue}})));
    QStringList texts;
    testing::answerNextPopup([&](QMenu* menu) {
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("&Duplicate page")) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                break;
            }
        if (menu->isVisible())
            menu->close();
    });
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, thumbnailCentre(1));
    EXPECT_EQ(texts, QStringList({"&New page", "&Duplicate page", "De&lete page", "-", "Move page &up",
                                  "Move page do&wn"}));
    // Page 2 was clicked, then duplicated after itself.
    expectShown(2, 4);
    EXPECT_EQ(doc->page().getObjectCount(), 1);
    const auto* copy = static_cast<const CDrawableImage*>(doc->page().objectAt(0));
    const auto* original = static_cast<const CDrawableImage*>(doc->pageAt(1).objectAt(0));
    EXPECT_EQ(copy->m_file_name, original->m_file_name);
}

TEST_F(Pages, ThePagePaneFollowsTheActiveComposition)
{
    const QString three = writePages("three.tavol", {{testing::kRed}, {testing::kGreen}, {testing::kBlue}});
    const QString one = writePages("one.tavol", {{testing::kRed}});
    ASSERT_TRUE(open(three));
    ASSERT_TRUE(frame()->routeCommand(ID_PAGE_NEXT));
    EXPECT_EQ(frame()->pagePane()->text(), QStringLiteral("Page 2 of 3"));
    ASSERT_NE(app->OpenDocumentFile(one.toStdString()), nullptr);
    EXPECT_EQ(frame()->pagePane()->text(), QStringLiteral("Page 1 of 1"));
    frame()->mdiArea()->activatePreviousSubWindow();
    EXPECT_EQ(frame()->pagePane()->text(), QStringLiteral("Page 2 of 3"));
}

} // namespace
} // namespace tavol
