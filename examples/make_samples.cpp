// Writes the pictures of the sample composition: patterns and gradients drawn here, so the
// sample carries no photograph of anybody else's.
#include <FreeImage.h>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using Painter = void (*)(int x, int y, int w, int h, BYTE rgb[3]);

// Fills a 24-bit bitmap pixel by pixel from paint and saves it, passing flags straight to
// FreeImage_Save; a failed allocation returns false without printing, otherwise the result is
// printed and returned.
bool write(const std::string& path, int w, int h, Painter paint, FREE_IMAGE_FORMAT fif, int flags)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    if (!dib)
        return false;
    for (int y = 0; y < h; ++y) {
        // FreeImage keeps scanline 0 at the bottom, so painter row y is stored at h - 1 - y;
        // without the flip every picture, the pattern's red top band included, would come out
        // upside down.
        BYTE* line = FreeImage_GetScanLine(dib, h - 1 - y); // y counts from the top
        for (int x = 0; x < w; ++x) {
            BYTE rgb[3];
            paint(x, y, w, h, rgb);
            // The FI_RGBA offsets put each channel where FreeImage's byte order wants it instead
            // of assuming R, G, B order.
            line[x * 3 + FI_RGBA_RED] = rgb[0];
            line[x * 3 + FI_RGBA_GREEN] = rgb[1];
            line[x * 3 + FI_RGBA_BLUE] = rgb[2];
        }
    }
    const bool ok = FreeImage_Save(fif, dib, path.c_str(), flags);
    FreeImage_Unload(dib);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

// Evening sky over hills.
void landscape(int x, int y, int w, int h, BYTE rgb[3])
{
    const double fx = double(x) / w, fy = double(y) / h;
    // The horizon as a fraction of the height from the top: two sine waves around 0.62 keep it
    // between 0.49 and 0.75; rows below it are ground, darkening as d runs from 0 at the horizon
    // to 1 at the bottom.
    const double hill = 0.62 + 0.08 * std::sin(fx * 9.0) + 0.05 * std::sin(fx * 23.0 + 1.0);
    if (fy > hill) {
        const double d = (fy - hill) / (1 - hill);
        rgb[0] = BYTE(40 + 30 * d);
        rgb[1] = BYTE(110 - 50 * d + 10 * std::sin(x * 0.3));
        rgb[2] = BYTE(50 - 20 * d);
    } else {
        const double sunDx = fx - 0.7, sunDy = fy - 0.45;
        // An ellipse around (0.7, 0.45), narrower across because the x distance is weighted by
        // 1.8.
        const bool sun = sunDx * sunDx * 1.8 + sunDy * sunDy < 0.006;
        rgb[0] = sun ? 255 : BYTE(250 - 120 * fy);
        rgb[1] = sun ? 230 : BYTE(150 + 60 * fy);
        rgb[2] = sun ? 120 : BYTE(90 + 160 * fy);
    }
}

// A chequerboard with a colour wheel, easy to tell the right way up.
void pattern(int x, int y, int w, int h, BYTE rgb[3])
{
    const double cx = x - w / 2.0, cy = y - h / 2.0;
    const double r = std::hypot(cx, cy), a = std::atan2(cy, cx);
    // Inside a circle of 0.35 of the shorter side (210 pixels for 600 by 600) the hue follows the
    // angle, the channels a third of a turn apart; outside, 40-pixel squares alternate.
    if (r < std::min(w, h) * 0.35) {
        rgb[0] = BYTE(127 + 127 * std::cos(a));
        rgb[1] = BYTE(127 + 127 * std::cos(a - 2.094));
        rgb[2] = BYTE(127 + 127 * std::cos(a + 2.094));
    } else {
        const bool dark = ((x / 40) + (y / 40)) % 2 == 0;
        rgb[0] = rgb[1] = rgb[2] = dark ? 60 : 200;
    }
    if (y < h / 10) { // a red band marks the top
        rgb[0] = 220;
        rgb[1] = 30;
        rgb[2] = 30;
    }
}

// Tall ripples in blue and gold.
void ripples(int x, int y, int w, int h, BYTE rgb[3])
{
    const double d = std::hypot(x - w * 0.3, y - h * 0.7);
    const double v = 0.5 + 0.5 * std::sin(d * 0.08);
    rgb[0] = BYTE(30 + 200 * v);
    rgb[1] = BYTE(60 + 140 * v);
    rgb[2] = BYTE(200 - 150 * v);
}

// Stripes of a colour gradient.
void stripes(int x, int y, int w, int h, BYTE rgb[3])
{
    // Since x < w, bands run 0 to 7; at 480 wide each band is 60 pixels.
    const int band = (x * 8) / w;
    const double fy = double(y) / h;
    rgb[0] = BYTE((band * 37) % 256 * (1 - fy) + 255 * fy * 0.3);
    rgb[1] = BYTE((band * 91) % 256);
    rgb[2] = BYTE(255 - band * 30);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";
    FreeImage_Initialise(FALSE);
    // The &= lets every write run even after a failure; the exit code is 1 if any failed.
    bool ok = write(dir + "/landscape.jpg", 1200, 800, landscape, FIF_JPEG, 90);
    ok &= write(dir + "/pattern.png", 600, 600, pattern, FIF_PNG, 0);
    ok &= write(dir + "/ripples.jpg", 600, 900, ripples, FIF_JPEG, 90);
    ok &= write(dir + "/stripes.bmp", 480, 320, stripes, FIF_BMP, 0);
    FreeImage_DeInitialise();
    return ok ? 0 : 1;
}
