#pragma once

#include <string>

class fipImage;

namespace tavol {

// Writes output pictures through FreeImage in the format that the file name's extension names,
// with the library's default options (flags 0), and never leaves a broken file in place of a good
// one: the picture is encoded in memory, written to a new file beside the target and renamed over
// the target only once it is wholly on disk. Any thread; one call per target at a time.
class PictureWriter {
public:
    // The format for a file name: FreeImage_GetFIFFromFilename; -1 when the extension names none.
    static int formatFor(const std::string& path);

    // True when the format of path can write this picture: a plain bitmap needs a format that
    // writes and exports its bits per pixel; other image types need the format to export that type.
    static bool canWrite(const fipImage& picture, const std::string& path);

    // The same question for a plain 24-bit bitmap, asked before one is made.
    static bool canWrite24Bits(const std::string& path);

    // Whether a file of path's format can carry an ICC profile of this many bytes: a JPEG file
    // holds one in at most 255 segments of 65519 bytes (the segments' numbers are a byte: beyond
    // that the file is corrupt); the other formats hold any.
    static bool canEmbed(const std::string& path, size_t profileBytes);
    static constexpr size_t kMaxJpegProfileBytes = size_t(255) * 65519;

    // Saves the picture to path, replacing an existing file. False, with the target untouched,
    // when the extension names no format, the format cannot take the picture or the profile
    // (canEmbed), or writing fails;
    // error, when given, then receives the reason. profile, when not empty, is the ICC profile the
    // picture's colours are in, embedded in the formats that carry one (JPEG, PNG, TIFF, WebP).
    static bool save(const fipImage& picture, const std::string& path, std::string* error = nullptr,
                     const std::string& profile = {});
    // The same in the format given (a FREE_IMAGE_FORMAT), whatever path's extension: for a file
    // whose name the caller does not choose, such as a file manager's temporary thumbnail.
    static bool saveAs(const fipImage& picture, int format, const std::string& path, std::string* error = nullptr,
                       const std::string& profile = {});
};

} // namespace tavol
