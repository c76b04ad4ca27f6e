#include "model/PictureLoader.h"

#include "model/PictureHeader.h"
#include "platform/ColourConversion.h"
#include "platform/FreeImageMessages.h"
#include "platform/HeifFile.h"
#include "platform/MessageService.h"
#include "platform/PhotoMetadata.h"
#include "platform/PictureFile.h"
#include "platform/RawFile.h"

#include <FreeImagePlus.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

namespace tavol {

namespace {

// Phones and cameras store upright photos sideways with an orientation tag (a RAW file with its
// camera's turn); only JPEGs and RAW files are read upright.
bool hasOrientationTag(int fif)
{
    return fif == FIF_JPEG || fif == PictureLoader::kRawFormat;
}

bool turnsUpright(int fif, PictureLoader::Orientation orientation)
{
    return hasOrientationTag(fif) && orientation == PictureLoader::Orientation::Upright;
}

// The EXIF orientation of a loaded bitmap or header, 1 (as stored) when it has none.
int orientationTag(FIBITMAP* withMetadata)
{
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, withMetadata, "Orientation", &tag) || !tag)
        return 1;
    if (FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1)
        return 1;
    return *static_cast<const unsigned short*>(FreeImage_GetTagValue(tag));
}

// Orientations 5 to 8 swap width and height.
bool swapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Whether a float colour picture holds a value above 1: true high dynamic range, which tone
// mapping brings into view. Pictures within 0 to 1 already say what they show.
bool exceedsOne(FIBITMAP* dib)
{
    const bool alpha = FreeImage_GetImageType(dib) == FIT_RGBAF;
    const unsigned channels = alpha ? 4 : 3;
    const unsigned w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib);
    for (unsigned y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const float*>(FreeImage_GetScanLine(dib, int(y)));
        for (unsigned x = 0; x < w; ++x)
            for (unsigned c = 0; c < 3; ++c) // alpha is coverage, not light
                if (row[x * channels + c] > 1.0f)
                    return true;
    }
    return false;
}

// A float colour picture of values within 0 to 1 as 8 bits per channel, each value as it is
// (clamped, rounded): 24 bits, or 32 with its alpha.
FIBITMAP* floatColourToEightBits(FIBITMAP* dib)
{
    const bool alpha = FreeImage_GetImageType(dib) == FIT_RGBAF;
    const unsigned channels = alpha ? 4 : 3;
    const unsigned w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib);
    FIBITMAP* out = FreeImage_Allocate(int(w), int(h), alpha ? 32 : 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                       FI_RGBA_BLUE_MASK);
    if (!out)
        return nullptr;
    const auto byte = [](float v) {
        if (!(v > 0.0f)) // NaN too
            return BYTE(0);
        return v >= 1.0f ? BYTE(255) : BYTE(v * 255.0f + 0.5f);
    };
    const unsigned step = alpha ? 4 : 3;
    for (unsigned y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const float*>(FreeImage_GetScanLine(dib, int(y)));
        BYTE* to = FreeImage_GetScanLine(out, int(y));
        for (unsigned x = 0; x < w; ++x, in += channels, to += step) {
            to[FI_RGBA_RED] = byte(in[0]);
            to[FI_RGBA_GREEN] = byte(in[1]);
            to[FI_RGBA_BLUE] = byte(in[2]);
            if (alpha)
                to[FI_RGBA_ALPHA] = byte(in[3]);
        }
    }
    return out;
}

// A bitmap owned until it is handed over.
using Bitmap = std::unique_ptr<FIBITMAP, void(DLL_CALLCONV*)(FIBITMAP*)>;

// The format of an open file: its content first (a HEIF file is kHeifFormat), then its name.
// A camera's RAW file is kRawFormat: found by content when the picture library knows it, or when
// it is a TIFF with a DNG's tag; a TIFF or a file of unknown content named like a RAW file is one
// too (many cameras' RAW files begin as a TIFF does), and LibRaw decides.
int openFormat(PictureFile& file, const std::string& path, const std::atomic<bool>* cancel)
{
    file.limit(cancel, PictureLoader::kDecodeFloorSeconds);
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(file.io(), file.handle(), 0);
    file.rewind();
    if (fif == FIF_UNKNOWN && HeifFile::looksLikeHeif(file))
        return PictureLoader::kHeifFormat;
    if (fif == FIF_RAW || (fif == FIF_TIFF && RawFile::looksLikeDng(file)) ||
        ((fif == FIF_TIFF || fif == FIF_UNKNOWN) && RawFile::hasRawName(path)))
        return PictureLoader::kRawFormat;
    if (fif == FIF_UNKNOWN)
        fif = FreeImage_GetFIFFromFilename(path.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
        return FIF_UNKNOWN;
    return fif;
}

// Why reads of the file were stopped, empty when they were not.
std::string stopReason(const PictureFile& file)
{
    switch (file.stopped()) {
    case PictureFile::Stop::Cancelled: return PictureLoader::kCancelled;
    case PictureFile::Stop::TookTooLong: return PictureLoader::kTookTooLong;
    default: return {};
    }
}

// Whether a decoder of the file's own opened it; when it did not because the file's reads were
// stopped, that is the reason, whatever the decoder made of the file's end.
bool opened(bool ok, const PictureFile& file, std::string& reason)
{
    if (!ok && file.stopped() != PictureFile::Stop::None)
        reason = stopReason(file);
    return ok;
}

// What is known of a picture before its pixels are decoded.
struct Header {
    int fif = FIF_UNKNOWN; // a FreeImage format, kHeifFormat or kRawFormat
    long long width = 0, height = 0;
    int orientation = 1; // EXIF, JPEG and RAW only
    int planes = 1;      // 32-bit planes of the picture's size the decoded picture takes
    long long decoded = 0; // pixels decoded, when more than width x height (a HEIF grid)
    std::unique_ptr<HeifFile> heif; // a HEIF file, opened: its pixels are read from it
    std::unique_ptr<RawFile> raw;   // a RAW file, opened: the same
};

// LibRaw's full decode of a sensor's pixels (demosaicing, colour, curve) takes about ten times as
// long as a JPEG decode of as many pixels (24 megapixels on one core: 14 s against 1.4 s); it is
// allowed twice that, so that no real photo is cut off, and still no file runs for ever.
constexpr long long kRawDecodeCost = 20;

// While a HEIF picture is decoded, libheif holds its coded planes and its RGB picture beside the
// bitmap made of it.
constexpr int kHeifPlanes = 3;

// Opens nothing: reads the format and the size of an open file, from the format's own header
// where FreeImage cannot read it without the pixels. False, with reason set when there is one
// worth telling, when the file is no readable picture or one too large.
bool readHeader(PictureFile& file, const std::string& path, const std::atomic<bool>* cancel, Header& header,
                std::string& reason)
{
    if (file.status() == PictureFile::Status::NotRegular) {
        reason = PictureLoader::kNotRegular;
        return false;
    }
    if (!file.isOpen())
        return false; // a missing file says so by its name alone
    header.fif = openFormat(file, path, cancel);
    if (header.fif == FIF_UNKNOWN) {
        reason = stopReason(file);
        return false;
    }
    const auto source = [&file](long long offset, void* to, size_t n) { return file.readAt(offset, to, n); };
    bool cutShort = false;
    if (header.fif == PictureLoader::kHeifFormat) {
        header.heif = std::make_unique<HeifFile>(file);
        if (!opened(header.heif->open(reason), file, reason))
            return false;
        header.width = header.heif->width();
        header.height = header.heif->height();
        header.planes = kHeifPlanes;
        // A grid is decoded at its own size, tile by tile, whatever size the file declares for
        // the picture; its decoder works in threads of its own, out of reach of the time
        // allowance, so the work is bounded before it starts: the tiles' count and pixels.
        PictureHeader::HeifGrid grid;
        switch (PictureHeader::heifGrid(source, file.size(), grid)) {
        case PictureHeader::Outcome::Known:
            if (grid.tiles > PictureLoader::kMaxTiles) {
                reason = PictureLoader::kTooManyTiles;
                return false;
            }
            header.decoded = std::max(grid.pixels, grid.tilePixels);
            break;
        case PictureHeader::Outcome::NotHandled: break;
        default: reason = PictureLoader::kBadHeader; return false;
        }
    } else if (header.fif == PictureLoader::kRawFormat) {
        header.raw = std::make_unique<RawFile>(file);
        if (!opened(header.raw->open(reason), file, reason))
            return false;
        header.width = header.raw->width();
        header.height = header.raw->height();
        header.orientation = header.raw->orientation();
    } else {
        switch (PictureHeader::sizeOf(header.fif, source, file.size(), header.width, header.height, &header.planes)) {
        case PictureHeader::Outcome::Known: break;
        case PictureHeader::Outcome::CutShort: cutShort = true; break;
        case PictureHeader::Outcome::Malformed: reason = PictureLoader::kBadHeader; return false;
        case PictureHeader::Outcome::Unknowable: reason = PictureLoader::kSizeUnknowable; return false;
        case PictureHeader::Outcome::NotHandled: {
            if (!FreeImage_FIFSupportsNoPixels(FREE_IMAGE_FORMAT(header.fif))) {
                reason = PictureLoader::kSizeUnknowable;
                return false;
            }
            file.limit(cancel, PictureLoader::kDecodeFloorSeconds);
            fipImage read;
            read = FreeImage_LoadFromHandle(FREE_IMAGE_FORMAT(header.fif), file.io(), file.handle(), FIF_LOAD_NOPIXELS);
            file.rewind();
            if (!read.isValid()) {
                reason = stopReason(file);
                return false;
            }
            header.width = read.getWidth();
            header.height = read.getHeight();
            // 16 bits a channel and floats take more than 32 bits a pixel: the limit counts bytes.
            header.planes = std::max(1, int((read.getBitsPerPixel() + 31) / 32));
            if (header.fif == FIF_JPEG)
                header.orientation = orientationTag(read);
            break;
        }
        }
    }
    if (header.width <= 0 || header.height <= 0) {
        reason = PictureLoader::kBadHeader;
        return false;
    }
    // What the limit's 1 GiB holds: 2^28 pixels of 32 bits, fewer when the decoder keeps a plane
    // of 32 bits for each component.
    if (std::max(header.width * header.height, header.decoded) * header.planes > PictureLoader::kMaxPixels) {
        reason = PictureLoader::kTooLarge;
        return false;
    }
    if (cutShort) {
        reason = PictureLoader::kCutShort;
        return false;
    }
    return true;
}

// FreeImage says so when a bitmap cannot be allocated; the size was checked, so it is memory.
bool saysOutOfMemory(const std::string& said)
{
    std::string lower = said;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("allocation failed") != std::string::npos || lower.find("memory") != std::string::npos;
}

std::atomic<PictureLoader::ColourNote> g_colourNote{nullptr};

void noteColour(const std::string& path, const std::string& problem)
{
    if (const PictureLoader::ColourNote note = g_colourNote.load())
        note(path, problem);
}

// Whether a bitmap's EXIF block marks it Adobe RGB: the interoperability index "R03" of the
// design rule for camera files (its colour space tag then says uncalibrated).
bool exifSaysAdobeRgb(FIBITMAP* dib)
{
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_INTEROP, dib, "InteroperabilityIndex", &tag) || !tag)
        return false;
    const auto* value = static_cast<const char*>(FreeImage_GetTagValue(tag));
    return value && FreeImage_GetTagLength(tag) >= 3 && std::strncmp(value, "R03", 3) == 0;
}

// The conversion into sRGB of a picture just decoded, from what its file says of its colours;
// null when it is sRGB already or its profile cannot be used (told to the note).
PictureLoader::ColourLater sourceColour(const Header& header, PictureFile& file, FIBITMAP* dib, const std::string& path)
{
    std::string icc, problem;
    PictureLoader::ColourLater conversion;
    int primaries = 0, transfer = 0;
    bool pngProfileBroken = false, embedded = false;
    if (header.heif) {
        icc = header.heif->iccProfile();
    } else if (FIICCPROFILE* profile = FreeImage_GetICCProfile(dib); profile && profile->data && profile->size > 0) {
        // Taken where it lies: a profile of any size is refused before it is copied.
        conversion = ColourConversion::toSrgb(profile->data, size_t(profile->size), problem);
        embedded = true;
    } else if (header.fif == FIF_PNG) {
        // FreeImage as built here drops a PNG's profile: it is read from the file's chunks.
        icc = PictureHeader::pngProfile([&file](long long offset, void* to, size_t n) { return file.readAt(offset, to, n); },
                                        &pngProfileBroken);
    }
    if (pngProfileBroken)
        problem = "it is not an ICC profile that can be read";
    else if (!icc.empty())
        conversion = ColourConversion::toSrgb(icc.data(), icc.size(), problem);
    else if (!embedded && header.heif && header.heif->codedColour(primaries, transfer))
        conversion = ColourConversion::toSrgbFromCoded(primaries, transfer, problem);
    else if (!embedded && !header.heif && exifSaysAdobeRgb(dib))
        conversion = ColourConversion::adobeRgbToSrgb();
    if (!problem.empty())
        noteColour(path, problem);
    if (conversion && conversion->identity())
        return nullptr;
    return conversion;
}

// The largest reduction, up to a block of 32 x 32 pixels, that still covers minWidth x minHeight.
int heifReduction(long long w, long long h, int minWidth, int minHeight)
{
    if (minWidth <= 0 && minHeight <= 0)
        return 1;
    int reduce = 1;
    while (reduce < 32 && (w + reduce) / (reduce + 1) >= minWidth && (h + reduce) / (reduce + 1) >= minHeight)
        ++reduce;
    return reduce;
}

} // namespace

double PictureLoader::decodeSeconds(long long pixels)
{
    return kDecodeFloorSeconds + kDecodeSecondsPer100Megapixels * double(std::max(0LL, pixels)) / 1e8;
}

int PictureLoader::quarterTurnsForTag(int orientation)
{
    switch (orientation) {
    case 3:
    case 4: return 2;
    case 5:
    case 8: return 1;
    case 6:
    case 7: return 3;
    default: return 0;
    }
}

FIBITMAP* PictureLoader::toEightBitsPerChannel(FIBITMAP* dib)
{
    if (!dib)
        return nullptr;
    switch (FreeImage_GetImageType(dib)) {
    case FIT_BITMAP: return FreeImage_Clone(dib);
    case FIT_UINT16:
    case FIT_INT16:
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_FLOAT:
    case FIT_DOUBLE:
    case FIT_COMPLEX: return FreeImage_ConvertToStandardType(dib, TRUE);
    case FIT_RGB16: return FreeImage_ConvertTo24Bits(dib);
    case FIT_RGBA16: return FreeImage_ConvertTo32Bits(dib);
    case FIT_RGBF:
        if (!exceedsOne(dib))
            return floatColourToEightBits(dib);
        return FreeImage_ToneMapping(dib, FITMO_DRAGO03, 0, 0);
    case FIT_RGBAF: {
        if (!exceedsOne(dib))
            return floatColourToEightBits(dib);
        // Tone mapping takes no alpha: the colour goes through it, the transparency is lost.
        FIBITMAP* rgb = FreeImage_ConvertToRGBF(dib);
        FIBITMAP* mapped = rgb ? FreeImage_ToneMapping(rgb, FITMO_DRAGO03, 0, 0) : nullptr;
        FreeImage_Unload(rgb);
        return mapped;
    }
    default: return nullptr;
    }
}

namespace {

// Whether load can read pictures of a format at all: the library reads it, and its size can be
// known from the header (load refuses a format whose size only decoding tells).
bool sizeKnowable(FREE_IMAGE_FORMAT fif)
{
    const auto nothing = [](long long, void*, size_t) { return size_t(0); };
    long long width = 0, height = 0;
    switch (PictureHeader::sizeOf(fif, nothing, 0, width, height)) {
    case PictureHeader::Outcome::Unknowable: return false;
    case PictureHeader::Outcome::NotHandled: return FreeImage_FIFSupportsNoPixels(fif) != FALSE;
    default: return true;
    }
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

const std::vector<std::string>& PictureLoader::readableExtensions()
{
    static const std::vector<std::string> extensions = [] {
        // HEIF read through libheif, RAW through LibRaw, not the picture library.
        std::set<std::string> found{"heic", "heif"};
        found.insert(RawFile::extensions().begin(), RawFile::extensions().end());
        for (int i = 0; i < FreeImage_GetFIFCount(); ++i) {
            const auto fif = FREE_IMAGE_FORMAT(i);
            const char* list = FreeImage_GetFIFExtensionList(fif);
            if (!list || !FreeImage_FIFSupportsReading(fif) || !sizeKnowable(fif))
                continue;
            std::string extension;
            for (const char* c = list;; ++c) {
                if (*c == ',' || *c == '\0') {
                    if (!extension.empty())
                        found.insert(extension);
                    extension.clear();
                    if (*c == '\0')
                        break;
                } else if (*c != ' ') {
                    extension += lowerAscii(*c);
                }
            }
        }
        return std::vector<std::string>(found.begin(), found.end());
    }();
    return extensions;
}

bool PictureLoader::hasReadableExtension(const std::string& fileName)
{
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot + 1 >= fileName.size())
        return false;
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), lowerAscii);
    const std::vector<std::string>& known = readableExtensions();
    return std::binary_search(known.begin(), known.end(), extension);
}

int PictureLoader::formatOf(const std::string& path)
{
    const FreeImageMessages quiet;
    PictureFile file(path);
    if (!file.isOpen())
        return FIF_UNKNOWN;
    return openFormat(file, path, nullptr);
}

void PictureLoader::setColourNote(ColourNote note)
{
    g_colourNote = note;
}

std::string PictureLoader::dateTaken(const std::string& path)
{
    const PhotoMetadata meta = readPhotoMetadata(path);
    return meta.dateFromFile ? std::string() : meta.taken;
}

bool PictureLoader::readSize(const std::string& path, int& width, int& height, Orientation orientation,
                             std::string* reason, const std::atomic<bool>* cancel, int* tagQuarterTurns)
{
    const FreeImageMessages quiet; // what the library says about a header is not worth telling
    PictureFile file(path);
    Header header;
    std::string why;
    if (!readHeader(file, path, cancel, header, why)) {
        if (reason)
            *reason = why;
        return false;
    }
    width = int(header.width);
    height = int(header.height);
    if (turnsUpright(header.fif, orientation) && swapsSides(header.orientation))
        std::swap(width, height);
    if (tagQuarterTurns)
        *tagQuarterTurns = hasOrientationTag(header.fif) ? quarterTurnsForTag(header.orientation) : 0;
    return true;
}

bool PictureLoader::load(fipImage& picture, const std::string& path, Orientation orientation, int minWidth,
                         int minHeight, int* tagQuarterTurns, std::string* reason, const std::atomic<bool>* cancel)
{
    picture.clear();
    if (tagQuarterTurns)
        *tagQuarterTurns = 0;
    FreeImageMessages messages;
    std::string why;
    Cover cover{minWidth, minHeight};
    const bool loaded = loadAsRead(picture, path, orientation, cover, tagQuarterTurns, why, cancel, nullptr);
    if (!loaded && why.empty())
        why = saysOutOfMemory(messages.text()) ? std::string(kNotEnoughMemory) : messages.text();
    if (!loaded && reason)
        *reason = why;
    return loaded;
}

bool PictureLoader::loadChoosingCover(fipImage& picture, const std::string& path, const CoverChoice& choose,
                                      int& width, int& height, const std::atomic<bool>* cancel, ColourLater* colourLater)
{
    picture.clear();
    const FreeImageMessages quiet; // the caller shows nothing but the picture or its absence
    std::string why;
    Cover cover;
    cover.choose = &choose;
    const bool loaded = loadAsRead(picture, path, Orientation::Upright, cover, nullptr, why, cancel, colourLater);
    width = cover.uprightWidth;
    height = cover.uprightHeight;
    return loaded;
}

bool PictureLoader::loadChoosingCover(fipImage& picture, const std::string& path, Orientation orientation,
                                      const CoverChoice& choose, int& width, int& height, int* tagQuarterTurns,
                                      std::string* reason, const std::atomic<bool>* cancel, ColourLater* colourLater)
{
    picture.clear();
    if (tagQuarterTurns)
        *tagQuarterTurns = 0;
    FreeImageMessages messages;
    std::string why;
    Cover cover;
    cover.choose = &choose;
    const bool loaded = loadAsRead(picture, path, orientation, cover, tagQuarterTurns, why, cancel, colourLater);
    width = cover.uprightWidth;
    height = cover.uprightHeight;
    if (!loaded && why.empty())
        why = saysOutOfMemory(messages.text()) ? std::string(kNotEnoughMemory) : messages.text();
    if (!loaded && reason)
        *reason = why;
    return loaded;
}

bool PictureLoader::loadAsRead(fipImage& picture, const std::string& path, Orientation orientation, Cover& cover,
                               int* tagQuarterTurns, std::string& reason, const std::atomic<bool>* cancel,
                               ColourLater* colourLater)
{
    PictureFile file(path);
    Header header;
    if (!readHeader(file, path, cancel, header, reason))
        return false;
    const int fif = header.fif;
    const long long w = header.width, h = header.height;
    const int tag = header.orientation;

    const bool upright = turnsUpright(fif, orientation);
    cover.uprightWidth = int(w);
    cover.uprightHeight = int(h);
    if (upright && swapsSides(tag))
        std::swap(cover.uprightWidth, cover.uprightHeight);
    if (cover.choose)
        (*cover.choose)(cover.uprightWidth, cover.uprightHeight, cover.minWidth, cover.minHeight);
    const int minWidth = cover.minWidth, minHeight = cover.minHeight;

    // The decode may take the time its size allows, and no more.
    file.limit(cancel, decodeSeconds(w * h * (header.raw ? kRawDecodeCost : 1)));
    Bitmap dib(nullptr, &FreeImage_Unload);
    if (header.heif) {
        // Made smaller while it is taken from libheif, as libjpeg's scales do for a JPEG.
        dib.reset(header.heif->decode(heifReduction(w, h, minWidth, minHeight), reason));
    } else if (header.raw) {
        // The camera's preview when it covers what is asked, else the sensor's pixels; both as
        // stored, so the size to cover is too.
        long long wantW = minWidth, wantH = minHeight;
        if (upright && swapsSides(tag))
            std::swap(wantW, wantH);
        dib.reset(header.raw->decode(int(wantW), int(wantH), reason));
        if (dib && upright && quarterTurnsForTag(tag) != 0) {
            Bitmap turned(FreeImage_Rotate(dib.get(), 90.0 * quarterTurnsForTag(tag)), &FreeImage_Unload);
            if (!turned)
                return false;
            dib = std::move(turned);
        }
    } else {
        int flags = upright ? JPEG_EXIFROTATE : 0;
        if (fif == FIF_JPEG && (minWidth > 0 || minHeight > 0)) {
            // libjpeg decodes at 1/2, 1/4 or 1/8 of the size; FreeImage takes the largest
            // reduction that keeps the longer side at or above the hint. The hint asks for the
            // reduction that still covers the wanted size, in the file's own orientation.
            long long wantW = minWidth, wantH = minHeight;
            if (upright && swapsSides(tag))
                std::swap(wantW, wantH);
            const double factor = std::min(1.0, std::max(double(wantW) / double(w), double(wantH) / double(h)));
            const long long hint = (long long)std::ceil(double(std::max(w, h)) * factor);
            if (hint > 0 && hint < 0x8000)
                flags |= int(hint << 16);
        }
        dib.reset(FreeImage_LoadFromHandle(FREE_IMAGE_FORMAT(fif), file.io(), file.handle(), flags));
    }
    if (file.stopped() != PictureFile::Stop::None) {
        reason = stopReason(file); // what a stopped decoder made of the file is not the picture
        return false;
    }
    if (!dib || !FreeImage_HasPixels(dib.get()))
        return false;
    if ((long long)FreeImage_GetWidth(dib.get()) * FreeImage_GetHeight(dib.get()) > kMaxPixels) {
        reason = kTooLarge; // a decoder that made more than its header said
        return false;
    }
    if (tagQuarterTurns && hasOrientationTag(fif))
        *tagQuarterTurns = quarterTurnsForTag(tag);
    // Read before any conversion below, which may not carry the profile over.
    const ColourLater colour = sourceColour(header, file, dib.get(), path);
    if (FreeImage_GetImageType(dib.get()) != FIT_BITMAP) {
        // Grey and colour of 16 bits, integers and floats, high dynamic range: 8 bits per channel
        // from here on, so that every drawing and thumbnail shows them. A picture that cannot be
        // converted is refused rather than drawn blank.
        Bitmap standard(toEightBitsPerChannel(dib.get()), &FreeImage_Unload);
        if (!standard)
            return false;
        dib = std::move(standard);
    }
    // Its colours are sRGB from here on, or will be: the profile read is no longer theirs.
    FreeImage_DestroyICCProfile(dib.get());
    if (colourLater)
        *colourLater = colour;
    else if (colour && !colour->apply(dib.get()))
        noteColour(path, "it does not fit the picture's colours");
    picture = dib.release(); // the picture owns it from here
    return true;
}

} // namespace tavol
