#pragma once

// What a photo tells about itself (when and with what it was taken, its title and description),
// read through Exiv2 from its EXIF, XMP and IPTC. It owns the one way the program reads a photo's
// metadata and the date it was taken. It never decodes pixels, never writes a file and never lets
// an exception or a byte of the file's own choosing (invalid UTF-8, control characters, endless
// text) out.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavol {

// A photo's metadata as captions show it: UTF-8 text of one line per field, at most
// kMaxMetadataFieldBytes each, empty when the file does not tell it. Plain data; any thread.
struct PhotoMetadata {
    std::string date;  // "YYYY-MM-DD"
    std::string time;  // "HH:MM"
    // The same moment in EXIF's own form "YYYY:MM:DD HH:MM:SS", which sorts as text.
    std::string taken;
    // date, time and taken are the file's modification time (local time): the file tells no date.
    bool dateFromFile = false;
    std::string camera;      // "Canon EOS 5D": the make, then the model unless it starts with the make
    std::string lens;        // "EF 24-105mm f/4L IS USM"
    std::string exposure;    // "1/250 s", "1/2 s", "0.8 s", "2 s"
    std::string aperture;    // "f/5.6", "f/8"
    std::string iso;         // "ISO 400"
    std::string title;       // XMP dc:title, else IPTC object name, else the EXIF Windows title
    std::string description; // XMP dc:description, else IPTC caption, else EXIF image description,
                             // else EXIF user comment
    // The picture's size in pixels as stored (before any orientation tag turns it), as Exiv2 finds
    // it in a JPEG's or PNG's header; 0 for other formats and when it does not.
    int width = 0, height = 0;
    // readPhotoMetadata looked at the file (whatever it found). False in a metadata never read,
    // which tells a caller that skipped reading not to look for the size elsewhere either.
    bool read = false;
};

// Longest field handed out, in bytes: a caption of more is no caption, and a 100 kB description
// must not reach a text layout or a composition file.
constexpr size_t kMaxMetadataFieldBytes = 1000;

// Reads path's metadata. A file that is not a regular file gives nothing at all; a file Exiv2
// cannot read (not a picture, a format it does not know, a broken one) gives empty fields and
// the file's time for the date, without a message. Reads the metadata only. Any thread.
PhotoMetadata readPhotoMetadata(const std::string& path);

// Text from a file made fit for one line of a caption: invalid UTF-8 becomes U+FFFD (one for
// each byte that starts no valid sequence), control characters (C0, DEL, C1, and the line and
// paragraph separators U+2028 and U+2029) become spaces, blanks at both ends go, and the rest is
// cut to at most maxBytes bytes, at a character's boundary. Pure; any thread.
std::string cleanMetadataText(std::string_view bytes, size_t maxBytes = kMaxMetadataFieldBytes);

} // namespace tavol
