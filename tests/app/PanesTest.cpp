#include "AppFixture.h"

#include "app/MainFrame.h"
#include "app/OutlookBar.h"
#include "app/Profile.h"
#include "browser/FolderTreeModel.h"
#include "browser/ShellTree.h"
#include "browser/ThumbBar.h"
#include "browser/ThumbWnd.h"
#include "platform/CommandIds.h"
#include "support/Pictures.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace tavol {
namespace {

using testing::AppFixture;

class Panes : public AppFixture {
protected:
    COutlookBar* navigation() const { return frame()->panes().navigationPane(); }
    CShellTree* tree() const { return frame()->panes().folderTree(); }
    CThumbBar* thumbnails() const { return frame()->panes().thumbnailPane(); }
    CThumbWnd* strip() const { return thumbnails()->strip(); }
};

TEST_F(Panes, TheFrameStartsWithTheFolderTreeOnTheLeftAndTheThumbnailPaneDocked)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame()));
    ASSERT_NE(navigation(), nullptr);
    EXPECT_EQ(navigation()->windowTitle(), QStringLiteral("Shortcuts"));
    EXPECT_EQ(navigation()->toggleViewAction()->text(), QStringLiteral("Outlook Bar"));
    EXPECT_EQ(frame()->dockWidgetArea(navigation()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(navigation()->width(), 250);
    ASSERT_EQ(navigation()->pageCount(), 1);
    EXPECT_EQ(navigation()->pageButton(0)->text(), QStringLiteral("Folders"));
    ASSERT_NE(tree(), nullptr);
    EXPECT_TRUE(tree()->isVisible());
    EXPECT_TRUE(navigation()->animation());

    // The home folder is open and in view; the file system's root is reachable above it.
    const QModelIndex home = tree()->folderModel()->index(QDir::homePath());
    ASSERT_TRUE(home.isValid());
    EXPECT_TRUE(tree()->isExpanded(home));
    EXPECT_TRUE(tree()->isExpanded(tree()->folderModel()->index(QDir::rootPath())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree()->viewport()->rect().intersects(tree()->visualRect(home)); }, 5000));

    ASSERT_NE(thumbnails(), nullptr);
    EXPECT_EQ(thumbnails()->windowTitle(), QStringLiteral("Thumbnail"));
    EXPECT_TRUE(thumbnails()->isVisible());
    EXPECT_FALSE(thumbnails()->isFloating());
    EXPECT_EQ(frame()->dockWidgetArea(thumbnails()), Qt::TopDockWidgetArea);
    EXPECT_EQ(thumbnails()->allowedAreas(), Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
}

TEST_F(Panes, EachNewPageViewShowsAndDocksTheThumbnailPaneAgain)
{
    ASSERT_TRUE(start());
    thumbnails()->close();
    ASSERT_FALSE(thumbnails()->isVisible());
    ASSERT_TRUE(frame()->routeCommand(ID_FILE_NEW));
    EXPECT_TRUE(thumbnails()->isVisible());

    thumbnails()->setFloating(true);
    ASSERT_TRUE(frame()->routeCommand(ID_WINDOW_NEW));
    EXPECT_TRUE(thumbnails()->isVisible());
    EXPECT_FALSE(thumbnails()->isFloating());
}

TEST_F(Panes, ThePanesComeBackWhereTheUserLeftThem)
{
    ASSERT_TRUE(start());
    frame()->addDockWidget(Qt::BottomDockWidgetArea, thumbnails());
    navigation()->close();
    ASSERT_TRUE(frame()->close());
    stop();

    ASSERT_TRUE(start());
    EXPECT_EQ(frame()->dockWidgetArea(thumbnails()), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(navigation()->isVisible());
}

TEST_F(Panes, PageSwitchingSlidesUnlessOutlookAnimationIsZero)
{
    for (const bool animated : {true, false}) {
        if (!animated)
            CProfile("Ombrelay", "Tavol").WriteProfileInt("Workspace", "OutlookAnimation", 0);
        ASSERT_TRUE(start());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame()));
        EXPECT_EQ(navigation()->animation(), animated);
        // A second page, so that there is something to switch to.
        const int second = navigation()->addPage(new QLabel(QStringLiteral("second")), QStringLiteral("Second"));
        QTest::mouseClick(navigation()->pageButton(second), Qt::LeftButton);
        EXPECT_EQ(navigation()->currentPage(), second);
        EXPECT_EQ(navigation()->isAnimating(), animated);
        QTest::mouseClick(navigation()->pageButton(0), Qt::LeftButton);
        EXPECT_EQ(navigation()->currentPage(), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !navigation()->isAnimating(); }, 2000));
        EXPECT_EQ(tree()->pos(), QPoint(0, 0));
        ASSERT_TRUE(frame()->close());
        stop();
    }
}

// The folder chosen in the tree, with the pointer or the keys, is the one the strip shows; the
// pointer resting over another entry plays no part.
TEST_F(Panes, TheFolderChosenInTheTreeIsShownInTheStrip)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("photos/a"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("photos/b"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("photos/c"));
    testing::writeSolidPicture(path("photos/b/one.jpg").toStdString(), 40, 30, testing::kRed);
    testing::writeSolidPicture(path("photos/b/two.png").toStdString(), 40, 30, testing::kGreen);
    ASSERT_TRUE(start());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame()));
    FolderTreeModel* model = tree()->folderModel();

    const QModelIndex a = model->index(path("photos/a"));
    tree()->setCurrentIndex(a);
    EXPECT_EQ(strip()->currentFolder(), path("photos/a").toStdString());
    EXPECT_EQ(strip()->pictureCount(), 0);

    // Once the siblings are read, the Down key moves to b while the pointer rests on c.
    const QModelIndex photos = model->index(path("photos"));
    tree()->expand(photos);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(photos) == 3; }, 5000));
    const QModelIndex c = model->index(path("photos/c"));
    tree()->scrollTo(c);
    QCursor::setPos(tree()->viewport()->mapToGlobal(tree()->visualRect(c).center()));
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Down);
    EXPECT_EQ(tree()->currentIndex(), model->index(path("photos/b")));
    EXPECT_EQ(strip()->currentFolder(), path("photos/b").toStdString());
    EXPECT_EQ(strip()->pictureCount(), 2);

    // No entry: nothing reaches the strip.
    tree()->setCurrentIndex(QModelIndex());
    EXPECT_EQ(strip()->currentFolder(), path("photos/b").toStdString());
}

} // namespace
} // namespace tavol
