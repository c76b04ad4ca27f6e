/*
 * Writes test pictures with FreeImage and reads pixels back as COLORREF colours. writePicture is
 * the core: a PixelFunction gives each pixel's colour by its position counted from the top. The
 * solid, quadrant, oriented and dated writers build on it; the last two splice an Exif APP1
 * segment into the saved JPEG using readFile and writeFile. filledImage, the QImage pixelAt and
 * near serve checks on QImage results.
 */
#include "support/Pictures.h"

#include "platform/Surface.h"

#include <FreeImagePlus.h>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace tavol::testing {

std::string writePicture(const std::string& path, int w, int h, const PixelFunction& colour)
{
    // The bitmap is 24-bit. FreeImage scanlines run bottom-up, so row y from the top is scanline h
    // - 1 - y, and the FI_RGBA_* offsets give each channel's byte position.
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, unsigned(h - 1 - y));
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            line[x * 3 + FI_RGBA_RED] = BYTE(GetRValue(c));
            line[x * 3 + FI_RGBA_GREEN] = BYTE(GetGValue(c));
            line[x * 3 + FI_RGBA_BLUE] = BYTE(GetBValue(c));
        }
    }
    // The format comes from the file's extension. JPEGs are saved at the highest quality so their
    // colours stay close to the ones asked for.
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(path.c_str());
    const int flags = fif == FIF_JPEG ? JPEG_QUALITYSUPERB : 0;
    if (!FreeImage_Save(fif, dib, path.c_str(), flags))
        std::abort(); // a fixture that cannot be written makes every check after it meaningless
    FreeImage_Unload(dib);
    return path;
}

COLORREF pixelAt(const fipImage& picture, int x, int yFromTop)
{
    RGBQUAD q{};
    // getPixelColor is not const, hence the cast. The row is flipped the same way as in
    // writePicture, and q starts zeroed.
    const_cast<fipImage&>(picture).getPixelColor(unsigned(x), picture.getHeight() - 1 - unsigned(yFromTop), &q);
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

std::string writeSolidPicture(const std::string& path, int w, int h, COLORREF colour)
{
    return writePicture(path, w, h, [colour](int, int) { return colour; });
}

std::string writeQuadrantPicture(const std::string& path, int w, int h)
{
    return writePicture(path, w, h, [w, h](int x, int y) {
        // Halves use integer division: with w = 5, columns 2 to 4 form the right half. Top left is
        // red, top right green, bottom left blue, and bottom right white.
        const bool right = x >= w / 2, bottom = y >= h / 2;
        if (!bottom)
            return right ? kGreen : kRed;
        return right ? kWhite : kBlue;
    });
}

bool writeFile(const std::string& path, std::string_view bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    // Succeeds only when every byte was written and the file closed without error.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

std::string readFile(const std::string& path)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    // An unreadable file gives the same empty string as an empty file.
    if (!in)
        return {};
    std::string bytes;
    char block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
        bytes.append(block, n);
    std::fclose(in);
    return bytes;
}

std::string writeOrientedJpeg(const std::string& path, int w, int h, int orientation)
{
    writeQuadrantPicture(path, w, h);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        std::abort();
    std::vector<unsigned char> jpeg;
    for (int c; (c = std::fgetc(in)) != EOF;)
        jpeg.push_back((unsigned char)c);
    std::fclose(in);
    // APP1 Exif segment after the start marker: little-endian TIFF, IFD0 holding one entry,
    // Orientation (0x0112), a SHORT.
    const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,    'I',
                                  'I',  0x2A, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x12, 0x01,
                                  0x03, 0x00, 0x01, 0x00, 0x00, 0x00, (unsigned char)orientation,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The segment goes right after the two-byte start marker, so it comes first. Its length, 0x22
    // = 34, is the array's 36 bytes less the two of the marker. Orientation is written as a single
    // byte, so only 0 to 255 can be stored.
    jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
    if (!writeFile(path, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size())))
        std::abort();
    return path;
}

std::string writeDatedJpeg(const std::string& path, int w, int h, const std::string& date)
{
    writeQuadrantPicture(path, w, h);
    std::string jpeg = readFile(path);
    // The date must be 19 characters, which with its terminating zero gives the 20 bytes the
    // directory declares.
    if (jpeg.size() < 2 || date.size() != 19)
        std::abort();
    // Little-endian TIFF: IFD0 at 8 holds one entry, the Exif directory's place (0x8769, LONG) at
    // 26; that directory holds DateTimeOriginal (0x9003, ASCII, 20 bytes) at 44.
    const unsigned char tiff[] = {'I', 'I', 0x2A, 0, 8, 0, 0, 0,
                                  1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0,
                                  1, 0, 0x03, 0x90, 2, 0, 20, 0, 0, 0, 44, 0, 0, 0, 0, 0, 0, 0};
    std::string app1 = std::string("Exif\0\0", 6) + std::string(reinterpret_cast<const char*>(tiff), sizeof tiff) +
                       date + std::string(1, '\0');
    // The length field counts itself but not the marker: 6 + 44 + 19 + 1 = 70 bytes of payload
    // give 72.
    const size_t length = app1.size() + 2;
    app1 = std::string{char(0xFF), char(0xE1), char(length >> 8), char(length & 0xFF)} + app1;
    // As in writeOrientedJpeg, the segment goes right after the start marker.
    jpeg.insert(2, app1);
    if (!writeFile(path, jpeg))
        std::abort();
    return path;
}

QImage filledImage(int w, int h, COLORREF colour)
{
    QImage image = Surface::CreateCompatibleBitmap(w, h);
    Surface(image).FillSolidRect({0, 0, w, h}, colour);
    return image;
}

COLORREF pixelAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    // The alpha channel is dropped.
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

bool near(COLORREF a, COLORREF b, int tolerance)
{
    // Each channel must differ by no more than tolerance: at tolerance 2, (10, 20, 30) and (12,
    // 18, 30) are near.
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

} // namespace tavol::testing
