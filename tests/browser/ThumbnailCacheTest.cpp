#include "browser/ThumbnailCache.h"

#include "browser/ImageLoadingThread.h"
#include "browser/MyThread.h"
#include "browser/PngText.h"
#include "browser/ThumbnailReader.h"
#include "browser/ThumbnailRun.h"
#include "platform/FileUri.h"
#include "platform/RegularFile.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace tavol {
namespace {

using namespace testing;
using namespace std::chrono_literals;

struct UriCase {
    const char* path;
    const char* uri;
};

void PrintTo(const UriCase& c, std::ostream* os)
{
    *os << c.path;
}

class FileUris : public ::testing::TestWithParam<UriCase> {};

TEST_P(FileUris, EscapeAsTheDesktopDoesAndComeBackToTheSameBytes)
{
    EXPECT_EQ(FileUri::fromPath(GetParam().path), GetParam().uri);
    EXPECT_EQ(FileUri::toPath(GetParam().uri), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Paths, FileUris,
                         ::testing::ValuesIn(std::vector<UriCase>{
                             {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
                             {"/a b/c.jpg", "file:///a%20b/c.jpg"},
                             {"/\xC3\xA9t\xC3\xA9/IMG_1.JPG", "file:///%C3%A9t%C3%A9/IMG_1.JPG"},
                             {"/x/100%#1?.jpg", "file:///x/100%25%231%3F.jpg"},
                             {"/k/!$&'()*+,-.:=@_~.png", "file:///k/!$&'()*+,-.:=@_~.png"},
                             {"/q/\"<>[]^`{|}\\;.jpg", "file:///q/%22%3C%3E%5B%5D%5E%60%7B%7C%7D%5C%3B.jpg"},
                             {"/not-utf8/\xFF\xFE.jpg", "file:///not-utf8/%FF%FE.jpg"},
                         }));

TEST(UriLists, NameLocalFilesInOrderAndSkipTheRest)
{
    const QByteArray list = "# a comment\r\nfile:///a/one.jpg\r\nhttp://example.com/x.jpg\r\n\r\n"
                            "file://localhost/b/two%20.png\nfile:///bad%zz.jpg\r\nfile:///c/%00.jpg\r\nfile:///d/three.tif";
    EXPECT_EQ(FileUri::pathsOf(list), (std::vector<std::string>{"/a/one.jpg", "/b/two .png", "/d/three.tif"}));
    EXPECT_EQ(FileUri::pathsOf(FileUri::uriList({"/p q/1.jpg", "/r/2.png"})),
              (std::vector<std::string>{"/p q/1.jpg", "/r/2.png"}));
    EXPECT_EQ(FileUri::uriList({"/p q/1.jpg"}), QByteArray("file:///p%20q/1.jpg\r\n"));
}

// The chunk types of a PNG file, in order, with the keyword of each text chunk.
std::vector<std::string> chunksOf(const std::string& png)
{
    std::vector<std::string> chunks;
    for (size_t at = 8; at + 8 <= png.size();) {
        const uint32_t length = uint32_t((unsigned char)png[at]) << 24 | uint32_t((unsigned char)png[at + 1]) << 16 |
                                uint32_t((unsigned char)png[at + 2]) << 8 | uint32_t((unsigned char)png[at + 3]);
        std::string type = png.substr(at + 4, 4);
        if (type == "tEXt" || type == "zTXt" || type == "iTXt")
            type += " " + std::string(png.c_str() + at + 8);
        chunks.push_back(type);
        at += 12 + length;
    }
    return chunks;
}

std::string bytesOf(const std::string& path)
{
    std::string bytes;
    EXPECT_EQ(RegularFile::read(path, 1 << 26, bytes), RegularFile::Status::Ok) << path;
    return bytes;
}

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

void setModified(const std::string& path, time_t when)
{
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

// Pictures in a folder of their own and the cache in another, the cache's root not made yet.
class Cache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkdir("photos"));
        photo = writeQuadrantPicture(path("photos/IMG 0001.jpg"), 1600, 1200);
        setModified(photo, 1700000000);
    }
    void TearDown() override { EXPECT_TRUE(CMyThread::WaitForAll(20s)); }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    std::string root() const { return path("cache/thumbnails"); }

    // Runs the worker over paths with the cache and waits for it; what the reader was asked,
    // in order.
    std::vector<std::string> run(const std::vector<std::string>& paths, int side = 0)
    {
        auto asked = std::make_shared<std::vector<std::string>>();
        auto mutex = std::make_shared<std::mutex>();
        auto reader = [asked, mutex](fipImage& thumbnail, const std::string& file, int maxSide, int& w, int& h,
                                     const std::atomic<bool>* cancel) {
            {
                const std::lock_guard lock(*mutex);
                asked->push_back(file);
            }
            return ThumbnailReader::read(thumbnail, file, maxSide, w, h, cancel);
        };
        last = std::make_shared<ThumbnailRun>(paths, reader, ThumbnailRun::ReadySink{}, cache);
        last->setDrawnSide(side);
        EXPECT_TRUE(CImageLoadingThread::Start(last));
        EXPECT_TRUE(CMyThread::WaitForAll(20s));
        EXPECT_TRUE(last->finished());
        const std::lock_guard lock(*mutex);
        return *asked;
    }

    QTemporaryDir dir;
    std::shared_ptr<const ThumbnailCache> cache = std::make_shared<ThumbnailCache>(root());
    std::shared_ptr<ThumbnailRun> last;
    std::string photo;
};

TEST_F(Cache, EntriesAreNamedByTheMd5OfTheUriInTheirSizeFolder)
{
    const ThumbnailCache here("/home/jens/.cache/thumbnails/");
    EXPECT_EQ(here.entryPath("file:///home/jens/photos/me.png", ThumbnailCache::kNormal),
              "/home/jens/.cache/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(here.entryPath("file:///home/jens/photos/me.png", ThumbnailCache::kLarge),
              "/home/jens/.cache/thumbnails/large/c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(here.failurePath("file:///home/jens/photos/me.png"),
              "/home/jens/.cache/thumbnails/fail/tavol-1.1/c6ee772d9e49320e97ec29a7eb5b1697.png");
    // Cells up to 256 device pixels share the file managers' large entries.
    EXPECT_EQ(ThumbnailCache::folderSide(104), ThumbnailCache::kLarge);
    EXPECT_EQ(ThumbnailCache::folderSide(256), ThumbnailCache::kLarge);
    EXPECT_EQ(ThumbnailCache::folderSide(257), ThumbnailCache::kXLarge);
    EXPECT_EQ(ThumbnailCache::folderSide(600), ThumbnailCache::kXXLarge);
}

TEST_F(Cache, TheRootFollowsXdgCacheHomeElseTheHomeFolder)
{
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME"), home = qgetenv("HOME");
    qputenv("XDG_CACHE_HOME", "/somewhere/cache");
    EXPECT_EQ(ThumbnailCache::defaultRoot(), "/somewhere/cache/thumbnails");
    qputenv("XDG_CACHE_HOME", "relative/is/ignored");
    qputenv("HOME", "/home/someone");
    EXPECT_EQ(ThumbnailCache::defaultRoot(), "/home/someone/.cache/thumbnails");
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(ThumbnailCache::defaultRoot(), "/home/someone/.cache/thumbnails");
    qputenv("XDG_CACHE_HOME", cacheHome);
    qputenv("HOME", home);
}

// The worker writes what it decodes: a PNG of at most 256 pixels whose text chunks say which
// file it stands for, readable by the other library, in folders only the user may enter.
TEST_F(Cache, AReadPictureIsWrittenWithTheStandardsKeysAndReadBack)
{
    EXPECT_EQ(run({photo}, 104), std::vector<std::string>{photo});
    ASSERT_TRUE(last->isReady(0));
    EXPECT_EQ(last->thumbnail(0).getWidth(), 104u); // kept at the drawn size
    EXPECT_EQ(last->thumbnail(0).getHeight(), 78u);
    EXPECT_EQ(last->pictureWidth(0), 1600);

    ASSERT_EQ(FileUri::fromPath(photo), FileUri::fromPath(path("photos")) + "/IMG%200001.jpg");
    const std::string entry = cache->entryPath(FileUri::fromPath(photo), ThumbnailCache::kLarge);
    const std::string png = bytesOf(entry);
    // Plain text chunks, and no other text: what the decoder left on the picture is not written.
    std::vector<std::string> texts;
    for (const std::string& chunk : chunksOf(png))
        if (chunk.size() > 4 && chunk[4] == ' ')
            texts.push_back(chunk);
        else if (chunk == "IDAT")
            break;
    EXPECT_EQ(texts, (std::vector<std::string>{"tEXt Thumb::URI", "tEXt Thumb::MTime", "tEXt Thumb::Size",
                                                "tEXt Thumb::Image::Width", "tEXt Thumb::Image::Height",
                                                "tEXt Software"}));
    EXPECT_EQ(modeOf(entry), 0600u);
    EXPECT_EQ(modeOf(root()), 0700u);
    EXPECT_EQ(modeOf(root() + "/large"), 0700u);
    EXPECT_EQ(QDir(QString::fromStdString(root() + "/large")).entryList(QDir::Files).size(), 1); // no temporary left

    // Qt reads it as any file manager of its would.
    QImage read;
    ASSERT_TRUE(read.loadFromData(QByteArray::fromStdString(png), "PNG"));
    EXPECT_EQ(read.size(), QSize(256, 192));
    EXPECT_EQ(read.text("Thumb::URI").toStdString(), FileUri::fromPath(photo));
    EXPECT_EQ(read.text("Thumb::MTime"), QStringLiteral("1700000000"));
    EXPECT_EQ(read.text("Thumb::Size").toLongLong(), QFileInfo(QString::fromStdString(photo)).size());
    const QRgb topLeft = read.pixel(10, 10);
    EXPECT_TRUE(near(RGB(qRed(topLeft), qGreen(topLeft), qBlue(topLeft)), kRed));

    // Found again without the picture being read.
    ThumbnailCache::Source source;
    ASSERT_TRUE(cache->describe(photo, source));
    fipImage thumbnail;
    int w = 0, h = 0;
    EXPECT_EQ(cache->find(source, 200, &thumbnail, w, h), ThumbnailCache::Found::Fresh);
    EXPECT_EQ(thumbnail.getWidth(), 256u);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 1200);
    EXPECT_TRUE(run({photo}, 104).empty());
    EXPECT_TRUE(last->isReady(0));
}

// A photo changed since its entry was written (its time differs) is read again and its entry
// replaced.
TEST_F(Cache, AStaleEntryIsReplaced)
{
    run({photo}, 104);
    writeSolidPicture(photo, 1600, 1200, kBlue);
    setModified(photo, 1700000500);
    ThumbnailCache::Source source;
    ASSERT_TRUE(cache->describe(photo, source));
    int w = 0, h = 0;
    EXPECT_EQ(cache->find(source, 104, nullptr, w, h), ThumbnailCache::Found::Missing);

    EXPECT_EQ(run({photo}, 104), std::vector<std::string>{photo});
    const PngText::Keys keys = PngText::read(bytesOf(cache->entryPath(source.uri, ThumbnailCache::kLarge)), {"Thumb::MTime"});
    EXPECT_EQ(keys.at("Thumb::MTime"), "1700000500");
    EXPECT_EQ(cache->find(source, 104, nullptr, w, h), ThumbnailCache::Found::Fresh);
    ASSERT_TRUE(last->isReady(0));
    RGBQUAD colour{};
    last->thumbnail(0).getPixelColor(10, 10, &colour);
    EXPECT_TRUE(near(RGB(colour.rgbRed, colour.rgbGreen, colour.rgbBlue), kBlue));
}

struct Change {
    const char* name;
    bool time; // the photo's modification time moves on
    bool size; // the photo's size changes
};

void PrintTo(const Change& c, std::ostream* os)
{
    *os << c.name;
}

class Freshness : public Cache, public ::testing::WithParamInterface<Change> {};

// An entry is fresh while the photo keeps both its modification time and its size: a change of
// either alone makes it stale.
TEST_P(Freshness, AnEntryIsStaleWhenTheTimeOrTheSizeAloneChanged)
{
    const Change& c = GetParam();
    run({photo}, 104);
    ThumbnailCache::Source before;
    ASSERT_TRUE(cache->describe(photo, before));
    if (c.size) {
        std::string bytes = readFile(photo);
        bytes += std::string(16, '\0'); // after the end of the JPEG: the same picture, more bytes
        ASSERT_TRUE(writeFile(photo, bytes));
    }
    setModified(photo, c.time ? 1700000500 : 1700000000);
    ThumbnailCache::Source source;
    ASSERT_TRUE(cache->describe(photo, source));
    ASSERT_EQ(source.modified != before.modified, c.time);
    ASSERT_EQ(source.size != before.size, c.size);
    int w = 0, h = 0;
    EXPECT_EQ(cache->find(source, 104, nullptr, w, h),
              c.time || c.size ? ThumbnailCache::Found::Missing : ThumbnailCache::Found::Fresh);
}

INSTANTIATE_TEST_SUITE_P(Changes, Freshness,
                         ::testing::Values(Change{"Nothing", false, false}, Change{"TimeAlone", true, false},
                                           Change{"SizeAlone", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A size folder that is a symbolic link leads elsewhere: what lies there is not read, and
// nothing is written through it.
TEST_F(Cache, ASizeFolderThatIsALinkIsNeitherReadNorWritten)
{
    run({photo}, 104);
    ThumbnailCache::Source source;
    ASSERT_TRUE(cache->describe(photo, source));
    const QString large = QString::fromStdString(root() + "/large"), elsewhere = QString::fromStdString(path("elsewhere"));
    ASSERT_TRUE(QDir().rename(large, elsewhere));
    ASSERT_EQ(::symlink(elsewhere.toStdString().c_str(), large.toStdString().c_str()), 0);
    const QStringList before = QDir(elsewhere).entryList(QDir::Files);
    ASSERT_EQ(before.size(), 1); // a fresh entry, reached through the link
    int w = 0, h = 0;
    EXPECT_EQ(cache->find(source, 104, nullptr, w, h), ThumbnailCache::Found::Missing);

    ASSERT_TRUE(QFile::remove(elsewhere + "/" + before.front()));
    EXPECT_EQ(run({photo}, 104), std::vector<std::string>{photo});
    EXPECT_TRUE(last->isReady(0)); // shown all the same
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A PNG file of a 2 x 2 black picture, as FreeImage writes it.
std::string dotPng()
{
    fipImage dot(FIT_BITMAP, 2, 2, 24);
    FIMEMORY* memory = FreeImage_OpenMemory();
    EXPECT_TRUE(FreeImage_SaveToMemory(FIF_PNG, dot, memory, 0));
    BYTE* data = nullptr;
    DWORD size = 0;
    EXPECT_TRUE(FreeImage_AcquireMemory(memory, &data, &size));
    const std::string png(reinterpret_cast<const char*>(data), size);
    FreeImage_CloseMemory(memory);
    return png;
}

// dotPng with the text chunks given, compressed (zTXt) or not (tEXt), after its header chunk.
std::string pngWithTexts(const std::vector<std::tuple<std::string, std::string, bool>>& texts)
{
    const std::string png = dotPng();
    std::string out = png.substr(0, 33);
    for (const auto& [key, value, compressed] : texts) {
        std::string chunk = (compressed ? "zTXt" : "tEXt") + key + '\0';
        if (compressed) {
            const QByteArray packed = qCompress(QByteArray::fromStdString(value), 9).mid(4); // zlib, no size hint
            chunk += '\0';
            chunk.append(packed.constData(), size_t(packed.size()));
        } else {
            chunk += value;
        }
        for (const uint32_t v : {uint32_t(chunk.size() - 4)})
            for (int i = 3; i >= 0; --i)
                out += char((v >> (8 * i)) & 0xFF);
        out += chunk;
        const uint32_t crc = PngText::crc(chunk);
        for (int i = 3; i >= 0; --i)
            out += char((crc >> (8 * i)) & 0xFF);
    }
    return out + png.substr(33);
}

struct PlantedText {
    const char* name;
    size_t length; // of the value
    bool compressed;
    bool wanted; // the key is one asked for
    bool read;
};

void PrintTo(const PlantedText& c, std::ostream* os)
{
    *os << c.name;
}

class PlantedTexts : public ::testing::TestWithParam<PlantedText> {};

// Text is read only for the keys asked for, and no longer than the bound, compressed or not: a
// value that would inflate to megabytes is left out, not inflated.
TEST_P(PlantedTexts, AreReadOnlyForTheKeysAskedForAndWithinTheBound)
{
    const PlantedText& c = GetParam();
    const std::string value(c.length, 'a');
    const std::string png = pngWithTexts({{c.wanted ? "Thumb::URI" : "Comment", value, c.compressed},
                                          {"Thumb::MTime", "1700000000", true}});
    const PngText::Keys keys = PngText::read(png, {"Thumb::URI", "Thumb::MTime"});
    EXPECT_EQ(keys.at("Thumb::MTime"), "1700000000");
    EXPECT_EQ(keys.count("Comment"), 0u);
    const auto uri = keys.find("Thumb::URI");
    ASSERT_EQ(uri != keys.end(), c.read);
    if (c.read) {
        EXPECT_TRUE(uri->second == value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlantedTexts,
    ::testing::Values(PlantedText{"LongestCompressed", PngText::kMaxValueBytes, true, true, true},
                      PlantedText{"LongestPlain", PngText::kMaxValueBytes, false, true, true},
                      PlantedText{"OneByteMoreCompressed", PngText::kMaxValueBytes + 1, true, true, false},
                      PlantedText{"OneByteMorePlain", PngText::kMaxValueBytes + 1, false, true, false},
                      PlantedText{"ManyMegabytesCompressed", size_t(64) << 20, true, true, false},
                      PlantedText{"AnotherKeyCompressed", 100, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A planted entry whose URI inflates to many megabytes is no entry: the picture is read and
// shown, and the entry replaced by one of ours.
TEST_F(Cache, APlantedEntryThatInflatesToMegabytesIsPassedOver)
{
    ThumbnailCache::Source source;
    ASSERT_TRUE(cache->describe(photo, source));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root() + "/large")));
    const std::string entry = cache->entryPath(source.uri, ThumbnailCache::kLarge);
    const std::string planted =
        pngWithTexts({{"Thumb::URI", source.uri + std::string(size_t(64) << 20, ' '), true},
                      {"Thumb::MTime", "1700000000", false}});
    ASSERT_LT(planted.size(), size_t(1) << 20);
    ASSERT_TRUE(writeFile(entry, planted));
    int w = 0, h = 0;
    EXPECT_EQ(cache->find(source, 104, nullptr, w, h), ThumbnailCache::Found::Missing);
    EXPECT_EQ(run({photo}, 104), std::vector<std::string>{photo});
    EXPECT_TRUE(last->isReady(0));
    EXPECT_EQ(cache->find(source, 104, nullptr, w, h), ThumbnailCache::Found::Fresh);
}

// An entry another program wrote with Qt (its long URI compressed into a zTXt chunk) serves as
// one of ours; one whose URI names another file does not.
TEST_F(Cache, AnEntryQtWroteIsReadAndOneOfAnotherFileIsNot)
{
    ThumbnailCache::Source source;
    ASSERT_TRUE(cache->describe(photo, source));
    ASSERT_GT(source.uri.size(), 40u);
    QImage other(256, 192, QImage::Format_RGB32);
    other.fill(QColor(0, 255, 0));
    other.setText("Thumb::URI", QString::fromStdString(source.uri));
    other.setText("Thumb::MTime", QStringLiteral("1700000000"));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root() + "/large")));
    const std::string entry = cache->entryPath(source.uri, ThumbnailCache::kLarge);
    ASSERT_TRUE(other.save(QString::fromStdString(entry), "PNG"));
    const std::vector<std::string> chunks = chunksOf(bytesOf(entry));
    ASSERT_NE(std::find(chunks.begin(), chunks.end(), "zTXt Thumb::URI"), chunks.end());

    EXPECT_TRUE(run({photo}, 128).empty());
    ASSERT_TRUE(last->isReady(0));
    RGBQUAD colour{};
    last->thumbnail(0).getPixelColor(5, 5, &colour);
    EXPECT_TRUE(near(RGB(colour.rgbRed, colour.rgbGreen, colour.rgbBlue), kGreen));

    other.setText("Thumb::URI", QStringLiteral("file:///elsewhere/IMG%200001.jpg"));
    ASSERT_TRUE(other.save(QString::fromStdString(entry), "PNG"));
    EXPECT_EQ(run({photo}, 128), std::vector<std::string>{photo});
}

// Pictures inside the cache are shown but never given entries of their own, also when the cache
// is reached through a link.
TEST_F(Cache, TheCacheFolderItselfIsNeverThumbnailed)
{
    run({photo}, 104);
    const std::string entry = cache->entryPath(FileUri::fromPath(photo), ThumbnailCache::kLarge);
    ASSERT_EQ(::symlink(root().c_str(), path("link").c_str()), 0);
    const std::string throughLink = path("link/large") + entry.substr(entry.rfind('/'));
    ThumbnailCache::Source source;
    EXPECT_FALSE(cache->describe(entry, source));
    EXPECT_FALSE(cache->describe(throughLink, source));
    EXPECT_TRUE(cache->holds(throughLink));
    EXPECT_FALSE(cache->holds(photo));

    const QStringList before = QDir(QString::fromStdString(root() + "/large")).entryList(QDir::Files);
    EXPECT_EQ(run({entry, throughLink}, 104), (std::vector<std::string>{entry, throughLink}));
    EXPECT_TRUE(last->isReady(0));
    EXPECT_TRUE(last->isReady(1));
    EXPECT_EQ(QDir(QString::fromStdString(root() + "/large")).entryList(QDir::Files), before);
    EXPECT_FALSE(QDir(QString::fromStdString(root() + "/fail")).exists());

    // Far from the view, where only the cache would be filled, such files and files gone since
    // the listing are passed over, and the worker ends.
    std::vector<std::string> far(40, photo);
    far[30] = entry;
    far[35] = path("photos/gone.jpg");
    auto run = std::make_shared<ThumbnailRun>(far, ThumbnailRun::Reader{}, ThumbnailRun::ReadySink{}, cache);
    run->setDrawnSide(104);
    run->setView({0, 0});
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    EXPECT_TRUE(CMyThread::WaitForAll(20s));
    EXPECT_TRUE(run->finished());
    EXPECT_EQ(QDir(QString::fromStdString(root() + "/large")).entryList(QDir::Files), before);
}

// A file that cannot be read leaves a failure entry and is not tried again until it changes.
TEST_F(Cache, APictureThatCannotBeReadIsRecordedAsFailed)
{
    const std::string broken = path("photos/broken.jpg");
    ASSERT_TRUE(writeFile(broken, "not a picture at all"));
    setModified(broken, 1700000000);
    EXPECT_EQ(run({broken}, 104), std::vector<std::string>{broken});
    EXPECT_FALSE(last->isReady(0));
    const std::string failure = cache->failurePath(FileUri::fromPath(broken));
    const PngText::Keys keys = PngText::read(bytesOf(failure), {"Thumb::URI", "Thumb::MTime"});
    EXPECT_EQ(keys.at("Thumb::URI"), FileUri::fromPath(broken));
    EXPECT_EQ(keys.at("Thumb::MTime"), "1700000000");
    EXPECT_EQ(modeOf(failure), 0600u);

    EXPECT_TRUE(run({broken}, 104).empty());
    setModified(broken, 1700000001);
    EXPECT_EQ(run({broken}, 104), std::vector<std::string>{broken});
}

TEST(PngTexts, StandInTextChunksAfterTheHeaderAndRefuseWhatCannot)
{
    const std::string png = dotPng();
    ASSERT_GT(png.size(), 33u);

    const std::string written = PngText::withText(png, {{"Thumb::URI", "file:///x.jpg"}, {"Empty", ""}});
    EXPECT_EQ(PngText::read(written, {"Thumb::URI", "Empty"}), (PngText::Keys{{"Thumb::URI", "file:///x.jpg"}, {"Empty", ""}}));
    // Every chunk's CRC holds: Qt checks them.
    QImage read;
    EXPECT_TRUE(read.loadFromData(QByteArray::fromStdString(written), "PNG"));
    EXPECT_EQ(read.text("Thumb::URI"), QStringLiteral("file:///x.jpg"));
    EXPECT_EQ(PngText::crc("IEND"), 0xAE426082u);

    EXPECT_TRUE(PngText::withText(png, {{"", "no key"}}).empty());
    EXPECT_TRUE(PngText::withText(png, {{std::string(80, 'k'), "key too long"}}).empty());
    EXPECT_TRUE(PngText::withText(png, {{"Key", std::string("zero\0byte", 9)}}).empty());
    EXPECT_TRUE(PngText::withText("GIF89a", {{"Key", "v"}}).empty());
    EXPECT_TRUE(PngText::read("not a png", {"Thumb::URI"}).empty());
    EXPECT_TRUE(PngText::read(png.substr(0, 20), {"Thumb::URI"}).empty()); // cut short: nothing, and no overrun
}

} // namespace
} // namespace tavol
