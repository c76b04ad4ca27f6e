#include "model/PictureLoader.h"

#include "browser/ThumbnailReader.h"
#include "platform/PictureFile.h"
#include "support/PictureBytes.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

namespace tavol {
namespace {

using namespace testing;

struct HostileCase {
    const char* name;
    const char* file;
    std::string bytes;
    const char* reason;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name << " as " << c.file;
}

class HostilePictures : public ::testing::TestWithParam<HostileCase> {
protected:
    QTemporaryDir dir;
};

// Each file is refused from its header, before any pixel is decoded, with the reason: a size
// beyond the limit, or a format whose size only decoding finds (and whose reader can loop).
// The format is found from the content, so the name fools nothing.
TEST_P(HostilePictures, AreRefusedBeforeDecodingWithTheirReason)
{
    const HostileCase& c = GetParam();
    const std::string path = dir.filePath(c.file).toStdString();
    ASSERT_TRUE(writeFile(path, c.bytes));

    fipImage picture;
    std::string reason;
    EXPECT_FALSE(PictureLoader::load(picture, path, PictureLoader::Orientation::Upright, 0, 0, nullptr, &reason));
    EXPECT_FALSE(picture.isValid());
    EXPECT_EQ(reason, c.reason);

    int w = 0, h = 0;
    std::string sizeReason;
    EXPECT_FALSE(PictureLoader::readSize(path, w, h, PictureLoader::Orientation::AsStored, &sizeReason));
    EXPECT_EQ(sizeReason, c.reason);

    fipImage thumbnail;
    EXPECT_FALSE(ThumbnailReader::read(thumbnail, path));
}

const std::string kTooLarge = PictureLoader::kTooLarge;

INSTANTIATE_TEST_SUITE_P(
    Files, HostilePictures,
    ::testing::ValuesIn(std::vector<HostileCase>{
        {"TruncatedXbm", "x.jpg", truncatedXbm(), PictureLoader::kSizeUnknowable},
        {"GifScreen", "x.jpg", gifBytes(30000, 30000, 16, 16), PictureLoader::kTooLarge},
        {"GifImageAfterExtensions", "x.jpg", gifBytes(16, 16, 30000, 30000, true), PictureLoader::kTooLarge},
        {"Sgi", "x.jpg", sgiBytes(30000, 30000), PictureLoader::kTooLarge},
        {"Wbmp", "x.wbmp", wbmpBytes(30000, 30000), PictureLoader::kTooLarge},
        {"Dds", "x.jpg", ddsBytes(30000, 30000), PictureLoader::kTooLarge},
        {"Iff", "x.jpg", iffBytes(30000, 30000), PictureLoader::kTooLarge},
        {"J2k", "x.jpg", j2kBytes(65535, 65535), PictureLoader::kTooLarge},
        {"Jp2", "x.jpg", jp2Bytes(64, 64, 65535, 65535), PictureLoader::kTooLarge},
        {"Png", "x.jpg", pngBytes(30000, 30000), PictureLoader::kTooLarge},
        {"J2kThreeComponents", "x.jpg", [] {
             std::string rgb = j2kBytes(10000, 10000); // 100 megapixels, 1.2 GB of samples
             rgb[4 + 36 + 1] = 3;
             return rgb;
         }(), PictureLoader::kTooLarge},
        {"PngJustOverTheLimit", "x.png", pngBytes(16385, 16384), PictureLoader::kTooLarge},
        // Uncompressed pictures whose pixels are not all there: their readers would ask for them
        // a byte at a time for as long as the header says.
        {"SgiCutShort", "x.jpg", sgiBytes(16384, 16384), PictureLoader::kCutShort},
        {"WbmpCutShort", "x.wbmp", wbmpBytes(16384, 16384), PictureLoader::kCutShort},
        {"PpmCutShort", "x.jpg", "P6\n16384 16384\n255\n" + std::string(1000, '\0'), PictureLoader::kCutShort},
    }),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

class PictureReading : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

// A FIFO where a picture was is opened without waiting for a writer and refused for what it is.
TEST_F(PictureReading, AFifoIsRefusedWithoutBlocking)
{
    ASSERT_EQ(::mkfifo(path("x.jpg").c_str(), 0600), 0);
    fipImage picture;
    std::string reason;
    EXPECT_FALSE(PictureLoader::load(picture, path("x.jpg"), PictureLoader::Orientation::Upright, 0, 0, nullptr,
                                     &reason));
    EXPECT_EQ(reason, PictureLoader::kNotRegular);
    EXPECT_EQ(PictureLoader::formatOf(path("x.jpg")), FIF_UNKNOWN);
    PictureFile file(path("x.jpg"));
    EXPECT_EQ(file.status(), PictureFile::Status::NotRegular);
}

// A read whose cancel flag is up gives up, says so, and leaves nothing; the same picture reads
// whole with the flag down.
TEST_F(PictureReading, ACancelledReadGivesUp)
{
    writeQuadrantPicture(path("x.png"), 300, 200);
    std::atomic<bool> cancel{true};
    fipImage picture;
    std::string reason;
    EXPECT_FALSE(PictureLoader::load(picture, path("x.png"), PictureLoader::Orientation::Upright, 0, 0, nullptr,
                                     &reason, &cancel));
    EXPECT_FALSE(picture.isValid());
    EXPECT_EQ(reason, PictureLoader::kCancelled);
    fipImage thumbnail;
    EXPECT_FALSE(ThumbnailReader::read(thumbnail, path("x.png"), &cancel));
    EXPECT_FALSE(thumbnail.isValid());

    cancel = false;
    EXPECT_TRUE(PictureLoader::load(picture, path("x.png"), PictureLoader::Orientation::Upright, 0, 0, nullptr,
                                    &reason, &cancel));
    EXPECT_EQ(picture.getWidth(), 300u);
    EXPECT_TRUE(ThumbnailReader::read(thumbnail, path("x.png"), &cancel));
}

// Reads through the open file stop, as at the end of the file, once the flag is raised or the
// processor time allowed is spent, and say which.
TEST_F(PictureReading, AnOpenFileStopsReadingWhenToldOrOutOfTime)
{
    ASSERT_TRUE(writeFile(path("bytes"), std::string(4096, 'x')));
    char buffer[16];
    {
        PictureFile file(path("bytes"));
        ASSERT_TRUE(file.isOpen());
        std::atomic<bool> cancel{false};
        file.limit(&cancel, 0);
        EXPECT_EQ(file.io()->read_proc(buffer, 1, 16, file.handle()), 16u);
        cancel = true;
        EXPECT_EQ(file.io()->read_proc(buffer, 1, 16, file.handle()), 0u);
        EXPECT_EQ(file.stopped(), PictureFile::Stop::Cancelled);
        EXPECT_EQ(file.io()->tell_proc(file.handle()), 16);
    }
    {
        PictureFile file(path("bytes"));
        file.limit(nullptr, 1e-9); // spent as soon as the thread does anything
        unsigned got = 1;
        for (int i = 0; i < 1000000 && got != 0; ++i) {
            file.rewind();
            got = file.io()->read_proc(buffer, 1, 16, file.handle());
        }
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(file.stopped(), PictureFile::Stop::TookTooLong);
    }
    {
        // Whole items only, as fread counts them; seeking from the end works on the open file.
        PictureFile file(path("bytes"));
        EXPECT_EQ(file.io()->seek_proc(file.handle(), -10, SEEK_END), 0);
        EXPECT_EQ(file.io()->read_proc(buffer, 4, 4, file.handle()), 2u);
        EXPECT_EQ(file.size(), 4096);
    }
}

// FreeImage's readers ask for a byte, a few or a great many at a time and seek about: each read
// gives the file's bytes at the position, across the buffer's edges and after any seek.
TEST_F(PictureReading, BufferedReadsGiveTheFilesBytesWhereverTheyAre)
{
    std::string bytes(300000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) >> 3);
    ASSERT_TRUE(writeFile(path("bytes"), bytes));
    PictureFile file(path("bytes"));
    ASSERT_TRUE(file.isOpen());
    FreeImageIO& io = *file.io();
    long long at = 0;
    std::string got;
    const auto readAndCheck = [&](size_t n) {
        got.assign(n, '\0');
        const unsigned count = io.read_proc(got.data(), 1, unsigned(n), file.handle());
        const size_t expected = size_t(std::min<long long>((long long)n, (long long)bytes.size() - at));
        ASSERT_EQ(count, expected) << "at " << at << ", " << n;
        EXPECT_EQ(got.substr(0, count), bytes.substr(size_t(at), count)) << "at " << at << ", " << n;
        at += count;
        EXPECT_EQ(io.tell_proc(file.handle()), at);
    };
    for (const size_t n : {size_t(1), size_t(3), size_t(65535), size_t(2), size_t(70000), size_t(1), size_t(65536)})
        readAndCheck(n);
    for (const long long to : {10LL, 65530LL, 131071LL, 299999LL, 5LL}) {
        ASSERT_EQ(io.seek_proc(file.handle(), long(to), SEEK_SET), 0);
        at = to;
        readAndCheck(9);
        readAndCheck(100000);
    }
}

// The allowance grows with the picture: a floor for small ones, a few seconds more for every
// 100 megapixels, so the largest picture allowed may take its time.
TEST(DecodeAllowance, GrowsWithThePictureFromAFloor)
{
    EXPECT_DOUBLE_EQ(PictureLoader::decodeSeconds(0), PictureLoader::kDecodeFloorSeconds);
    EXPECT_DOUBLE_EQ(PictureLoader::decodeSeconds(100000000) - PictureLoader::decodeSeconds(0),
                     PictureLoader::kDecodeSecondsPer100Megapixels);
    EXPECT_GT(PictureLoader::decodeSeconds(PictureLoader::kMaxPixels), 2 * PictureLoader::kDecodeFloorSeconds);
}

// A float picture within 0 to 1 shows its own values: a red-to-blue gradient stays red at the
// left and blue at the right, not the one colour that tone mapping made of it. A float
// picture with values above 1 is still tone mapped: 2 and 4 stay apart, which clamping would not.
TEST_F(PictureReading, FloatPicturesKeepTheirValuesUnlessAboveOne)
{
    const int w = 256, h = 8;
    fipImage gradient(FIT_RGBF, w, h, 96);
    ASSERT_TRUE(gradient.isValid());
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<FIRGBF*>(gradient.getScanLine(unsigned(y)));
        for (int x = 0; x < w; ++x)
            row[x] = FIRGBF{1.0f - float(x) / (w - 1), 0.0f, float(x) / (w - 1)};
    }
    ASSERT_TRUE(gradient.save(FIF_TIFF, path("gradient.tif").c_str(), 0));

    fipImage picture;
    ASSERT_TRUE(PictureLoader::load(picture, path("gradient.tif")));
    ASSERT_EQ(picture.getImageType(), FIT_BITMAP);
    const auto at = [&](int x) {
        RGBQUAD c{};
        picture.getPixelColor(unsigned(x), 0, &c);
        return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
    };
    EXPECT_EQ(at(0), kRed);
    EXPECT_EQ(at(w - 1), kBlue);
    EXPECT_TRUE(near(at(w / 4), RGB(191, 0, 64), 2));
    EXPECT_TRUE(near(at(w / 2), RGB(127, 0, 128), 2));
    EXPECT_TRUE(near(at(3 * w / 4), RGB(64, 0, 191), 2));

    fipImage bright(FIT_RGBF, 2, 1, 96);
    auto* row = reinterpret_cast<FIRGBF*>(bright.getScanLine(0));
    row[0] = FIRGBF{2.0f, 2.0f, 2.0f};
    row[1] = FIRGBF{4.0f, 4.0f, 4.0f};
    ASSERT_TRUE(bright.save(FIF_TIFF, path("bright.tif").c_str(), 0));
    ASSERT_TRUE(PictureLoader::load(picture, path("bright.tif")));
    RGBQUAD two{}, four{};
    picture.getPixelColor(0, 0, &two);
    picture.getPixelColor(1, 0, &four);
    EXPECT_LT(two.rgbGreen, four.rgbGreen);
}

} // namespace
} // namespace tavol
