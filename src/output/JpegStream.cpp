#include "output/JpegStream.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace tavol {

namespace {

// What FreeImage gives libjpeg when it saves with its default options.
constexpr int kQuality = 75;

// Rows handed to the library per call.
constexpr int kRowsPerCall = 64;

// libjpeg reports a failure by calling error_exit, which must not return: it jumps back to the
// call into the library that failed, with the library's message kept.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->text);
    std::longjmp(error->jump, 1);
}

// Warnings stay in the manager instead of reaching the terminal; the last one is kept.
void keepMessage(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->text);
}

// The file in one block of memory that grows as the library fills it; the block is the encoder's,
// whatever happens to the library's state.
struct Destination {
    jpeg_destination_mgr pub;
    unsigned char* data = nullptr;
    size_t capacity = 0;
    size_t used = 0;
    size_t firstCapacity = 0;
};

void startDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->data = static_cast<unsigned char*>(std::malloc(dest->firstCapacity));
    if (!dest->data)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->capacity = dest->firstCapacity;
    dest->pub.next_output_byte = dest->data;
    dest->pub.free_in_buffer = dest->capacity;
}

// Called when the whole block is full.
boolean growDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    const size_t larger = dest->capacity * 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(dest->data, larger));
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    dest->data = grown;
    dest->pub.next_output_byte = grown + dest->capacity;
    dest->pub.free_in_buffer = larger - dest->capacity;
    dest->capacity = larger;
    return TRUE;
}

void endDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->used = dest->capacity - dest->pub.free_in_buffer;
}

} // namespace

struct JpegStream::Encoder {
    jpeg_compress_struct cinfo{};
    ErrorManager error;
    Destination destination;
    bool created = false;
    bool finished = false;
#ifndef JCS_EXTENSIONS
    std::vector<JSAMPLE> rgb; // one row of R, G, B for a library that reads no other order
#endif

    ~Encoder()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
        std::free(destination.data);
    }
};

JpegStream::JpegStream(int width, int height, unsigned dotsPerMetreX, unsigned dotsPerMetreY)
    : m_encoder(std::make_unique<Encoder>())
{
    Encoder& e = *m_encoder;
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
        m_failure = "A JPEG file holds at most " + std::to_string(JPEG_MAX_DIMENSION) + " pixels a side.";
        return;
    }
    e.cinfo.err = jpeg_std_error(&e.error.pub);
    e.error.pub.error_exit = errorExit;
    e.error.pub.output_message = keepMessage;
    if (setjmp(e.error.jump)) {
        m_failure = e.error.text;
        return;
    }
    jpeg_create_compress(&e.cinfo);
    e.created = true;
    e.destination.pub.init_destination = startDestination;
    e.destination.pub.empty_output_buffer = growDestination;
    e.destination.pub.term_destination = endDestination;
    // About what a photographic page takes at this quality, so that it seldom grows.
    e.destination.firstCapacity = std::max<size_t>(size_t(1) << 16, size_t(width) * size_t(height) / 8);
    e.cinfo.dest = &e.destination.pub;
    e.cinfo.image_width = JDIMENSION(width);
    e.cinfo.image_height = JDIMENSION(height);
#ifdef JCS_EXTENSIONS
    // The page's own pixels: 32 bits, B G R X in memory on a little-endian machine.
    e.cinfo.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    e.cinfo.input_components = 4;
#else
    e.cinfo.in_color_space = JCS_RGB;
    e.cinfo.input_components = 3;
    e.rgb.resize(size_t(width) * 3);
#endif
    jpeg_set_defaults(&e.cinfo);
    // As FreeImage turns its bitmaps' dots per metre into the JFIF header's dots per inch.
    e.cinfo.X_density = UINT16(int(0.5 + 0.0254 * dotsPerMetreX));
    e.cinfo.Y_density = UINT16(int(0.5 + 0.0254 * dotsPerMetreY));
    e.cinfo.density_unit = 1;
    jpeg_set_quality(&e.cinfo, kQuality, TRUE);
    jpeg_start_compress(&e.cinfo, TRUE);
}

JpegStream::~JpegStream() = default;

int JpegStream::rowsWritten() const
{
    return m_encoder && m_encoder->created ? int(m_encoder->cinfo.next_scanline) : 0;
}

bool JpegStream::write(const QImage& page, int endRow)
{
    if (failed())
        return false;
    Encoder& e = *m_encoder;
    if (e.finished)
        return true;
    if (page.format() != QImage::Format_RGB32 || page.width() != int(e.cinfo.image_width) ||
        page.height() != int(e.cinfo.image_height)) {
        m_failure = "The page to encode is not the one the file was started for.";
        return false;
    }
    const volatile int last = std::min(endRow, page.height()); // volatile: kept across the library's jump
    if (setjmp(e.error.jump)) {
        m_failure = e.error.text;
        return false;
    }
    while (int(e.cinfo.next_scanline) < last) {
        const int first = int(e.cinfo.next_scanline);
#ifdef JCS_EXTENSIONS
        JSAMPROW rows[kRowsPerCall];
        const int count = std::min(kRowsPerCall, last - first);
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(page.constScanLine(first + i)); // only read
        jpeg_write_scanlines(&e.cinfo, rows, JDIMENSION(count));
#else
        const QRgb* in = reinterpret_cast<const QRgb*>(page.constScanLine(first));
        for (int x = 0; x < page.width(); ++x) {
            e.rgb[size_t(x) * 3] = JSAMPLE(qRed(in[x]));
            e.rgb[size_t(x) * 3 + 1] = JSAMPLE(qGreen(in[x]));
            e.rgb[size_t(x) * 3 + 2] = JSAMPLE(qBlue(in[x]));
        }
        JSAMPROW row = e.rgb.data();
        jpeg_write_scanlines(&e.cinfo, &row, 1);
#endif
    }
    return true;
}

bool JpegStream::finish(const QImage& page)
{
    if (!write(page, page.height()))
        return false;
    Encoder& e = *m_encoder;
    if (e.finished)
        return true;
    if (setjmp(e.error.jump)) {
        m_failure = e.error.text;
        return false;
    }
    jpeg_finish_compress(&e.cinfo);
    e.finished = true;
    return true;
}

const unsigned char* JpegStream::data() const
{
    return m_encoder && m_encoder->finished ? m_encoder->destination.data : nullptr;
}

size_t JpegStream::size() const
{
    return m_encoder && m_encoder->finished ? m_encoder->destination.used : 0;
}

} // namespace tavol
