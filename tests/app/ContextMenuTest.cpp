/*
 * Checks the view's right-click menu: its items in order, which are enabled, where it opens on the
 * screen, and that its commands reach the view that was clicked rather than the one in front. Each
 * right click first registers a handler for the next popup, because the popup opens during the
 * click and can only be inspected from that handler. Tests paint the view with grab() before
 * clicking, since centreOf reads rectangles that painting fills in.
 */
#include "AppFixture.h"

#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "model/TavolDoc.h"
#include "support/Modal.h"
#include "support/Pictures.h"
#include "platform/CommandIds.h"
#include "view/TavolView.h"
#include "view/ViewCommands.h"

#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QTest>

namespace tavol {
namespace {

using testing::AppFixture;

class ContextMenu : public AppFixture {
protected:
    // Right-clicks the view at a point; the popup that opens is handed to answer and closed.
    void rightClick(CTavolView* view, QPoint at, std::function<void(QMenu*)> answer)
    {
        // Set by the handler; a click that opens no popup leaves it false and fails the
        // expectation below.
        bool shown = false;
        testing::answerNextPopup([&](QMenu* menu) {
            shown = true;
            answer(menu);
            // Choosing an item already closes the menu, so close is called only when it is still
            // up.
            if (menu->isVisible())
                menu->close();
        });
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
        EXPECT_TRUE(shown);
    }

    // Compares the full text, mnemonic ampersand included; null when no item carries it.
    static QAction* item(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Chooses an item with the pointer.
    static void choose(QMenu* menu, const QString& text)
    {
        QAction* action = item(menu, text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        // Clicks at the centre of the item's rectangle, so the menu sees a pointer choice rather
        // than a direct trigger.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
};

TEST_F(ContextMenu, OpensAtThePointerWithTheItemsInOrderAndKeepsTheSelection)
{
    ASSERT_TRUE(start({writeComposition("two.tavol", {testing::kRed, testing::kGreen})}));
    CTavolView* view = frame()->activeView();
    ASSERT_NE(view, nullptr);
    // Picture 0 selected while picture 1 is right-clicked, so the test can tell whether the click
    // changed the selection.
    view->setSelectedObject(0);
    QStringList texts;
    QMap<QString, bool> enabled;
    QRect shownAt;
    view->viewport()->grab(); // painted: the pictures know where the view shows them
    const QPoint at = centreOf(view, 1);
    rightClick(view, at, [&](QMenu* menu) {
        shownAt = menu->geometry();
        for (QAction* action : menu->actions()) {
            // Separators are recorded as "-" so the expected list shows where the groups break.
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            // Keyed by text, so every separator shares the empty key; only named items are
            // checked.
            enabled[action->text()] = action->isEnabled();
        }
    });
    EXPECT_EQ(texts, QStringList({"Fit page in screen", "Original ratio", "-", "Duplicate", "-", "Generate image", "-",
                                  "Crop image", "Uncrop", "-", "Rotate mode", "Normal mode", "Unrotate image",
                                  QString::fromUtf8("Rotate 90\u00B0"), "-", "Text st&yle...", "-", "Delete object", "-",
                                  "&Arrange", "-", "Print"}));
    EXPECT_TRUE(enabled["Duplicate"]);
    EXPECT_TRUE(enabled["Crop image"]);
    EXPECT_FALSE(enabled["Text st&yle..."]); // a picture has no words to style
    // Output and printing show disabled until they have an action.
    EXPECT_EQ(enabled["Generate image"], ViewCommands::find(ID_CONTEXT_GENERATEIMAGE)->action != nullptr);
    // At the pointer, moved left or up only as far as keeps it on the screen.
    const QPoint pointer = view->viewport()->mapToGlobal(at);
    const QRect screen = view->screen()->geometry();
    // Worked example: pointer at y 900, screen bottom 1079, menu 300 high gives min(900, 780) =
    // 780, moved up; a pointer at y 200 keeps 200.
    EXPECT_EQ(shownAt.top(), std::min(pointer.y(), screen.bottom() + 1 - shownAt.height()));
    EXPECT_EQ(shownAt.left(), std::min(pointer.x(), screen.right() + 1 - shownAt.width()));
    EXPECT_EQ(view->selectedObject(), 0); // the right click selected nothing
}

TEST_F(ContextMenu, CommandsGoToTheViewThatWasClicked)
{
    const QString first = writeComposition("first.tavol", {testing::kRed, testing::kGreen});
    const QString second = writeComposition("second.tavol", {testing::kBlue});
    ASSERT_TRUE(start({first}));
    CTavolView* clicked = frame()->activeView();
    // Opening the second composition brings its view to the front, so the later click lands on a
    // view that is not active.
    ASSERT_NE(app->OpenDocumentFile(second.toStdString()), nullptr);
    CTavolView* other = frame()->activeView();
    ASSERT_NE(other, clicked);
    CTavolDoc* doc = clicked->GetDocument();
    clicked->setSelectedObject(1);
    clicked->viewport()->grab();
    // Selection on picture 1 while picture 0 is clicked: the command must not move the selection.
    const QPoint at = centreOf(clicked, 0);

    rightClick(clicked, at, [&](QMenu* menu) { choose(menu, "Duplicate"); });
    EXPECT_EQ(frame()->activeView(), clicked); // made the active window first
    // Two pictures plus the duplicate makes three; the other composition stays at one and
    // unchanged.
    ASSERT_EQ(doc->page().getObjectCount(), 3);
    EXPECT_EQ(clicked->selectedObject(), 1);
    EXPECT_TRUE(doc->getChanged());
    EXPECT_EQ(other->GetDocument()->page().getObjectCount(), 1);
    EXPECT_FALSE(other->GetDocument()->getChanged());

    rightClick(clicked, at, [&](QMenu* menu) { choose(menu, "Delete object"); });
    EXPECT_EQ(doc->page().getObjectCount(), 2);
    // Delete brings the count back to two and leaves the selection reading -1.
    EXPECT_EQ(clicked->selectedObject(), -1);
}

} // namespace
} // namespace tavol
