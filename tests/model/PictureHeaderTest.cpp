#include "model/PictureHeader.h"

#include "support/PictureBytes.h"

#include <FreeImagePlus.h>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <tuple>

namespace tavol {
namespace {

using namespace testing;
using Outcome = PictureHeader::Outcome;

struct HeaderCase {
    const char* name;
    FREE_IMAGE_FORMAT fif;
    std::string bytes;
    Outcome outcome;
    long long w = 0, h = 0;
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

// The size the header gives, read through a source that stops at the end of the bytes.
Outcome sizeOf(const HeaderCase& c, long long& w, long long& h)
{
    const std::string& bytes = c.bytes;
    const auto source = [&bytes](long long offset, void* to, size_t n) -> size_t {
        if (offset < 0 || offset >= (long long)bytes.size())
            return 0;
        const size_t take = std::min(n, bytes.size() - size_t(offset));
        std::memcpy(to, bytes.data() + offset, take);
        return take;
    };
    return PictureHeader::sizeOf(c.fif, source, (long long)bytes.size(), w, h);
}

class PictureHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PictureHeaders, GiveTheSizeTheDecoderWouldMake)
{
    const HeaderCase& c = GetParam();
    long long w = -1, h = -1;
    const Outcome outcome = sizeOf(c, w, h);
    EXPECT_EQ(int(outcome), int(c.outcome));
    if (c.outcome == Outcome::Known || c.outcome == Outcome::CutShort) {
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

// A JPEG 2000 decoder holds a plane of 32 bits for each component: the header says how many.
TEST(JpegTwoThousandHeaders, CountTheirComponents)
{
    std::string rgb = j2kBytes(100, 100);
    rgb[4 + 36 + 1] = 3; // Csiz
    for (const auto& [fif, bytes, planes] : std::vector<std::tuple<FREE_IMAGE_FORMAT, std::string, int>>{
             {FIF_J2K, j2kBytes(100, 100), 1}, {FIF_J2K, rgb, 3}, {FIF_PNG, pngBytes(4, 4), 1}}) {
        HeaderCase c{"planes", fif, bytes, Outcome::Known};
        int counted = 0;
        long long w = 0, h = 0;
        const auto source = [&bytes = c.bytes](long long offset, void* to, size_t n) -> size_t {
            if (offset < 0 || offset >= (long long)bytes.size())
                return 0;
            const size_t take = std::min(n, bytes.size() - size_t(offset));
            std::memcpy(to, bytes.data() + offset, take);
            return take;
        };
        PictureHeader::sizeOf(fif, source, (long long)bytes.size(), w, h, &counted);
        EXPECT_EQ(counted, planes);
    }
}

// Every prefix of a known header that stops before its size is malformed, never a size read
// from bytes that are not there.
TEST_P(PictureHeaders, CutShortAreMalformed)
{
    const HeaderCase& c = GetParam();
    if (c.outcome != Outcome::Known || c.fif == FIF_KOALA)
        return;
    HeaderCase cut = c;
    for (size_t n = 0; n < c.bytes.size(); ++n) {
        cut.bytes = c.bytes.substr(0, n);
        long long w = 0, h = 0;
        const Outcome outcome = sizeOf(cut, w, h);
        if (outcome == Outcome::Known || outcome == Outcome::CutShort) {
            // Only a prefix that holds the whole size may give it, and then the same one; a
            // prefix short of the pixels is cut short.
            EXPECT_EQ(w, c.w) << n;
            EXPECT_EQ(h, c.h) << n;
        } else {
            EXPECT_EQ(int(outcome), int(Outcome::Malformed)) << n;
        }
    }
}

std::string with(std::string bytes, size_t at, char value)
{
    bytes[at] = value;
    return bytes;
}

// A DDS header turned into one of a compressed format, named by its four letters.
std::string compressedDds(std::string bytes, const char* fourCC)
{
    bytes[80] = 0x4;
    bytes.replace(84, 4, fourCC);
    return bytes;
}

// A PCX header of w x h in three planes of 8 bits, run-length encoded or not, and data bytes.
std::string pcxBytes(int w, int h, bool runLength, size_t data)
{
    std::string s(128, '\0');
    s[0] = 0x0A;
    s[1] = 5;
    s[2] = runLength ? 1 : 0;
    s[3] = 8;
    s[8] = char((w - 1) & 0xFF);
    s[9] = char((w - 1) >> 8);
    s[10] = char((h - 1) & 0xFF);
    s[11] = char((h - 1) >> 8);
    s[65] = 3;
    s[66] = char(w & 0xFF); // bytes a line, a plane
    s[67] = char(w >> 8);
    return s + std::string(data, '\x20');
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureHeaders,
    ::testing::ValuesIn(std::vector<HeaderCase>{
        {"GifImageAsScreen", FIF_GIF, gifBytes(640, 480, 640, 480), Outcome::Known, 640, 480},
        {"GifScreenLarger", FIF_GIF, gifBytes(30000, 30000, 16, 16), Outcome::Known, 30000, 30000},
        {"GifImageLarger", FIF_GIF, gifBytes(16, 16, 20000, 9000), Outcome::Known, 20000, 9000},
        {"GifAfterExtensions", FIF_GIF, gifBytes(10, 10, 65535, 65535, true), Outcome::Known, 65535, 65535},
        {"GifZeroScreen", FIF_GIF, gifBytes(0, 0, 300, 200), Outcome::Known, 300, 200},
        {"GifNoImage", FIF_GIF, gifBytes(10, 10, 10, 10).substr(0, 19) + ";", Outcome::Malformed},
        {"GifBadMagic", FIF_GIF, with(gifBytes(10, 10, 10, 10), 3, '7'), Outcome::Malformed},
        {"SgiRgb", FIF_SGI, sgiBytes(30, 20) + std::string(30 * 20 * 3, '\x7f'), Outcome::Known, 30, 20},
        {"SgiRgbCutShort", FIF_SGI, sgiBytes(30000, 20000), Outcome::CutShort, 30000, 20000},
        {"SgiRgbOneByteShort", FIF_SGI, sgiBytes(30, 20) + std::string(30 * 20 * 3 - 1, '\x7f'), Outcome::CutShort, 30, 20},
        {"SgiRunLengthTables", FIF_SGI, with(sgiBytes(30, 20), 2, 1) + std::string(2 * 4 * 20 * 3, '\0'), Outcome::Known, 30, 20},
        {"SgiRunLengthTablesCutShort", FIF_SGI, with(sgiBytes(30, 20), 2, 1) + std::string(100, '\0'), Outcome::CutShort, 30, 20},
        {"SgiBadMagic", FIF_SGI, with(sgiBytes(10, 10), 1, 0), Outcome::Malformed},
        {"SgiBadDimension", FIF_SGI, with(sgiBytes(10, 10), 5, 9), Outcome::Malformed},
        {"WbmpSmall", FIF_WBMP, wbmpBytes(100, 50) + std::string(13 * 50, '\0'), Outcome::Known, 100, 50},
        {"WbmpSmallOneRowShort", FIF_WBMP, wbmpBytes(100, 50) + std::string(13 * 49, '\0'), Outcome::CutShort, 100, 50},
        {"WbmpMultiByte", FIF_WBMP, wbmpBytes(30000, 65535), Outcome::CutShort, 30000, 65535},
        {"Pbm", FIF_PBMRAW, "P4\n10 3\n" + std::string(2 * 3, '\0'), Outcome::Known, 10, 3},
        {"PbmCutShort", FIF_PBMRAW, "P4\n10 3\n" + std::string(5, '\0'), Outcome::CutShort, 10, 3},
        {"PgmWithComment", FIF_PGMRAW, "P5 # made here\n4 3 255\n" + std::string(12, '\0'), Outcome::Known, 4, 3},
        {"PgmSixteenBits", FIF_PGMRAW, "P5\n4 3\n65535\n" + std::string(24, '\0'), Outcome::Known, 4, 3},
        {"PgmSixteenBitsCutShort", FIF_PGMRAW, "P5\n4 3\n65535\n" + std::string(12, '\0'), Outcome::CutShort, 4, 3},
        {"Ppm", FIF_PPMRAW, "P6\n4 3\n255\n" + std::string(36, '\0'), Outcome::Known, 4, 3},
        {"PpmBomb", FIF_PPMRAW, std::string("P6\n16384 16384\n255\n"), Outcome::CutShort, 16384, 16384},
        {"PpmFoundAsPbm", FIF_PBM, "P6\n4 3\n255\n" + std::string(35, '\0'), Outcome::CutShort, 4, 3},
        {"PpmText", FIF_PBM, std::string("P3\n4 3\n255\n1 2 3\n"), Outcome::NotHandled},
        {"PnmUnknownMagic", FIF_PBM, "P7\n4 3\n255\n" + std::string(36, '\0'), Outcome::Malformed},
        {"PpmNoMaximum", FIF_PPMRAW, "P6\n4 3\n" + std::string(36, '\0'), Outcome::Malformed},
        {"PpmMaximumZero", FIF_PPMRAW, "P6\n4 3\n0\n" + std::string(36, '\0'), Outcome::Malformed},
        {"WbmpOtherType", FIF_WBMP, with(wbmpBytes(1, 1), 0, 1), Outcome::Malformed},
        {"WbmpExtensionHeaders", FIF_WBMP, with(wbmpBytes(1, 1), 1, char(0x80)), Outcome::Malformed},
        {"WbmpZeroWidth", FIF_WBMP, wbmpBytes(0, 5), Outcome::Malformed},
        {"Dds", FIF_DDS, ddsBytes(8, 4) + std::string(8 * 4 * 4, '\0'), Outcome::Known, 8, 4},
        {"DdsCutShort", FIF_DDS, ddsBytes(30000, 12000), Outcome::CutShort, 30000, 12000},
        {"DdsDxt1", FIF_DDS, compressedDds(ddsBytes(8, 8), "DXT1") + std::string(4 * 8, '\0'), Outcome::Known, 8, 8},
        {"DdsDxt1CutShort", FIF_DDS, compressedDds(ddsBytes(8, 8), "DXT1") + std::string(4 * 8 - 1, '\0'), Outcome::CutShort, 8, 8},
        {"DdsDxt5", FIF_DDS, compressedDds(ddsBytes(5, 5), "DXT5") + std::string(4 * 16, '\0'), Outcome::Known, 5, 5},
        {"DdsDxt5CutShort", FIF_DDS, compressedDds(ddsBytes(5, 5), "DXT5") + std::string(3 * 16, '\0'), Outcome::CutShort, 5, 5},
        {"Pcx", FIF_PCX, pcxBytes(10, 4, false, 10 * 3 * 4), Outcome::Known, 10, 4},
        {"PcxCutShort", FIF_PCX, pcxBytes(10, 4, false, 10 * 3 * 4 - 1), Outcome::CutShort, 10, 4},
        {"PcxRunLength", FIF_PCX, pcxBytes(100, 63, true, 2 * 300), Outcome::Known, 100, 63},
        {"PcxRunLengthBomb", FIF_PCX, pcxBytes(16384, 16384, true, 64), Outcome::CutShort, 16384, 16384},
        {"PcxNotOne", FIF_PCX, with(pcxBytes(10, 4, false, 120), 0, 0x0B), Outcome::Malformed},
        {"DdsWrongHeaderSize", FIF_DDS, with(ddsBytes(4, 4), 4, 100), Outcome::Malformed},
        {"Iff", FIF_IFF, iffBytes(8, 8, std::string(2 * 24 * 8, '\0')), Outcome::Known, 8, 8},
        {"IffBodyShort", FIF_IFF, iffBytes(8, 8, std::string(2 * 24 * 8 - 1, '\0')), Outcome::CutShort, 8, 8},
        {"IffBomb", FIF_IFF, iffBytes(30000, 30000), Outcome::CutShort, 30000, 30000},
        {"IffRunLength", FIF_IFF, iffBytes(16, 16, std::string(12, '\0'), 1), Outcome::Known, 16, 16},
        {"IffRunLengthShort", FIF_IFF, iffBytes(16, 16, std::string(10, '\0'), 1), Outcome::CutShort, 16, 16},
        {"IffNoForm", FIF_IFF, with(iffBytes(8, 8), 0, 'X'), Outcome::Malformed},
        {"IffCutShort", FIF_IFF, iffBytes(8, 8).substr(0, 50), Outcome::Malformed},
        {"IffChunkBeyondForm", FIF_IFF, with(iffBytes(8, 8), 18, 0x7f), Outcome::Malformed},
        {"IffNoBitmapHeader", FIF_IFF, with(iffBytes(8, 8), 24, 'X'), Outcome::Malformed},
        {"PsdRaw", FIF_PSD, psdBytes(64, 48, false), Outcome::Known, 64, 48},
        {"PsdRunLength", FIF_PSD, psdBytes(100, 20, true), Outcome::Known, 100, 20},
        {"PsdRawCutShort", FIF_PSD, psdBytes(64, 48, false).substr(0, 3000), Outcome::Malformed},
        {"PsdRunsCutShort", FIF_PSD, psdBytes(100, 20, true).substr(0, 200), Outcome::Malformed},
        {"PsdRunsPromiseMore", FIF_PSD, with(psdBytes(100, 20, true), 40, 0x70), Outcome::Malformed},
        {"PsdRunTooLong", FIF_PSD, with(psdBytes(100, 20, true), 38 + 2 + 120, char(1 - 101)), Outcome::Malformed},
        {"PsdZip", FIF_PSD, with(psdBytes(4, 4, false), 39, 2), Outcome::Malformed},
        {"J2k", FIF_J2K, j2kBytes(65535, 65535), Outcome::Known, 65535, 65535},
        {"J2kOffset", FIF_J2K, j2kBytes(5000, 4000, 1000, 1000), Outcome::Known, 4000, 3000},
        {"J2kOffsetBeyond", FIF_J2K, j2kBytes(100, 100, 100, 0), Outcome::Malformed},
        {"J2kNoSiz", FIF_J2K, with(j2kBytes(10, 10), 3, char(0x52)), Outcome::Malformed},
        {"Jp2CodestreamLarger", FIF_JP2, jp2Bytes(64, 64, 40000, 30000), Outcome::Known, 40000, 30000},
        {"Jp2HeaderLarger", FIF_JP2, jp2Bytes(50000, 50000, 64, 64), Outcome::Known, 50000, 50000},
        {"Jp2NoCodestream", FIF_JP2, jp2Bytes(64, 64, 64, 64).substr(0, 62), Outcome::Malformed},
        {"Koala", FIF_KOALA, std::string(10003, '\0'), Outcome::Known, 320, 200},
        {"Xbm", FIF_XBM, truncatedXbm(), Outcome::Unknowable},
        {"Pict", FIF_PICT, std::string(600, '\0'), Outcome::Unknowable},
        {"Mng", FIF_MNG, std::string("\x8aMNG\r\n\x1a\n", 8), Outcome::Unknowable},
        {"PngIsFreeImages", FIF_PNG, pngBytes(10, 10), Outcome::NotHandled},
    }),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// OpenEXR files as FreeImage writes them (scan lines, each compression it offers): whole, the data
// window is the size; cut anywhere short of the end, or with an offset that points outside the
// file, they are malformed, so OpenEXR never gets to rebuild its table from a file that does not
// hold one.
TEST(OpenExrHeaders, AreKnownOnlyWhole)
{
    fipImage picture(FIT_RGBF, 70, 90, 96);
    ASSERT_TRUE(picture.isValid());
    QTemporaryDir dir;
    for (const int flags : {EXR_DEFAULT, EXR_NONE, EXR_ZIP, EXR_FLOAT | EXR_PIZ}) {
        const std::string path = dir.filePath("x.exr").toStdString();
        ASSERT_TRUE(picture.save(FIF_EXR, path.c_str(), flags)) << flags;
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        HeaderCase whole{"exr", FIF_EXR, bytes.toStdString(), Outcome::Known, 70, 90};
        long long w = 0, h = 0;
        EXPECT_EQ(int(sizeOf(whole, w, h)), int(Outcome::Known)) << flags;
        EXPECT_EQ(w, 70);
        EXPECT_EQ(h, 90);
        for (size_t n = 0; n < whole.bytes.size(); n += 7) {
            HeaderCase cut = whole;
            cut.bytes.resize(n);
            EXPECT_EQ(int(sizeOf(cut, w, h)), int(Outcome::Malformed)) << flags << " cut at " << n;
        }
        // The first offset of the table (the first chunk follows the table) sent past the end.
        const long long chunks = flags == EXR_NONE ? 90 : flags == EXR_ZIP ? 6 : 3;
        HeaderCase pointing = whole;
        bool found = false;
        for (size_t at = 8; at + 8 <= pointing.bytes.size() && !found; ++at) {
            uint64_t value = 0;
            std::memcpy(&value, pointing.bytes.data() + at, 8);
            if (value == at + uint64_t(chunks) * 8) {
                value = pointing.bytes.size();
                std::memcpy(pointing.bytes.data() + at, &value, 8);
                found = true;
            }
        }
        ASSERT_TRUE(found) << flags;
        EXPECT_EQ(int(sizeOf(pointing, w, h)), int(Outcome::Malformed)) << flags;
    }
}

} // namespace
} // namespace tavol
