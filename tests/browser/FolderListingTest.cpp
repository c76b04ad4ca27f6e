#include "browser/FolderListing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavol {
namespace {

struct NameCase {
    const char* name;
    bool listed;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name << (c.listed ? " listed" : " not listed");
}

class ListingPatterns : public ::testing::TestWithParam<NameCase> {};

TEST_P(ListingPatterns, SuffixesCompareCaseByCase)
{
    EXPECT_EQ(FolderListing::matchesPatterns(GetParam().name), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(Names, ListingPatterns,
                         ::testing::ValuesIn(std::vector<NameCase>{
                             {"photo.JPG", true},   {"photo.Png", false}, {"a.jpg", true},      {"b.jpeg", true},
                             {"c.JPEG", true},      {"d.png", true},      {"e.bmp", true},      {"f.Jpg", false},
                             {"g.PNG", false},      {"h.Bmp", false},     {"i.BMP", false},     {"j.gif", false},
                             {"k.jpg.txt", false},  {"jpg", false},       {".jpg", true},       {"l.tif", false},
                         }));

class Listing : public ::testing::Test {
protected:
    void touch(const QString& name)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::string folder() const { return dir.path().toStdString(); }
    std::string full(const char* name) const { return folder() + "/" + name; }

    QTemporaryDir dir;
};

TEST_F(Listing, KeepsMatchingFilesOfTheFolderItselfSortedByName)
{
    for (const char* name : {"photo.JPG", "photo.Png", "Zebra.jpg", "apple.jpg", "b.jpeg", "B.bmp", "notes.txt"})
        touch(name);
    ASSERT_TRUE(QDir(dir.path()).mkpath("album.jpg/inner")); // a folder named like a photo
    touch("album.jpg/inner/deep.jpg");
    touch("album.jpg/inside.jpg");
    ASSERT_EQ(::mkfifo(dir.filePath("pipe.jpg").toLocal8Bit().constData(), 0600), 0); // would block a reader

    EXPECT_EQ(FolderListing::listPictures(folder()),
              (std::vector<std::string>{full("apple.jpg"), full("B.bmp"), full("b.jpeg"), full("photo.JPG"),
                                        full("Zebra.jpg")}));
}

TEST_F(Listing, AFolderEndingWithItsSeparatorGetsNoSecondOne)
{
    touch("a.png");
    EXPECT_EQ(FolderListing::listPictures(folder() + "/"), std::vector<std::string>{full("a.png")});
}

TEST_F(Listing, AFolderThatIsMissingOrUnreadableListsNothing)
{
    EXPECT_TRUE(FolderListing::listPictures(folder() + "/gone").empty());
    EXPECT_TRUE(FolderListing::listPictures("").empty());
    touch("file.jpg");
    EXPECT_TRUE(FolderListing::listPictures(full("file.jpg")).empty()); // a file, not a folder

    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    touch("locked/a.jpg");
    ASSERT_EQ(::chmod(dir.filePath("locked").toLocal8Bit().constData(), 0), 0);
    if (::geteuid() != 0) { // the superuser reads it all the same
        EXPECT_TRUE(FolderListing::listPictures(folder() + "/locked").empty());
    }
    ::chmod(dir.filePath("locked").toLocal8Bit().constData(), 0700);
}

TEST_F(Listing, ThousandsOfFilesListInOrder)
{
    for (int i = 2999; i >= 0; --i)
        touch(QStringLiteral("img%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    const std::vector<std::string> paths = FolderListing::listPictures(folder());
    ASSERT_EQ(paths.size(), 3000u);
    EXPECT_EQ(paths.front(), full("img0000.jpg"));
    EXPECT_EQ(paths.back(), full("img2999.jpg"));
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
}

} // namespace
} // namespace tavol
