#pragma once

#include <string>
#include <utility>
#include <vector>

// Pictures that carry metadata, written by the tests and benchmarks themselves: the pixels with
// FreeImage, the EXIF, XMP and IPTC with Exiv2. Never reads a metadata value back.
namespace tavol::testing {

// Exiv2 keys ("Exif.Photo.DateTimeOriginal", "Xmp.dc.title", "Iptc.Application2.Caption") and
// values in Exiv2's own text form ("1/250" for a rational, "400" for a number), as bytes.
using MetadataTags = std::vector<std::pair<std::string, std::string>>;

// What a camera writes of itself and its settings: Canon EOS 5D Mark IV, EF24-105mm f/4L IS USM,
// 1/250 s at f/5.6, ISO 400.
const MetadataTags& cameraTags();
// The tags of a, then those of b.
MetadataTags joinedTags(const MetadataTags& a, const MetadataTags& b);

// Writes the quadrant picture of w x h pixels (the format by the extension) and then tags into
// it. Aborts when it cannot: a fixture that is not what it claims makes every check meaningless.
std::string writeTaggedPicture(const std::string& path, int w, int h, const MetadataTags& tags);

} // namespace tavol::testing
