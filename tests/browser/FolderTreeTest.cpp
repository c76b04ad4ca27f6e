#include "browser/FolderTreeModel.h"
#include "browser/ShellTree.h"
#include "browser/ThumbWnd.h"

#include "browser/MyThread.h"
#include "platform/FilePath.h"
#include "support/Pictures.h"
#include "support/TemporaryFolder.h"

#include <QTest>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavol {
namespace {

using namespace testing;

// A folder of folders made with the file system's own calls, names as bytes: "b", "A", a
// hidden one, one named with the byte 0xFF (not UTF-8), a link to "A", and a file that is no
// folder.
class FolderTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        for (const char* name : {"b", "A", ".hidden", "\xff-raw"})
            ASSERT_EQ(::mkdir(path(name).c_str(), 0700), 0) << name;
        ASSERT_EQ(::symlink(path("A").c_str(), path("link").c_str()), 0);
        ASSERT_TRUE(writeFile(path("c.jpg"), "no folder"));
        writeSolidPicture(path("\xff-raw/one.jpg"), 40, 30, kRed);
        writeSolidPicture(path("\xff-raw/two.png"), 40, 30, kGreen);
    }
    void TearDown() override { EXPECT_TRUE(CMyThread::WaitForAll(std::chrono::seconds(20))); }

    std::string path(const std::string& name) const { return temp.path() + '/' + name; }
    std::vector<std::string> rowsOf(FolderTreeModel& model, const QModelIndex& parent) const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < model.rowCount(parent); ++row)
            rows.push_back(model.filePath(model.index(row, 0, parent)));
        return rows;
    }

    TemporaryFolder temp;
};

TEST_F(FolderTree, ListsFoldersInNameOrderWithoutHiddenOnesAndKeepsNamesAsBytes)
{
    FolderTreeModel model;
    const QModelIndex top = model.index(0, 0);
    EXPECT_EQ(model.data(top).toString(), QStringLiteral("/"));
    EXPECT_EQ(model.filePath(top), "/");

    const QModelIndex folder = model.indexOf(temp.path());
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(model.filePath(folder), temp.path());
    // Read when opened: a branch to open until then.
    EXPECT_TRUE(model.hasChildren(folder));
    EXPECT_EQ(model.rowCount(folder), 0);
    ASSERT_TRUE(model.canFetchMore(folder));
    model.fetchMore(folder);
    EXPECT_FALSE(model.canFetchMore(folder));
    EXPECT_EQ(rowsOf(model, folder), (std::vector<std::string>{path("A"), path("b"), path("link"), path("\xff-raw")}));
    const QModelIndex raw = model.index(3, 0, folder);
    EXPECT_EQ(model.data(raw).toString(), QString(QChar(0xFFFD)) + QStringLiteral("-raw"));
    EXPECT_EQ(model.indexOf(path("\xff-raw")), raw);
    EXPECT_EQ(model.parent(raw), folder);
    // A folder once read and found empty shows no branch.
    model.fetchMore(raw);
    EXPECT_FALSE(model.hasChildren(raw));

    EXPECT_FALSE(model.indexOf(path(".hidden")).isValid());
    EXPECT_FALSE(model.indexOf(path("c.jpg")).isValid());
    EXPECT_FALSE(model.indexOf(path("missing")).isValid());
}

TEST_F(FolderTree, AFolderWhoseNameIsNotUtf8ReachesTheStripAsItsBytes)
{
    CShellTree tree;
    CThumbWnd strip;
    QObject::connect(&tree, &CShellTree::folderSelected, &strip, &CThumbWnd::ShowFolder);
    const QModelIndex raw = tree.folderModel()->indexOf(path("\xff-raw"));
    ASSERT_TRUE(raw.isValid());
    tree.setCurrentIndex(raw);
    EXPECT_EQ(strip.currentFolder(), path("\xff-raw"));
    ASSERT_EQ(strip.pictureCount(), 2);
    EXPECT_EQ(strip.fullPath(0), path("\xff-raw/one.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip.isLoading(); }, 20000));
    EXPECT_TRUE(strip.isReady(0));
    EXPECT_TRUE(strip.isReady(1));
}

TEST_F(FolderTree, PlacesComeFirstAndFindTheFoldersBelowThem)
{
    FolderTreeModel model;
    model.setPlaces({{Place::Kind::Home, temp.path(), QStringLiteral("Home")},
                     {Place::Kind::Bookmark, path("\xff-raw"), QStringLiteral("Raw")}});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Home"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), QString::fromUtf8(temp.path()));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("Raw"));
    EXPECT_EQ(model.filePath(model.index(1, 0)), path("\xff-raw"));
    EXPECT_TRUE(model.isPlace(model.index(1, 0)));
    // The whole file system below them, as it was.
    EXPECT_EQ(model.fileSystemRoot(), model.index(2, 0));
    EXPECT_EQ(model.filePath(model.fileSystemRoot()), "/");
    EXPECT_FALSE(model.isPlace(model.fileSystemRoot()));

    // A folder is found under the place nearest it; one in no place under the root.
    const QModelIndex a = model.indexOf(path("A"));
    ASSERT_TRUE(a.isValid());
    EXPECT_EQ(a.parent(), model.index(0, 0));
    EXPECT_EQ(model.filePath(a), path("A"));
    EXPECT_EQ(model.indexOf(path("\xff-raw")), model.index(1, 0));
    EXPECT_EQ(model.indexOf(temp.path()), model.index(0, 0));
    const QModelIndex elsewhere = model.indexOf(FilePath::folderOf(temp.path()));
    ASSERT_TRUE(elsewhere.isValid());
    QModelIndex top = elsewhere;
    while (top.parent().isValid())
        top = top.parent();
    EXPECT_EQ(top, model.fileSystemRoot());
    // A name that only begins like a place is no folder of it.
    EXPECT_FALSE(model.indexOf(temp.path() + "x").isValid());

    // Places changed: the one kept keeps its opened branch, a new one comes in its place in the
    // order, a renamed one is new.
    const QPersistentModelIndex home(model.index(0, 0));
    ASSERT_FALSE(model.canFetchMore(home));
    model.setPlaces({{Place::Kind::Media, path("b"), QStringLiteral("b")},
                     {Place::Kind::Home, temp.path(), QStringLiteral("Home")}});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("b"));
    EXPECT_EQ(home, model.index(1, 0));
    EXPECT_FALSE(model.canFetchMore(home));
    EXPECT_EQ(model.rowCount(home), 4);
    EXPECT_EQ(model.fileSystemRoot(), model.index(2, 0));
    model.setPlaces({});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.fileSystemRoot(), model.index(0, 0));
}

// Media mounted for the user come and go as the folders under the media folder do; the user's
// own media folder may itself come only with the first medium.
TEST_F(FolderTree, AMediumAppearsWhenMountedAndGoesWhenUnmounted)
{
    ASSERT_EQ(::mkdir(path("media").c_str(), 0700), 0);
    PlaceSources sources;
    sources.home = path("A");
    sources.configHome = path("A/.config");
    sources.mediaFolders = {path("media/user")};
    CShellTree tree(nullptr, sources);
    CThumbWnd strip;
    QObject::connect(&tree, &CShellTree::folderSelected, &strip, &CThumbWnd::ShowFolder);
    FolderTreeModel& model = *tree.folderModel();
    ASSERT_EQ(model.rowCount(), 2); // home and the root
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Home"));
    EXPECT_FALSE(tree.isExpanded(model.fileSystemRoot()));

    ASSERT_EQ(::mkdir(path("media/user").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(path("media/user/STICK").c_str(), 0700), 0);
    writeSolidPicture(path("media/user/STICK/one.jpg"), 40, 30, kRed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 3; }, 10000));
    const QModelIndex stick = model.index(1, 0);
    EXPECT_EQ(model.data(stick).toString(), QStringLiteral("STICK"));
    EXPECT_EQ(model.filePath(stick), path("media/user/STICK"));
    tree.setCurrentIndex(stick);
    EXPECT_EQ(strip.currentFolder(), path("media/user/STICK"));
    EXPECT_EQ(strip.pictureCount(), 1);

    // Unmounted: the entry goes and moving off it shows no other folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip.isLoading(); }, 20000));
    strip.ShowFolder(path("b"));
    ASSERT_EQ(std::remove(path("media/user/STICK/one.jpg").c_str()), 0);
    ASSERT_EQ(::rmdir(path("media/user/STICK").c_str()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 2; }, 10000));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Home"));
    EXPECT_EQ(strip.currentFolder(), path("b"));
}

// What the file manager does to the folder the tree has current.
struct FileSystemChange {
    const char* what;
    bool (*apply)(const std::string& folder);
};

void PrintTo(const FileSystemChange& change, std::ostream* os)
{
    *os << change.what;
}

class FolderTreeChange : public FolderTree, public ::testing::WithParamInterface<FileSystemChange> {};

// The tree reads a branch again when the user opens it; a current folder that has gone by then
// moves the current entry, and that move hands nothing to the strip.
TEST_P(FolderTreeChange, MovesNoFolderToTheStrip)
{
    CShellTree tree;
    tree.resize(300, 400);
    std::vector<std::string> handed;
    QObject::connect(&tree, &CShellTree::folderSelected, &tree, [&](const std::string& p) { handed.push_back(p); });
    FolderTreeModel& model = *tree.folderModel();
    const QModelIndex folder = model.indexOf(temp.path());
    tree.expand(folder);
    tree.setCurrentIndex(model.indexOf(path("b")));
    ASSERT_EQ(handed, std::vector<std::string>{path("b")});

    ASSERT_TRUE(GetParam().apply(path("b")));
    tree.collapse(folder);
    tree.expand(folder);
    // The tree shows the folder as it is now, and its current entry has moved off "b".
    EXPECT_FALSE(model.indexOf(path("b")).isValid());
    EXPECT_NE(model.filePath(tree.currentIndex()), path("b"));
    EXPECT_EQ(handed, std::vector<std::string>{path("b")});

    // The user's next choice is handed on again.
    tree.setCurrentIndex(model.indexOf(path("A")));
    EXPECT_EQ(handed, (std::vector<std::string>{path("b"), path("A")}));
}

INSTANTIATE_TEST_SUITE_P(
    FileManager, FolderTreeChange,
    ::testing::ValuesIn(std::vector<FileSystemChange>{
        {"renamed", [](const std::string& f) { return std::rename(f.c_str(), (f + "-renamed").c_str()) == 0; }},
        {"deleted", [](const std::string& f) { return ::rmdir(f.c_str()) == 0; }},
    }));

} // namespace
} // namespace tavol
