/*
 * Writes the quadrant picture, then opens it with Exiv2 and sets each tag in the EXIF, XMP or IPTC
 * set that its key's prefix names, before writing the metadata back. Any Exiv2 error prints the
 * path and aborts.
 */
#include "support/TaggedPictures.h"

#include "support/Pictures.h"

// Exiv2 0.27 hands its images out in std::auto_ptr, which C++20 deprecates.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cstdio>
#include <cstdlib>

namespace tavol::testing {

const MetadataTags& cameraTags()
{
    // Built on the first call, and the returned reference stays valid for the rest of the program.
    static const MetadataTags tags = {{"Exif.Image.Make", "Canon"},
                                      {"Exif.Image.Model", "Canon EOS 5D Mark IV"},
                                      {"Exif.Photo.LensModel", "EF24-105mm f/4L IS USM"},
                                      {"Exif.Photo.ExposureTime", "1/250"},
                                      {"Exif.Photo.FNumber", "56/10"},
                                      {"Exif.Photo.ISOSpeedRatings", "400"}};
    return tags;
}

MetadataTags joinedTags(const MetadataTags& a, const MetadataTags& b)
{
    MetadataTags out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::string writeTaggedPicture(const std::string& path, int w, int h, const MetadataTags& tags)
{
    writeQuadrantPicture(path, w, h);
    // Without tags the file is left exactly as it was first written.
    if (tags.empty())
        return path;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path, false);
        // Reading first keeps what the file already holds, since writeMetadata writes back the
        // image's whole metadata.
        image->readMetadata();
        for (const auto& [key, value] : tags) {
            if (key.rfind("Exif.", 0) == 0)
                image->exifData()[key] = value;
            else if (key.rfind("Xmp.", 0) == 0)
                image->xmpData()[key] = value;
            else if (key.rfind("Iptc.", 0) == 0)
                image->iptcData()[key] = value;
            else
                throw Exiv2::Error(Exiv2::kerInvalidKey, key);
        }
        image->writeMetadata();
    } catch (const Exiv2::AnyError& e) {
        std::fprintf(stderr, "cannot tag %s: %s\n", path.c_str(), e.what());
        std::abort();
    }
    return path;
}

} // namespace tavol::testing
