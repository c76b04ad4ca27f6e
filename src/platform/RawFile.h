#pragma once

// Owns one camera RAW file's LibRaw decoder for the length of a read: its header, its embedded
// preview and its full decode, all read through an open PictureFile. Never writes, never holds a
// picture past the call that makes it, never turns what it decodes.

#include <memory>
#include <string>
#include <vector>

struct FIBITMAP;
class LibRaw;

namespace tavol {

class PictureFile;

// A camera's RAW photo (CR2, CR3, NEF, ARW, RAF, ORF, RW2, DNG and the other formats LibRaw
// knows), which FreeImage as built here reads only as a dark linear picture or, for the TIFF-like
// ones, as their small first directory. Read through LibRaw from an open PictureFile, so that its
// reads stop as the file's do (cancelled, or out of processor time).
//
// Everything here is as the sensor stores it: the size is that of the full decode before the
// camera's turn, the embedded preview is taken as stored, the full decode is made unturned. The
// turn the camera recorded is told as an EXIF orientation, for the caller to make, as a JPEG's is.
// Opening reads the file's header, not its pixels, so the size is known, and checked, before
// anything is decoded. Owned by one thread at a time; LibRaw's thread-safe build keeps each
// decoder's state its own, so several files are read at once on several threads.
class RawFile {
public:
    // Whether a file that reads as a TIFF is a DNG: its first directory has a DNGVersion tag.
    static bool looksLikeDng(const PictureFile& file);
    // Whether a file name ends with a RAW format's extension, in any case (the picture library's
    // RAW formats' and extensions()): a TIFF or a file of unknown content so named is given to
    // LibRaw rather than to the picture library.
    static bool hasRawName(const std::string& fileName);
    // The RAW formats every listing offers, lower case without the dot, sorted: the picture
    // library lists the rest of those it knows.
    static const std::vector<std::string>& extensions();

    explicit RawFile(PictureFile& file);
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // Reads the file's header. False, with reason set to what LibRaw said, when it is no RAW file
    // LibRaw reads.
    bool open(std::string& reason);

    // The full decode's size as stored.
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The camera's turn as an EXIF orientation (1 as stored, 6 a quarter turn clockwise to show).
    int orientation() const { return m_orientation; }

    // A new standard bitmap of 24 bits as stored: the embedded preview when minWidth x minHeight
    // (above 0) asks for no more than it has and it shows the whole frame, decoded at the smallest
    // JPEG scale that still covers; else the full decode (sRGB, 8 bits, the camera's white
    // balance), at half size when half still covers. Null, with reason set, when it cannot be.
    FIBITMAP* decode(int minWidth, int minHeight, std::string& reason);

private:
    class Stream;

    bool reopen(std::string& reason);
    FIBITMAP* decodePreview(int minWidth, int minHeight);
    FIBITMAP* decodeWhole(bool half, std::string& reason);

    PictureFile& m_file;
    std::unique_ptr<Stream> m_stream;
    std::unique_ptr<LibRaw> m_raw;
    int m_width = 0, m_height = 0;
    int m_orientation = 1;
};

} // namespace tavol
