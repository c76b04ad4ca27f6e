#include "platform/ColourConversion.h"

#include <FreeImage.h>
#include <QCryptographicHash>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <list>
#include <lcms2.h>
#include <limits>
#include <map>
#include <string_view>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tavol {

namespace {

// FreeImage's pixels and palette entries in the byte order Little CMS is told.
#if FI_RGBA_RED == 2
constexpr cmsUInt32Number kPixels24 = TYPE_BGR_8;
constexpr cmsUInt32Number kPixels32 = TYPE_BGRA_8;
#else
constexpr cmsUInt32Number kPixels24 = TYPE_RGB_8;
constexpr cmsUInt32Number kPixels32 = TYPE_RGBA_8;
#endif

constexpr cmsUInt32Number kIntent = INTENT_RELATIVE_COLORIMETRIC;
// The one-pixel cache is no use on photos, and without it a transform is only read while
// converting, so that several threads can share one.
constexpr cmsUInt32Number kFlags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;

// Into a printer's profile, whose tables may bend colours sharply: the finer table of 16-bit
// entries keeps a page's smooth gradients smooth; it is still read by the fast 8-bit path.
cmsUInt32Number outputFlags(bool blackPointCompensation)
{
    return cmsFLAGS_NOCACHE | cmsFLAGS_HIGHRESPRECALC | (blackPointCompensation ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0);
}

cmsUInt32Number lcmsIntent(ColourConversion::Intent intent)
{
    return intent == ColourConversion::Intent::Perceptual ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
}

// Below this many pixels a second thread costs more than it saves.
constexpr size_t kPixelsForThreads = size_t(1) << 20;

struct Profile {
    cmsHPROFILE handle = nullptr;
    explicit Profile(cmsHPROFILE h = nullptr) : handle(h) {}
    ~Profile()
    {
        if (handle)
            cmsCloseProfile(handle);
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
    explicit operator bool() const { return handle != nullptr; }
};

// The sRGB transfer function as Little CMS's parametric curve of type 4.
cmsToneCurve* srgbCurve()
{
    const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, params);
}

cmsHPROFILE makeSrgb()
{
    return cmsCreate_sRGBProfile();
}

// Grey pictures stay grey: their sRGB is a grey profile of sRGB's transfer.
cmsHPROFILE makeSrgbGrey()
{
    cmsToneCurve* curve = srgbCurve();
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return grey;
}

cmsHPROFILE makeRgb(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve)
{
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

// Adobe RGB (1998): its primaries, D65 white and a gamma of 563/256.
cmsHPROFILE makeAdobeRgb()
{
    return makeRgb({0.3127, 0.3290, 1.0}, {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}},
                   cmsBuildGamma(nullptr, 563.0 / 256.0));
}

// The white and primaries of ITU-T H.273's colour primaries; false for those not handled.
bool codedPrimaries(int code, cmsCIExyY& white, cmsCIExyYTRIPLE& p)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0}, c{0.310, 0.316, 1.0}, dci{0.314, 0.351, 1.0};
    auto set = [&](const cmsCIExyY& w, double rx, double ry, double gx, double gy, double bx, double by) {
        white = w;
        p = {{rx, ry, 1.0}, {gx, gy, 1.0}, {bx, by, 1.0}};
        return true;
    };
    switch (code) {
    case 1: // BT.709, sRGB
    case 2: // unspecified: as sRGB
        return set(d65, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06);
    case 4: return set(c, 0.67, 0.33, 0.21, 0.71, 0.14, 0.08);
    case 5: return set(d65, 0.64, 0.33, 0.29, 0.60, 0.15, 0.06);
    case 6:
    case 7: return set(d65, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070);
    case 8: return set(c, 0.681, 0.319, 0.243, 0.692, 0.145, 0.049);
    case 9: return set(d65, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046);
    case 11: return set(dci, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060);
    case 12: return set(d65, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060); // Display P3
    case 22: return set(d65, 0.630, 0.340, 0.295, 0.605, 0.155, 0.077);
    default: return false;
    }
}

// The decoding curve of ITU-T H.273's transfer characteristics; null for those not handled.
cmsToneCurve* codedTransfer(int code)
{
    switch (code) {
    case 2:  // unspecified: as sRGB
    case 13: return srgbCurve();
    case 1: // BT.709 and the transfers that share its curve
    case 6:
    case 14:
    case 15: {
        const cmsFloat64Number params[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
        return cmsBuildParametricToneCurve(nullptr, 4, params);
    }
    case 4: return cmsBuildGamma(nullptr, 2.2);
    case 5: return cmsBuildGamma(nullptr, 2.8);
    case 8: return cmsBuildGamma(nullptr, 1.0);
    default: return nullptr;
    }
}

std::string saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    std::string bytes(size, '\0');
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

bool usableClass(cmsHPROFILE profile)
{
    switch (cmsGetDeviceClass(profile)) {
    case cmsSigInputClass:
    case cmsSigDisplayClass:
    case cmsSigOutputClass:
    case cmsSigColorSpaceClass: return true;
    default: return false; // device links, abstract and named colour profiles convert no pictures
    }
}

} // namespace

struct ColourConversion::Transforms {
    cmsHTRANSFORM pixels24 = nullptr; // RGB; grey for a grey conversion
    cmsHTRANSFORM pixels32 = nullptr; // RGB with a fourth byte left as it is
    // A grey conversion as a table of its 256 levels: what a grey picture widened to 24 or 32
    // bits (a thumbnail, a one-render crop) goes through, channel by channel.
    unsigned char greyLevels[256] = {};
    ~Transforms()
    {
        if (pixels24)
            cmsDeleteTransform(pixels24);
        if (pixels32)
            cmsDeleteTransform(pixels32);
    }
};

ColourConversion::ColourConversion() = default;
ColourConversion::~ColourConversion() = default;

// Makes conversions and keeps them, one per profile, with the reason of those that failed.
struct ColourConversionMaker {
    using Made = std::shared_ptr<const ColourConversion>;

    struct Entry {
        Made made;
        std::string problem;
        std::list<std::string>::iterator place; // in order
    };

    // What the kept conversions may take: profiles of a few cameras, phones and scanners, and
    // many more small ones; the longest unused are dropped beyond that.
    static constexpr size_t kKept = ColourConversion::kCacheBytes;

    std::mutex mutex;
    std::map<std::string, Entry> entries;
    std::list<std::string> order; // longest unused first
    size_t bytes = 0;

    static ColourConversionMaker& instance()
    {
        static ColourConversionMaker maker;
        return maker;
    }

    // What an entry holds: its key (in the map and in the order), its reason, and the
    // conversion's tables and target profile.
    static size_t costOf(const std::string& key, const Entry& entry)
    {
        size_t cost = 2 * key.size() + entry.problem.size() + sizeof(Entry);
        if (entry.made)
            cost += entry.made->heldBytes();
        return cost;
    }

    // The entry of key, made by make the first time. One that alone exceeds the bound is handed
    // out and not kept.
    template <typename Make>
    Made get(const std::string& key, std::string& problem, Make make)
    {
        const std::lock_guard lock(mutex);
        auto found = entries.find(key);
        if (found != entries.end()) {
            // Used again: the last to be dropped.
            order.splice(order.end(), order, found->second.place);
            problem = found->second.problem;
            return found->second.made;
        }
        Entry entry;
        entry.made = make(entry.problem);
        problem = entry.problem;
        const size_t cost = costOf(key, entry);
        if (cost > kKept)
            return entry.made;
        while (!order.empty() && bytes + cost > kKept) {
            const auto oldest = entries.find(order.front());
            bytes -= costOf(oldest->first, oldest->second);
            entries.erase(oldest);
            order.pop_front();
        }
        bytes += cost;
        entry.place = order.insert(order.end(), key);
        return entries.emplace(key, std::move(entry)).first->second.made;
    }

    // A conversion from source into target. Grey conversions take grey pixels; RGB ones RGB.
    // An output conversion makes the 32-bit transform alone, 24-bit pixels going through it row by
    // row: making a transform into a printer's table profile takes as long as converting a page.
    static Made convert(cmsHPROFILE source, cmsHPROFILE target, bool grey, std::string targetProfile,
                        std::string& problem, cmsUInt32Number intent = kIntent, cmsUInt32Number flags = kFlags,
                        bool output = false)
    {
        std::shared_ptr<ColourConversion> made(new ColourConversion);
        made->m_grey = grey;
        made->m_target_profile = std::move(targetProfile);
        made->m_transforms = std::make_unique<ColourConversion::Transforms>();
        auto& t = *made->m_transforms;
        const cmsUInt32Number format24 = grey ? TYPE_GRAY_8 : kPixels24;
        if (!output)
            t.pixels24 = cmsCreateTransform(source, format24, target, format24, intent, flags);
        if (!grey)
            t.pixels32 = cmsCreateTransform(source, kPixels32, target, kPixels32, intent, flags);
        if ((!output && !t.pixels24) || (!grey && !t.pixels32)) {
            problem = "its colour tables cannot be read";
            return nullptr;
        }
        if (grey) {
            for (int v = 0; v < 256; ++v)
                t.greyLevels[v] = (unsigned char)v;
            cmsDoTransform(t.pixels24, t.greyLevels, t.greyLevels, 256);
        }
        made->m_identity = t.pixels24 ? convertsNothing(t.pixels24, grey ? 1 : 3) : convertsNothing(t.pixels32, 4);
        return made;
    }

    // Whether a transform of pixels of that many bytes takes every colour to itself within one
    // step: greys, and a grid of colours across the cube.
    static bool convertsNothing(cmsHTRANSFORM transform, int bytes)
    {
        std::vector<unsigned char> in;
        const auto pixel = [&](unsigned char b, unsigned char g, unsigned char r) {
            if (bytes == 1) {
                in.push_back(g);
                return;
            }
            in.insert(in.end(), {b, g, r});
            if (bytes == 4)
                in.push_back(255);
        };
        for (int v = 0; v < 256; ++v)
            pixel((unsigned char)v, (unsigned char)v, (unsigned char)v);
        if (bytes > 1)
            for (int r = 0; r < 256; r += 17)
                for (int g = 0; g < 256; g += 17)
                    for (int b = 0; b < 256; b += 17)
                        pixel((unsigned char)b, (unsigned char)g, (unsigned char)r);
        std::vector<unsigned char> out(in.size());
        cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(in.size() / size_t(bytes)));
        for (size_t i = 0; i < in.size(); ++i)
            if (std::abs(int(in[i]) - int(out[i])) > 1)
                return false;
        return true;
    }

    // The conversion use makes of the ICC profile in icc's bytes (the profile opened, and its
    // bytes), kept under kind and a digest of the bytes: a profile is neither copied nor kept to
    // be found again. Profiles over limit bytes are refused unread.
    using Use = std::function<Made(cmsHPROFILE profile, std::string_view bytes, std::string& problem)>;
    static Made fromBytes(const std::string& kind, const void* icc, size_t size, size_t limit, std::string& problem,
                          const Use& use)
    {
        problem.clear();
        const std::string_view bytes(static_cast<const char*>(icc), icc ? size : 0);
        if (bytes.size() > limit) {
            problem = "it is larger than " + std::to_string(limit >> 20) + " MiB, more than any profile of a picture";
            return nullptr;
        }
        const QByteArray digest = QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                                           QCryptographicHash::Sha256);
        const std::string key = kind + std::to_string(bytes.size()) + ":" + digest.toStdString();
        return instance().get(key, problem, [bytes, &use](std::string& why) {
            const Profile profile(bytes.empty() ? nullptr
                                                : cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
            if (!profile) {
                why = "it is not an ICC profile that can be read";
                return Made();
            }
            return use(profile.handle, bytes, why);
        });
    }

    // From sRGB into an output profile already opened; its bytes are what files embed.
    static Made intoOutput(cmsHPROFILE target, std::string_view bytes, std::string& problem,
                           ColourConversion::Intent intent, bool blackPointCompensation)
    {
        if (cmsGetColorSpace(target) != cmsSigRgbData) {
            problem = "it does not describe RGB colours";
            return nullptr;
        }
        if (!usableClass(target) || !cmsIsIntentSupported(target, lcmsIntent(intent), LCMS_USED_AS_OUTPUT)) {
            problem = intent == ColourConversion::Intent::Perceptual
                          ? "it is not a profile pictures can be converted into with the perceptual intent"
                          : "it is not a profile pictures can be converted into";
            return nullptr;
        }
        const Profile source(makeSrgb());
        return convert(source.handle, target, false, std::string(bytes), problem, lcmsIntent(intent),
                       outputFlags(blackPointCompensation), true);
    }

    // Into sRGB from a source profile already opened.
    static Made toSrgb(cmsHPROFILE source, std::string& problem)
    {
        const cmsColorSpaceSignature space = cmsGetColorSpace(source);
        if (space != cmsSigRgbData && space != cmsSigGrayData) {
            problem = "it describes neither RGB nor grey colours";
            return nullptr;
        }
        if (!usableClass(source) || !cmsIsIntentSupported(source, kIntent, LCMS_USED_AS_INPUT)) {
            problem = "it is not a profile pictures can be converted from";
            return nullptr;
        }
        const bool grey = space == cmsSigGrayData;
        const Profile target(grey ? makeSrgbGrey() : makeSrgb());
        return convert(source, target.handle, grey, ColourConversion::srgbProfile(), problem);
    }
};

std::shared_ptr<const ColourConversion> ColourConversion::toSrgb(const void* icc, size_t size, std::string& problem)
{
    return ColourConversionMaker::fromBytes("in:", icc, size, kMaxPictureProfileBytes, problem,
                                            [](cmsHPROFILE source, std::string_view, std::string& why) {
                                                return ColourConversionMaker::toSrgb(source, why);
                                            });
}

std::shared_ptr<const ColourConversion> ColourConversion::adobeRgbToSrgb()
{
    std::string problem;
    return ColourConversionMaker::instance().get("adobe", problem, [](std::string& why) {
        const Profile source(makeAdobeRgb());
        return ColourConversionMaker::toSrgb(source.handle, why);
    });
}

std::shared_ptr<const ColourConversion> ColourConversion::toSrgbFromCoded(int primaries, int transfer,
                                                                          std::string& problem)
{
    problem.clear();
    const std::string key = "coded:" + std::to_string(primaries) + "/" + std::to_string(transfer);
    return ColourConversionMaker::instance().get(key, problem, [primaries, transfer](std::string& why) {
        cmsCIExyY white{};
        cmsCIExyYTRIPLE p{};
        cmsToneCurve* curve = codedTransfer(transfer);
        if (!codedPrimaries(primaries, white, p) || !curve) {
            if (curve)
                cmsFreeToneCurve(curve);
            why = "its colour primaries (" + std::to_string(primaries) + ") or transfer (" +
                  std::to_string(transfer) + ") are not ones pictures can be converted from";
            return ColourConversionMaker::Made();
        }
        const Profile source(makeRgb(white, p, curve));
        return ColourConversionMaker::toSrgb(source.handle, why);
    });
}

std::shared_ptr<const ColourConversion> ColourConversion::fromSrgb(const void* icc, size_t size, std::string& problem,
                                                                   Intent intent, bool blackPointCompensation)
{
    // One kept conversion per profile, intent and compensation.
    const std::string kind = std::string("out:") + (intent == Intent::Perceptual ? "p" : "r") +
                             (blackPointCompensation ? "b:" : "n:");
    return ColourConversionMaker::fromBytes(
        kind, icc, size, std::numeric_limits<size_t>::max(), problem,
        [intent, blackPointCompensation](cmsHPROFILE target, std::string_view bytes, std::string& why) {
            return ColourConversionMaker::intoOutput(target, bytes, why, intent, blackPointCompensation);
        });
}

std::shared_ptr<const ColourConversion> ColourConversion::srgb()
{
    static const std::shared_ptr<const ColourConversion> none = [] {
        std::shared_ptr<ColourConversion> made(new ColourConversion);
        made->m_target_profile = srgbProfile();
        return made;
    }();
    return none;
}

const std::string& ColourConversion::srgbProfile()
{
    static const std::string bytes = [] {
        const Profile profile(makeSrgb());
        cmsSetProfileVersion(profile.handle, 2.1);
        std::string made = saved(profile.handle);
        // Made now, the profile would carry this moment as its creation date (bytes 24 to 35 of the
        // header), and a page written a second later would differ from the same page written now:
        // it carries one fixed date instead. A version 2 profile has no ID over its bytes to mend.
        constexpr unsigned char kCreated[12] = {0x07, 0xEA, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}; // 2026-01-01
        if (made.size() >= 36)
            made.replace(24, sizeof kCreated, reinterpret_cast<const char*>(kCreated), sizeof kCreated);
        return made;
    }();
    return bytes;
}

bool ColourConversion::apply(FIBITMAP* dib) const
{
    if (!dib || FreeImage_GetImageType(dib) != FIT_BITMAP || !FreeImage_HasPixels(dib))
        return false;
    if (m_identity)
        return true;
    const unsigned bpp = FreeImage_GetBPP(dib);
    const unsigned w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib), pitch = FreeImage_GetPitch(dib);
    if (bpp <= 8) {
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        const unsigned colours = FreeImage_GetColorsUsed(dib);
        if (!palette || colours == 0)
            return false;
        if (!m_grey) {
            cmsDoTransform(m_transforms->pixels32, palette, palette, colours);
            return true;
        }
        // A grey profile speaks of grey pictures: a palette of colours is not one.
        for (unsigned i = 0; i < colours; ++i)
            if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbGreen != palette[i].rgbBlue)
                return false;
        for (unsigned i = 0; i < colours; ++i)
            palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = m_transforms->greyLevels[palette[i].rgbGreen];
        return true;
    }
    if (bpp != 24 && bpp != 32)
        return false;
    if (m_grey)
        return applyGreyLevels(dib);
    if (bpp == 32) {
        applyRows(FreeImage_GetBits(dib), w, h, pitch);
        return true;
    }
    if (m_transforms->pixels24) {
        cmsDoTransformLineStride(m_transforms->pixels24, FreeImage_GetBits(dib), FreeImage_GetBits(dib), w, h, pitch,
                                 pitch, 0, 0);
        return true;
    }
    // Through the 32-bit transform, a row at a time widened and narrowed again.
    std::vector<BYTE> wide(size_t(w) * 4, 255);
    for (unsigned y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, int(y));
        for (unsigned x = 0; x < w; ++x)
            std::copy_n(row + 3 * x, 3, wide.data() + 4 * x);
        cmsDoTransform(m_transforms->pixels32, wide.data(), wide.data(), w);
        for (unsigned x = 0; x < w; ++x)
            std::copy_n(wide.data() + 4 * x, 3, row + 3 * x);
    }
    return true;
}

bool ColourConversion::apply(QImage& page) const
{
    if (page.isNull() || (page.format() != QImage::Format_RGB32 && page.format() != QImage::Format_ARGB32))
        return false;
    if (m_identity)
        return true;
    // Qt's 32-bit pixels are 0xAARRGGBB words: in memory the byte order FreeImage's are in here.
    if (m_grey || QSysInfo::ByteOrder != QSysInfo::LittleEndian || FI_RGBA_RED != 2)
        return false;
    applyRows(page.bits(), unsigned(page.width()), unsigned(page.height()), size_t(page.bytesPerLine()));
    return true;
}

void ColourConversion::applyRows(unsigned char* first, unsigned width, unsigned rows, size_t pitch) const
{
    const cmsHTRANSFORM transform = m_transforms->pixels32;
    const auto convert = [&](unsigned from, unsigned to) {
        if (to > from)
            cmsDoTransformLineStride(transform, first + from * pitch, first + from * pitch, width, to - from,
                                     cmsUInt32Number(pitch), cmsUInt32Number(pitch), 0, 0);
    };
    // A page of a printer's size takes long enough on one core to be worth splitting; the
    // transform is shared, having no cache to write.
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    const unsigned parts = size_t(width) * rows < kPixelsForThreads ? 1u : std::min(cores, rows);
    std::vector<std::thread> helpers;
    try {
        for (unsigned k = 1; k < parts; ++k)
            helpers.emplace_back(convert, unsigned(size_t(rows) * k / parts), unsigned(size_t(rows) * (k + 1) / parts));
    } catch (const std::system_error&) {
        // No thread to be had: the rows it would have taken are done here.
        convert(unsigned(size_t(rows) * (helpers.size() + 1) / parts), rows);
    }
    convert(0, unsigned(size_t(rows) / parts));
    for (std::thread& helper : helpers)
        helper.join();
}

COLORREF ColourConversion::applyTo(COLORREF colour) const
{
    if (m_identity)
        return colour;
    if (m_grey) {
        const unsigned char* levels = m_transforms->greyLevels;
        return RGB(levels[GetRValue(colour)], levels[GetGValue(colour)], levels[GetBValue(colour)]);
    }
    unsigned char pixel[4] = {0, 0, 0, 255};
    pixel[FI_RGBA_RED] = GetRValue(colour);
    pixel[FI_RGBA_GREEN] = GetGValue(colour);
    pixel[FI_RGBA_BLUE] = GetBValue(colour);
    cmsDoTransform(m_transforms->pixels32, pixel, pixel, 1);
    return RGB(pixel[FI_RGBA_RED], pixel[FI_RGBA_GREEN], pixel[FI_RGBA_BLUE]);
}

bool ColourConversion::applyGreyLevels(FIBITMAP* dib) const
{
    // A grey profile speaks of grey pictures: one colour pixel and the picture is not one.
    const unsigned step = FreeImage_GetBPP(dib) / 8;
    const unsigned w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib);
    for (unsigned y = 0; y < h; ++y) {
        const BYTE* p = FreeImage_GetScanLine(dib, int(y));
        for (unsigned x = 0; x < w; ++x, p += step)
            if (p[FI_RGBA_RED] != p[FI_RGBA_GREEN] || p[FI_RGBA_GREEN] != p[FI_RGBA_BLUE])
                return false;
    }
    const unsigned char* levels = m_transforms->greyLevels;
    for (unsigned y = 0; y < h; ++y) {
        BYTE* p = FreeImage_GetScanLine(dib, int(y));
        for (unsigned x = 0; x < w; ++x, p += step)
            p[FI_RGBA_RED] = p[FI_RGBA_GREEN] = p[FI_RGBA_BLUE] = levels[p[FI_RGBA_GREEN]];
    }
    return true;
}

size_t ColourConversion::heldBytes() const
{
    // Little CMS keeps a transform's tables to itself: counted as the larger of what its
    // optimised pipelines take for 8-bit pixels.
    constexpr size_t kTransformBytes = 64 << 10;
    const size_t transforms = !m_transforms ? 0 : (m_transforms->pixels24 ? 1 : 0) + (m_transforms->pixels32 ? 1 : 0);
    return sizeof(ColourConversion) + m_target_profile.size() + transforms * kTransformBytes;
}

size_t ColourConversion::cachedBytes()
{
    ColourConversionMaker& maker = ColourConversionMaker::instance();
    const std::lock_guard lock(maker.mutex);
    return maker.bytes;
}

} // namespace tavol
