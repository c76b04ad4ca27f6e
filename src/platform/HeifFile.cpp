/*
 * Adapts libheif to a PictureFile and converts its decoded primary picture into a FreeImage
 * bitmap. The reader callbacks route every libheif read, seek and size question through the
 * PictureFile's own I/O, with the PictureFile passed as libheif's user data. open must succeed
 * before iccProfile, codedColour or decode give anything, since each checks the handle it sets.
 * decode asks libheif for interleaved 8-bit RGB or RGBA and hands the plane to copyReduced, which
 * shrinks it by averaging while writing FreeImage's bottom-up rows.
 */
#include "platform/HeifFile.h"

#include "platform/PictureFile.h"

#include <FreeImage.h>
#include <algorithm>
#include <cstdint>
#include <libheif/heif.h>
#include <vector>

namespace tavol {

namespace {

// libheif reads through the file's own reading, so that a cancelled or overlong decode stops at
// its next read as any other picture's does.
int64_t position(void* file)
{
    auto& f = *static_cast<PictureFile*>(file);
    return f.io()->tell_proc(f.handle());
}

int read(void* data, size_t size, void* file)
{
    auto& f = *static_cast<PictureFile*>(file);
    if (size == 0)
        return 0;
    // FreeImage's read_proc takes an unsigned count, so a larger request cannot be passed and
    // fails.
    if (size > 0xFFFFFFFFu)
        return -1;
    // libheif expects 0 for a full read; a short read is a failure.
    return f.io()->read_proc(data, 1, unsigned(size), f.handle()) == size ? 0 : -1;
}

int seek(int64_t to, void* file)
{
    auto& f = *static_cast<PictureFile*>(file);
    return f.io()->seek_proc(f.handle(), long(to), SEEK_SET);
}

heif_reader_grow_status waitForSize(int64_t size, void* file)
{
    // The file's whole size is already known, so a request is answered at once: reached, or beyond
    // its end.
    return size <= static_cast<PictureFile*>(file)->size() ? heif_reader_grow_status_size_reached
                                                            : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader kReader = {1, &position, &read, &seek, &waitForSize};

void releaseContext(heif_context* context)
{
    heif_context_free(context);
}

void releaseHandle(const heif_image_handle* handle)
{
    heif_image_handle_release(handle);
}

// Copies rows of interleaved 8-bit RGB(A) into a FreeImage bitmap, averaging blocks of
// reduce x reduce pixels (fewer at the right and bottom edges). The channel count is a constant
// of each instance, so the inner loops unroll: this runs over every decoded pixel.
template <int channels>
void copyReduced(const uint8_t* plane, int stride, int w, int h, int reduce, FIBITMAP* dib)
{
    const int outW = int(FreeImage_GetWidth(dib)), outH = int(FreeImage_GetHeight(dib));
    constexpr int kOrder[4] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE, FI_RGBA_ALPHA};
    if (reduce == 1) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* in = plane + ptrdiff_t(y) * stride;
            // FreeImage rows run bottom-up, so picture row y goes to scan line h - 1 - y; kOrder
            // puts each channel where the bitmap's masks expect it.
            BYTE* out = FreeImage_GetScanLine(dib, h - 1 - y);
            for (int x = 0; x < w; ++x, in += channels, out += channels)
                for (int c = 0; c < channels; ++c)
                    out[kOrder[c]] = in[c];
        }
        return;
    }
    std::vector<uint32_t> sums(size_t(outW) * size_t(channels));
    for (int oy = 0; oy < outH; ++oy) {
        std::fill(sums.begin(), sums.end(), 0u);
        // The last output row may take fewer than reduce input rows: with h 5 and reduce 2, output
        // row 2 reads row 4 only.
        const int y0 = oy * reduce, y1 = std::min(h, y0 + reduce);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* in = plane + ptrdiff_t(y) * stride;
            uint32_t* sum = sums.data();
            for (int ox = 0; ox < outW; ++ox, sum += channels) {
                const int x1 = std::min(w, (ox + 1) * reduce);
                // The x ranges of consecutive output columns are adjacent, so in walks the input
                // row once without being reset.
                for (int x = ox * reduce; x < x1; ++x, in += channels)
                    for (int c = 0; c < channels; ++c)
                        sum[c] += in[c];
            }
        }
        BYTE* out = FreeImage_GetScanLine(dib, outH - 1 - oy);
        const uint32_t* sum = sums.data();
        for (int ox = 0; ox < outW; ++ox, sum += channels, out += channels) {
            // count is the number of pixels actually summed; with w 5 and reduce 2, column 2
            // covers x 4 alone, so a two-row block divides by 2, rounding to nearest by adding
            // half the count.
            const uint32_t count = uint32_t(y1 - y0) * uint32_t(std::min(w, (ox + 1) * reduce) - ox * reduce);
            for (int c = 0; c < channels; ++c)
                out[kOrder[c]] = BYTE((sum[c] + count / 2) / count);
        }
    }
}

} // namespace

bool HeifFile::looksLikeHeif(const PictureFile& file)
{
    uint8_t start[32] = {};
    const size_t got = file.readAt(0, start, sizeof start);
    // heif_check_filetype is given at least 12 bytes; a shorter file is not taken as HEIF.
    return got >= 12 && heif_check_filetype(start, int(got)) == heif_filetype_yes_supported;
}

HeifFile::HeifFile(PictureFile& file) : m_file(file), m_context(nullptr, &releaseContext), m_handle(nullptr, &releaseHandle)
{
}

HeifFile::~HeifFile() = default;

bool HeifFile::open(std::string& reason)
{
    m_context.reset(heif_context_alloc());
    if (!m_context) {
        reason = "The HEIF file cannot be read.";
        return false;
    }
    // Rewound so that libheif's reads begin at the file's first byte, whatever was read before.
    m_file.rewind();
    heif_error error = heif_context_read_from_reader(m_context.get(), &kReader, &m_file, nullptr);
    heif_image_handle* handle = nullptr;
    if (error.code == heif_error_Ok)
        error = heif_context_get_primary_image_handle(m_context.get(), &handle);
    // Reset even on failure, so a handle from an earlier open does not outlive this one.
    m_handle.reset(handle);
    if (error.code != heif_error_Ok || !m_handle) {
        reason = std::string("The HEIF file cannot be read: ") + (error.message ? error.message : "") + ".";
        return false;
    }
    m_width = heif_image_handle_get_width(m_handle.get());
    m_height = heif_image_handle_get_height(m_handle.get());
    return true;
}

std::string HeifFile::iccProfile() const
{
    if (!m_handle)
        return {};
    const size_t size = heif_image_handle_get_raw_color_profile_size(m_handle.get());
    if (size == 0)
        return {};
    std::string bytes(size, '\0');
    if (heif_image_handle_get_raw_color_profile(m_handle.get(), bytes.data()).code != heif_error_Ok)
        return {};
    return bytes;
}

bool HeifFile::codedColour(int& primaries, int& transfer) const
{
    heif_color_profile_nclx* nclx = nullptr;
    if (!m_handle || heif_image_handle_get_nclx_color_profile(m_handle.get(), &nclx).code != heif_error_Ok || !nclx)
        return false;
    primaries = int(nclx->color_primaries);
    transfer = int(nclx->transfer_characteristics);
    heif_nclx_color_profile_free(nclx);
    return true;
}

FIBITMAP* HeifFile::decode(int reduce, std::string& reason)
{
    if (!m_handle)
        return nullptr;
    // A zero or negative reduce counts as 1.
    reduce = std::max(1, reduce);
    const bool alpha = heif_image_handle_has_alpha_channel(m_handle.get()) != 0;
    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(heif_decoding_options_alloc(),
                                                                                   &heif_decoding_options_free);
    // convert_hdr_to_8bit exists only from options version 2; with older options, libheif's
    // defaults apply and other depths are refused below.
    if (options && options->version >= 2)
        options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    const heif_error error =
        heif_decode_image(m_handle.get(), &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    const std::unique_ptr<heif_image, void (*)(const heif_image*)> image(decoded, &heif_image_release);
    if (error.code != heif_error_Ok || !image) {
        reason = std::string("The HEIF picture cannot be decoded: ") + (error.message ? error.message : "") + ".";
        return nullptr;
    }
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    // Only 8 bits a channel is copied; any other depth is refused with a reason.
    if (!plane || w <= 0 || h <= 0 || heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8) {
        reason = "The HEIF picture cannot be decoded.";
        return nullptr;
    }
    const int channels = alpha ? 4 : 3;
    // The output size rounds up, so partial blocks at the edges still get a pixel: 5 by 3 with
    // reduce 2 gives 3 by 2.
    FIBITMAP* dib = FreeImage_Allocate((w + reduce - 1) / reduce, (h + reduce - 1) / reduce, channels * 8,
                                       FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!dib)
        return nullptr;
    if (alpha)
        copyReduced<4>(plane, stride, w, h, reduce, dib);
    else
        copyReduced<3>(plane, stride, w, h, reduce, dib);
    return dib;
}

} // namespace tavol
