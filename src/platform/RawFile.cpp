#include "platform/RawFile.h"

// LibRaw and FreeImage both name a 64-bit integer INT64, as different types of the same size:
// LibRaw's is renamed while its header is read (a typedef's name is no part of what links).
#define INT64 LIBRAW_INT64
#define UINT64 LIBRAW_UINT64
#include <libraw/libraw.h>
#undef INT64
#undef UINT64

#include "platform/PictureFile.h"

#include <FreeImage.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tavol {

// LibRaw reads through the file's own reading, so that a cancelled or overlong decode stops at
// its next read as any other picture's does. Reads past the end give nothing, as fread does.
class RawFile::Stream : public LibRaw_abstract_datastream {
public:
    explicit Stream(PictureFile& file) : m_file(file) {}

    int valid() override { return m_file.isOpen() ? 1 : 0; }
    int read(void* to, size_t size, size_t count) override
    {
        if (size == 0 || count == 0 || count > 0xFFFFFFFFu / size)
            return 0;
        return int(m_file.io()->read_proc(to, unsigned(size), unsigned(count), m_file.handle()));
    }
    int seek(LIBRAW_INT64 offset, int origin) override
    {
        if (offset < LONG_MIN || offset > LONG_MAX)
            return -1;
        return m_file.io()->seek_proc(m_file.handle(), long(offset), origin);
    }
    LIBRAW_INT64 tell() override { return m_file.io()->tell_proc(m_file.handle()); }
    LIBRAW_INT64 size() override { return m_file.size(); }
    int get_char() override
    {
        unsigned char c = 0;
        return read(&c, 1, 1) == 1 ? int(c) : -1;
    }
    char* gets(char* to, int n) override
    {
        if (n <= 0)
            return nullptr;
        int at = 0;
        while (at < n - 1) {
            const int c = get_char();
            if (c < 0)
                break;
            to[at++] = char(c);
            if (c == '\n')
                break;
        }
        to[at] = '\0';
        return at > 0 ? to : nullptr;
    }
    // One number or word, as fscanf reads it: spaces skipped, then up to the next space.
    int scanf_one(const char* format, void* value) override
    {
        char word[32];
        int at = 0, c = get_char();
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            c = get_char();
        while (c >= 0 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && at < int(sizeof word) - 1) {
            word[at++] = char(c);
            c = get_char();
        }
        word[at] = '\0';
        return at > 0 ? std::sscanf(word, format, value) : -1;
    }
    int eof() override { return tell() >= size() ? 1 : 0; }
    void* make_jas_stream() override { return nullptr; }

private:
    PictureFile& m_file;
};

namespace {

// LibRaw tells every damaged byte it meets on stderr; the reason it gives back says enough.
void quietData(void*, const char*, const int) {}
void quietMemory(void*, const char*, const char*) {}

// A decode that has stopped reading may still be working on what it read: it is asked to stop
// between its steps too.
int keepGoing(void* file, LibRaw_progress, int, int)
{
    return static_cast<PictureFile*>(file)->mayRead() ? 0 : 1;
}

// LibRaw's flip as the EXIF orientation that says the same turn and mirroring.
int orientationOfFlip(int flip)
{
    static constexpr int kOrientation[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return flip >= 0 && flip < 8 ? kOrientation[flip] : 1;
}

std::string said(const char* what, int error)
{
    return std::string(what) + ": " + LibRaw::strerror(error) + ".";
}

uint32_t number(const unsigned char* at, int n, bool bigEndian)
{
    uint32_t value = 0;
    for (int i = 0; i < n; ++i)
        value |= uint32_t(at[bigEndian ? i : n - 1 - i]) << (8 * (n - 1 - i));
    return value;
}

// The output of a LibRaw picture in memory, freed with it.
using Processed = std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)>;

// A bitmap picture of 8 or 16 bits a sample, 1 or 3 samples a pixel, top row first, as a 24-bit
// bitmap (16-bit samples keep their high byte).
FIBITMAP* bitmapOf(const libraw_processed_image_t& image)
{
    const int w = image.width, h = image.height, samples = image.colors, bytes = image.bits / 8;
    if (w <= 0 || h <= 0 || (samples != 1 && samples != 3) || (bytes != 1 && bytes != 2) ||
        size_t(image.data_size) < size_t(w) * size_t(h) * size_t(samples * bytes))
        return nullptr;
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!dib)
        return nullptr;
    // The high byte of a 16-bit sample, which LibRaw keeps in the machine's order.
    const int high = bytes == 2 ? 1 : 0;
    for (int y = 0; y < h; ++y) {
        const unsigned char* in = image.data + size_t(y) * size_t(w) * size_t(samples * bytes);
        BYTE* out = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x, in += samples * bytes, out += 3) {
            out[FI_RGBA_RED] = in[high];
            out[FI_RGBA_GREEN] = in[(samples == 3 ? bytes : 0) + high];
            out[FI_RGBA_BLUE] = in[(samples == 3 ? 2 * bytes : 0) + high];
        }
    }
    return dib;
}

// Within two percent: a preview that keeps the frame's proportions shows all of it.
bool sameProportions(long long w1, long long h1, long long w2, long long h2)
{
    return w1 > 0 && h1 > 0 && w2 > 0 && h2 > 0 && std::abs(double(w1) * h2 - double(w2) * h1) <= 0.02 * double(w2) * h1;
}

} // namespace

bool RawFile::looksLikeDng(const PictureFile& file)
{
    unsigned char head[8];
    if (file.readAt(0, head, sizeof head) != sizeof head)
        return false;
    const bool big = head[0] == 'M' && head[1] == 'M';
    if (!big && !(head[0] == 'I' && head[1] == 'I'))
        return false;
    const long long first = number(head + 4, 4, big);
    unsigned char count[2];
    if (file.readAt(first, count, 2) != 2)
        return false;
    const size_t entries = std::min<size_t>(number(count, 2, big), 4096);
    std::string table(entries * 12, '\0');
    const size_t got = file.readAt(first + 2, table.data(), table.size()) / 12;
    constexpr uint32_t kDngVersion = 50706;
    for (size_t i = 0; i < got; ++i)
        if (number(reinterpret_cast<const unsigned char*>(table.data()) + i * 12, 2, big) == kDngVersion)
            return true;
    return false;
}

const std::vector<std::string>& RawFile::extensions()
{
    // Sorted. Canon's CR3 is newer than the picture library, which names the others.
    static const std::vector<std::string> names{"arw", "cr2", "cr3", "dng", "nef", "orf", "raf", "rw2"};
    return names;
}

bool RawFile::hasRawName(const std::string& fileName)
{
    if (FreeImage_GetFIFFromFilename(fileName.c_str()) == FIF_RAW)
        return true;
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    const std::vector<std::string>& names = extensions();
    return std::binary_search(names.begin(), names.end(), extension);
}

RawFile::RawFile(PictureFile& file) : m_file(file) {}

RawFile::~RawFile() = default;

bool RawFile::reopen(std::string& reason)
{
    m_raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    m_raw->set_dataerror_handler(&quietData, nullptr);
    m_raw->set_memerror_handler(&quietMemory, nullptr);
    m_raw->set_progress_handler(&keepGoing, &m_file);
    m_stream = std::make_unique<Stream>(m_file);
    m_file.rewind();
    const int error = m_raw->open_datastream(m_stream.get());
    if (error != LIBRAW_SUCCESS) {
        reason = said("The RAW file cannot be read", error);
        return false;
    }
    return true;
}

bool RawFile::open(std::string& reason)
{
    if (!reopen(reason))
        return false;
    m_orientation = orientationOfFlip(m_raw->imgdata.sizes.flip);
    // The size the full decode gives, unturned (a pixel aspect other than 1 and Fuji's turned
    // sensors change it): worked out by LibRaw without a pixel read. The decoder has then
    // stepped past its header; a decode opens the file again.
    m_raw->imgdata.params.user_flip = 0;
    m_raw->imgdata.params.half_size = 0;
    const int error = m_raw->adjust_sizes_info_only();
    if (error != LIBRAW_SUCCESS) {
        reason = said("The RAW file cannot be read", error);
        return false;
    }
    m_width = m_raw->imgdata.sizes.iwidth;
    m_height = m_raw->imgdata.sizes.iheight;
    if (m_raw->imgdata.sizes.flip & 4)
        std::swap(m_width, m_height); // told turned all the same
    if (m_width <= 0 || m_height <= 0) {
        reason = "The RAW file cannot be read: it holds no picture.";
        return false;
    }
    return true;
}

FIBITMAP* RawFile::decodePreview(int minWidth, int minHeight)
{
    const libraw_thumbnail_t& declared = m_raw->imgdata.thumbnail;
    // Skipped unread when its directory says it is too small; some formats tell its size only
    // once it is unpacked, and its kind always only then.
    if (declared.twidth > 0 && declared.theight > 0 && (declared.twidth < minWidth || declared.theight < minHeight))
        return nullptr;
    if (m_raw->unpack_thumb() != LIBRAW_SUCCESS ||
        (declared.tformat != LIBRAW_THUMBNAIL_JPEG && declared.tformat != LIBRAW_THUMBNAIL_BITMAP))
        return nullptr;
    int error = 0;
    const Processed preview(m_raw->dcraw_make_mem_thumb(&error), &LibRaw::dcraw_clear_mem);
    if (!preview || error != LIBRAW_SUCCESS)
        return nullptr;
    FIBITMAP* dib = nullptr;
    if (preview->type == LIBRAW_IMAGE_BITMAP) {
        dib = bitmapOf(*preview);
    } else if (preview->type == LIBRAW_IMAGE_JPEG) {
        FIMEMORY* memory = FreeImage_OpenMemory(preview->data, preview->data_size);
        if (!memory)
            return nullptr;
        // libjpeg's smallest scale whose longer side still covers, as for any JPEG.
        int flags = 0;
        const int w = declared.twidth, h = declared.theight;
        if (w > 0 && h > 0) {
            const double factor = std::min(1.0, std::max(double(minWidth) / w, double(minHeight) / h));
            const long long hint = (long long)std::ceil(double(std::max(w, h)) * factor);
            if (hint > 0 && hint < 0x8000)
                flags = int(hint << 16);
        }
        dib = FreeImage_LoadFromMemory(FIF_JPEG, memory, flags);
        FreeImage_CloseMemory(memory);
        if (dib && FreeImage_GetBPP(dib) != 24) {
            FIBITMAP* colour = FreeImage_ConvertTo24Bits(dib);
            FreeImage_Unload(dib);
            dib = colour;
        }
    }
    if (!dib)
        return nullptr;
    const int w = int(FreeImage_GetWidth(dib)), h = int(FreeImage_GetHeight(dib));
    // A preview that crops the frame, is turned, or falls short of what is asked does not serve.
    if (!sameProportions(w, h, m_width, m_height) || w < minWidth || h < minHeight) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    return dib;
}

FIBITMAP* RawFile::decodeWhole(bool half, std::string& reason)
{
    if (!reopen(reason))
        return nullptr;
    libraw_output_params_t& params = m_raw->imgdata.params;
    params.user_flip = 0;
    params.half_size = half ? 1 : 0;
    params.use_camera_wb = 1;
    params.output_color = 1; // sRGB
    params.output_bps = 8;
    // sRGB's own curve: a slope of 12.92 near black, a power of 1/2.4 above.
    params.gamm[0] = 1 / 2.4;
    params.gamm[1] = 12.92;
    int error = m_raw->unpack();
    if (error == LIBRAW_SUCCESS)
        error = m_raw->dcraw_process();
    Processed image(nullptr, &LibRaw::dcraw_clear_mem);
    if (error == LIBRAW_SUCCESS)
        image.reset(m_raw->dcraw_make_mem_image(&error));
    if (error != LIBRAW_SUCCESS || !image || image->type != LIBRAW_IMAGE_BITMAP) {
        reason = said("The RAW picture cannot be decoded", error != LIBRAW_SUCCESS ? error : LIBRAW_UNSPECIFIED_ERROR);
        return nullptr;
    }
    FIBITMAP* dib = bitmapOf(*image);
    if (!dib)
        reason = "The RAW picture cannot be decoded.";
    return dib;
}

FIBITMAP* RawFile::decode(int minWidth, int minHeight, std::string& reason)
{
    if (!m_raw)
        return nullptr;
    if (minWidth > 0 || minHeight > 0) {
        if (FIBITMAP* preview = decodePreview(minWidth, minHeight))
            return preview;
        if (m_file.stopped() != PictureFile::Stop::None)
            return nullptr;
    }
    // Half size puts each block of four sensor pixels into one, without interpolating colours:
    // a quarter of the work and memory.
    const bool half = (minWidth > 0 || minHeight > 0) && minWidth <= m_width / 2 && minHeight <= m_height / 2;
    return decodeWhole(half, reason);
}

} // namespace tavol
