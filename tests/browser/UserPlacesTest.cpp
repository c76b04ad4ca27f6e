/*
 * Tests how UserPlaces reads the two configuration files and builds the list of places for a home.
 * The parameterised cases feed `userDir` whole user-dirs files and `bookmarks` whole bookmark
 * files, and compare the results with byte-exact paths. The `PlacesOfAHome` fixture builds a home,
 * a configuration folder and a media folder inside a temporary folder, then points a
 * `PlaceSources` at them. Each test first writes or removes files under that tree. It then checks
 * `read`, `picturesFolder` or `watchedPaths` against paths made with `at`.
 */
#include "browser/UserPlaces.h"

#include "support/Pictures.h"
#include "support/TemporaryFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tavol {

// Found by the test framework's printer through the types' own namespace.
void PrintTo(const Place& place, std::ostream* os)
{
    *os << int(place.kind) << " " << place.path << " \"" << place.label.toStdString() << "\"";
}

// Like the `Place` printer, this one must sit in `tavol` for the framework to find it.
void PrintTo(const UserPlaces::Bookmark& bookmark, std::ostream* os)
{
    *os << bookmark.path << " \"" << bookmark.label.toStdString() << "\"";
}

namespace {

using testing::TemporaryFolder;
using testing::writeFile;

// The `\xe9` byte is not valid UTF-8 on its own. The expected folders match only if `userDir`
// joins this home to the rest of the line as bytes, without converting the text.
constexpr const char* kHome = "/home/m\xe9lanie"; // Latin-1 bytes: not UTF-8

// `key` is the part between `XDG_` and `_DIR`: "PICTURES" selects `XDG_PICTURES_DIR`. `contents`
// is the whole file, and `what` names the case in test output.
struct UserDirCase {
    const char* what;
    std::string contents;
    const char* key;
    std::string folder; // expected; empty for none
};

// Prints only the description, so a failure names its case rather than dumping the file contents.
void PrintTo(const UserDirCase& c, std::ostream* os)
{
    *os << c.what;
}

class UserDirs : public ::testing::TestWithParam<UserDirCase> {};

TEST_P(UserDirs, AreReadAsTheDesktopReadsThem)
{
    EXPECT_EQ(UserPlaces::userDir(GetParam().contents, GetParam().key, kHome), GetParam().folder);
}

// A `std::string` copy of the home, so the expected folders below can be built with `+`. It is
// defined above the cases, so it is initialised before them.
const std::string kHomeBytes = kHome;

// Both `$HOME` and `$HOME/` give the home itself, and trailing slashes are dropped. Only `\"` and
// `\\` are unescaped. A later line for the same key replaces an earlier one. Any line that is not
// a quoted absolute path or a quoted `$HOME` path gives the empty string.
INSTANTIATE_TEST_SUITE_P(
    Lines, UserDirs,
    ::testing::ValuesIn(std::vector<UserDirCase>{
        {"the usual file", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                           "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "PICTURES", kHomeBytes + "/Pictures"},
        {"another key", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "DESKTOP",
         kHomeBytes + "/Desktop"},
        {"absolute", "XDG_PICTURES_DIR=\"/srv/photos\"\n", "PICTURES", "/srv/photos"},
        {"home itself", "XDG_PICTURES_DIR=\"$HOME/\"\n", "PICTURES", kHomeBytes},
        {"home without slash", "XDG_PICTURES_DIR=\"$HOME\"\n", "PICTURES", kHomeBytes},
        {"blanks around", "  \tXDG_PICTURES_DIR \t=  \"$HOME/Bilder\"\r\n", "PICTURES", kHomeBytes + "/Bilder"},
        {"escaped quote and backslash", "XDG_PICTURES_DIR=\"$HOME/say \\\"cheese\\\" \\\\ now\"\n", "PICTURES",
         kHomeBytes + "/say \"cheese\" \\ now"},
        {"non-UTF-8 bytes", "XDG_PICTURES_DIR=\"$HOME/Photos \xff\xfe\"\n", "PICTURES",
         kHomeBytes + "/Photos \xff\xfe"},
        {"UTF-8 name", "XDG_PICTURES_DIR=\"$HOME/Imágenes\"\n", "PICTURES", kHomeBytes + "/Imágenes"},
        {"the last line wins", "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "PICTURES",
         kHomeBytes + "/b"},
        {"trailing slashes dropped", "XDG_PICTURES_DIR=\"/srv/photos//\"\n", "PICTURES", "/srv/photos"},
        {"relative refused", "XDG_PICTURES_DIR=\"Pictures\"\n", "PICTURES", ""},
        {"other variable refused", "XDG_PICTURES_DIR=\"$HOMEPATH/x\"\n", "PICTURES", ""},
        {"no quotes refused", "XDG_PICTURES_DIR=$HOME/Pictures\n", "PICTURES", ""},
        {"unclosed quote refused", "XDG_PICTURES_DIR=\"$HOME/Pictures\n", "PICTURES", ""},
        {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "PICTURES", ""},
        {"a longer key is another key", "XDG_PICTURES_DIRS=\"$HOME/x\"\n", "PICTURES", ""},
        {"absent", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "PICTURES", ""},
        {"empty file", "", "PICTURES", ""},
    }));

// `bookmarks` holds the expected path bytes and label for each line kept. An empty `QString` means
// the line had no label.
struct BookmarkCase {
    const char* what;
    std::string contents;
    std::vector<UserPlaces::Bookmark> bookmarks;
};

void PrintTo(const BookmarkCase& c, std::ostream* os)
{
    *os << c.what;
}

class Bookmarks : public ::testing::TestWithParam<BookmarkCase> {};

TEST_P(Bookmarks, AreLocalFoldersDecodedToTheirBytes)
{
    EXPECT_EQ(UserPlaces::bookmarks(GetParam().contents), GetParam().bookmarks);
}

// Percent escapes decode to raw bytes, so `%E9%FF` gives two non-UTF-8 bytes. The text after the
// first blank is the label, and a host of `localhost` is accepted. A line with another scheme or a
// bad escape is skipped whole, and the other lines keep their order.
INSTANTIATE_TEST_SUITE_P(
    Lines, Bookmarks,
    ::testing::ValuesIn(std::vector<BookmarkCase>{
        {"a plain one", "file:///home/u/Work\n", {{"/home/u/Work", {}}}},
        {"with a label", "file:///home/u/Work Holiday 2024\n", {{"/home/u/Work", QStringLiteral("Holiday 2024")}}},
        {"escaped blanks", "file:///home/u/My%20Photos\n", {{"/home/u/My Photos", {}}}},
        {"escaped non-UTF-8 bytes", "file:///mnt/caf%E9%FF\n", {{"/mnt/caf\xe9\xff", {}}}},
        {"localhost", "file://localhost/srv/a\r\n", {{"/srv/a", {}}}},
        {"other schemes skipped", "sftp://host/x Server\nsmb://nas/share\ntrash:///\nfile:///a\n", {{"/a", {}}}},
        {"malformed escape skipped", "file:///a%zz\nfile:///b\n", {{"/b", {}}}},
        {"blank lines", "\n\nfile:///a\n\n", {{"/a", {}}}},
        {"order kept", "file:///z\nfile:///a\n", {{"/z", {}}, {"/a", {}}}},
        {"no final line break", "file:///a Last", {{"/a", QStringLiteral("Last")}}},
    }));

// A made-up home with a configuration of its own and a folder of mounted media.
class PlacesOfAHome : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from the same fresh tree and the same sources.
    void SetUp() override
    {
        // An empty path would put the folders below at the filesystem root.
        ASSERT_FALSE(temp.path().empty());
        // `mkdir` does not create parents, so each parent is listed before its children. The names
        // include raw non-UTF-8 bytes, a blank and a hidden media folder.
        for (const char* folder : {"/home", "/home/Bilder \xff", "/home/Desktop", "/home/Pictures", "/home/My Work",
                                   "/config", "/config/gtk-3.0", "/media", "/media/STICK", "/media/CARD \xe9",
                                   "/media/.hidden"})
            ASSERT_EQ(::mkdir((temp.path() + folder).c_str(), 0700), 0) << folder;
        sources.home = at("/home");
        sources.configHome = at("/config");
        // The second media folder is never created. It still appears in the watched paths, and
        // `read` must cope with it being absent.
        sources.mediaFolders = {at("/media"), at("/nothing-mounted")};
    }

    std::string at(const std::string& path) const { return temp.path() + path; }

    TemporaryFolder temp;
    PlaceSources sources;
};

TEST_F(PlacesOfAHome, ComeInTheirOrderWithOnlyFoldersThatExistEachOnce)
{
    // The pictures entry ends in a raw `\xff` byte, which has to reach the file system unchanged.
    ASSERT_TRUE(writeFile(at("/config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                        "XDG_PICTURES_DIR=\"$HOME/Bilder \xff\"\n"));
    // `My%20Work` decodes to an existing folder and is kept. `/gone` does not exist, the `sftp`
    // line is another scheme, and the Desktop line repeats a place already listed. The `/media`
    // line has no label.
    ASSERT_TRUE(writeFile(at("/config/gtk-3.0/bookmarks"),
                          "file://" + at("/home/My%20Work") + " Work\n" + "file://" + at("/gone") + "\n" +
                              "sftp://server/photos Server\n" + "file://" + at("/home/Desktop") + " Again\n" +
                              "file://" + at("/media") + "\n"));
    const std::vector<Place> places = UserPlaces::read(sources);
    // Home comes first, then pictures, desktop, the mounted media and the bookmarks. The hidden
    // media entry and the missing media folder add nothing. Labels made from invalid bytes carry
    // U+FFFD, and a bookmark without a label is named after its last component.
    const std::vector<Place> expected{
        {Place::Kind::Home, at("/home"), QStringLiteral("Home")},
        {Place::Kind::Pictures, at("/home/Bilder \xff"), QStringLiteral("Bilder ") + QChar(0xFFFD)},
        {Place::Kind::Desktop, at("/home/Desktop"), QStringLiteral("Desktop")},
        {Place::Kind::Media, at("/media/CARD \xe9"), QStringLiteral("CARD ") + QChar(0xFFFD)},
        {Place::Kind::Media, at("/media/STICK"), QStringLiteral("STICK")},
        {Place::Kind::Bookmark, at("/home/My Work"), QStringLiteral("Work")},
        {Place::Kind::Bookmark, at("/media"), QStringLiteral("media")},
    };
    EXPECT_EQ(places, expected);
    EXPECT_EQ(UserPlaces::picturesFolder(sources), at("/home/Bilder \xff"));
}

TEST_F(PlacesOfAHome, WithoutUserDirsThePicturesAreInHomeAndThereIsNoDesktop)
{
    // No configuration is written here, so every place comes from the defaults.
    const std::vector<Place> places = UserPlaces::read(sources);
    ASSERT_GE(places.size(), 2u);
    EXPECT_EQ(places[1], (Place{Place::Kind::Pictures, at("/home/Pictures"), QStringLiteral("Pictures")}));
    EXPECT_EQ(UserPlaces::picturesFolder(sources), at("/home/Pictures"));
    for (const Place& place : places)
        EXPECT_NE(place.kind, Place::Kind::Desktop) << place.path;

    // Without a pictures folder there is none to show.
    ASSERT_EQ(::rmdir(at("/home/Pictures").c_str()), 0);
    EXPECT_EQ(UserPlaces::picturesFolder(sources), "");
    ASSERT_TRUE(writeFile(at("/config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Missing\"\n"));
    EXPECT_EQ(UserPlaces::picturesFolder(sources), "");
}

TEST_F(PlacesOfAHome, AFolderTurnedOffByPointingItAtHomeIsNoPlaceOfItsOwn)
{
    // Both entries point at the home. Neither may then add a second entry with the home's path.
    ASSERT_TRUE(writeFile(at("/config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/\"\nXDG_PICTURES_DIR=\"$HOME/\"\n"));
    const std::vector<Place> places = UserPlaces::read(sources);
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.front().kind, Place::Kind::Home);
    for (size_t i = 1; i < places.size(); ++i)
        EXPECT_NE(places[i].path, at("/home")) << i;
}

TEST_F(PlacesOfAHome, TheWatcherIsToldTheMediaFoldersTheirParentsAndTheConfiguration)
{
    // `temp.path()` is the parent of both media folders, including the one that does not exist.
    const std::vector<std::string> paths = UserPlaces::watchedPaths(sources);
    for (const std::string& path :
         {at("/media"), at("/nothing-mounted"), temp.path(), at("/config"), at("/config/gtk-3.0")})
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
}

} // namespace
} // namespace tavol
