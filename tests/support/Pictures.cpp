#include "support/Pictures.h"

#include "platform/Surface.h"

#include <FreeImage.h>
#include <QFile>
#include <cstdlib>

namespace tavol::testing {

std::string writePicture(const std::string& path, int w, int h, const PixelFunction& colour)
{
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
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(path.c_str());
    const int flags = fif == FIF_JPEG ? JPEG_QUALITYSUPERB : 0;
    if (!FreeImage_Save(fif, dib, path.c_str(), flags))
        std::abort(); // a fixture that cannot be written makes every check after it meaningless
    FreeImage_Unload(dib);
    return path;
}

std::string writeSolidPicture(const std::string& path, int w, int h, COLORREF colour)
{
    return writePicture(path, w, h, [colour](int, int) { return colour; });
}

std::string writeQuadrantPicture(const std::string& path, int w, int h)
{
    return writePicture(path, w, h, [w, h](int x, int y) {
        const bool right = x >= w / 2, bottom = y >= h / 2;
        if (!bottom)
            return right ? kGreen : kRed;
        return right ? kWhite : kBlue;
    });
}

std::string writeTaggedJpeg(const std::string& path, int w, int h, int orientation)
{
    writeQuadrantPicture(path, w, h);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    QByteArray jpeg = file.readAll();
    file.close();
    // APP1 "Exif", little-endian TIFF header, IFD0 with one entry: Orientation (0x0112), SHORT.
    const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,    'I',  'I',
                                  0x2A, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x12, 0x01, 0x03, 0x00,
                                  0x01, 0x00, 0x00, 0x00, (unsigned char)orientation, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x00};
    jpeg.insert(2, reinterpret_cast<const char*>(exif), sizeof exif); // right after the SOI marker
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(jpeg) != jpeg.size())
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
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

bool near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

} // namespace tavol::testing
