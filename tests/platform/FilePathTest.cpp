/*
 * Tests path helpers that treat paths as bytes: splitting into folder and file name, joining,
 * making absolute, and relativeTo. relativeTo names a target from a folder only when the kernel
 * will follow that name to the same file. Relative names are checked by reading them back through
 * join and sameFile, with symbolic links on either side. Targets on another file system or under a
 * missing folder come back absolute.
 */
#include "platform/FilePath.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavol {
namespace {

TEST(FilePath, PartsOfAPathAreBytes)
{
    const std::string odd = "/tmp/\xff\xfe/ph\xe9to.jpg"; // not UTF-8
    EXPECT_EQ(FilePath::folderOf(odd), "/tmp/\xff\xfe");
    EXPECT_EQ(FilePath::fileNameOf(odd), "ph\xe9to.jpg");
    // A bare file name lies in the current folder, and a file at the top lies in the root.
    EXPECT_EQ(FilePath::folderOf("a.jpg"), ".");
    EXPECT_EQ(FilePath::folderOf("/a.jpg"), "/");
    EXPECT_EQ(FilePath::join("/album", "pics/a.jpg"), "/album/pics/a.jpg");
    // An absolute second part replaces the first.
    EXPECT_EQ(FilePath::join("/album", "/elsewhere/a.jpg"), "/elsewhere/a.jpg");
    // Only the repeated slash and the dot are removed; the .. is kept rather than resolved against
    // b.
    EXPECT_EQ(FilePath::absolute("/a//./b/../c"), "/a/b/../c");
    EXPECT_EQ(FilePath::fromQt(FilePath::display("/plain/name.jpg")), "/plain/name.jpg");
}

struct RelativeCase {
    const char* name;
    const char* folder; // under the temporary folder
    const char* target;
    const char* expected;
};

void PrintTo(const RelativeCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelativePath : public ::testing::TestWithParam<RelativeCase> {};

// album/pics/a.jpg, a folder beside album, and a link "shortcut" to album/pics.
TEST_P(RelativePath, NamesTheSameFileFromTheFolder)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("album/pics") && root.mkpath("other/deeper"));
    ASSERT_EQ(symlink("album/pics", dir.filePath("shortcut").toLocal8Bit().constData()), 0);
    const RelativeCase& c = GetParam();
    const std::string base = dir.path().toStdString() + "/";
    // relativeTo is given absolute paths under the temporary folder, and expected is the name it
    // must return.
    const std::string got = FilePath::relativeTo(base + c.folder, base + c.target);
    EXPECT_EQ(got, c.expected);
    // Read from that folder, it names the picture's folder.
    EXPECT_TRUE(FilePath::sameFile(FilePath::folderOf(FilePath::join(base + c.folder, got)),
                                   FilePath::folderOf(base + c.target)));
}

INSTANTIATE_TEST_SUITE_P(Cases, RelativePath,
                         ::testing::ValuesIn(std::vector<RelativeCase>{
                             {"beside", "album/pics", "album/pics/a.jpg", "a.jpg"},
                             {"below", "album", "album/pics/a.jpg", "pics/a.jpg"},
                             {"in a sibling folder", "other", "album/pics/a.jpg", "../album/pics/a.jpg"},
                             {"two levels down", "other/deeper", "album/pics/a.jpg", "../../album/pics/a.jpg"},
                             {"through a link, as the kernel follows it", "shortcut", "album/a.jpg", "../a.jpg"},
                             {"a link in the picture's path", "other", "shortcut/a.jpg", "../album/pics/a.jpg"},
                         }));

TEST(FilePath, NoRelativePathReachesAnotherFileSystemOrAMissingFolder)
{
    QTemporaryDir dir;
    // A target whose folder does not exist is returned as given.
    EXPECT_EQ(FilePath::relativeTo(dir.path().toStdString(), "/no/such/folder/a.jpg"), "/no/such/folder/a.jpg");
    // /proc is a file system of its own everywhere.
    struct stat here {}, proc {};
    ASSERT_EQ(stat(dir.path().toLocal8Bit().constData(), &here), 0);
    ASSERT_EQ(stat("/proc/self", &proc), 0);
    ASSERT_NE(here.st_dev, proc.st_dev);
    // A target on another file system has no relative name from here, so it also comes back
    // unchanged.
    EXPECT_EQ(FilePath::relativeTo(dir.path().toStdString(), "/proc/version"), "/proc/version");
}

} // namespace
} // namespace tavol
