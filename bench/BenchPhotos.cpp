/*
 * Makes synthetic photo-like JPEGs for the benchmarks and keeps them in a shared work folder.
 * writePhoto blends several scales of value noise, built on the mix hash, into each pixel's
 * brightness and tint, fills the rows on every hardware thread and saves through FreeImage.
 * makeFolder writes the first distinct photos and fills the rest of a folder with hard links or
 * copies of them, leaving files that already exist alone.
 */
#include "BenchPhotos.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavol::bench {

std::string workFolder()
{
    const char* env = std::getenv("TAVOL_BENCH_DIR");
    // An unset or empty TAVOL_BENCH_DIR falls back to tavol-bench in the system temp folder.
    const QString dir = env && *env ? QString(env) : QDir::temp().filePath("tavol-bench");
    QDir().mkpath(dir);
    return dir.toStdString();
}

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
    // x and y are taken as non-negative; at x = 130 with cell 60, gx is 2 and fx is 10/60.
    const float fx = float(x % cell) / cell, fy = float(y % cell) / cell;
    // Each grid corner hashes its coordinates with the seed and keeps the low 16 bits, giving a
    // value in [0, 1).
    auto at = [&](int i, int j) { return float(mix(uint32_t(i) * 73856093U ^ uint32_t(j) * 19349663U ^ seed) & 0xffff) / 65536.f; };
    const float a = at(gx, gy), b = at(gx + 1, gy), c = at(gx, gy + 1), d = at(gx + 1, gy + 1);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

} // namespace

bool writePhoto(const std::string& path, int w, int h, uint32_t seed)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    if (!dib)
        return false;
    auto rows = [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            // FreeImage stores rows bottom-up, so picture row y is scanline h - 1 - y.
            BYTE* line = FreeImage_GetScanLine(dib, unsigned(h - 1 - y));
            for (int x = 0; x < w; ++x) {
                const float broad = valueNoise(x, y, 900, seed);
                const float blotch = valueNoise(x, y, 60, seed + 1);
                const float detail = valueNoise(x, y, 7, seed + 2);
                const float grain = float(mix(uint32_t(x) * 2654435761U ^ uint32_t(y) * 40503U ^ seed) & 0xff) / 255.f;
                // The weights sum to 1, so light stays in [0, 1); the tint factors can push a
                // channel past 1, which is why the channels are clamped.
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

namespace {

std::vector<std::string> makeFolder(const std::string& name, int count, int w, int h, int distinct, bool link)
{
    const std::string folder = workFolder() + "/" + name;
    QDir().mkpath(QString::fromStdString(folder));
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "/photo%04d.jpg", i);
        const std::string path = folder + file;
        paths.push_back(path);
        if (QFileInfo::exists(QString::fromStdString(path)))
            continue;
        // paths already holds every earlier path, so for i at or past distinct this names photo i
        // % distinct; distinct must be above zero.
        const std::string& original = paths[size_t(i % distinct)];
        if (i < distinct) {
            std::fprintf(stderr, "writing %s\n", path.c_str());
            // Seed 3000 + i makes each distinct photo different from the others and the same on
            // every run; a failed write ends the program.
            if (!writePhoto(path, w, h, uint32_t(3000 + i)))
                std::abort();
        } else if (!(link && ::link(original.c_str(), path.c_str()) == 0) &&
                   !QFile::copy(QString::fromStdString(original), QString::fromStdString(path))) {
            std::abort();
        }
    }
    return paths;
}

} // namespace

std::vector<std::string> photoFolder(const std::string& name, int count, int w, int h, int distinct)
{
    return makeFolder(name, count, w, h, distinct, false);
}

std::vector<std::string> linkedPhotoFolder(const std::string& name, int count, int w, int h, int distinct)
{
    return makeFolder(name, count, w, h, distinct, true);
}

} // namespace tavol::bench
