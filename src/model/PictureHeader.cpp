#include "model/PictureHeader.h"

#include <FreeImage.h>
#include <algorithm>
#include <csetjmp>
#include <png.h>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavol {

namespace {

using Outcome = PictureHeader::Outcome;

// Reads a header forward through the source, in blocks, so that walking many small blocks
// (GIF extensions, IFF chunks) costs few reads. Any read past the end fails, and stays failed.
class Cursor {
public:
    explicit Cursor(const PictureHeader::Source& source) : m_source(source) {}

    long long position() const { return m_pos; }
    bool failed() const { return m_failed; }

    bool bytes(void* to, size_t n)
    {
        auto* out = static_cast<unsigned char*>(to);
        while (n > 0 && !m_failed) {
            if (m_pos < m_bufStart || m_pos >= m_bufStart + (long long)m_buf.size()) {
                m_buf.resize(kBlock);
                const size_t got = m_source(m_pos, m_buf.data(), kBlock);
                m_buf.resize(got);
                m_bufStart = m_pos;
                if (got == 0) {
                    m_failed = true;
                    break;
                }
            }
            const size_t at = size_t(m_pos - m_bufStart);
            const size_t take = std::min(n, m_buf.size() - at);
            std::memcpy(out, m_buf.data() + at, take);
            out += take;
            n -= take;
            m_pos += (long long)take;
        }
        return !m_failed;
    }
    unsigned u8()
    {
        unsigned char b = 0;
        bytes(&b, 1);
        return b;
    }
    unsigned u16le()
    {
        const unsigned a = u8();
        return a | (u8() << 8);
    }
    unsigned u16be()
    {
        const unsigned a = u8();
        return (a << 8) | u8();
    }
    uint32_t u32le()
    {
        const uint32_t a = u16le();
        return a | (uint32_t(u16le()) << 16);
    }
    uint32_t u32be()
    {
        const uint32_t a = u16be();
        return (a << 16) | u16be();
    }
    uint64_t u64be()
    {
        const uint64_t a = u32be();
        return (a << 32) | u32be();
    }
    std::string tag(size_t n)
    {
        std::string s(n, '\0');
        bytes(s.data(), n);
        return s;
    }
    void seek(long long to)
    {
        if (to < 0)
            m_failed = true;
        else
            m_pos = to;
    }
    void skip(long long n) { seek(m_pos + n); }

private:
    static constexpr size_t kBlock = 1 << 12;
    const PictureHeader::Source& m_source;
    std::string m_buf;
    long long m_bufStart = 0;
    long long m_pos = 0;
    bool m_failed = false;
};

Outcome known(long long w, long long h, long long& width, long long& height)
{
    if (w <= 0 || h <= 0)
        return Outcome::Malformed;
    width = w;
    height = h;
    return Outcome::Known;
}

// A known size whose data must lie whole in the file.
Outcome whole(Outcome outcome, long long needed, long long fileSize)
{
    return outcome == Outcome::Known && needed > fileSize ? Outcome::CutShort : outcome;
}

// Keeps the larger, in pixels, of two sizes.
void keepLarger(long long w, long long h, long long& bestW, long long& bestH)
{
    if (w * h > bestW * bestH) {
        bestW = w;
        bestH = h;
    }
}

// The logical screen, then blocks up to the first image descriptor: extensions are skipped
// through their sub-blocks. The first image is the one decoded.
Outcome gifSize(Cursor& in, long long& width, long long& height)
{
    const std::string magic = in.tag(6);
    if (magic != "GIF87a" && magic != "GIF89a")
        return Outcome::Malformed;
    long long w = in.u16le(), h = in.u16le();
    const unsigned packed = in.u8();
    in.skip(2); // background, aspect
    if (packed & 0x80)
        in.skip(3LL << ((packed & 7) + 1));
    while (!in.failed()) {
        const unsigned block = in.u8();
        if (in.failed())
            break;
        if (block == 0x21) {
            in.u8(); // label
            for (unsigned length = in.u8(); length != 0 && !in.failed(); length = in.u8())
                in.skip(length);
        } else if (block == 0x2C) {
            in.skip(4); // left, top
            const long long iw = in.u16le(), ih = in.u16le();
            if (in.failed())
                break;
            // An image at zero size is read as the screen.
            if (w <= 0 || h <= 0) {
                w = iw;
                h = ih;
            }
            keepLarger(iw, ih, w, h);
            return known(w, h, width, height);
        } else {
            break; // the trailer, or no GIF block: no image to decode
        }
    }
    return Outcome::Malformed;
}

// FreeImage's SGI reader goes on asking for the bytes a header declares, one at a time, long past
// the end of a file cut short: an uncompressed picture must hold all its rows, a compressed one
// its two tables of row offsets and lengths, before it is decoded.
Outcome sgiSize(Cursor& in, long long fileSize, long long& width, long long& height)
{
    if (in.u16be() != 474)
        return Outcome::Malformed;
    const unsigned storage = in.u8();
    const unsigned bytesPerChannel = in.u8();
    const unsigned dimension = in.u16be();
    const long long w = in.u16be();
    const unsigned rows = in.u16be(), planes = in.u16be();
    const long long h = dimension == 1 ? 1 : rows;
    const long long channels = dimension == 3 ? std::max(1u, planes) : 1;
    if (in.failed() || dimension < 1 || dimension > 3 || storage > 1 || bytesPerChannel < 1 || bytesPerChannel > 2)
        return Outcome::Malformed;
    const long long data = storage == 0 ? w * h * channels * bytesPerChannel : 2 * 4 * h * channels;
    return whole(known(w, h, width, height), 512 + data, fileSize);
}

// WBMP's numbers: 7 bits a byte, most significant first, the top bit set on all but the last.
bool wbmpNumber(Cursor& in, long long& value)
{
    value = 0;
    for (int i = 0; i < 5; ++i) {
        const unsigned b = in.u8();
        if (in.failed())
            return false;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// Uncompressed, one bit a pixel, each row a whole number of bytes: the file must hold them all, as
// FreeImage's reader otherwise reads on, byte by byte, past the end of a file cut short.
Outcome wbmpSize(Cursor& in, long long fileSize, long long& width, long long& height)
{
    long long type = 0, w = 0, h = 0;
    if (!wbmpNumber(in, type) || type != 0)
        return Outcome::Malformed;
    const unsigned fixed = in.u8();
    if (in.failed() || (fixed & 0x80)) // extension headers: not in the type 0 pictures we read
        return Outcome::Malformed;
    if (!wbmpNumber(in, w) || !wbmpNumber(in, h))
        return Outcome::Malformed;
    return whole(known(w, h, width, height), in.position() + (w + 7) / 8 * h, fileSize);
}

// FreeImage's DDS reader reads the rows or blocks the header declares past the end of the file:
// the data must be there, DXT1 blocks of 8 bytes, DXT3 and DXT5 of 16, each 4 x 4 pixels, or
// uncompressed rows of the pixel format's bits.
Outcome ddsSize(Cursor& in, long long fileSize, long long& width, long long& height)
{
    if (in.tag(4) != "DDS " || in.u32le() != 124)
        return Outcome::Malformed;
    in.u32le(); // flags
    const long long h = in.u32le(), w = in.u32le();
    in.seek(80);
    const uint32_t formatFlags = in.u32le();
    const std::string fourCC = in.tag(4);
    const long long bits = in.u32le();
    if (in.failed())
        return Outcome::Malformed;
    const long long blocks = std::max(1LL, (w + 3) / 4) * std::max(1LL, (h + 3) / 4);
    long long data = 0;
    if (formatFlags & 0x4) // a compressed format, named by its four letters
        data = fourCC == "DXT1" ? blocks * 8 : fourCC == "DXT3" || fourCC == "DXT5" ? blocks * 16 : 0;
    else
        data = w * h * (bits / 8);
    return whole(known(w, h, width, height), 128 + data, fileSize);
}

// FreeImage's PCX reader decodes the rows the header declares whether the file holds them or
// not: the least they take is every byte of every plane's rows, or, run-length encoded, two
// bytes for every run of at most 63.
Outcome pcxSize(Cursor& in, long long fileSize, long long& width, long long& height)
{
    if (in.u8() != 0x0A)
        return Outcome::Malformed;
    in.u8(); // version
    const unsigned encoding = in.u8();
    in.u8(); // bits a pixel a plane
    const long long xMin = in.u16le(), yMin = in.u16le(), xMax = in.u16le(), yMax = in.u16le();
    in.seek(65);
    const long long planes = in.u8(), lineBytes = in.u16le();
    if (in.failed() || xMax < xMin || yMax < yMin)
        return Outcome::Malformed;
    const long long w = xMax - xMin + 1, h = yMax - yMin + 1;
    const long long pixelBytes = lineBytes * planes * h;
    const long long data = encoding == 1 ? (pixelBytes + 62) / 63 * 2 : pixelBytes;
    return whole(known(w, h, width, height), 128 + data, fileSize);
}

// FORM, then chunks: the bitmap header gives the size. FreeImage's reader walks the chunks by
// their lengths and loops for ever on a file cut short, so every chunk must lie whole inside the
// FORM, and the FORM inside the file.
Outcome iffSize(Cursor& in, long long fileSize, long long& width, long long& height)
{
    if (in.tag(4) != "FORM")
        return Outcome::Malformed;
    const long long formEnd = 8 + (long long)in.u32be();
    const std::string kind = in.tag(4);
    if (in.failed() || (kind != "ILBM" && kind != "PBM "))
        return Outcome::Malformed;
    if (formEnd > fileSize)
        return Outcome::Malformed;
    long long w = 0, h = 0, planes = 0, compression = 0, bodyLength = 0;
    bool body = false;
    while (!in.failed() && in.position() + 8 <= formEnd) {
        const std::string id = in.tag(4);
        const long long length = in.u32be();
        const long long next = in.position() + length + (length & 1);
        if (in.failed() || next > formEnd + 1) // an odd last chunk may leave out its pad byte
            return Outcome::Malformed;
        if (id == "BMHD") {
            w = in.u16be();
            h = in.u16be();
            in.skip(4); // x, y
            planes = in.u8();
            in.skip(1); // masking
            compression = in.u8();
            if (in.failed() || length < 20)
                return Outcome::Malformed;
        } else if (id == "BODY") {
            if (w == 0)
                return Outcome::Malformed; // pixels before their header
            body = true;
            bodyLength = length;
        }
        in.seek(next);
    }
    if (in.failed() || !body)
        return Outcome::Malformed;
    // FreeImage's reader goes on reading the rows the header declares past the end of a body
    // that does not hold them. The least a body can be: every row of every plane (ILBM's rows of
    // 16-bit words, one plane a bit; PBM's of a byte a pixel), or, run-length encoded, two bytes
    // for every run of at most 128.
    const long long rowBytes = kind == "PBM " ? (w + 1) / 2 * 2 : (w + 15) / 16 * 2 * std::max(1LL, planes);
    const long long pixelBytes = rowBytes * h;
    const long long least = compression == 0 ? pixelBytes : compression == 1 ? (pixelBytes + 127) / 128 * 2 : 0;
    return whole(known(w, h, width, height), least, bodyLength);
}

// Photoshop: the size from the header, once every section is found whole in the file and the
// image data as long as its header says (FreeImage's reader copies past its buffers on a file
// cut short or a run-length table that promises more than the file holds).
Outcome psdSize(Cursor& in, long long fileSize, long long& width, long long& height)
{
    if (in.tag(4) != "8BPS")
        return Outcome::Malformed;
    const unsigned version = in.u16be();
    in.skip(6);
    const long long channels = in.u16be();
    const long long h = in.u32be(), w = in.u32be();
    const long long depth = in.u16be();
    in.u16be(); // mode
    if (in.failed() || (version != 1 && version != 2) || channels < 1 || channels > 56 ||
        (depth != 1 && depth != 8 && depth != 16 && depth != 32))
        return Outcome::Malformed;
    const bool big = version == 2;
    in.skip(in.u32be()); // colour mode data
    in.skip(in.u32be()); // image resources
    in.skip(big ? (long long)(in.u64be() & 0x7FFFFFFFFFFFFFFFULL) : (long long)in.u32be()); // layers and masks
    const unsigned compression = in.u16be();
    if (in.failed() || in.position() > fileSize || w <= 0 || h <= 0)
        return Outcome::Malformed;
    const long long left = fileSize - in.position();
    const long long rows = channels * h;
    if (compression == 0) {
        if ((w * depth + 7) / 8 * rows > left)
            return Outcome::Malformed;
    } else if (compression == 1) {
        const long long entry = big ? 4 : 2;
        if (rows * entry > left)
            return Outcome::Malformed;
        std::vector<uint32_t> counts(size_t(rows), 0);
        long long packed = 0;
        for (long long r = 0; r < rows && !in.failed(); ++r) {
            counts[size_t(r)] = big ? in.u32be() : in.u16be();
            packed += counts[size_t(r)];
        }
        if (in.failed() || packed > left - rows * entry)
            return Outcome::Malformed;
        // Each row's runs must make exactly one row: the reader trusts them.
        const long long rowBytes = (w * depth + 7) / 8;
        for (const uint32_t count : counts) {
            long long used = 0, made = 0;
            while (used < (long long)count && !in.failed()) {
                const unsigned n = in.u8();
                ++used;
                if (n < 128) {
                    in.skip(n + 1);
                    used += n + 1;
                    made += n + 1;
                } else if (n > 128) {
                    in.u8();
                    ++used;
                    made += 257 - n;
                }
            }
            if (in.failed() || used != (long long)count || made != rowBytes)
                return Outcome::Malformed;
        }
    } else {
        return Outcome::Malformed; // zip compression: FreeImage does not read it
    }
    return known(w, h, width, height);
}

// OpenEXR: the data window from the header, once the header ends inside the file and every
// chunk its offset table names lies whole in the file. OpenEXR, read through FreeImage, loops for
// ever rebuilding a table that does not hold. Scan-line files and tiled files of one level only.
Outcome exrSize(Cursor& in, long long fileSize, long long& width, long long& height)
{
    if (in.u32le() != 20000630)
        return Outcome::Malformed;
    const uint32_t version = in.u32le();
    if ((version & 0xFF) != 2 || (version & ~uint32_t(0x2FF)) != 0)
        return Outcome::Malformed; // long names, deep data, several parts: not read here
    const bool tiled = (version & 0x200) != 0;
    long long x0 = 0, y0 = 0, x1 = -1, y1 = -1, tileW = 0, tileH = 0;
    int compression = -1, tileMode = -1;
    for (int attributes = 0; attributes < 1024; ++attributes) {
        std::string name, type;
        for (unsigned c = in.u8(); c != 0 && !in.failed() && name.size() < 32; c = in.u8())
            name += char(c);
        if (in.failed() || name.size() >= 32)
            return Outcome::Malformed;
        if (name.empty())
            break; // the end of the header
        for (unsigned c = in.u8(); c != 0 && !in.failed() && type.size() < 32; c = in.u8())
            type += char(c);
        const long long size = in.u32le();
        const long long next = in.position() + size;
        if (in.failed() || next > fileSize)
            return Outcome::Malformed;
        if (name == "dataWindow" && type == "box2i" && size == 16) {
            x0 = int32_t(in.u32le());
            y0 = int32_t(in.u32le());
            x1 = int32_t(in.u32le());
            y1 = int32_t(in.u32le());
        } else if (name == "compression" && size == 1) {
            compression = int(in.u8());
        } else if (name == "tiles" && type == "tiledesc" && size == 9) {
            tileW = in.u32le();
            tileH = in.u32le();
            tileMode = int(in.u8() & 0x0F);
        }
        in.seek(next);
    }
    const long long w = x1 - x0 + 1, h = y1 - y0 + 1;
    static const int linesPerChunk[] = {1, 1, 1, 16, 32, 16, 32, 32, 32, 256};
    if (in.failed() || w <= 0 || h <= 0 || compression < 0 || compression > 9)
        return Outcome::Malformed;
    long long chunks = 0;
    if (tiled) {
        if (tileMode != 0 || tileW <= 0 || tileH <= 0)
            return Outcome::Malformed; // mipmaps and ripmaps: more levels than one
        chunks = ((w + tileW - 1) / tileW) * ((h + tileH - 1) / tileH);
    } else {
        chunks = (h + linesPerChunk[compression] - 1) / linesPerChunk[compression];
    }
    const long long tableEnd = in.position() + chunks * 8;
    if (tableEnd > fileSize)
        return Outcome::Malformed;
    std::vector<uint64_t> offsets(size_t(chunks), 0);
    for (auto& offset : offsets)
        offset = uint64_t(in.u32le()) | (uint64_t(in.u32le()) << 32);
    const long long chunkHeader = tiled ? 20 : 8; // coordinates, then the data's size
    for (const uint64_t offset : offsets) {
        if (offset < uint64_t(tableEnd) || offset > uint64_t(fileSize - chunkHeader))
            return Outcome::Malformed;
        in.seek((long long)offset + chunkHeader - 4);
        const long long size = in.u32le();
        if (in.failed() || (long long)offset + chunkHeader + size > fileSize)
            return Outcome::Malformed;
    }
    return known(w, h, width, height);
}

// A JPEG 2000 codestream's size: SOC, then the SIZ marker segment, and its components.
Outcome codestreamSize(Cursor& in, long long& width, long long& height, int* planes = nullptr)
{
    if (in.u16be() != 0xFF4F || in.u16be() != 0xFF51)
        return Outcome::Malformed;
    in.skip(4); // Lsiz, Rsiz
    const long long x = in.u32be(), y = in.u32be(), x0 = in.u32be(), y0 = in.u32be();
    in.skip(16); // tiles
    const int components = int(in.u16be());
    if (in.failed() || x <= x0 || y <= y0 || components < 1)
        return Outcome::Malformed;
    if (planes)
        *planes = components;
    return known(x - x0, y - y0, width, height);
}

// Boxes: the header box's ihdr, and the codestream box's SIZ, the larger of the two.
Outcome jp2Size(Cursor& in, long long& width, long long& height, int* planes)
{
    long long w = 0, h = 0;
    bool codestream = false;
    long long at = 0;
    for (int boxes = 0; boxes < 4096 && !codestream; ++boxes) {
        in.seek(at);
        long long length = in.u32be();
        const std::string type = in.tag(4);
        if (in.failed())
            break;
        long long header = 8;
        if (length == 1) {
            length = (long long)(in.u64be() & 0x7FFFFFFFFFFFFFFFULL);
            header = 16;
        }
        const long long content = at + header;
        if (type == "jp2h") {
            // The header box holds boxes of its own; ihdr comes first.
            in.seek(content);
            in.u32be();
            if (in.tag(4) == "ihdr") {
                const long long ih = in.u32be(), iw = in.u32be();
                if (in.failed())
                    break;
                keepLarger(iw, ih, w, h);
            }
        } else if (type == "jp2c") {
            in.seek(content);
            long long cw = 0, ch = 0;
            if (codestreamSize(in, cw, ch, planes) != Outcome::Known)
                return Outcome::Malformed;
            keepLarger(cw, ch, w, h);
            codestream = true;
        }
        if (length == 0 || length < header)
            break; // the last box, or no box at all
        at += length;
    }
    return codestream ? known(w, h, width, height) : Outcome::Malformed;
}

// A number of a binary PBM, PGM or PPM header, after blanks and comments.
bool pnmNumber(Cursor& in, long long& value)
{
    unsigned c = in.u8();
    while (!in.failed() && (std::isspace(int(c)) || c == '#')) {
        if (c == '#')
            while (!in.failed() && c != '\n' && c != '\r')
                c = in.u8();
        c = in.u8();
    }
    if (in.failed() || !std::isdigit(int(c)))
        return false;
    value = 0;
    for (; !in.failed() && std::isdigit(int(c)); c = in.u8()) {
        value = value * 10 + (c - '0');
        if (value > 0xFFFFFFF)
            return false;
    }
    // One blank ends the number; after the last number, the pixels begin.
    return !in.failed() && std::isspace(int(c));
}

// FreeImage finds every PBM, PGM and PPM file to be its first of those formats, whatever it holds:
// the magic number tells which. The text ones (P1 to P3) are FreeImage's to read.
Outcome pnmSize(Cursor& in, long long fileSize, long long& width, long long& height, int* planes)
{
    const std::string magic = in.tag(2);
    if (in.failed() || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6')
        return Outcome::Malformed;
    if (magic[1] < '4')
        return Outcome::NotHandled;
    const bool bits = magic[1] == '4', grey = magic[1] == '5';
    long long w = 0, h = 0, maxValue = 1;
    if (!pnmNumber(in, w) || !pnmNumber(in, h) || (!bits && !pnmNumber(in, maxValue)))
        return Outcome::Malformed;
    if (maxValue < 1 || maxValue > 65535)
        return Outcome::Malformed;
    const long long sampleBytes = maxValue > 255 ? 2 : 1;
    // Colour of 16 bits a channel is read as 48 bits a pixel.
    if (planes && !bits && !grey && sampleBytes == 2)
        *planes = 2;
    const long long rowBytes = bits ? (w + 7) / 8 : w * sampleBytes * (grey ? 1 : 3);
    return whole(known(w, h, width, height), in.position() + rowBytes * h, fileSize);
}

} // namespace

PictureHeader::Outcome PictureHeader::sizeOf(int fif, const Source& source, long long fileSize, long long& width,
                                             long long& height, int* planes)
{
    if (planes)
        *planes = 1;
    Cursor in(source);

    switch (FREE_IMAGE_FORMAT(fif)) {
    case FIF_GIF: return gifSize(in, width, height);
    case FIF_SGI: return sgiSize(in, fileSize, width, height);
    case FIF_WBMP: return wbmpSize(in, fileSize, width, height);
    case FIF_DDS: return ddsSize(in, fileSize, width, height);
    case FIF_PCX: return pcxSize(in, fileSize, width, height);
    case FIF_IFF: return iffSize(in, fileSize, width, height);
    case FIF_PSD: return psdSize(in, fileSize, width, height);
    case FIF_EXR:
        if (planes)
            *planes = 4; // read as four floats a pixel
        return exrSize(in, fileSize, width, height);
    case FIF_J2K: return codestreamSize(in, width, height, planes);
    case FIF_JP2: return jp2Size(in, width, height, planes);
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW: return pnmSize(in, fileSize, width, height, planes);
    case FIF_KOALA: return known(320, 200, width, height); // the C64's screen, always
    case FIF_XBM:
    case FIF_PICT:
    case FIF_MNG: return Outcome::Unknowable;
    default: return Outcome::NotHandled;
    }
}

} // namespace tavol

namespace tavol {

namespace {

// libpng reads the file through the source, from the start.
struct PngSource {
    const PictureHeader::Source* source = nullptr;
    long long position = 0;
};

void pngRead(png_structp png, png_bytep to, size_t n)
{
    auto* in = static_cast<PngSource*>(png_get_io_ptr(png));
    const size_t got = (*in->source)(in->position, to, n);
    in->position += (long long)got;
    if (got != n)
        png_error(png, "cut short");
}

// libpng's errors end its read, and neither errors nor warnings are printed.
void pngFailed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

// Reads the chunks up to the pixels; true with profile set when there is an iCCP chunk libpng
// accepts. No object with a destructor lives between setjmp and libpng's longjmp.
bool readPngProfile(png_structp png, png_infop info, std::string& profile)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep data = nullptr;
    png_uint_32 size = 0;
    if (!png_get_iCCP(png, info, &name, &compression, &data, &size) || !data || size == 0)
        return false;
    profile.assign(reinterpret_cast<const char*>(data), size);
    return true;
}

// Whether the chunks before a PNG file's pixels include an iCCP chunk, read chunk by chunk.
bool hasPngProfileChunk(const PictureHeader::Source& source)
{
    long long at = 8; // past the signature
    unsigned char head[8];
    while (source(at, head, sizeof head) == sizeof head) {
        const long long length = (long long)head[0] << 24 | head[1] << 16 | head[2] << 8 | head[3];
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        if (type == "iCCP")
            return true;
        if (type == "IDAT" || type == "IEND")
            return false;
        at += 12 + length;
    }
    return false;
}

} // namespace

std::string PictureHeader::pngProfile(const Source& source, bool* broken)
{
    if (broken)
        *broken = false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &pngFailed, &pngWarned);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    std::string profile;
    if (info) {
        PngSource in{&source, 0};
        png_set_read_fn(png, &in, &pngRead);
        if (!readPngProfile(png, info, profile))
            profile.clear();
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (profile.empty() && broken)
        *broken = hasPngProfileChunk(source);
    return profile;
}

} // namespace tavol

namespace tavol {

namespace {

// Big-endian fields of a box held in memory; a read past its end fails, and stays failed.
class BoxReader {
public:
    explicit BoxReader(std::string_view bytes) : m_bytes(bytes) {}
    bool failed() const { return m_failed; }
    bool atEnd() const { return m_at >= m_bytes.size(); }
    size_t left() const { return m_failed ? 0 : m_bytes.size() - m_at; }
    uint64_t number(size_t n) // n bytes, n at most 8
    {
        if (n > left()) {
            m_failed = true;
            return 0;
        }
        uint64_t value = 0;
        for (size_t i = 0; i < n; ++i)
            value = value << 8 | (unsigned char)m_bytes[m_at++];
        return value;
    }
    std::string_view take(size_t n)
    {
        if (n > left()) {
            m_failed = true;
            return {};
        }
        const std::string_view part = m_bytes.substr(m_at, n);
        m_at += n;
        return part;
    }
    // The next box: its type and its contents (after the header); false at the end or when it
    // does not fit.
    bool box(std::string_view& type, BoxReader& contents)
    {
        if (left() < 8)
            return false;
        const uint64_t size32 = number(4);
        type = take(4);
        uint64_t size = size32;
        size_t header = 8;
        if (size32 == 1) {
            size = number(8);
            header = 16;
        } else if (size32 == 0) {
            size = left() + header;
        }
        if (m_failed || size < header || size - header > left()) {
            m_failed = true;
            return false;
        }
        contents = BoxReader(take(size_t(size - header)));
        return true;
    }

private:
    std::string_view m_bytes;
    size_t m_at = 0;
    bool m_failed = false;
};

// More pixels than any picture has: products and sums of sizes stop here, clear of overflow.
constexpr long long kManyPixels = 1LL << 60;

long long area(long long w, long long h)
{
    return w > 0 && h > kManyPixels / w ? kManyPixels : w * h;
}

// A 'meta' box larger than this holds more than any picture's description.
constexpr long long kMaxHeifMetaBytes = 16LL << 20;

// The 'meta' box's contents (after its version and flags), read whole; false when the file has
// none that can be read.
bool heifMeta(const PictureHeader::Source& source, long long fileSize, std::string& meta)
{
    long long at = 0;
    unsigned char head[16];
    while (at + 8 <= fileSize) {
        if (source(at, head, 8) != 8)
            return false;
        BoxReader fields(std::string_view(reinterpret_cast<const char*>(head), 8));
        long long size = (long long)fields.number(4);
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        long long header = 8;
        if (size == 1) {
            if (source(at + 8, head + 8, 8) != 8)
                return false;
            size = (long long)BoxReader(std::string_view(reinterpret_cast<const char*>(head + 8), 8)).number(8);
            header = 16;
        } else if (size == 0) {
            size = fileSize - at;
        }
        if (size < header || size > fileSize - at)
            return false;
        if (type == "meta") {
            if (size - header < 4 || size - header > kMaxHeifMetaBytes)
                return false;
            meta.resize(size_t(size - header - 4));
            return source(at + header + 4, meta.data(), meta.size()) == meta.size();
        }
        at += size;
    }
    return false;
}

struct HeifItem {
    std::string type;
    long long width = 0, height = 0; // its ispe, 0 without one
    bool inData = false;             // its bytes lie in the idat box, not the file
    uint64_t offset = 0, length = 0; // its first extent
    std::vector<uint32_t> tiles;     // the items it is derived from ('dimg')
};

using HeifItems = std::map<uint32_t, HeifItem>;

bool readInfe(BoxReader infe, HeifItems& items)
{
    const unsigned version = unsigned(infe.number(1));
    infe.number(3);
    if (version < 2)
        return true; // the old form names no item type: no picture libheif reads
    const uint32_t id = uint32_t(infe.number(version == 2 ? 2 : 4));
    infe.number(2); // protection
    const std::string_view type = infe.take(4);
    if (!infe.failed())
        items[id].type = type;
    return !infe.failed();
}

bool readIinf(BoxReader iinf, HeifItems& items)
{
    const unsigned version = unsigned(iinf.number(1));
    iinf.number(3);
    iinf.number(version == 0 ? 2 : 4);
    std::string_view type;
    BoxReader child({});
    while (iinf.box(type, child))
        if (type == "infe" && !readInfe(child, items))
            return false;
    return !iinf.failed();
}

bool readIloc(BoxReader iloc, HeifItems& items)
{
    const unsigned version = unsigned(iloc.number(1));
    iloc.number(3);
    const unsigned sizes = unsigned(iloc.number(1)), more = unsigned(iloc.number(1));
    const size_t offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4,
                 indexSize = version >= 1 ? more & 15 : 0;
    const uint64_t count = iloc.number(version < 2 ? 2 : 4);
    for (uint64_t i = 0; i < count && !iloc.failed(); ++i) {
        const uint32_t id = uint32_t(iloc.number(version < 2 ? 2 : 4));
        const unsigned method = version >= 1 ? unsigned(iloc.number(2) & 15) : 0;
        iloc.number(2); // data reference
        const uint64_t base = iloc.number(baseSize);
        const uint64_t extents = iloc.number(2);
        for (uint64_t e = 0; e < extents && !iloc.failed(); ++e) {
            iloc.number(indexSize);
            const uint64_t offset = iloc.number(offsetSize), length = iloc.number(lengthSize);
            if (e == 0 && items.count(id)) {
                HeifItem& item = items[id];
                item.inData = method == 1;
                item.offset = base + offset;
                item.length = length;
            }
        }
    }
    return !iloc.failed();
}

bool readIref(BoxReader iref, HeifItems& items)
{
    const unsigned version = unsigned(iref.number(1));
    iref.number(3);
    const size_t idSize = version == 0 ? 2 : 4;
    std::string_view type;
    BoxReader child({});
    while (iref.box(type, child)) {
        const uint32_t from = uint32_t(child.number(idSize));
        const uint64_t count = child.number(2);
        std::vector<uint32_t> to;
        for (uint64_t i = 0; i < count && !child.failed(); ++i)
            to.push_back(uint32_t(child.number(idSize)));
        if (child.failed())
            return false;
        if (type == "dimg" && items.count(from))
            items[from].tiles = std::move(to);
    }
    return !iref.failed();
}

// The ispe of every item, through the property container and the associations.
bool readIprp(BoxReader iprp, HeifItems& items)
{
    std::vector<std::pair<long long, long long>> sizes; // per property, 1-based; 0 x 0 for others
    std::string_view type;
    BoxReader child({});
    std::vector<BoxReader> associations;
    while (iprp.box(type, child)) {
        if (type == "ipco") {
            std::string_view property;
            BoxReader contents({});
            while (child.box(property, contents)) {
                long long w = 0, h = 0;
                if (property == "ispe") {
                    contents.number(4);
                    w = (long long)contents.number(4);
                    h = (long long)contents.number(4);
                }
                sizes.emplace_back(w, h);
            }
        } else if (type == "ipma") {
            associations.push_back(child);
        }
    }
    for (BoxReader& ipma : associations) {
        const unsigned version = unsigned(ipma.number(1));
        const unsigned flags = unsigned(ipma.number(3));
        const uint64_t count = ipma.number(4);
        for (uint64_t i = 0; i < count && !ipma.failed(); ++i) {
            const uint32_t id = uint32_t(ipma.number(version < 1 ? 2 : 4));
            const uint64_t n = ipma.number(1);
            for (uint64_t a = 0; a < n && !ipma.failed(); ++a) {
                const uint64_t index = (flags & 1) ? ipma.number(2) & 0x7FFF : ipma.number(1) & 0x7F;
                if (index >= 1 && index <= sizes.size() && sizes[index - 1].first > 0 && items.count(id)) {
                    items[id].width = sizes[index - 1].first;
                    items[id].height = sizes[index - 1].second;
                }
            }
        }
        if (ipma.failed())
            return false;
    }
    return !iprp.failed();
}

} // namespace

PictureHeader::Outcome PictureHeader::heifGrid(const Source& source, long long fileSize, HeifGrid& grid)
{
    grid = HeifGrid();
    std::string meta;
    if (!heifMeta(source, fileSize, meta))
        return Outcome::Malformed;
    HeifItems items;
    uint32_t primary = 0;
    bool hasPrimary = false;
    std::string_view idat;
    // Items first (iinf), then what refers to them, wherever each box stands.
    std::vector<std::pair<std::string_view, BoxReader>> boxes;
    BoxReader in(meta);
    std::string_view type;
    BoxReader contents({});
    while (in.box(type, contents))
        boxes.emplace_back(type, contents);
    if (in.failed())
        return Outcome::Malformed;
    for (auto& [name, box] : boxes)
        if (name == "iinf" && !readIinf(box, items))
            return Outcome::Malformed;
    for (auto& [name, box] : boxes) {
        bool ok = true;
        if (name == "pitm") {
            const unsigned version = unsigned(box.number(1));
            box.number(3);
            primary = uint32_t(box.number(version == 0 ? 2 : 4));
            hasPrimary = ok = !box.failed();
        } else if (name == "iloc") {
            ok = readIloc(box, items);
        } else if (name == "iref") {
            ok = readIref(box, items);
        } else if (name == "iprp") {
            ok = readIprp(box, items);
        } else if (name == "idat") {
            idat = box.take(box.left());
        }
        if (!ok)
            return Outcome::Malformed;
    }
    if (!hasPrimary || !items.count(primary))
        return Outcome::Malformed;
    const HeifItem& item = items[primary];
    if (item.type != "grid")
        return Outcome::NotHandled;
    // The grid's description: version, flags, rows and columns less one, and the size of the
    // picture the tiles are put together into, in 16 or (flag 1) 32 bits.
    std::string description;
    if (item.inData) {
        if (item.offset > idat.size() || item.length > idat.size() - item.offset)
            return Outcome::Malformed;
        description = idat.substr(size_t(item.offset), size_t(std::min<uint64_t>(item.length, 12)));
    } else {
        description.resize(size_t(std::min<uint64_t>(item.length, 12)));
        if (item.offset > uint64_t(fileSize) ||
            source((long long)item.offset, description.data(), description.size()) != description.size())
            return Outcome::Malformed;
    }
    BoxReader fields(description);
    fields.number(1);
    const unsigned flags = unsigned(fields.number(1));
    const uint64_t rows = fields.number(1) + 1, columns = fields.number(1) + 1;
    grid.width = (long long)fields.number((flags & 1) ? 4 : 2);
    grid.height = (long long)fields.number((flags & 1) ? 4 : 2);
    if (fields.failed() || item.tiles.size() != rows * columns)
        return Outcome::Malformed;
    grid.pixels = area(grid.width, grid.height);
    grid.tiles = (long long)item.tiles.size();
    for (const uint32_t id : item.tiles) {
        const auto tile = items.find(id);
        // A tile made of tiles again is no phone's: not read.
        if (tile == items.end() || tile->second.type == "grid" || tile->second.type == "iovl" ||
            tile->second.type == "iden")
            return Outcome::Malformed;
        const long long pixels = area(tile->second.width, tile->second.height);
        grid.tilePixels = std::min(grid.tilePixels + pixels, kManyPixels);
        grid.largestTile = std::max(grid.largestTile, pixels);
    }
    return Outcome::Known;
}

} // namespace tavol
