#pragma once

#include "platform/Rect.h"

#include <QImage>
#include <functional>
#include <string>
#include <string_view>

class fipImage;

// Small pictures written by the tests themselves, and pixel reading on rendered surfaces.
namespace tavol::testing {

using PixelFunction = std::function<COLORREF(int x, int y)>;

// Writes a 24-bit picture of w x h pixels whose pixel (x, y), y from the top, is colour(x, y).
// The format follows the extension (.png, .jpg, .bmp, .tif). Returns the path.
std::string writePicture(const std::string& path, int w, int h, const PixelFunction& colour);
std::string writeSolidPicture(const std::string& path, int w, int h, COLORREF colour);
// Four quadrants in four colours, so a turn or a flip shows: top-left red, top-right green,
// bottom-left blue, bottom-right white.
std::string writeQuadrantPicture(const std::string& path, int w, int h);

// Writes bytes to a file as they are, replacing it: a file named like a picture that holds none,
// an empty one. False when the file cannot be written whole.
bool writeFile(const std::string& path, std::string_view bytes);
// A file's bytes, as they are; empty when it cannot be read.
std::string readFile(const std::string& path);

// The quadrant picture of w x h pixels as a JPEG whose EXIF says it was taken at date
// ("YYYY:MM:DD HH:MM:SS", the DateTimeOriginal of its Exif directory).
std::string writeDatedJpeg(const std::string& path, int w, int h, const std::string& date);

// The quadrant picture of w x h pixels as a JPEG whose EXIF orientation tag is orientation (1..8),
// as cameras store a photo taken turned: the pixels as stored, the tag saying how to show them.
std::string writeOrientedJpeg(const std::string& path, int w, int h, int orientation);

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// An off-screen surface of w x h pixels filled with one colour.
QImage filledImage(int w, int h, COLORREF colour);

COLORREF pixelAt(const QImage& image, int x, int y);
// A decoded picture's pixel, y from the top (FreeImage keeps rows bottom-up).
COLORREF pixelAt(const fipImage& picture, int x, int yFromTop);
// Colours within tolerance per channel (JPEG and scaling move colours a little).
bool near(COLORREF a, COLORREF b, int tolerance = 40);

} // namespace tavol::testing
