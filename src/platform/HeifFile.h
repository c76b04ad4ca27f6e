#pragma once

#include <memory>
#include <string>

struct FIBITMAP;
struct heif_context;
struct heif_image_handle;

namespace tavol {

class PictureFile;

// The primary picture of a HEIF file (a phone's HEIC photo), read through libheif from an open
// PictureFile, so that its reads stop as the file's do (cancelled, or out of processor time).
//
// The picture is given as it is shown: libheif applies the file's own turns, mirroring and crop
// (its irot, imir and clap properties), and its size is the size after them. The orientation
// tag that phones also write into the EXIF block of such files says the same turn again and is
// never applied on top.
// Opening reads the file's boxes, not its coded pixels, so the size is known, and checked, before
// anything is decoded. Owned by one thread at a time.
class HeifFile {
public:
    // Whether the file's first bytes are those of a HEIF file libheif reads.
    static bool looksLikeHeif(const PictureFile& file);

    explicit HeifFile(PictureFile& file);
    ~HeifFile();
    HeifFile(const HeifFile&) = delete;
    HeifFile& operator=(const HeifFile&) = delete;

    // Reads the file's boxes and finds its primary picture. False, with reason set, when they are
    // not those of a HEIF file with a picture.
    bool open(std::string& reason);

    // The primary picture's size as shown.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // The ICC profile the file gives its picture, empty without one.
    std::string iccProfile() const;
    // The colour primaries and transfer characteristics (ITU-T H.273 numbers) the file names for
    // its picture, when it names them instead of giving a profile; false when it names none.
    bool codedColour(int& primaries, int& transfer) const;

    // Decodes the primary picture into a new standard bitmap of 24 bits (32 with alpha), 8 bits a
    // channel whatever the file's depth, each reduce x reduce block of pixels averaged into one
    // (reduce 1: the whole picture). Null, with reason set to what libheif said, when it cannot.
    FIBITMAP* decode(int reduce, std::string& reason);

private:
    PictureFile& m_file;
    std::unique_ptr<heif_context, void (*)(heif_context*)> m_context;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> m_handle;
    int m_width = 0, m_height = 0;
};

} // namespace tavol
