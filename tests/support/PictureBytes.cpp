/*
 * Builds picture files in memory, byte by byte, for several formats. Small helpers append 16- and
 * 32-bit integers in either byte order, patch a big-endian integer in place, and write a WBMP
 * multi-byte number, a PNG chunk with its CRC, and ISO boxes with their sizes. Each public
 * function appends a format's fields in order to one string and returns it. resizedJpeg2000
 * instead rewrites the size fields of bytes it is given. heifGridBytes builds its file twice, the
 * second time with the tile offset that the first pass measured.
 */
#include "support/PictureBytes.h"

#include <cstdint>
#include <zlib.h>

namespace tavol::testing {

namespace {

// Only the low 16 bits of v are written, low byte first.
void le16(std::string& s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void le32(std::string& s, uint32_t v)
{
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}
void be16(std::string& s, unsigned v)
{
    s += char((v >> 8) & 0xFF);
    s += char(v & 0xFF);
}
void be32(std::string& s, uint32_t v)
{
    be16(s, v >> 16);
    be16(s, v & 0xFFFF);
}
// Overwrites the four bytes starting at at, most significant first. The caller must already know
// that at + 4 lies within s.
void putBe32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}

// Seven bits go in each byte, most significant group first, and every byte but the last has its
// top bit set. Example: 300 splits into the groups 2 and 44 and is written 0x82 0x2C; 0 becomes
// the single byte 0.
void wbmpNumber(std::string& s, long long v)
{
    std::string groups;
    do {
        groups.insert(groups.begin(), char(v & 0x7F));
        v >>= 7;
    } while (v > 0);
    for (size_t i = 0; i + 1 < groups.size(); ++i)
        groups[i] = char(groups[i] | 0x80);
    s += groups;
}

void pngChunk(std::string& s, const char* type, const std::string& data)
{
    // The length counts only the data, while the CRC covers the type and the data, as PNG
    // requires.
    be32(s, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    s += body;
    be32(s, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

} // namespace

std::string gifBytes(int screenW, int screenH, int w, int h, bool extensions)
{
    std::string s = "GIF89a";
    le16(s, unsigned(screenW));
    le16(s, unsigned(screenH));
    s += char(0x80); // a global table of two colours
    s += '\0';
    s += '\0';
    s += std::string("\0\0\0\xff\xff\xff", 6);
    if (extensions) {
        s += std::string("\x21\xf9\x04\x00\x00\x00\x00\x00", 8);
        s += std::string("\x21\xfe\x03" "abc" "\x02" "de" "\x01" "f" "\x00", 12);
    }
    // The image descriptor places the image at the screen's origin, w x h, with flags zero, so no
    // local colour table follows.
    s += char(0x2C);
    le16(s, 0);
    le16(s, 0);
    le16(s, unsigned(w));
    le16(s, unsigned(h));
    s += '\0';
    s += char(2);                         // LZW minimum code size
    s += std::string("\x01\x2c\x00", 3); // clear (4), end (5) in 3-bit codes
    s += char(0x3B);
    return s;
}

std::string sgiBytes(int w, int h)
{
    std::string s;
    be16(s, 474);
    s += '\0'; // verbatim
    s += char(1);
    be16(s, 3);
    be16(s, unsigned(w));
    be16(s, unsigned(h));
    be16(s, 3);
    be32(s, 0);
    be32(s, 255);
    // Pads the header to its full 512 bytes with zeros; no pixel data follows.
    s.resize(512, '\0');
    return s;
}

std::string wbmpBytes(long long w, long long h)
{
    std::string s;
    // The type and the fixed header byte, both zero, come first, then the width and the height as
    // multi-byte numbers. long long lets a test declare sizes beyond 32 bits.
    s += '\0';
    s += '\0';
    wbmpNumber(s, w);
    wbmpNumber(s, h);
    return s;
}

std::string ddsBytes(unsigned w, unsigned h)
{
    std::string s = "DDS ";
    // The header proper starts after the four-byte magic with its own size, 124.
    le32(s, 124);
    le32(s, 0x1007 | 0x8); // caps, height, width, pixel format, pitch
    le32(s, h);
    le32(s, w);
    // The pitch is four bytes a pixel. It is followed by a depth of zero and a single mipmap
    // level.
    le32(s, w * 4);
    le32(s, 0);
    le32(s, 1);
    // The pixel format block begins 72 bytes into the header, so the fields before it are
    // zero-filled up to that offset.
    s.resize(4 + 72, '\0');
    le32(s, 32);   // pixel format size
    le32(s, 0x41); // RGB with alpha
    le32(s, 0);
    le32(s, 32);
    // The red, green, blue and alpha bit masks of the 32-bit pixels.
    le32(s, 0x00FF0000);
    le32(s, 0x0000FF00);
    le32(s, 0x000000FF);
    le32(s, 0xFF000000);
    le32(s, 0x1000); // caps: texture
    // Zero-fills up to the full 128 bytes of magic and header.
    s.resize(128, '\0');
    return s;
}

std::string iffBytes(int w, int h, const std::string& body, char compression)
{
    std::string chunks;
    chunks += "ANNO";
    be32(chunks, 3);
    chunks += std::string("abc\0", 4); // odd length, padded
    chunks += "BMHD";
    // BMHD's 20 bytes hold the width, height, position, 24 planes, masking, compression, a pad
    // byte, the transparent colour, a 1:1 aspect, and a page size equal to the picture's.
    be32(chunks, 20);
    be16(chunks, unsigned(w));
    be16(chunks, unsigned(h));
    be32(chunks, 0); // x, y
    chunks += char(24);
    chunks += '\0'; // masking
    chunks += compression;
    chunks += '\0';
    be16(chunks, 0);
    chunks += char(1);
    chunks += char(1);
    be16(chunks, unsigned(w));
    be16(chunks, unsigned(h));
    chunks += "BODY";
    be32(chunks, uint32_t(body.size()));
    chunks += body;
    // Chunks are padded to an even length, while the size field keeps the unpadded count.
    if (body.size() % 2)
        chunks += '\0';
    std::string s = "FORM";
    // The FORM size counts the ILBM type and every chunk with its padding, but not the FORM header
    // itself.
    be32(s, uint32_t(4 + chunks.size()));
    s += "ILBM" + chunks;
    return s;
}

std::string j2kBytes(unsigned x, unsigned y, unsigned x0, unsigned y0)
{
    std::string s;
    be16(s, 0xFF4F);
    be16(s, 0xFF51);
    // Lsiz 41 is the SIZ segment's length for one component: 38 bytes plus three for the
    // component.
    be16(s, 41);
    be16(s, 0);
    be32(s, x);
    be32(s, y);
    be32(s, x0);
    be32(s, y0);
    // The tile is as large as the whole reference grid, so the picture is a single tile; the tile
    // offsets are zero.
    be32(s, x);
    be32(s, y);
    be32(s, 0);
    be32(s, 0);
    // One component follows: its precision byte and 1 x 1 subsampling.
    be16(s, 1);
    s += char(7);
    s += char(1);
    s += char(1);
    // The end-of-codestream marker follows straight away, so there is no tile data.
    be16(s, 0xFFD9);
    return s;
}

std::string jp2Bytes(unsigned ihdrW, unsigned ihdrH, unsigned codeW, unsigned codeH)
{
    std::string s = std::string("\0\0\0\x0c" "jP  " "\x0d\x0a\x87\x0a", 12);
    // The file type box is 20 bytes: brand jp2, minor version zero, and one compatible brand.
    be32(s, 20);
    s += "ftypjp2 ";
    be32(s, 0);
    s += "jp2 ";
    // The header box is 30 bytes: its own 8 plus the 22 of ihdr, which gives the height before the
    // width.
    be32(s, 30);
    s += "jp2h";
    be32(s, 22);
    s += "ihdr";
    be32(s, ihdrH);
    be32(s, ihdrW);
    be16(s, 1);
    s += char(7);
    s += char(7);
    s += '\0';
    s += '\0';
    // The codestream's size is set independently of ihdr's, so a test can make the two disagree.
    const std::string code = j2kBytes(codeW, codeH);
    be32(s, uint32_t(8 + code.size()));
    s += "jp2c" + code;
    return s;
}

std::string pngBytes(unsigned w, unsigned h, int depth, int colourType)
{
    std::string s = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr += char(depth);
    ihdr += char(colourType);
    // The compression, filter and interlace methods are all zero.
    ihdr += std::string(3, '\0');
    pngChunk(s, "IHDR", ihdr);
    // The IDAT payload is fixed whatever w and h are, so a large header declares far more data
    // than follows.
    pngChunk(s, "IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    pngChunk(s, "IEND", "");
    return s;
}

std::string psdBytes(unsigned w, unsigned h, bool runLength)
{
    // "8BPS", version 1, six reserved bytes, three channels, height, width, 8 bits, and RGB mode.
    std::string s = "8BPS";
    be16(s, 1);
    s += std::string(6, '\0');
    be16(s, 3);
    be32(s, h);
    be32(s, w);
    be16(s, 8);
    be16(s, 3); // RGB
    // The colour-mode, image-resource and layer sections are all empty.
    be32(s, 0);
    be32(s, 0);
    be32(s, 0);
    be16(s, runLength ? 1 : 0);
    if (!runLength)
        return s + std::string(size_t(3) * w * h, '\x40');
    // Run-length data starts with a byte count for every row of every channel, 3h rows in all.
    // Each count is 2: a header byte and one value.
    for (unsigned r = 0; r < 3 * h; ++r)
        be16(s, 2);
    for (unsigned r = 0; r < 3 * h; ++r) {
        // A header of 1 - w repeats the next byte w times. w = 128 gives -127, the longest run,
        // which is why w is limited to 128. w = 1 gives 0, a literal of one byte, with the same
        // result.
        s += char(1 - int(w)); // w copies of the next byte
        // The value cycles over the rows: 0x40, 0x80, 0xC0, then 0x40 again.
        s += char(0x40 + r % 3 * 0x40);
    }
    return s;
}

std::string truncatedXbm()
{
    // The text ends inside the first hex number of the bits array.
    return "#define x_width 16\n#define x_height 16\nstatic char x_bits[] = {\n0x";
}

std::string resizedJpeg2000(std::string bytes, unsigned w, unsigned h)
{
    // Finds the SOC marker followed by SIZ. Enough bytes must follow to hold every field rewritten
    // below; otherwise the result is empty.
    const size_t siz = bytes.find("\xff\x4f\xff\x51");
    if (siz == std::string::npos || siz + 4 + 36 > bytes.size())
        return {};
    // SIZ: Lsiz Rsiz Xsiz Ysiz XOsiz YOsiz XTsiz YTsiz ...
    putBe32(bytes, siz + 8, w);
    putBe32(bytes, siz + 12, h);
    // The image and tile offsets become zero and the tile size equals the picture, so the picture
    // is a single tile.
    putBe32(bytes, siz + 16, 0);
    putBe32(bytes, siz + 20, 0);
    putBe32(bytes, siz + 24, w);
    putBe32(bytes, siz + 28, h);
    // Only the first ihdr in the bytes is rewritten, height before width, and only when it has
    // room. A bare codestream has none and keeps just the SIZ change.
    const size_t ihdr = bytes.find("ihdr");
    if (ihdr != std::string::npos && ihdr + 12 <= bytes.size()) {
        putBe32(bytes, ihdr + 4, h);
        putBe32(bytes, ihdr + 8, w);
    }
    return bytes;
}

namespace {

std::string box(const char* type, const std::string& contents)
{
    std::string out;
    // The size counts the 8-byte header. type is appended as given, so it must be four characters.
    be32(out, uint32_t(8 + contents.size()));
    out += type;
    return out + contents;
}

// A full box: version and flags before the contents.
std::string fullBox(const char* type, unsigned version, const std::string& contents)
{
    std::string head;
    // The version goes in the top byte, and the 24 flag bits stay zero.
    be32(head, uint32_t(version) << 24);
    return box(type, head + contents);
}

} // namespace

std::string heifGridBytes(const HeifGridShape& shape)
{
    // There are rows * columns tiles. Item 1 is the grid, and tile i is item 2 + i.
    const unsigned tiles = shape.rows * shape.columns;
    const unsigned gridId = 1; // tiles are items 2 onwards

    // Major brand heic, minor version zero, compatible brands mif1 and heic.
    std::string ftyp("heic");
    be32(ftyp, 0);
    ftyp += "mif1heic";

    std::string hdlr;
    be32(hdlr, 0);
    hdlr += "pict";
    // Twelve reserved bytes follow, then an empty, terminated name.
    hdlr += std::string(12, '\0') + '\0';

    std::string pitm;
    be16(pitm, gridId);

    std::string iinf;
    // Version-0 iinf holds a 16-bit count covering the grid plus every tile.
    be16(iinf, 1 + tiles);
    const auto infe = [](unsigned id, const char* type) {
        std::string e;
        be16(e, id);
        be16(e, 0);
        e += type;
        e += '\0';
        // infe version 2 holds the item id, protection index 0, the four-character type, and an
        // empty name.
        return fullBox("infe", 2, e);
    };
    iinf += infe(gridId, "grid");
    for (unsigned i = 0; i < tiles; ++i)
        iinf += infe(2 + i, "hvc1");

    std::string dimg;
    // A single dimg reference runs from the grid to all the tiles in order.
    be16(dimg, gridId);
    be16(dimg, tiles);
    for (unsigned i = 0; i < tiles; ++i)
        be16(dimg, 2 + i);
    const std::string iref = fullBox("iref", 0, box("dimg", dimg));

    // Properties: 1 hvcC of no parameter sets, 2 the tiles' ispe, 3 the grid's.
    std::string hvcC(1, char(1));
    hvcC += std::string(21, '\0');
    hvcC += char(0); // no arrays of parameter sets
    hvcC[21] = char(0x03); // lengths of 4 bytes
    const auto ispe = [](unsigned w, unsigned h) {
        std::string e;
        be32(e, w);
        be32(e, h);
        return fullBox("ispe", 0, e);
    };
    const std::string ipco = box("ipco", box("hvcC", hvcC) + ispe(shape.tileW, shape.tileH) + ispe(shape.ispeW, shape.ispeH));
    std::string ipma;
    // Version-0 ipma holds a 32-bit entry count. Each entry then gives the item id, its number of
    // associations, and one byte per association: the top bit marks it essential and the low bits
    // give the 1-based property index.
    be32(ipma, 1 + tiles);
    be16(ipma, gridId);
    ipma += char(1);
    // The grid gets only property 3, its ispe, and not as essential.
    ipma += char(3);
    for (unsigned i = 0; i < tiles; ++i) {
        be16(ipma, 2 + i);
        ipma += char(2);
        ipma += char(0x81); // essential
        // Each tile gets hvcC (index 1, essential) and the tiles' ispe (index 2).
        ipma += char(2);
    }
    const std::string iprp = box("iprp", ipco + fullBox("ipma", 0, ipma));

    std::string grid;
    grid += char(0);
    grid += char(1); // sizes of 32 bits
    // Rows and columns are stored minus one, in one byte each.
    grid += char(shape.rows - 1);
    grid += char(shape.columns - 1);
    be32(grid, shape.gridW);
    be32(grid, shape.gridH);
    const std::string idat = box("idat", grid);

    // iloc version 1: offsets and lengths of 4 bytes; the tiles' bytes are patched in once the
    // place of the mdat box is known.
    const auto iloc = [&](uint32_t tileOffset) {
        std::string l;
        l += char(0x44);
        l += char(0x00);
        be16(l, 1 + tiles);
        be16(l, gridId);
        // The grid item uses construction method 1 and data reference 0, with one extent covering
        // the whole grid description at offset 0 of idat.
        be16(l, 1); // in the idat box
        be16(l, 0);
        be16(l, 1);
        be32(l, 0);
        be32(l, uint32_t(grid.size()));
        for (unsigned i = 0; i < tiles; ++i) {
            be16(l, 2 + i);
            // Tiles use construction method 0, so their offsets are file offsets; every tile's
            // single extent is the same 8 bytes.
            be16(l, 0);
            be16(l, 0);
            be16(l, 1);
            be32(l, tileOffset);
            be32(l, 8);
        }
        return fullBox("iloc", 1, l);
    };
    const auto file = [&](uint32_t tileOffset) {
        const std::string meta = fullBox("meta", 0,
                                         fullBox("hdlr", 0, hdlr) + fullBox("pitm", 0, pitm) + fullBox("iinf", 0, iinf) +
                                             iref + iprp + idat + iloc(tileOffset));
        return box("ftyp", ftyp) + meta;
    };
    // Every iloc field is fixed width, so the file built with offset 0 is as long as the final
    // one. The tiles' bytes start after it and after the 8-byte mdat header: a 400-byte head puts
    // them at 408.
    const std::string head = file(0);
    const uint32_t tileOffset = uint32_t(head.size() + 8);
    std::string tileBytes;
    // The tile data is one length-prefixed unit: a length of 4, then four zero bytes.
    be32(tileBytes, 4);
    tileBytes += std::string(4, '\0');
    return file(tileOffset) + box("mdat", tileBytes);
}

} // namespace tavol::testing
