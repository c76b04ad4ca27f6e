/*
 * Checks that FolderListing decides from a bare name whether a file is a picture to list, orders
 * names naturally, and reads a real folder with both rules. The name and order cases are
 * value-parameterised tables printed through PrintTo, so a failure names its case. The Listing
 * fixture makes its files in a QTemporaryDir, removed with the fixture. POSIX calls add a folder
 * named like a photo, a fifo and a symbolic link, covering entries that are not plain files.
 */
#include "browser/FolderListing.h"

#include "model/PictureLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavol {
namespace {

// listed is the result isListed must give for name.
struct NameCase {
    const char* name;
    bool listed;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name << (c.listed ? " listed" : " not listed");
}

class ListedNames : public ::testing::TestWithParam<NameCase> {};

// Case in the extension is ignored, while a leading dot, a bare extension, an empty one or a
// trailing space keeps a name out.
TEST_P(ListedNames, AreEveryReadableTypeInAnyCaseButHiddenOnes)
{
    EXPECT_EQ(FolderListing::isListed(GetParam().name), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(Names, ListedNames,
                         ::testing::ValuesIn(std::vector<NameCase>{
                             {"photo.JPG", true},     {"photo.Png", true},   {"IMG_0001.Jpg", true},
                             {"b.jpeg", true},        {"c.JPEG", true},      {"e.bmp", true},
                             {"scan.tif", true},      {"scan.TIFF", true},   {"web.webp", true},
                             {"anim.GIF", true},      {"raw.NEF", true},     {"raw.dng", true},
                             {"k.jpg.txt", false},    {"jpg", false},        {"notes.txt", false},
                             {".jpg", false},         {".hidden.jpg", false}, {"a.", false},
                             {"vector.svg", false},   {"movie.mp4", false},  {"x.jpg ", false},
                             // Cameras' RAW photos, Canon's newest too.
                             {"IMG_1.CR3", true},     {"IMG_2.cr2", true},   {"DSC_3.Arw", true},
                             {"DSCF4.RAF", true},     {"P5.orf", true},      {"P6.RW2", true},
                         }));

// Whatever the picture loader reads is listed, whatever case its extension is written in.
TEST(ListedNames, FollowTheLoadersOwnTypes)
{
    // Each extension the loader reports must be listed, both as given and in upper case.
    const std::vector<std::string>& extensions = PictureLoader::readableExtensions();
    ASSERT_FALSE(extensions.empty());
    for (const std::string& extension : extensions) {
        std::string upper = extension;
        // The cast to unsigned char keeps std::toupper defined for bytes above 127.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        EXPECT_TRUE(FolderListing::isListed("a." + extension)) << extension;
        EXPECT_TRUE(FolderListing::isListed("a." + upper)) << upper;
    }
}

// second must sort strictly after first.
struct OrderCase {
    const char* first;
    const char* second; // comes after first
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.first << " < " << c.second;
}

class NaturalOrder : public ::testing::TestWithParam<OrderCase> {};

// Both directions are checked, so the ordering must be strict: a pair that passed both ways would
// fail here.
TEST_P(NaturalOrder, PutsTheFirstNameBeforeTheSecond)
{
    EXPECT_TRUE(FolderListing::namesInOrder(GetParam().first, GetParam().second));
    EXPECT_FALSE(FolderListing::namesInOrder(GetParam().second, GetParam().first));
}

// Digit runs compare by value, so 9 comes before 10 and 2 before 10 whatever their lengths. Zeros
// decide only a tie, and case decides only names that otherwise match.
INSTANTIATE_TEST_SUITE_P(Names, NaturalOrder,
                         ::testing::ValuesIn(std::vector<OrderCase>{
                             {"IMG_9.jpg", "IMG_10.jpg"},
                             {"IMG_2.jpg", "IMG_10.jpg"},
                             {"img_10.jpg", "IMG_11.jpg"},      // letters without case
                             {"IMG_0009.jpg", "IMG_0010.jpg"},
                             {"2.jpg", "10.jpg"},
                             {"a2.jpg", "a02.jpg"},             // equal numbers: fewer zeros first
                             {"a02b9.jpg", "a2b10.jpg"},        // ... only when nothing else differs
                             {"IMG.jpg", "img.jpg"},            // the same but for case: by bytes
                             {"photo.jpg", "photo1.jpg"},
                             {"photo 2.jpg", "photo 10 b.jpg"},
                             {"x99999999999999999999.jpg", "x100000000000000000000.jpg"}, // beyond any integer
                             {"apple.jpg", "Banana.jpg"},
                             {"Z.jpg", "\xC3\xA9t\xC3\xA9.jpg"}, // ASCII before other bytes
                         }));

// A name never comes before itself, not even the empty one, and the empty name comes before any
// other.
TEST(NaturalOrder, TreatsANameAsEqualToItselfOnly)
{
    EXPECT_FALSE(FolderListing::namesInOrder("IMG_1.jpg", "IMG_1.jpg"));
    EXPECT_FALSE(FolderListing::namesInOrder("", ""));
    EXPECT_TRUE(FolderListing::namesInOrder("", "a"));
}

class Listing : public ::testing::Test {
protected:
    // Creates an empty file under the temporary folder. A failed ASSERT here leaves only touch,
    // not the test.
    void touch(const QString& name)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::string folder() const { return dir.path().toStdString(); }
    std::string full(const char* name) const { return folder() + "/" + name; }

    QTemporaryDir dir;
};

TEST_F(Listing, KeepsTheFolderOwnPictureFilesInNaturalOrder)
{
    for (const char* name : {"IMG_10.JPG", "IMG_9.jpg", "IMG_1.Jpg", "scan.TIFF", "phone.webp", ".thumb.jpg",
                             "notes.txt", "b.jpeg"})
        touch(name);
    // album.jpg is a folder, not a file. Neither it nor the picture inside it may appear, so the
    // listing does not go below the folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath("album.jpg/inner")); // a folder named like a photo
    touch("album.jpg/inside.jpg");
    ASSERT_EQ(::mkfifo(dir.filePath("pipe.jpg").toLocal8Bit().constData(), 0600), 0); // would block a reader
    // link.png points at IMG_9.jpg and is expected in the listing, so a link to a picture file
    // counts as one.
    ASSERT_EQ(::symlink(dir.filePath("IMG_9.jpg").toLocal8Bit().constData(),
                        dir.filePath("link.png").toLocal8Bit().constData()),
              0);

    const std::vector<FolderListing::Entry> entries = FolderListing::listFolder(folder());
    std::vector<std::string> paths;
    for (const FolderListing::Entry& entry : entries)
        paths.push_back(entry.path);
    // b.jpeg comes first because letters compare without case, and IMG_9 precedes IMG_10 by
    // number. Hidden, non-picture, folder and fifo entries are absent.
    EXPECT_EQ(paths, (std::vector<std::string>{full("b.jpeg"), full("IMG_1.Jpg"), full("IMG_9.jpg"), full("IMG_10.JPG"),
                                               full("link.png"), full("phone.webp"), full("scan.TIFF")}));
    EXPECT_EQ(FolderListing::listPictures(folder()), paths);

    // Each entry carries the file's time and size as the listing saw them.
    {
        // IMG_9.jpg is rewritten with five bytes, so the second listing must report the new size
        // and time.
        QFile file(dir.filePath("IMG_9.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
    }
    struct stat info {};
    ASSERT_EQ(::stat(dir.filePath("IMG_9.jpg").toLocal8Bit().constData(), &info), 0);
    // Index 2 is IMG_9.jpg in the order checked above.
    const FolderListing::Entry nine = FolderListing::listFolder(folder())[2];
    EXPECT_EQ(nine.path, full("IMG_9.jpg"));
    EXPECT_EQ(nine.size, 5);
    // modified is compared with stat's whole-second st_mtime.
    EXPECT_EQ(nine.modified, int64_t(info.st_mtime));
}

TEST_F(Listing, AFolderEndingWithItsSeparatorGetsNoSecondOne)
{
    touch("a.png");
    // Joining the trailing-slash folder naively would give two slashes before a.png.
    EXPECT_EQ(FolderListing::listPictures(folder() + "/"), std::vector<std::string>{full("a.png")});
}

TEST_F(Listing, AFolderThatIsMissingOrUnreadableListsNothing)
{
    // A missing folder, an empty path and a plain file each list nothing.
    EXPECT_TRUE(FolderListing::listPictures(folder() + "/gone").empty());
    EXPECT_TRUE(FolderListing::listPictures("").empty());
    touch("file.jpg");
    EXPECT_TRUE(FolderListing::listPictures(full("file.jpg")).empty()); // a file, not a folder

    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    touch("locked/a.jpg");
    // Mode 0 removes all access so the folder cannot be read by an ordinary user. It is restored
    // to 0700 afterwards so the temporary folder can be removed.
    ASSERT_EQ(::chmod(dir.filePath("locked").toLocal8Bit().constData(), 0), 0);
    if (::geteuid() != 0) { // the superuser reads it all the same
        EXPECT_TRUE(FolderListing::listPictures(folder() + "/locked").empty());
    }
    ::chmod(dir.filePath("locked").toLocal8Bit().constData(), 0700);
}

TEST_F(Listing, ThousandsOfNumberedFilesListInNumberOrder)
{
    // Files are made from 2999 down, so creation order is reversed. A byte-wise sort would also
    // put img10 before img2.
    for (int i = 2999; i >= 0; --i)
        touch(QStringLiteral("img%1.jpg").arg(i));
    const std::vector<std::string> paths = FolderListing::listPictures(folder());
    ASSERT_EQ(paths.size(), 3000u);
    // Position i must hold img<i>.jpg, for every i from 0 to 2999.
    for (size_t i = 0; i < paths.size(); ++i)
        ASSERT_EQ(paths[i], full(("img" + std::to_string(i) + ".jpg").c_str()));
}

} // namespace
} // namespace tavol
