/*
 * Builds the shared bench page. pageLayout places six pictures in a 3 x 2 grid, in centimetres.
 * writeComposition turns that layout and six photo paths into the text of a .tavol file.
 * benchPhotos supplies those paths, writing any missing photo first, and writeBenchPage24 chains
 * the steps for 6000 x 4000 photos.
 */
#include "BenchPage.h"

#include <QFile>
#include <cstdio>

namespace tavol::bench {

// Six 3:2 pictures of 9 x 6 cm in a 3 x 2 grid; the third turned, the fifth cropped to its middle.
std::vector<Placed> pageLayout(int photoW, int photoH)
{
    std::vector<Placed> placed;
    for (int i = 0; i < 6; ++i) {
        const int col = i % 3, row = i / 3;
        // Cells are 9.9 cm apart across and 10.5 cm apart down, so picture 4 (column 1, row 1)
        // runs from left 10.35 to right 19.35 and from top 12.75 to bottom 18.75.
        const double left = col * 9.9 + 0.45, top = row * 10.5 + 2.25;
        Placed p{i, {top, top + 6, left, left + 9}, false, {}, false};
        if (i == 2)
            p.rotated = true;
        if (i == 4) {
            p.cropped = true;
            // For 6000 x 4000 photos this gives 1500, 1000, 4500 and 3000 pixels, which is the
            // middle half of each side.
            p.crop = {photoW / 4, photoH / 4, photoW * 3 / 4, photoH * 3 / 4};
        }
        placed.push_back(p);
    }
    return placed;
}

std::string writeComposition(const std::string& path, const std::vector<std::string>& photos, int photoW, int photoH)
{
    std::string text = "29.7\n21\n6\n";
    for (const Placed& p : pageLayout(photoW, photoH)) {
        char line[512];
        // Reads photos[p.photo], so photos needs at least six entries; a picture that is not
        // rotated writes an angle of 0.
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

std::vector<std::string> benchPhotos(const std::string& folder, const std::string& name, int w, int h, uint32_t seed)
{
    std::vector<std::string> photos;
    for (int i = 0; i < 6; ++i) {
        const std::string photo = folder + "/" + name + "_" + std::to_string(i) + ".jpg";
        // A photo already on disk is kept as it is, whatever w, h and seed it was first written
        // with.
        if (!QFile::exists(QString::fromStdString(photo))) {
            std::fprintf(stderr, "writing %s\n", photo.c_str());
            writePhoto(photo, w, h, seed + uint32_t(i));
        }
        photos.push_back(photo);
    }
    return photos;
}

std::string writeBenchPage24(const std::string& folder)
{
    return writeComposition(folder + "/page24.tavol", benchPhotos(folder, "photo24", 6000, 4000, 1000), 6000, 4000);
}

} // namespace tavol::bench
