#pragma once

#include <string>

// Picture files made byte by byte: headers that declare any size over little or no pixel data
// (the pictures that cost a decoder most for their bytes), and files cut short. Shared by the
// tests and the picture bench; needs nothing but zlib.
namespace tavol::testing {

// GIF89a: a logical screen of screenW x screenH and one image of w x h whose data is a clear
// code and the end code; with extensions, two extension blocks (graphic control, a comment of
// three sub-blocks) come first.
std::string gifBytes(int screenW, int screenH, int w, int h, bool extensions = false);
// SGI: the 512-byte header of a verbatim RGB picture, pixel data left out.
std::string sgiBytes(int w, int h);
// WBMP type 0: the header only.
std::string wbmpBytes(long long w, long long h);
// DDS: the 128-byte header of an uncompressed 32-bit picture, no data.
std::string ddsBytes(unsigned w, unsigned h);
// IFF ILBM: FORM, an annotation chunk, BMHD of w x h in 24 planes compressed as said (0 none,
// 1 run-length) and a BODY holding body.
std::string iffBytes(int w, int h, const std::string& body = {}, char compression = 0);
// A JPEG 2000 codestream's start: SOC and SIZ of one grey component of x x y, offset x0, y0.
std::string j2kBytes(unsigned x, unsigned y, unsigned x0 = 0, unsigned y0 = 0);
// JP2: signature, file type, a header box whose ihdr says ihdrW x ihdrH, and a codestream box
// holding j2kBytes(codeW, codeH).
std::string jp2Bytes(unsigned ihdrW, unsigned ihdrH, unsigned codeW, unsigned codeH);
// PNG: IHDR of w x h, 8-bit RGB (or the depth and colour type given: 16 and 6 for 64-bit
// RGBA), one small IDAT and IEND, CRCs right.
std::string pngBytes(unsigned w, unsigned h, int depth = 8, int colourType = 2);
// Photoshop: a whole 8-bit RGB picture of w x h (w at most 128), its data raw or run-length
// coded (one run a row).
std::string psdBytes(unsigned w, unsigned h, bool runLength);
// The XBM cut short after the start of its bits that made FreeImage's reader loop for ever.
std::string truncatedXbm();

// HEIF: a primary picture that is a grid of rows x columns tiles, its description (in the idat
// box) saying the grid is gridW x gridH, its ispe saying ispeW x ispeH, each tile an HEVC item of
// tileW x tileH whose coded bytes are a few bytes of nothing (all tiles share them): what the
// boxes tell before a pixel is decoded, and nothing a decoder makes a picture of.
struct HeifGridShape {
    unsigned rows = 1, columns = 1;
    unsigned gridW = 0, gridH = 0;
    unsigned ispeW = 0, ispeH = 0;
    unsigned tileW = 0, tileH = 0;
};
std::string heifGridBytes(const HeifGridShape& shape);

// A JPEG 2000 codestream or JP2 file of FreeImage's making with its declared size (SIZ, and
// ihdr in a JP2) set to w x h, the tile as large: what a real decoder gets for a bomb. Empty
// when the bytes hold no such header.
std::string resizedJpeg2000(std::string bytes, unsigned w, unsigned h);

} // namespace tavol::testing
