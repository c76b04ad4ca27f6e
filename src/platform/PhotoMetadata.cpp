#include "platform/PhotoMetadata.h"

#include "platform/RegularFile.h"

// Exiv2 0.27 hands its images out in std::auto_ptr, which C++20 deprecates.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace tavol {

namespace {

// The XMP toolkit registers namespaces in tables of its own: several readers at once take turns.
std::mutex g_xmpLock;

void lockXmp(void*, bool lock)
{
    if (lock)
        g_xmpLock.lock();
    else
        g_xmpLock.unlock();
}

// Exiv2's settings are process-wide and its XMP start is not thread-safe: made once, before the
// first read, whichever thread reads first.
void prepareExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // What Exiv2 thinks of a broken file is no message of ours: such a file has no metadata.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::enableBMFF(true); // HEIC and AVIF photos
        Exiv2::XmpParser::initialize(lockXmp, nullptr);
    });
}

// The length of the valid UTF-8 sequence at the start of s (1 to 4), 0 when none starts there:
// overlong forms, surrogates and code points beyond U+10FFFF are not valid. cp receives its code
// point.
size_t utf8Sequence(std::string_view s, uint32_t& cp)
{
    const auto byte = [&s](size_t i) { return uint32_t(static_cast<unsigned char>(s[i])); };
    const uint32_t b0 = byte(0);
    size_t length = 0;
    uint32_t least = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

bool validUtf8(std::string_view s)
{
    uint32_t cp = 0;
    for (size_t at = 0; at < s.size();) {
        const size_t n = utf8Sequence(s.substr(at), cp);
        if (n == 0)
            return false;
        at += n;
    }
    return true;
}

// IPTC text that is not UTF-8 is, by the standard's default and old software's habit, Latin-1.
std::string latin1ToUtf8(std::string_view s)
{
    std::string out;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string exifText(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() || it->count() == 0 ? std::string() : cleanMetadataText(it->toString());
}

// An XMP property's text: a language alternative gives its default language, else its first.
std::string xmpText(const Exiv2::XmpData& xmp, const char* key)
{
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it == xmp.end() || it->count() == 0)
        return {};
    if (const auto* alternatives = dynamic_cast<const Exiv2::LangAltValue*>(&it->value())) {
        const auto& texts = alternatives->value_;
        const auto chosen = texts.find("x-default");
        return cleanMetadataText(chosen != texts.end() ? chosen->second : texts.begin()->second);
    }
    return cleanMetadataText(it->toString());
}

std::string iptcText(const Exiv2::IptcData& iptc, const char* key)
{
    const auto it = iptc.findKey(Exiv2::IptcKey(key));
    if (it == iptc.end() || it->count() == 0)
        return {};
    const std::string bytes = it->toString();
    return cleanMetadataText(validUtf8(bytes) ? bytes : latin1ToUtf8(bytes));
}

// The first of the texts that is not empty.
std::string firstOf(std::initializer_list<std::string> texts)
{
    for (const std::string& text : texts)
        if (!text.empty())
            return text;
    return {};
}

// "YYYY:MM:DD HH:MM:SS" as EXIF writes it. Cameras without a clock write blanks or zeros: no date.
bool formedDate(const std::string& value)
{
    static const char kForm[] = "dddd:dd:dd dd:dd:dd";
    if (value.size() < sizeof kForm - 1 || value.compare(0, 10, "0000:00:00") == 0)
        return false;
    for (size_t k = 0; k < sizeof kForm - 1; ++k)
        if (kForm[k] == 'd' ? !std::isdigit(static_cast<unsigned char>(value[k])) : value[k] != kForm[k])
            return false;
    return true;
}

void setDate(PhotoMetadata& meta, const std::string& exifForm)
{
    meta.taken = exifForm.substr(0, 19);
    meta.date = meta.taken.substr(0, 4) + "-" + meta.taken.substr(5, 2) + "-" + meta.taken.substr(8, 2);
    meta.time = meta.taken.substr(11, 5);
}

void readDate(PhotoMetadata& meta, const Exiv2::ExifData& exif)
{
    for (const char* key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
        const std::string value = exifText(exif, key);
        if (formedDate(value)) {
            setDate(meta, value);
            return;
        }
    }
}

void fileDate(PhotoMetadata& meta, const std::string& path)
{
    struct stat info {};
    struct tm local {};
    char text[32] = {};
    if (::stat(path.c_str(), &info) != 0)
        return;
    const time_t modified = info.st_mtim.tv_sec;
    if (!localtime_r(&modified, &local) || std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local) == 0)
        return;
    setDate(meta, text);
    meta.dateFromFile = true;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& start)
{
    if (start.empty() || text.size() < start.size())
        return false;
    for (size_t k = 0; k < start.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[k])) != std::tolower(static_cast<unsigned char>(start[k])))
            return false;
    return true;
}

// "Canon" + "Canon EOS 5D" is "Canon EOS 5D", and "NIKON CORPORATION" + "NIKON D750" is
// "NIKON D750": a model that starts with the make's first word names the make already.
std::string cameraOf(const std::string& make, const std::string& model)
{
    const std::string makeWord = make.substr(0, make.find(' '));
    if (model.empty())
        return make;
    if (make.empty() || startsWithIgnoringCase(model, makeWord))
        return model;
    return cleanMetadataText(make + " " + model);
}

// A positive rational as a number; NaN when it is none.
double positive(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() == 0)
        return NAN;
    const Exiv2::Rational r = it->toRational(0);
    if (r.first <= 0 || r.second <= 0)
        return NAN;
    return double(r.first) / r.second;
}

// A number with at most one decimal, without a trailing ".0": 8, 5.6, 2.5.
std::string shortNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
        s.resize(s.size() - 2);
    return s;
}

// As cameras show it: a fraction of a second as 1/250 s, other times in seconds (0.8 s, 2 s).
std::string exposureOf(const Exiv2::ExifData& exif)
{
    double seconds = positive(exif, "Exif.Photo.ExposureTime");
    if (std::isnan(seconds))
        seconds = positive(exif, "Exif.Image.ExposureTime");
    if (std::isnan(seconds) || seconds > 1e6)
        return {};
    const double inverse = 1 / seconds;
    if (seconds < 1 && std::abs(inverse - std::round(inverse)) <= 0.01 * inverse)
        return "1/" + std::to_string(std::lround(inverse)) + " s";
    return shortNumber(seconds) + " s";
}

std::string apertureOf(const Exiv2::ExifData& exif)
{
    double f = positive(exif, "Exif.Photo.FNumber");
    if (std::isnan(f))
        f = positive(exif, "Exif.Image.FNumber");
    return std::isnan(f) || f > 1e4 ? std::string() : "f/" + shortNumber(f);
}

std::string isoOf(const Exiv2::ExifData& exif)
{
    const auto it = Exiv2::isoSpeed(exif);
    if (it == exif.end() || it->count() == 0)
        return {};
    const long iso = it->toLong(0);
    return iso > 0 && iso < 10000000 ? "ISO " + std::to_string(iso) : std::string();
}

std::string lensOf(const Exiv2::ExifData& exif)
{
    const auto it = Exiv2::lensName(exif);
    if (it == exif.end() || it->count() == 0)
        return {};
    const std::string name = cleanMetadataText(it->print(&exif));
    // Exiv2 shows a maker's lens number it cannot name in brackets: no name.
    return name.empty() || name[0] == '(' ? std::string() : name;
}

std::string userComment(const Exiv2::ExifData& exif)
{
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.UserComment"));
    if (it == exif.end())
        return {};
    const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&it->value());
    return cleanMetadataText(comment ? comment->comment() : it->toString());
}

// The Windows title is UCS-2, which Exiv2's printed form gives as UTF-8.
std::string windowsTitle(const Exiv2::ExifData& exif)
{
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.XPTitle"));
    return it == exif.end() || it->count() == 0 ? std::string() : cleanMetadataText(it->print(&exif));
}

void readFields(PhotoMetadata& meta, const Exiv2::Image& image)
{
    const Exiv2::ExifData& exif = image.exifData();
    const Exiv2::XmpData& xmp = image.xmpData();
    const Exiv2::IptcData& iptc = image.iptcData();
    readDate(meta, exif);
    meta.camera = cameraOf(exifText(exif, "Exif.Image.Make"), exifText(exif, "Exif.Image.Model"));
    meta.lens = lensOf(exif);
    meta.exposure = exposureOf(exif);
    meta.aperture = apertureOf(exif);
    meta.iso = isoOf(exif);
    meta.title = firstOf({xmpText(xmp, "Xmp.dc.title"), iptcText(iptc, "Iptc.Application2.ObjectName"),
                          windowsTitle(exif)});
    meta.description = firstOf({xmpText(xmp, "Xmp.dc.description"), iptcText(iptc, "Iptc.Application2.Caption"),
                                exifText(exif, "Exif.Image.ImageDescription"), userComment(exif)});
    // A JPEG's frame header and a PNG's IHDR say the size plainly, and Exiv2 reads them on its way;
    // other formats' sizes (a HEIC's among its items) are left to the picture loader, which knows
    // them as it decodes them.
    const std::string mime = image.mimeType();
    if (mime == "image/jpeg" || mime == "image/png") {
        meta.width = std::max(0, image.pixelWidth());
        meta.height = std::max(0, image.pixelHeight());
    }
}

} // namespace

std::string cleanMetadataText(std::string_view bytes, size_t maxBytes)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(std::min(bytes.size(), maxBytes + 4));
    // Blanks at the start are dropped as they come, those at the end once the text is cut; a text
    // of any length costs no more than the bytes kept.
    for (size_t at = 0; at < bytes.size() && out.size() <= maxBytes + 4;) {
        uint32_t cp = 0;
        const size_t n = utf8Sequence(bytes.substr(at), cp);
        if (n == 0)
            out += kReplacement;
        else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029)
            out += ' ';
        else
            out.append(bytes.substr(at, n));
        at += n > 0 ? n : 1;
        if (out == " ")
            out.clear();
    }
    if (out.size() > maxBytes) {
        size_t cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut; // a continuation byte: the character starts before it
        out.resize(cut);
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    out.erase(0, first);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

PhotoMetadata readPhotoMetadata(const std::string& path)
{
    PhotoMetadata meta;
    meta.read = true;
    // A FIFO would block the reader and a device give bytes without end.
    if (!RegularFile::isRegular(path))
        return meta;
    prepareExiv2();
    try {
        // A FileIo of our own: the factory's own open would take "http://..." for an address.
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (image.get()) {
            image->readMetadata();
            readFields(meta, *image);
        }
    } catch (...) { // the XMP toolkit's own errors are no std::exception
        meta = PhotoMetadata();
        meta.read = true;
    }
    if (meta.taken.empty())
        fileDate(meta, path);
    return meta;
}

} // namespace tavol
