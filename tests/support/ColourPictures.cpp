/*
 * Builds ICC profiles with Little CMS, returning each as the bytes profileBytes saves, and writes
 * test pictures whose four sRGB patches are converted into such a profile through convert.
 * FreeImage writes the JPEG, PNG, TIFF and WebP files and libheif the HEIC ones. A few helpers
 * splice bytes in by hand: an iCCP chunk into a PNG and an EXIF APP1 block into a JPEG. Every
 * profile builder hands its Little CMS handle to profileBytes, which closes it. Most failures end
 * the process with abort, while writeHeicPatches returns false instead.
 */
#include "support/ColourPictures.h"

#include "support/Pictures.h"

#include <FreeImage.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lcms2.h>
#include <libheif/heif.h>
#include <memory>
#include <vector>
#include <zlib.h>

// libx265, the encoder libheif makes the tests' HEIC files with, keeps a few blocks of its own to
// the end of the process: not a leak of ours, so the leak checker of the sanitizer builds is told
// to pass over them in every test program that makes such files.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads one suppression per line, and this one passes over any leak whose stack
    // goes through that shared library.
    return "leak:libx265.so\n";
}

namespace tavol::testing {

namespace {

// An RGB profile of these primaries, D65 white and sRGB's transfer.
std::string srgbCurveProfile(const cmsCIExyYTRIPLE& primaries)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    // Type 4 is Y = (aX + b)^g for X >= d and Y = cX below it, so these values g, a, b, c, d give
    // sRGB's curve: X = 0.5 gives (0.47393 + 0.05213)^2.4 ≈ 0.214.
    const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    // The same curve serves all three channels.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profileBytes(profile);
}

std::string rgbProfile(const cmsCIExyYTRIPLE& primaries, double gamma)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    // cmsBuildGamma gives a pure power curve, Y = X^gamma, with no linear foot, unlike
    // srgbCurveProfile's.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profileBytes(profile);
}

// sRGB's transfer function, as Little CMS's parametric curve of type 4.
cmsToneCurve* srgbTransfer()
{
    // These are the same five parameters as srgbCurveProfile's. The caller owns the curve
    // returned, and profileWithCurve frees it.
    const cmsFloat64Number params[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, params);
}

// An RGB profile of D65 white, these primaries and curve for every channel (freed here).
std::string profileWithCurve(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    // Marks the profile as an output device, the class a printer profile has.
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    // The curve is freed here, so each caller must pass a fresh curve it does not use again.
    cmsFreeToneCurve(curve);
    return profileBytes(profile);
}

// What the two-intent profile's tables are sampled from: Lab to the device and back, with the
// perceptual table's compression of chroma.
struct Tables {
    // These are double-precision transforms between Lab and the device's RGB in 0..1.
    // twoIntentProfile creates them before any table is sampled and deletes them after all are.
    cmsHTRANSFORM toDevice = nullptr;
    cmsHTRANSFORM fromDevice = nullptr;
    // labToDevice reads this through cargo, so it must be set before each grid is sampled.
    bool perceptual = false;

    static cmsInt32Number labToDevice(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
    {
        const auto& t = *static_cast<const Tables*>(cargo);
        cmsCIELab lab;
        // Lab arrives in Little CMS's 16-bit encoding and is turned into floats before its chroma
        // is measured.
        cmsLabEncoded2Float(&lab, in);
        const double chroma = std::hypot(lab.a, lab.b);
        // Chroma above 20 is cut to 20 plus 30 % of the excess. For example, chroma 60 becomes 20
        // + 12 = 32, with a and b both scaled by 32/60, so the hue stays the same.
        if (t.perceptual && chroma > 20) {
            const double kept = (20 + (chroma - 20) * 0.3) / chroma;
            lab.a *= kept;
            lab.b *= kept;
        }
        double rgb[3];
        cmsDoTransform(t.toDevice, &lab, rgb, 1);
        // Colours the device cannot make come out beyond 0..1 and are clipped per channel before
        // scaling to 16 bits.
        for (int c = 0; c < 3; ++c)
            out[c] = cmsUInt16Number(std::lround(std::clamp(rgb[c], 0.0, 1.0) * 65535));
        // Returning non-zero lets cmsStageSampleCLut16bit go on to the next grid point.
        return 1;
    }
    static cmsInt32Number deviceToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
    {
        const auto& t = *static_cast<const Tables*>(cargo);
        // Grid values 0..65535 are scaled to the 0..1 range the double transform expects.
        const double rgb[3] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0};
        cmsCIELab lab;
        cmsDoTransform(t.fromDevice, rgb, &lab, 1);
        cmsFloat2LabEncoded(out, &lab);
        return 1;
    }
};

COLORREF convert(const std::string& from, const std::string& to, COLORREF colour)
{
    // An empty string stands for Little CMS's built-in sRGB, which is how fromSrgb and toSrgb name
    // their sRGB side.
    cmsHPROFILE source = from.empty() ? cmsCreate_sRGBProfile() : cmsOpenProfileFromMem(from.data(), cmsUInt32Number(from.size()));
    cmsHPROFILE target = to.empty() ? cmsCreate_sRGBProfile() : cmsOpenProfileFromMem(to.data(), cmsUInt32Number(to.size()));
    cmsHTRANSFORM t = cmsCreateTransform(source, TYPE_RGB_8, target, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION);
    // With no transform there is no colour to return, so the process ends.
    if (!t)
        std::abort();
    // One 8-bit RGB pixel goes through the transform, split from the COLORREF with GetRValue and
    // its siblings and rebuilt with RGB.
    unsigned char in[3] = {(unsigned char)GetRValue(colour), (unsigned char)GetGValue(colour),
                           (unsigned char)GetBValue(colour)};
    unsigned char out[3] = {};
    cmsDoTransform(t, in, out, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(source);
    cmsCloseProfile(target);
    return RGB(out[0], out[1], out[2]);
}

std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    // A file that cannot be opened gives an empty vector. Otherwise the whole file is read one
    // byte at a time.
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(in)) != EOF;)
            bytes.push_back((unsigned char)c);
        std::fclose(in);
    }
    return bytes;
}

// A little-endian TIFF block of EXIF data: IFD0 with the orientation (when above 0) and the EXIF
// IFD's place; the EXIF IFD with the colour space and the interoperability IFD's place; the
// interoperability IFD with its index.
std::vector<unsigned char> exifBlock(int orientation, bool r03)
{
    // The TIFF header is II for little-endian, then 42, then 8 as the offset of IFD0, which
    // follows straight after.
    std::vector<unsigned char> b = {'I', 'I', 0x2A, 0, 8, 0, 0, 0};
    auto u16 = [&b](unsigned v) { b.insert(b.end(), {(unsigned char)(v & 0xFF), (unsigned char)(v >> 8)}); };
    // u32 writes the low half first, keeping the little-endian order.
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    const unsigned ifd0Entries = (orientation > 0 ? 1 : 0) + (r03 ? 1 : 0);
    // Each IFD is a 2-byte count, 12 bytes an entry, then a 4-byte next offset. With r03 and no
    // orientation, IFD0 has one entry, so exifAt = 8 + 2 + 12 + 4 = 26. The EXIF IFD has two
    // entries, so interopAt = 26 + 2 + 24 + 4 = 56.
    const unsigned exifAt = 8 + 2 + 12 * ifd0Entries + 4, interopAt = exifAt + 2 + 24 + 4;
    u16(ifd0Entries);
    if (orientation > 0) {
        // An entry is tag, type (3 is a 16-bit value), count and a 4-byte value field. The 16-bit
        // value fills its first two bytes and a zero fills the rest.
        u16(0x0112), u16(3), u32(1), u16(unsigned(orientation)), u16(0);
    }
    if (r03) {
        // Type 4 is a 32-bit value, here the EXIF IFD's offset from the start of the TIFF header.
        u16(0x8769), u16(4), u32(1), u32(exifAt);
    }
    // A zero next-IFD offset ends the chain after IFD0.
    u32(0);
    if (r03) {
        // These two entries are why interopAt adds 24.
        u16(2);
        u16(0xA001), u16(3), u32(1), u16(0xFFFF), u16(0); // uncalibrated
        u16(0xA005), u16(4), u32(1), u32(interopAt);
        u32(0);
        u16(1);
        // Type 2 is ASCII. Its 4 bytes (three characters and a closing zero) fit the value field,
        // so they sit inline.
        u16(0x0001), u16(2), u32(4);
        b.insert(b.end(), {'R', '0', '3', 0});
        u32(0);
    }
    // With neither orientation nor r03, the block is just the header, a zero count and a zero
    // offset: 14 bytes.
    return b;
}

} // namespace

std::string profileBytes(void* profile)
{
    cmsUInt32Number size = 0;
    // The first call, with no buffer, only reports the size. The second fills a string of that
    // size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    // The profile is closed here, so callers hand over their handle and must not use it
    // afterwards.
    cmsCloseProfile(profile);
    return bytes;
}

std::string wideGamutProfile()
{
    return rgbProfile({{0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}}, 1.8);
}

std::string adobeRgbProfile()
{
    // 563 / 256 = 2.19921875.
    return rgbProfile({{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}}, 563.0 / 256.0);
}

std::string greyProfile()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    // Grey profiles take D50 white, where the RGB ones built here take D65.
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return profileBytes(profile);
}

std::string linearGreyProfile()
{
    // Gamma 1 makes the stored level proportional to light, unlike greyProfile's 2.2.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return profileBytes(profile);
}

std::string paperPrinterProfile()
{
    const cmsCIExyY d50{0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE muted{{0.50, 0.33, 1.0}, {0.32, 0.50, 1.0}, {0.19, 0.16, 1.0}};
    // Gamma 2.2 from the paper's black up to its white.
    std::vector<cmsUInt16Number> levels(256);
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = cmsUInt16Number(65535 * (0.04 + 0.96 * std::pow(double(i) / 255, 2.2)) + 0.5);
    cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(levels.size()), levels.data());
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d50, &muted, curves);
    cmsFreeToneCurve(curve);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    const cmsCIEXYZ paper{0.85, 0.87, 0.65};
    // Written last, so this paper white is the tag's value whatever the builder put there.
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, &paper);
    return profileBytes(profile);
}

std::string paddedProfile(const std::string& bytes, size_t atLeast)
{
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    // Bytes Little CMS cannot parse end the process.
    if (!profile)
        std::abort();
    cmsSetProfileVersion(profile, 2.1); // a plain text tag, one byte a character
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    const std::string padding(atLeast, 'p'); // the rest of the profile comes on top
    cmsMLUsetASCII(text, "en", "US", padding.c_str());
    cmsWriteTag(profile, cmsSigCopyrightTag, text);
    cmsMLUfree(text);
    std::string padded = profileBytes(profile);
    // A result shorter than asked for ends the process.
    if (padded.size() < atLeast)
        std::abort();
    return padded;
}

std::string writeGreyJpeg(const std::string& path, int w, int h, int level, const std::string& embedded)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, 8);
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    // An 8-bit FreeImage bitmap is palette-based, and the identity grey ramp makes each byte its
    // own grey level.
    for (int i = 0; i < 256; ++i)
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = BYTE(i);
    for (int y = 0; y < h; ++y)
        std::memset(FreeImage_GetScanLine(dib, y), level, size_t(w));
    if (!embedded.empty())
        FreeImage_CreateICCProfile(dib, const_cast<char*>(embedded.data()), long(embedded.size()));
    const bool written = FreeImage_Save(FIF_JPEG, dib, path.c_str(), JPEG_QUALITYSUPERB);
    FreeImage_Unload(dib);
    // The bitmap is freed first, then a failed save ends the process.
    if (!written)
        std::abort();
    return path;
}

std::string withProfileChunk(const std::string& png, const std::string& profile)
{
    // compressBound sizes a buffer large enough for any input. compress then sets packedSize to
    // the bytes written, and the string is cut to that.
    uLongf packedSize = compressBound(uLong(profile.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(profile.data()),
                 uLong(profile.size())) != Z_OK)
        std::abort();
    packed.resize(packedSize);
    // iCCP's data is a profile name, a zero terminator, compression method 0 and the zlib stream.
    // The chunk type leads so one string serves both the chunk body and the CRC.
    std::string chunk = std::string("iCCP") + "ICC" + '\0' + '\0' + packed;
    // 33 is the 8-byte signature plus IHDR's 4-byte length, 4-byte type, 13 bytes of data and
    // 4-byte CRC, so the new chunk comes right after IHDR.
    std::string out = png.substr(0, 33); // signature and header chunk
    const auto be32 = [&out](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    // The length field counts the data only, not the 4-byte type at the front of chunk.
    be32(uint32_t(chunk.size() - 4));
    out += chunk;
    // The CRC covers type and data, which is all of chunk.
    be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()))));
    return out + png.substr(33);
}

std::string swappedRedGreenProfile()
{
    // sRGB's primaries, the red's and the green's changing places.
    return profileWithCurve({{0.30, 0.60, 1.0}, {0.64, 0.33, 1.0}, {0.15, 0.06, 1.0}}, srgbTransfer());
}

std::string raisedBlackProfile()
{
    // sRGB's transfer lifted at its foot: device 0 gives 2.5 % of white's light, device 1 all of
    // it (Y = k x sRGB's + 0.025, with k = 0.975).
    constexpr double k = 0.975, black = 0.025;
    // (root·a·X + root·b)^2.4 = k·(aX + b)^2.4, so root scales the powered branch by k, while the
    // linear slope c is scaled by k directly.
    const double root = std::pow(k, 1 / 2.4);
    // Type 5 adds e to the powered branch and f to the linear one. X = 0 gives 0.025, and X = 1
    // gives 0.975·1 + 0.025 = 1.
    const cmsFloat64Number lifted[] = {2.4, root / 1.055, root * 0.055 / 1.055, k / 12.92, 0.04045, black, black};
    return profileWithCurve({{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}},
                            cmsBuildParametricToneCurve(nullptr, 5, lifted));
}

std::string twoIntentProfile()
{
    // The device: primaries half-way between sRGB's and white, gamma 2.2.
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    // Each primary moves half-way toward white. For example, sRGB's red (0.64, 0.33) becomes
    // (0.47635, 0.3295).
    const auto towardWhite = [&d65](double x, double y) {
        return cmsCIExyY{d65.x + 0.5 * (x - d65.x), d65.y + 0.5 * (y - d65.y), 1.0};
    };
    const cmsCIExyYTRIPLE small{towardWhite(0.64, 0.33), towardWhite(0.30, 0.60), towardWhite(0.15, 0.06)};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE device = cmsCreateRGBProfile(&d65, &small, curves);
    cmsFreeToneCurve(curve);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    Tables tables;
    // These transforms run in both directions, relative colorimetric and in doubles, and the
    // Tables callbacks call them while sampling.
    tables.toDevice = cmsCreateTransform(lab, TYPE_Lab_DBL, device, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    tables.fromDevice = cmsCreateTransform(device, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    // Only the transforms are used from here, so both profiles are closed at once.
    cmsCloseProfile(lab);
    cmsCloseProfile(device);
    if (!tables.toDevice || !tables.fromDevice)
        std::abort();

    // An empty profile, filled in by hand as version 4.3, output class, RGB on the device side and
    // Lab as the connection space.
    cmsHPROFILE made = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(made, 4.3);
    cmsSetDeviceClass(made, cmsSigOutputClass);
    cmsSetColorSpace(made, cmsSigRgbData);
    cmsSetPCS(made, cmsSigLabData);
    cmsWriteTag(made, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    const auto table = [&tables](cmsSAMPLER16 sampler, bool perceptual) {
        // Set before sampling, since labToDevice reads it through the cargo pointer while
        // cmsStageSampleCLut16bit runs.
        tables.perceptual = perceptual;
        cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
        // 33 grid points per axis, 3 channels in and out: 33^3 = 35937 samples per table.
        cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 33, 3, 3, nullptr);
        cmsStageSampleCLut16bit(grid, sampler, &tables, 0);
        // A version 4 table holds curves on both sides of its grid: here they change nothing.
        cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsPipelineInsertStage(pipeline, cmsAT_END, grid);
        cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        return pipeline;
    };
    // B-to-A tags map Lab to the device and A-to-B the device to Lab, with tag 0 perceptual and
    // tag 1 relative colorimetric. So only the perceptual B-to-A table compresses chroma, and both
    // A-to-B tables are alike.
    const std::pair<cmsTagSignature, cmsPipeline*> tags[] = {
        {cmsSigBToA0Tag, table(&Tables::labToDevice, true)},
        {cmsSigBToA1Tag, table(&Tables::labToDevice, false)},
        {cmsSigAToB0Tag, table(&Tables::deviceToLab, false)},
        {cmsSigAToB1Tag, table(&Tables::deviceToLab, false)},
    };
    for (const auto& [tag, pipeline] : tags) {
        cmsWriteTag(made, tag, pipeline);
        // Each pipeline is freed right after its tag is written.
        cmsPipelineFree(pipeline);
    }
    // The transforms go only after every table in tags has been sampled, because each sample runs
    // one of them.
    cmsDeleteTransform(tables.toDevice);
    cmsDeleteTransform(tables.fromDevice);
    return profileBytes(made);
}

COLORREF fromSrgb(const std::string& profile, COLORREF colour)
{
    // The empty source picks sRGB in convert, so colour goes from sRGB into profile.
    return convert({}, profile, colour);
}

COLORREF toSrgb(const std::string& profile, COLORREF colour)
{
    return convert(profile, {}, colour);
}

void patchCentre(int i, int w, int h, int& x, int& y)
{
    // Even i takes the left column and odd i the right; i below 2 takes the top row. For example,
    // patch 3 of a 200 x 100 picture is centred at (150, 75).
    x = (i % 2 == 0) ? w / 4 : w * 3 / 4;
    y = (i < 2) ? h / 4 : h * 3 / 4;
}

std::string writePatches(const std::string& path, int w, int h, const std::string& profile,
                         const std::string& embedded)
{
    // Each patch colour is converted once, not once per pixel.
    std::array<COLORREF, 4> stored = kPatches;
    if (!profile.empty())
        for (COLORREF& c : stored)
            c = fromSrgb(profile, c);
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        // FreeImage stores rows bottom-up, so row h - 1 - y is picture row y counted from the top,
        // the way patchCentre counts.
        BYTE* row = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            // Quadrant index is 2 for the bottom half plus 1 for the right half, following
            // kPatches's order. For example, pixel (70, 20) of a 100 x 100 picture takes patch 1.
            const COLORREF c = stored[size_t((y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0))];
            // FI_RGBA_RED and its siblings give each channel's byte place in FreeImage's pixel
            // layout.
            row[3 * x + FI_RGBA_RED] = GetRValue(c);
            row[3 * x + FI_RGBA_GREEN] = GetGValue(c);
            row[3 * x + FI_RGBA_BLUE] = GetBValue(c);
        }
    }
    if (!embedded.empty())
        FreeImage_CreateICCProfile(dib, const_cast<char*>(embedded.data()), long(embedded.size()));
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(path.c_str());
    // Formats other than JPEG and WebP save with flags 0.
    const int flags = fif == FIF_JPEG ? JPEG_QUALITYSUPERB : fif == FIF_WEBP ? WEBP_LOSSLESS : 0;
    const bool written = FreeImage_Save(fif, dib, path.c_str(), flags);
    FreeImage_Unload(dib);
    if (!written)
        std::abort();
    return path;
}

std::string writeR03Jpeg(const std::string& path, int w, int h)
{
    // The colours are converted into Adobe RGB, but no profile is embedded, so only the EXIF block
    // added below tells what they are.
    writePatches(path, w, h, adobeRgbProfile(), {});
    std::vector<unsigned char> jpeg = fileBytes(path);
    const std::vector<unsigned char> tiff = exifBlock(0, true);
    // The APP1 length counts its own 2 bytes, the 6 of Exif and two zeros, and the TIFF block.
    // exifBlock(0, true) is 8 + 18 + 30 + 18 = 74 bytes, so length = 82.
    const size_t length = 2 + 6 + tiff.size();
    std::vector<unsigned char> app1 = {0xFF, 0xE1, (unsigned char)(length >> 8), (unsigned char)(length & 0xFF),
                                       'E',  'x',  'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    // Offset 2 is just after the JPEG's start-of-image marker, so APP1 comes before every segment
    // FreeImage wrote.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    if (!writeFile(path, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size())))
        std::abort();
    return path;
}

std::string heicEncoderMissing()
{
    if (heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    return "libheif has no HEVC encoder here (Debian's libheif1 with x265), so no HEIC file can be made";
}

bool writeHeicPatches(const std::string& path, int w, int h, const HeicPicture& heic)
{
    // Each libheif object sits in a unique_ptr with its own release function, so every early
    // return frees what was made so far.
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), &heif_context_free);
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(rawEncoder, &heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), 95);
    heif_image* rawImage = nullptr;
    if (heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage).code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image(rawImage, &heif_image_release);
    // One interleaved plane at 8 bits per channel, three bytes a pixel.
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, w, h, 8).code != heif_error_Ok)
        return false;
    // The patches in the colours the file says it holds.
    std::string convertInto = heic.icc;
    // For this nclx pair, which the code takes as Display P3, a profile is built so the pixels are
    // converted for what the nclx says. It replaces any ICC target.
    if (heic.primaries == 12 && heic.transfer == 13) {
        // Display P3: its primaries, D65, sRGB's transfer.
        convertInto = srgbCurveProfile({{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}});
    }
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    std::array<COLORREF, 4> stored = kPatches;
    if (!convertInto.empty())
        for (COLORREF& c : stored)
            c = fromSrgb(convertInto, c);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = stored[size_t((y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0))];
            // Rows are stride bytes apart, which may be more than 3 * w, so each row start comes
            // from stride.
            uint8_t* p = plane + ptrdiff_t(y) * stride + 3 * x;
            p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
        }
    if (!heic.icc.empty())
        heif_image_set_raw_color_profile(image.get(), "prof", heic.icc.data(), heic.icc.size());
    std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> nclx(heif_nclx_color_profile_alloc(),
                                                                                    &heif_nclx_color_profile_free);
    std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(heif_encoding_options_alloc(),
                                                                                   &heif_encoding_options_free);
    if (heic.primaries > 0) {
        heif_nclx_color_profile_set_color_primaries(nclx.get(), uint16_t(heic.primaries));
        heif_nclx_color_profile_set_transfer_characteristics(nclx.get(), uint16_t(heic.transfer));
        heif_nclx_color_profile_set_matrix_coefficients(nclx.get(), 6);
        nclx->full_range_flag = 1;
        heif_image_set_nclx_color_profile(image.get(), nclx.get());
        // options points into nclx, which is declared earlier, so options is destroyed first and
        // never outlives it.
        options->output_nclx_profile = nclx.get();
        options->macOS_compatibility_workaround_no_nclx_profile = 0;
    }
    // Cast straight to libheif's enum, so orientation must be a value that enum holds.
    options->image_orientation = heif_orientation(heic.orientation);
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), &rawHandle).code !=
        heif_error_Ok)
        return false;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(rawHandle, &heif_image_handle_release);
    // EXIF is added after encoding because it attaches to the image's handle.
    if (heic.exifOrientation > 0) {
        const std::vector<unsigned char> exif = exifBlock(heic.exifOrientation, false);
        heif_context_add_exif_metadata(context.get(), handle.get(), exif.data(), int(exif.size()));
    }
    // Nothing is written to disk before this call, and its success is the function's result.
    return heif_context_write_to_file(context.get(), path.c_str()).code == heif_error_Ok;
}

} // namespace tavol::testing
