#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tavol {

// The size of a picture read from its format's own header, for the formats whose header
// FreeImage cannot read without decoding the pixels (GIF, SGI, WBMP, DDS, IFF, JPEG 2000,
// KOALA), for the binary PBM, PGM and PPM pictures, and for Photoshop and OpenEXR files, whose readers must not see a file cut short. Small parsers
// that read a few bytes each: the picture's size is known, and checked against the limit, before
// anything is decoded. Formats whose size cannot be known without
// decoding (XBM, PICT, MNG) are answered Unknowable.
// Pure functions; any thread.
class PictureHeader {
public:
    // Reads up to n bytes at offset into to; the count read, short at the end of the file.
    using Source = std::function<size_t(long long offset, void* to, size_t n)>;

    enum class Outcome {
        NotHandled, // a format FreeImage's own header read serves
        Known,      // width and height are set
        Malformed,  // the header is not one of the format's
        Unknowable, // the format keeps its size where only decoding finds it
        CutShort    // width and height are set, but the file holds less than they need
    };

    // fif: FreeImage's format number; fileSize: the bytes the source holds. For GIF the larger (in pixels) of the logical screen and
    // the first image; for JPEG 2000 in a JP2 box the larger of the header box and the
    // codestream's own size.
    // Uncompressed SGI, WBMP, DDS, PCX and binary PBM, PGM and PPM pictures (and the run-length
    // encoded PCX and IFF ones) are CutShort when the file holds
    // fewer bytes than their size takes: FreeImage's readers of those ask on, a byte or a row at a
    // time, long past the end.
    // IFF, Photoshop and OpenEXR files are Known only when their chunks, sections and image data
    // lie whole in the file: FreeImage's readers of those loop or overrun on files cut short.
    // planes, when given, receives how many pixel-sized planes of 32 bits the decoder holds at
    // once: a JPEG 2000 decoder one for each component of the codestream, OpenEXR 4 (its
    // pictures are read as floats), 1 for other formats.
    static Outcome sizeOf(int fif, const Source& source, long long fileSize, long long& width, long long& height,
                          int* planes = nullptr);

    // What libheif decodes when a HEIF file's primary picture is a grid of tiles (phones store
    // large photos so): the picture the tiles are put together into, whatever size the file
    // declares for it besides, and every tile at its own size.
    struct HeifGrid {
        long long width = 0, height = 0; // the grid's own size
        long long pixels = 0;            // width x height
        long long tiles = 0;
        long long tilePixels = 0;  // of all tiles together (sums stop at 2^60, clear of overflow)
        long long largestTile = 0; // pixels
    };
    // Read from the file's 'meta' box (its items, their sizes and references, the grid's
    // description): Known with grid set when the primary picture is a grid, NotHandled when it is
    // another kind of picture, Malformed when the boxes cannot be read or a grid's tiles are not
    // those it describes.
    static Outcome heifGrid(const Source& source, long long fileSize, HeifGrid& grid);

    // The ICC profile of a PNG file (its iCCP chunk, read with libpng from the chunks before the
    // pixels): FreeImage as Debian builds it does not hand it back. Empty when there is none, or
    // when libpng finds the chunks or the profile broken; broken, when given, is then set when
    // the file has an iCCP chunk before its pixels all the same (a profile it meant to have).
    static std::string pngProfile(const Source& source, bool* broken = nullptr);
};

} // namespace tavol
