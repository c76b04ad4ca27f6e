#include "BenchPage.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tavol::bench {

namespace {

uint32_t mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Value noise in [0, 1): random values on a grid of `cell` pixels, blended bilinearly.
float valueNoise(int x, int y, int cell, uint32_t seed)
{
    const int gx = x / cell, gy = y / cell;
    const float fx = float(x % cell) / cell, fy = float(y % cell) / cell;
    auto at = [&](int i, int j) { return float(mix(uint32_t(i) * 73856093U ^ uint32_t(j) * 19349663U ^ seed) & 0xffff) / 65536.f; };
    const float a = at(gx, gy), b = at(gx + 1, gy), c = at(gx, gy + 1), d = at(gx + 1, gy + 1);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

} // namespace

// Six 3:2 pictures of 9 x 6 cm in a 3 x 2 grid; the third turned, the fifth cropped to its middle.
std::vector<Placed> pageLayout(int photoW, int photoH)
{
    std::vector<Placed> placed;
    for (int i = 0; i < 6; ++i) {
        const int col = i % 3, row = i / 3;
        const double left = col * 9.9 + 0.45, top = row * 10.5 + 2.25;
        Placed p{i, {top, top + 6, left, left + 9}, false, {}, false};
        if (i == 2)
            p.rotated = true;
        if (i == 4) {
            p.cropped = true;
            p.crop = {photoW / 4, photoH / 4, photoW * 3 / 4, photoH * 3 / 4};
        }
        placed.push_back(p);
    }
    return placed;
}

std::string workFolder()
{
    const char* env = std::getenv("TAVOL_BENCH_DIR");
    const QString dir = env && *env ? QString(env) : QDir::temp().filePath("tavol-bench");
    QDir().mkpath(dir);
    return dir.toStdString();
}

// A photo-like picture: broad colour fields, blotches at several sizes, fine grain; JPEG
// quality 90 gives about the size of a camera's file.
bool writePhoto(const std::string& path, int w, int h, uint32_t seed)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    if (!dib)
        return false;
    auto rows = [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            BYTE* line = FreeImage_GetScanLine(dib, unsigned(h - 1 - y));
            for (int x = 0; x < w; ++x) {
                const float broad = valueNoise(x, y, 900, seed);
                const float blotch = valueNoise(x, y, 60, seed + 1);
                const float detail = valueNoise(x, y, 7, seed + 2);
                const float grain = float(mix(uint32_t(x) * 2654435761U ^ uint32_t(y) * 40503U ^ seed) & 0xff) / 255.f;
                const float light = 0.45f * broad + 0.25f * blotch + 0.2f * detail + 0.1f * grain;
                const float hue = valueNoise(x, y, 400, seed + 3);
                const int r = int(255 * std::clamp(light * (0.7f + 0.6f * hue), 0.f, 1.f));
                const int g = int(255 * std::clamp(light * (0.9f + 0.2f * broad), 0.f, 1.f));
                const int b = int(255 * std::clamp(light * (1.3f - 0.6f * hue), 0.f, 1.f));
                line[3 * x + FI_RGBA_RED] = BYTE(r);
                line[3 * x + FI_RGBA_GREEN] = BYTE(g);
                line[3 * x + FI_RGBA_BLUE] = BYTE(b);
            }
        }
    };
    const int n = int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (int t = 0; t < n; ++t)
        pool.emplace_back(rows, h * t / n, h * (t + 1) / n);
    for (auto& t : pool)
        t.join();
    const bool ok = FreeImage_Save(FIF_JPEG, dib, path.c_str(), 90);
    FreeImage_Unload(dib);
    return ok;
}

std::string writeComposition(const std::string& path, const std::vector<std::string>& photos, int photoW, int photoH)
{
    std::string text = "29.7\n21\n6\n";
    for (const Placed& p : pageLayout(photoW, photoH)) {
        char line[512];
        std::snprintf(line, sizeof line, "image|%s|%g;%g;%g;%g|%s|%d;%d;%d;%d|%s|%g\n", photos[size_t(p.photo)].c_str(),
                      p.where.top, p.where.bottom, p.where.left, p.where.right, p.cropped ? "true" : "false",
                      p.crop.top, p.crop.bottom, p.crop.left, p.crop.right, p.rotated ? "true" : "false",
                      p.rotated ? kAngle : 0.0);
        text += line;
    }
    text += "z order\n0\n1\n2\n3\n4\n5\n";
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly))
        file.write(text.data(), qint64(text.size()));
    return path;
}

std::string writeBenchPage24(const std::string& folder)
{
    std::vector<std::string> photos;
    for (int i = 0; i < 6; ++i) {
        const std::string photo = folder + "/photo24_" + std::to_string(i) + ".jpg";
        if (!QFile::exists(QString::fromStdString(photo))) {
            std::fprintf(stderr, "writing %s\n", photo.c_str());
            writePhoto(photo, 6000, 4000, 1000 + uint32_t(i));
        }
        photos.push_back(photo);
    }
    return writeComposition(folder + "/page24.tavol", photos, 6000, 4000);
}

} // namespace tavol::bench
