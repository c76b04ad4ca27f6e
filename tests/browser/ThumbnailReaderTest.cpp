#include "browser/ThumbnailReader.h"

#include "model/PictureLoader.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

struct SizeCase {
    const char* file;
    int w, h;
    int tw, th;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.file << " " << c.w << "x" << c.h;
}

class ThumbnailSizes : public ::testing::TestWithParam<SizeCase> {
protected:
    QTemporaryDir dir;
};

// Each picture is read as a thumbnail; its size is what reducing the whole picture gives
// (FreeImage_MakeThumbnail), also when a JPEG was decoded at a reduced scale on the way.
TEST_P(ThumbnailSizes, AreThoseOfTheWholePictureReduced)
{
    const SizeCase& c = GetParam();
    const std::string path = writeQuadrantPicture(dir.filePath(c.file).toStdString(), c.w, c.h);
    fipImage thumbnail;
    ASSERT_TRUE(ThumbnailReader::read(thumbnail, path));
    EXPECT_EQ(int(thumbnail.getWidth()), c.tw);
    EXPECT_EQ(int(thumbnail.getHeight()), c.th);
    EXPECT_EQ(thumbnail.getBitsPerPixel(), 32u);

    fipImage whole;
    ASSERT_TRUE(PictureLoader::load(whole, path));
    ASSERT_TRUE(whole.makeThumbnail(ThumbnailReader::kMaxSide, TRUE));
    EXPECT_EQ(thumbnail.getWidth(), whole.getWidth());
    EXPECT_EQ(thumbnail.getHeight(), whole.getHeight());

    // Still the picture: its top-left quarter red, its bottom-right white (y runs up in FreeImage).
    RGBQUAD colour{};
    thumbnail.getPixelColor(unsigned(c.tw / 8), unsigned(c.th - 1 - c.th / 8), &colour);
    EXPECT_TRUE(near(RGB(colour.rgbRed, colour.rgbGreen, colour.rgbBlue), kRed));
    thumbnail.getPixelColor(unsigned(c.tw - 1 - c.tw / 8), unsigned(c.th / 8), &colour);
    EXPECT_TRUE(near(RGB(colour.rgbRed, colour.rgbGreen, colour.rgbBlue), kWhite));
}

INSTANTIATE_TEST_SUITE_P(Pictures, ThumbnailSizes,
                         ::testing::ValuesIn(std::vector<SizeCase>{
                             {"big.jpg", 4000, 3000, 400, 300},
                             {"small.jpg", 300, 200, 300, 200},
                             {"upright.jpg", 3000, 4000, 300, 400},
                             {"odd.jpg", 4001, 3001, 400, 300},
                             {"thin.jpg", 3333, 517, 400, 62},
                             {"tall.jpg", 801, 3207, 100, 400},
                             {"edge.jpg", 400, 100, 400, 100},
                             {"square.png", 1000, 1000, 400, 400},
                             {"wide.bmp", 1200, 300, 400, 100},
                         }));

class ThumbnailReading : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(ThumbnailReading, FindsTheFormatFromTheContent)
{
    // A PNG named like a JPEG.
    writeQuadrantPicture(path("x.png"), 800, 600);
    ASSERT_TRUE(QFile::rename(QString::fromStdString(path("x.png")), QString::fromStdString(path("x.jpg"))));
    fipImage thumbnail;
    ASSERT_TRUE(ThumbnailReader::read(thumbnail, path("x.jpg")));
    EXPECT_EQ(thumbnail.getWidth(), 400u);
    EXPECT_EQ(thumbnail.getHeight(), 300u);
}

TEST_F(ThumbnailReading, TurnsPhotosTheWayTheirOrientationTagSays)
{
    writeOrientedJpeg(path("turned.jpg"), 1600, 800, 6);
    fipImage thumbnail;
    ASSERT_TRUE(ThumbnailReader::read(thumbnail, path("turned.jpg")));
    ASSERT_EQ(thumbnail.getWidth(), 200u);
    ASSERT_EQ(thumbnail.getHeight(), 400u);
    // Turned clockwise, the stored top-left (red) is now the top-right.
    RGBQUAD colour{};
    thumbnail.getPixelColor(180, 380, &colour);
    EXPECT_TRUE(near(RGB(colour.rgbRed, colour.rgbGreen, colour.rgbBlue), kRed));
}

TEST_F(ThumbnailReading, WhatIsNotAReadablePictureLeavesTheThumbnailEmpty)
{
    ASSERT_TRUE(writeFile(path("notes.jpg"), "not a picture"));
    QFile cut(QString::fromStdString(path("cut.jpg")));
    writeQuadrantPicture(path("whole.jpg"), 640, 480);
    QFile whole(QString::fromStdString(path("whole.jpg")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(200)); // the header and nothing more
    cut.close();

    for (const std::string& file : {path("notes.jpg"), path("missing.jpg"), path("cut.jpg"), dir.path().toStdString()}) {
        fipImage thumbnail;
        writeSolidPicture(path("old.png"), 10, 10, kBlue);
        ASSERT_TRUE(thumbnail.load(path("old.png").c_str()));
        EXPECT_FALSE(ThumbnailReader::read(thumbnail, file)) << file;
        EXPECT_FALSE(thumbnail.isValid()) << file;
    }
}

// A picture of a kind that cannot be reduced as it is (64-bit floating-point samples, here in a
// TIFF named like a PNG) is read as 8 bits and reduced: the thumbnail has the reduced size, never
// the full one, and still shows the picture (dark at the left, bright at the right).
TEST_F(ThumbnailReading, APictureThatCannotBeReducedLeavesNothingAtFullSize)
{
    fipImage samples(FIT_DOUBLE, 1000, 10, 64);
    ASSERT_TRUE(samples.isValid());
    for (unsigned y = 0; y < 10; ++y) {
        auto* row = reinterpret_cast<double*>(samples.getScanLine(y));
        for (unsigned x = 0; x < 1000; ++x)
            row[x] = x;
    }
    ASSERT_TRUE(samples.save(FIF_TIFF, path("samples.png").c_str(), 0));
    fipImage thumbnail;
    ASSERT_TRUE(ThumbnailReader::read(thumbnail, path("samples.png")));
    EXPECT_EQ(thumbnail.getWidth(), 400u);
    EXPECT_EQ(thumbnail.getHeight(), 4u);
    EXPECT_EQ(thumbnail.getBitsPerPixel(), 32u);
    RGBQUAD left{}, right{};
    thumbnail.getPixelColor(2, 2, &left);
    thumbnail.getPixelColor(397, 2, &right);
    EXPECT_LT(left.rgbGreen, 20);
    EXPECT_GT(right.rgbGreen, 235);
}

} // namespace
} // namespace tavol
