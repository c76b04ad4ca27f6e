/*
 * Checks that JpegStream, given a page in bands of rows and then finished, writes exactly the
 * bytes FreeImage writes for the same page. FreeImage gets that page converted to 24 bits, with
 * default options and the same dots per metre. The parameterised cases vary the size, the
 * resolution and the order of bands. That order includes a band given twice and one that runs past
 * the last row. A second test checks that a width no JPEG can hold, and a page of another size,
 * are refused, and that a failed stream stays failed.
 */
#include "output/JpegStream.h"

#include "output/ImageGeneration.h"
#include "platform/PictureView.h"

#include <FreeImagePlus.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace tavol {
namespace {

// A page of fine texture and sharp edges, so that any difference in colour conversion, chroma
// subsampling or quantisation changes the bytes.
QImage texturedPage(int w, int h)
{
    QImage page(w, h, QImage::Format_RGB32);
    // Red and green follow different functions of x and y. Blue differs between the halves: on the
    // left it falls row by row from 250, repeating every 200 rows, and on the right it is a flat
    // 30.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            page.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * x + y * 3) % 256, x < w / 2 ? 250 - y % 200 : 30));
    return page;
}

// What FreeImage writes for the page converted to 24 bits, with its default options.
std::vector<unsigned char> freeImageJpeg(const QImage& page, unsigned dpmX, unsigned dpmY)
{
    fipImage bitmap;
    EXPECT_TRUE(copyFromImage(bitmap, page));
    EXPECT_TRUE(bitmap.convertTo24Bits());
    FreeImage_SetDotsPerMeterX(bitmapOf(bitmap), dpmX);
    FreeImage_SetDotsPerMeterY(bitmapOf(bitmap), dpmY);
    // The memory stream is closed when the function returns, and AcquireMemory points into its
    // buffer, so the bytes are copied into the vector before that happens.
    const std::unique_ptr<FIMEMORY, decltype(&FreeImage_CloseMemory)> memory(FreeImage_OpenMemory(),
                                                                            &FreeImage_CloseMemory);
    EXPECT_TRUE(FreeImage_SaveToMemory(FIF_JPEG, bitmapOf(bitmap), memory.get(), 0));
    BYTE* bytes = nullptr;
    DWORD size = 0;
    EXPECT_TRUE(FreeImage_AcquireMemory(memory.get(), &bytes, &size));
    return std::vector<unsigned char>(bytes, bytes + size);
}

struct StreamCase {
    const char* name;
    int width, height;
    unsigned dpmX, dpmY;
    std::vector<int> bands; // the rows told final, one write each, before finish()
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegStreamBytes : public ::testing::TestWithParam<StreamCase> {};

TEST_P(JpegStreamBytes, AreFreeImagesForTheSamePage)
{
    const StreamCase& c = GetParam();
    const QImage page = texturedPage(c.width, c.height);
    JpegStream stream(c.width, c.height, c.dpmX, c.dpmY);
    // Each band is a separate write of the whole page, and each one must succeed, repeated and
    // overlong counts included.
    for (const int rows : c.bands)
        ASSERT_TRUE(stream.write(page, rows)) << stream.failure();
    ASSERT_TRUE(stream.finish(page)) << stream.failure();
    // Whatever the bands, after finish every row counts as written: the band of 500 in one case
    // does not push the count past the height of 50.
    EXPECT_EQ(stream.rowsWritten(), c.height);
    const std::vector<unsigned char> written(stream.data(), stream.data() + stream.size());
    EXPECT_EQ(written, freeImageJpeg(page, c.dpmX, c.dpmY));
}

const StreamCase kStreamCases[] = {
    {"one pixel", 1, 1, 3937, 3937, {}},
    {"odd sizes at once", 37, 23, 11811, 7874, {}},
    {"band by band, one band not a multiple of the 16-row blocks", 130, 97, 7874, 7874, {5, 16, 40, 41, 96}},
    {"a band told twice and one past the end", 64, 50, 0, 0, {20, 20, 500}},
    {"wide, in bands of the library's own size", 1500, 70, 23622, 23622, {16, 32, 48, 64}},
};
INSTANTIATE_TEST_SUITE_P(Cases, JpegStreamBytes, ::testing::ValuesIn(kStreamCases));

TEST(JpegStream, RefusesWhatNoJpegCanHoldOrAnotherPage)
{
    // 70000 pixels is wider than the 65535 a JPEG frame header can record, so the stream has
    // failed from construction, and later writes give no data.
    JpegStream huge(70000, 10, 0, 0);
    EXPECT_TRUE(huge.failed());
    EXPECT_FALSE(huge.write(texturedPage(4, 4), 4));
    EXPECT_EQ(huge.data(), nullptr);

    JpegStream stream(8, 8, 0, 0);
    // A page one row taller than the 8 × 8 the stream was made for is refused, and the reason is
    // kept in failure().
    EXPECT_FALSE(stream.write(texturedPage(8, 9), 3));
    EXPECT_FALSE(stream.failure().empty());
    EXPECT_FALSE(stream.finish(texturedPage(8, 8))); // a failed file stays failed
    EXPECT_EQ(stream.size(), 0u);
}

} // namespace
} // namespace tavol
