#include "AppFixture.h"

#include "app/MainFrame.h"
#include "app/OutlookBar.h"
#include "app/Profile.h"
#include "browser/FolderTreeModel.h"
#include "browser/ShellTree.h"
#include "browser/ThumbBar.h"
#include "browser/ThumbWnd.h"
#include "platform/CommandIds.h"
#include "support/Modal.h"
#include "support/Pictures.h"
#include "support/TemporaryFolder.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>

namespace tavol {
namespace {

using testing::AppFixture;
using testing::answerNextModal;

class Panes : public AppFixture {
protected:
    COutlookBar* navigation() const { return frame()->panes().navigationPane(); }
    CShellTree* tree() const { return frame()->panes().folderTree(); }
    CThumbBar* thumbnails() const { return frame()->panes().thumbnailPane(); }
    CThumbWnd* strip() const { return thumbnails()->strip(); }
    const std::string& fileOf(const CTavolDoc* document, int index) const
    {
        return static_cast<const CDrawableImage*>(document->page().objectAt(index))->m_file_name;
    }
    // The program started with a new composition and the strip on a folder of two photos,
    // "one.jpg" and "two.png".
    void startOnTwoPhotos()
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath("photos"));
        testing::writeSolidPicture(path("photos/one.jpg").toStdString(), 400, 300, testing::kRed);
        testing::writeSolidPicture(path("photos/two.png").toStdString(), 300, 400, testing::kGreen);
        ASSERT_TRUE(start());
        frame()->showPictureFolder(path("photos").toStdString());
        ASSERT_EQ(strip()->pictureCount(), 2);
    }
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

    // The user's places come first, home at the top and in view; the file system's root is
    // reachable below them, closed.
    FolderTreeModel* model = tree()->folderModel();
    const QModelIndex home = model->index(0, 0);
    ASSERT_TRUE(model->isPlace(home));
    EXPECT_EQ(model->data(home).toString(), QStringLiteral("Home"));
    EXPECT_EQ(model->index(QDir::homePath()), home);
    EXPECT_EQ(model->fileSystemRoot(), model->index(model->rowCount() - 1, 0));
    EXPECT_EQ(model->filePath(model->fileSystemRoot()), "/");
    EXPECT_FALSE(tree()->isExpanded(model->fileSystemRoot()));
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

// The folder shown at the end is shown at the next start while it exists; "tavol FOLDER" starts
// with a new composition and the browser on that folder, chosen in the tree too.
TEST_F(Panes, TheFolderShownIsRememberedAndOneNamedOnTheCommandLineIsShown)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("photos/a"));
    testing::writeSolidPicture(path("photos/a/one.jpg").toStdString(), 40, 30, testing::kRed);
    ASSERT_TRUE(start({path("photos/a")}));
    EXPECT_EQ(strip()->currentFolder(), path("photos/a").toStdString());
    EXPECT_EQ(strip()->pictureCount(), 1);
    EXPECT_EQ(tree()->currentIndex(), tree()->folderModel()->index(path("photos/a")));
    EXPECT_EQ(app->docTemplate()->documents().size(), 1u);
    stop();

    ASSERT_TRUE(start());
    EXPECT_EQ(strip()->currentFolder(), path("photos/a").toStdString());
    EXPECT_EQ(tree()->currentIndex(), tree()->folderModel()->index(path("photos/a")));
    stop();

    // A relative path on the command line is taken from the working folder.
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("photos")));
    ASSERT_TRUE(start({QStringLiteral("a")}));
    QDir::setCurrent(working);
    EXPECT_EQ(strip()->currentFolder(), path("photos/a").toStdString());
    stop();

    ASSERT_TRUE(QDir(path("photos/a")).removeRecursively());
    ASSERT_TRUE(start());
    EXPECT_EQ(strip()->currentFolder(), "");
    EXPECT_EQ(strip()->pictureCount(), 0);
}

// A new user's first start shows their pictures folder, as user-dirs.dirs names it (bytes that
// are not UTF-8 included), chosen in the tree among the places; from then on the folder shown
// last comes back.
TEST_F(Panes, TheFirstStartShowsThePicturesFolderThenTheOneShownLast)
{
    // A home that can hold a name Qt's own temporary folder could not remove.
    const testing::TemporaryFolder ownHome;
    const std::string home = ownHome.path();
    qputenv("HOME", QByteArray::fromStdString(home));
    qunsetenv("XDG_CONFIG_HOME");
    const std::string pictures = home + "/Fotos \xff";
    ASSERT_EQ(::mkdir((home + "/.config").c_str(), 0700), 0);
    ASSERT_TRUE(QDir(dir.path()).mkpath("photos/a"));
    ASSERT_EQ(::mkdir(pictures.c_str(), 0700), 0);
    testing::writeSolidPicture(pictures + "/one.jpg", 40, 30, testing::kRed);
    ASSERT_TRUE(testing::writeFile(home + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos \xff\"\n"));

    ASSERT_TRUE(start());
    EXPECT_EQ(strip()->currentFolder(), pictures);
    EXPECT_EQ(strip()->pictureCount(), 1);
    FolderTreeModel* model = tree()->folderModel();
    EXPECT_TRUE(model->isPlace(tree()->currentIndex()));
    EXPECT_EQ(model->filePath(tree()->currentIndex()), pictures);
    frame()->showPictureFolder(path("photos/a").toStdString());
    ASSERT_TRUE(frame()->close());
    stop();

    ASSERT_TRUE(start());
    EXPECT_EQ(strip()->currentFolder(), path("photos/a").toStdString());
}

// Enter on a picture of the strip adds it to the active composition as a drop does, or to a new
// one when none is open.
TEST_F(Panes, APictureHandedOnByTheStripIsAddedToThePage)
{
    ASSERT_NO_FATAL_FAILURE(startOnTwoPhotos());
    CTavolDoc* document = frame()->activeDocument();
    ASSERT_NE(document, nullptr);
    strip()->setFocus();
    QTest::keyClick(strip(), Qt::Key_Right);
    QTest::keyClick(strip(), Qt::Key_Right);
    QTest::keyClick(strip(), Qt::Key_Return);
    ASSERT_EQ(document->page().getObjectCount(), 1);
    EXPECT_EQ(fileOf(document, 0), path("photos/two.png").toStdString());
    EXPECT_EQ(document->history().undoText(), QStringLiteral("Add picture"));

    messages.scriptAnswer(MessageAnswer::Yes); // closed without saving
    ASSERT_TRUE(frame()->routeCommand(ID_FILE_CLOSE));
    flushDeletes();
    ASSERT_TRUE(app->docTemplate()->documents().empty());
    QTest::keyClick(strip(), Qt::Key_Return);
    ASSERT_EQ(app->docTemplate()->documents().size(), 1u); // a new composition
    ASSERT_NE(frame()->activeDocument(), nullptr);
    EXPECT_EQ(frame()->activeDocument()->page().getObjectCount(), 1);
}

// File > "Add pictures..." offers the types the loader reads, starts in the strip's folder and
// adds the files chosen as one step.
TEST_F(Panes, AddPicturesAddsTheFilesChosenAsOneStep)
{
    ASSERT_NO_FATAL_FAILURE(startOnTwoPhotos());
    CTavolDoc* document = frame()->activeDocument();
    ASSERT_NE(document, nullptr);
    QStringList filters;
    QString folder;
    answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"two.png\" \"one.jpg\""));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_TRUE(frame()->routeCommand(ID_FILE_ADD_PICTURES));
    ASSERT_FALSE(filters.isEmpty());
    for (const char* pattern : {"*.jpg", "*.JPG", "*.png", "*.tif", "*.webp", "*.GIF"})
        EXPECT_TRUE(filters.front().contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(folder, path("photos"));
    ASSERT_EQ(document->page().getObjectCount(), 2);
    EXPECT_EQ(fileOf(document, 0), path("photos/two.png").toStdString());
    EXPECT_EQ(fileOf(document, 1), path("photos/one.jpg").toStdString());
    EXPECT_EQ(document->history().count(), 1);
    EXPECT_EQ(document->history().undoText(), QStringLiteral("Add pictures"));
}

} // namespace
} // namespace tavol
