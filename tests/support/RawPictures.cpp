/*
 * Builds DNG files in memory as little-endian TIFF. Small helpers make the entries, a writer
 * appends their out-of-line data and the directories to one buffer, and the header's
 * first-directory offset is patched in at the end. dngBytes lays down 16-bit Bayer samples from
 * the shape's light. It then writes either one directory holding the sensor and camera tags, or a
 * sensor directory reached through SubIFDs from a first directory that carries the camera tags and
 * a flat RGB or JPEG preview. Every directory follows the data it points to, so each offset is
 * known when it is written.
 */
#include "support/RawPictures.h"

#include <FreeImage.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tavol::testing {

namespace {

// One directory entry: its tag, its TIFF type, how many values and their little-endian bytes.
struct Entry {
    uint16_t tag;
    uint16_t type;
    // The count is in values of the type, not in bytes: two shorts give a count of 2.
    uint32_t count;
    std::string bytes;
};

enum Type : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSRational = 10 };

// Appends the low n bytes of value, least significant first, so put(out, 0x0102, 2) adds 02 then
// 01.
void put(std::string& out, uint64_t value, int n)
{
    for (int i = 0; i < n; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

Entry shorts(uint16_t tag, std::vector<unsigned> values)
{
    Entry e{tag, kShort, uint32_t(values.size()), {}};
    for (unsigned v : values)
        put(e.bytes, v, 2);
    return e;
}

Entry longs(uint16_t tag, std::vector<uint32_t> values)
{
    Entry e{tag, kLong, uint32_t(values.size()), {}};
    for (uint32_t v : values)
        put(e.bytes, v, 4);
    return e;
}

Entry bytes(uint16_t tag, std::vector<unsigned> values)
{
    Entry e{tag, kByte, uint32_t(values.size()), {}};
    for (unsigned v : values)
        put(e.bytes, v, 1);
    return e;
}

Entry ascii(uint16_t tag, const std::string& text)
{
    // The count includes the terminating zero, so "Test camera" counts 12.
    return {tag, kAscii, uint32_t(text.size() + 1), text + '\0'};
}

// Fractions with a denominator of 10000.
Entry fractions(uint16_t tag, bool isSigned, std::vector<double> values)
{
    Entry e{tag, isSigned ? kSRational : kRational, uint32_t(values.size()), {}};
    for (double v : values) {
        // Each value becomes a numerator over 10000: 3.2406 gives 32406, and -1.5372 gives -15372,
        // stored as its 32-bit two's complement.
        put(e.bytes, uint32_t(int32_t(std::lround(v * 10000))), 4);
        put(e.bytes, 10000, 4);
    }
    return e;
}

// A little-endian TIFF built forward: data first, each directory after the data it points to.
class Tiff {
public:
    // The header holds the byte order mark II, the magic 42 and four zero bytes for the first
    // directory's offset, which finish fills in.
    Tiff() : m_out("II*\0\0\0\0\0", 8) {}

    uint32_t append(const std::string& data)
    {
        // Pads to an even offset so that data starts on a word boundary.
        if (m_out.size() % 2)
            m_out += '\0';
        const auto at = uint32_t(m_out.size());
        m_out += data;
        return at;
    }
    // Writes a directory (entries in any order); its offset.
    uint32_t directory(std::vector<Entry> entries)
    {
        // TIFF readers expect entries in ascending tag order, and sorting here lets callers list
        // them in any order.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        std::vector<uint32_t> placed;
        for (const Entry& e : entries)
            placed.push_back(e.bytes.size() > 4 ? append(e.bytes) : 0);
        if (m_out.size() % 2)
            m_out += '\0';
        const auto at = uint32_t(m_out.size());
        put(m_out, entries.size(), 2);
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            put(m_out, e.tag, 2);
            put(m_out, e.type, 2);
            put(m_out, e.count, 4);
            if (e.bytes.size() > 4)
                put(m_out, placed[i], 4);
            else
                m_out += e.bytes + std::string(4 - e.bytes.size(), '\0');
        }
        put(m_out, 0, 4); // no next directory
        return at;
    }
    std::string finish(uint32_t first)
    {
        // Works on a copy, so finish leaves the writer unchanged.
        std::string out = m_out;
        for (int i = 0; i < 4; ++i)
            out[size_t(4 + i)] = char((first >> (8 * i)) & 0xFF);
        return out;
    }

private:
    std::string m_out;
};

constexpr uint16_t kNewSubfileType = 254, kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258,
                   kCompression = 259, kPhotometric = 262, kMake = 271, kModel = 272, kStripOffsets = 273,
                   kOrientation = 274, kSamplesPerPixel = 277, kRowsPerStrip = 278, kStripByteCounts = 279,
                   kPlanarConfiguration = 284, kSubIfds = 330, kCfaRepeatPatternDim = 33421, kCfaPattern = 33422,
                   kDngVersion = 50706, kUniqueCameraModel = 50708, kWhiteLevel = 50717, kColorMatrix1 = 50721,
                   kAsShotNeutral = 50728, kCalibrationIlluminant1 = 50778;

// A flat preview as JPEG bytes, made by FreeImage.
std::string jpegPreview(const DngShape& s)
{
    // FreeImage's scan lines run bottom-up, which one flat colour makes irrelevant.
    FIBITMAP* dib = FreeImage_Allocate(s.previewWidth, s.previewHeight, 24);
    for (int y = 0; y < s.previewHeight; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < s.previewWidth; ++x) {
            line[x * 3 + FI_RGBA_RED] = s.previewRed;
            line[x * 3 + FI_RGBA_GREEN] = s.previewGreen;
            line[x * 3 + FI_RGBA_BLUE] = s.previewBlue;
        }
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    if (!FreeImage_SaveToMemory(FIF_JPEG, dib, memory, JPEG_QUALITYSUPERB))
        std::abort(); // a fixture that cannot be made makes every check after it meaningless
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    // The bytes are copied out before CloseMemory, which frees the buffer that AcquireMemory
    // points into.
    std::string jpeg(reinterpret_cast<const char*>(data), size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return jpeg;
}

} // namespace

std::string dngBytes(const DngShape& s)
{
    Tiff tiff;
    // The sensor: red, green / green, blue in each 2 x 2 block, full scale 65535.
    std::string data;
    data.reserve(size_t(s.width) * size_t(s.height) * 2);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const Light l = s.light(x, y);
            // Pixels in an even row and even column are red, those in an odd row and odd column
            // blue, and the rest green, matching CFA pattern 0,1,1,2. So (0,0) is red, (1,0) and
            // (0,1) are green, and (1,1) is blue.
            const double v = y % 2 == 0 ? (x % 2 == 0 ? l.red : l.green) : (x % 2 == 0 ? l.green : l.blue);
            // Light is clamped to 0..1 and scaled to 16 bits, so 0.5 gives lround(32767.5) =
            // 32768.
            put(data, uint64_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535)), 2);
        }
    const uint32_t pixels = tiff.append(data);
    // Only the declared size can differ. The strip byte count still measures the data as written,
    // so a 64 x 48 sensor declared as 100 x 48 keeps 6144 bytes.
    const uint32_t w = uint32_t(s.declaredWidth > 0 ? s.declaredWidth : s.width);
    const uint32_t h = uint32_t(s.declaredHeight > 0 ? s.declaredHeight : s.height);
    std::vector<Entry> sensor = {longs(kNewSubfileType, {0}),
                                 longs(kImageWidth, {w}),
                                 longs(kImageLength, {h}),
                                 shorts(kBitsPerSample, {16}),
                                 shorts(kCompression, {1}),
                                 shorts(kPhotometric, {32803}), // colour filter array
                                 longs(kStripOffsets, {pixels}),
                                 shorts(kSamplesPerPixel, {1}),
                                 longs(kRowsPerStrip, {h}),
                                 longs(kStripByteCounts, {uint32_t(data.size())}),
                                 shorts(kPlanarConfiguration, {1}),
                                 shorts(kCfaRepeatPatternDim, {2, 2}),
                                 bytes(kCfaPattern, {0, 1, 1, 2}),
                                 longs(kWhiteLevel, {65535})};
    // The camera's colours are linear sRGB: its matrix from XYZ is sRGB's, under D65, and it saw
    // grey as grey.
    std::vector<Entry> camera = {bytes(kDngVersion, {1, 4, 0, 0}),
                                 ascii(kMake, "Tavol"),
                                 ascii(kModel, "Test camera"),
                                 ascii(kUniqueCameraModel, "Tavol Test camera"),
                                 shorts(kOrientation, {unsigned(s.orientation)}),
                                 fractions(kColorMatrix1, true,
                                           {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570}),
                                 fractions(kAsShotNeutral, false, {1, 1, 1}),
                                 shorts(kCalibrationIlluminant1, {21})};
    // Without a preview the camera tags join the sensor's directory, which becomes the first.
    if (s.preview == DngShape::Preview::None) {
        sensor.insert(sensor.end(), camera.begin(), camera.end());
        return tiff.finish(tiff.directory(sensor));
    }
    // The sensor directory is written first so that its offset exists for the first directory's
    // SubIFDs entry.
    const uint32_t sensorAt = tiff.directory(sensor);
    std::vector<Entry> first = camera;
    // NewSubfileType 1 marks this first directory as the reduced-resolution image.
    first.push_back(longs(kNewSubfileType, {1}));
    first.push_back(longs(kImageWidth, {uint32_t(s.previewWidth)}));
    first.push_back(longs(kImageLength, {uint32_t(s.previewHeight)}));
    first.push_back(shorts(kSamplesPerPixel, {3}));
    first.push_back(shorts(kPlanarConfiguration, {1}));
    first.push_back(longs(kRowsPerStrip, {uint32_t(s.previewHeight)}));
    first.push_back(longs(kSubIfds, {sensorAt}));
    std::string preview;
    if (s.preview == DngShape::Preview::Jpeg) {
        preview = jpegPreview(s);
        first.push_back(shorts(kBitsPerSample, {8, 8, 8}));
        first.push_back(shorts(kCompression, {7}));
        first.push_back(shorts(kPhotometric, {6}));
    } else {
        // The uncompressed preview takes three bytes per pixel, so 32 x 24 gives 2304 bytes.
        for (int i = 0; i < s.previewWidth * s.previewHeight; ++i)
            preview += {char(s.previewRed), char(s.previewGreen), char(s.previewBlue)};
        first.push_back(shorts(kBitsPerSample, {8, 8, 8}));
        first.push_back(shorts(kCompression, {1}));
        first.push_back(shorts(kPhotometric, {2}));
    }
    // The preview is appended before its directory, so the offset recorded here is final.
    first.push_back(longs(kStripOffsets, {tiff.append(preview)}));
    first.push_back(longs(kStripByteCounts, {uint32_t(preview.size())}));
    return tiff.finish(tiff.directory(first));
}

} // namespace tavol::testing
