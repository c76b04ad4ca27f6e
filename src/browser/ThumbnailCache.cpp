/*
 * Finds, checks and writes thumbnail entries in the shared disk cache. A lookup runs find, then
 * entryPath for each candidate size folder, then readFresh. readFresh checks the folders with
 * ownFolders, reads the file, compares its text keys with the Source that describe made, and
 * decodes pixels only when asked. When no size folder has a fresh entry, the failure entry is
 * checked the same way, without pixels. A store runs store or storeFailure, then encodePng,
 * PngText::withText and writeEntry, which makes the folders and renames a temporary file into
 * place.
 */
#include "browser/ThumbnailCache.h"

#include "browser/PngText.h"
#include "platform/FileUri.h"
#include "platform/FreeImageMessages.h"
#include "platform/PictureView.h"
#include "platform/ProgramVersion.h"
#include "platform/RegularFile.h"

#include <FreeImagePlus.h>
#include <QCryptographicHash>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavol {

namespace {

// An xx-large entry of a noisy photo stays well below this; anything larger is not an entry.
constexpr long long kMaxEntryBytes = 32LL << 20;

// realpath of path into a PATH_MAX buffer; empty when it fails, for instance when any part of the
// path does not exist.
std::string resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The root as the kernel names it once links are followed, also before it exists: the deepest
// part that exists resolved, the rest as written.
std::string resolvedRoot(const std::string& root)
{
    // Strips one last part per round until a prefix resolves. Example: for "/a/b/c" where only
    // "/a" exists and links to "/x", "/a/b/c" and "/a/b" fail, tail becomes "b/c", "/a" gives
    // "/x", and the result is "/x/b/c".
    std::string head = root, tail;
    while (!head.empty() && head != "/") {
        const std::string real = resolved(head);
        if (!real.empty())
            return real == "/" ? "/" + tail : real + (tail.empty() ? "" : "/" + tail);
        const size_t slash = head.rfind('/');
        if (slash == std::string::npos)
            return {};
        tail = head.substr(slash + 1) + (tail.empty() ? "" : "/" + tail);
        head = head.substr(0, slash);
    }
    // Reached when only "/" or an empty head is left; for a missing "/a" the head becomes "" and
    // "/a" is returned.
    return "/" + tail;
}

// True only for paths strictly below folder: "/c/t/x" is inside "/c/t", while "/c/t" itself and
// "/c/tx" are not. An empty folder holds nothing, and "/" holds everything.
bool inside(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    if (folder == "/")
        return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Makes folder and every missing folder above it with mode 0700; true when it exists as a folder.
bool makeFolders(const std::string& folder)
{
    struct stat info {};
    // An existing path settles it: a file there gives false, and stat follows links, so a link to
    // a folder counts as a folder.
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const size_t slash = folder.rfind('/');
    // Parents are made first; slash > 0 stops the recursion below the top, so "/" itself is never
    // made.
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST covers another process making the folder between the stat and the mkdir.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

long long toNumber(const std::string& text, bool& ok)
{
    // Some writers give the time with a fraction; the seconds are what is compared.
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Accepts a trailing fraction: "12.5" gives 12 with ok set, while "" or "abc" leave ok false.
    ok = errno == 0 && end != text.c_str() && (*end == '\0' || *end == '.');
    return value;
}

// The side of a PNG file's header, to refuse a huge picture before it is decoded.
bool headerSize(std::string_view png, long long& width, long long& height)
{
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and type, so the
    // type sits at bytes 12 to 15 and the big-endian width and height at 16 and 20.
    if (png.size() < 24 || png.substr(12, 4) != "IHDR")
        return false;
    auto at = [&](size_t i) {
        return (long long)(unsigned char)png[i] << 24 | (long long)(unsigned char)png[i + 1] << 16 |
               (long long)(unsigned char)png[i + 2] << 8 | (long long)(unsigned char)png[i + 3];
    };
    width = at(16);
    height = at(20);
    return true;
}

using Memory = std::unique_ptr<FIMEMORY, void (*)(FIMEMORY*)>;

} // namespace

ThumbnailCache::ThumbnailCache(std::string root) : m_root(std::move(root))
{
    // Trailing slashes are dropped so that "/c/t/" and "/c/t" give the same entry paths; a lone
    // "/" is kept.
    while (m_root.size() > 1 && m_root.back() == '/')
        m_root.pop_back();
    // Resolved once here, so holds need not resolve the root on every call; a root that does not
    // exist yet still gets a form through its deepest existing parent.
    m_resolved_root = resolvedRoot(m_root);
}

std::string ThumbnailCache::defaultRoot()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only absolute values count; a relative or unset variable falls through to HOME.
    if (cache && cache[0] == '/')
        return std::string(cache) + "/thumbnails";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/thumbnails";
    return {};
}

int ThumbnailCache::folderSide(int side)
{
    // normal/ is never chosen: anything up to 256 pixels goes to large/.
    if (side <= kLarge)
        return kLarge;
    return side <= kXLarge ? kXLarge : kXXLarge;
}

const char* ThumbnailCache::folderName(int folderSide)
{
    switch (folderSide) {
    case kNormal: return "normal";
    case kLarge: return "large";
    case kXLarge: return "x-large";
    // Any other number, not just kXXLarge, maps to xx-large.
    default: return "xx-large";
    }
}

bool ThumbnailCache::holds(const std::string& path) const
{
    // The textual test comes first, so a path below the root as written needs no realpath call; a
    // path that does not exist can only match this way.
    if (inside(path, m_root))
        return true;
    const std::string real = resolved(path);
    return !real.empty() && inside(real, m_resolved_root);
}

bool ThumbnailCache::describe(const std::string& path, Source& source) const
{
    // Paths inside the cache are refused, so cache entries never get entries of their own.
    if (path.empty() || path.front() != '/' || m_root.empty() || holds(path))
        return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    source.path = path;
    source.uri = FileUri::fromPath(path);
    source.modified = int64_t(info.st_mtime);
    source.size = int64_t(info.st_size);
    return true;
}

std::string ThumbnailCache::entryPath(const std::string& uri, int folderSide) const
{
    // The file name is the lowercase hex MD5 of the URI, 32 characters, the same in every size
    // folder.
    const QByteArray md5 = QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex();
    return m_root + "/" + folderName(folderSide) + "/" + md5.toStdString() + ".png";
}

std::string ThumbnailCache::failurePath(const std::string& uri) const
{
    const QByteArray md5 = QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex();
    // The folder carries the major and minor version, so failure entries written under another
    // version are not found.
    return m_root + "/fail/tavol-" + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "/" +
           md5.toStdString() + ".png";
}

bool ThumbnailCache::ownFolders(const std::string& file, bool make) const
{
    // The file must lie strictly below m_root as written, with at least one character after the
    // separating slash.
    if (m_root.empty() || file.size() <= m_root.size() + 1 || file.compare(0, m_root.size(), m_root) != 0 ||
        file[m_root.size()] != '/')
        return false;
    // Visits each folder between the root and the file's name, but neither the root nor the file
    // itself: for "/c/t/large/ab.png" under root "/c/t", only "/c/t/large" is checked.
    for (size_t slash = file.find('/', m_root.size() + 1); slash != std::string::npos;
         slash = file.find('/', slash + 1)) {
        const std::string folder = file.substr(0, slash);
        struct stat info {};
        // lstat, not stat, so a symbolic link shows up as a link and fails the folder test below.
        if (::lstat(folder.c_str(), &info) != 0) {
            // Only a missing folder may be made; after mkdir it is looked at again, since
            // something else may have been put there meanwhile.
            if (!make || errno != ENOENT || (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ||
                ::lstat(folder.c_str(), &info) != 0)
                return false;
        }
        if (!S_ISDIR(info.st_mode)) // a link too: lstat does not follow it
            return false;
    }
    return true;
}

bool ThumbnailCache::readFresh(const std::string& file, const Source& source, fipImage* thumbnail, int& width,
                               int& height) const
{
    std::string png;
    // Refuses to read through a size folder that is a link or not a folder.
    if (!ownFolders(file, false))
        return false;
    // Any status other than Ok counts as no entry.
    if (RegularFile::read(file, kMaxEntryBytes, png) != RegularFile::Status::Ok)
        return false;
    const PngText::Keys keys = PngText::read(png, {kUriKey, kMTimeKey, kSizeKey, kWidthKey, kHeightKey});
    const auto key = [&keys](const char* name) {
        const auto found = keys.find(name);
        return found == keys.end() ? std::string() : found->second;
    };
    bool ok = false;
    // URI and modification seconds must both match; ok is tested after the comparison because
    // toNumber sets it during the call on the left.
    if (key(kUriKey) != source.uri || toNumber(key(kMTimeKey), ok) != source.modified || !ok)
        return false;
    // The size, where the writer gave it, tells a file rewritten within the same second.
    if (const std::string size = key(kSizeKey); !size.empty() && (toNumber(size, ok) != source.size || !ok))
        return false;
    // Missing or non-numeric keys give 0 here, and any non-positive side clears both sides to 0,
    // meaning unknown.
    width = int(toNumber(key(kWidthKey), ok));
    height = int(toNumber(key(kHeightKey), ok));
    if (width <= 0 || height <= 0)
        width = height = 0;
    // Without a thumbnail only the keys are checked; find looks at failure entries this way.
    if (!thumbnail)
        return true;
    long long w = 0, h = 0;
    // The declared sides are checked before decoding, so a small file declaring a huge picture is
    // refused before its pixels are allocated.
    if (!headerSize(png, w, h) || w <= 0 || h <= 0 || w > kMaxEntrySide || h > kMaxEntrySide)
        return false;
    const FreeImageMessages quiet;
    // The stream reads png's bytes where they are; memory is declared after png, so it is closed
    // before png is destroyed.
    Memory memory(FreeImage_OpenMemory(reinterpret_cast<BYTE*>(png.data()), DWORD(png.size())), &FreeImage_CloseMemory);
    if (!memory)
        return false;
    *thumbnail = FreeImage_LoadFromMemory(FIF_PNG, memory.get(), 0);
    // Only a standard bitmap counts; an image of another type is still left in thumbnail, and find
    // clears it.
    return thumbnail->isValid() && thumbnail->getImageType() == FIT_BITMAP;
}

ThumbnailCache::Found ThumbnailCache::find(const Source& source, int side, fipImage* thumbnail, int& width,
                                           int& height) const
{
    // Cleared up front so a caller never sees pixels left from an earlier call.
    if (thumbnail)
        thumbnail->clear();
    width = height = 0;
    // The folder that store writes to comes first, then every other folder at least side large.
    // Example: side 300 gives 512, then 1024; side 100 gives 256, then 128, 512 and 1024.
    std::vector<int> folders{folderSide(side)};
    for (const int other : {kNormal, kLarge, kXLarge, kXXLarge})
        if (other >= side && other != folders.front())
            folders.push_back(other);
    for (const int folder : folders)
        if (readFresh(entryPath(source.uri, folder), source, thumbnail, width, height))
            return Found::Fresh;
    // A failed readFresh may have decoded into thumbnail before its type check; none of that is
    // returned.
    if (thumbnail)
        thumbnail->clear();
    int unused = 0;
    // Checked only after no size folder held a fresh entry; its pixels are never needed.
    if (readFresh(failurePath(source.uri), source, nullptr, unused, unused))
        return Found::Failed;
    return Found::Missing;
}

bool ThumbnailCache::writeEntry(const std::string& file, const std::string& png) const
{
    if (png.empty())
        return false;
    // The root is made with stat, which follows links, but the folders below it are made and
    // checked with lstat.
    if (!makeFolders(m_root) || !ownFolders(file, true))
        return false;
    // Written beside its place and renamed over it: a reader sees the whole entry or none.
    std::string temporary = file + ".tavol-XXXXXX";
    const int fd = ::mkstemp(temporary.data()); // mode 0600
    if (fd < 0)
        return false;
    size_t written = 0;
    // Loops over short writes: EINTR retries, while an error or a zero-byte write stops the loop
    // and leaves written short.
    while (written < png.size()) {
        const ssize_t n = ::write(fd, png.data() + written, png.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += size_t(n);
    }
    // Closed before the checks, so an error reported only at close also discards the entry.
    const bool closed = ::close(fd) == 0;
    // On any shortfall the temporary file is removed, so no partial file is left beside the entry.
    if (written != png.size() || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

namespace {

// The picture as a PNG file in memory, without text or profile (what the decoder noted on it
// is not the entry's to tell; thumbnails are sRGB); 24 bits unless it is transparent somewhere.
std::string encodePng(FIBITMAP* picture)
{
    if (!picture || FreeImage_GetImageType(picture) != FIT_BITMAP)
        return {};
    const FreeImageMessages quiet;
    // Kept at 32 bits only when it has more than 24 bits per pixel and its colour type is RGBA;
    // anything else is converted to 24 bits, dropping any alpha channel.
    const bool opaque = FreeImage_GetBPP(picture) == 24 || FreeImage_GetColorType(picture) != FIC_RGBALPHA;
    std::unique_ptr<FIBITMAP, void (*)(FIBITMAP*)> copy(
        opaque ? FreeImage_ConvertTo24Bits(picture) : FreeImage_Clone(picture), &FreeImage_Unload);
    if (!copy)
        return {};
    FIBITMAP* dib = copy.get();
    // Each listed metadata model is emptied, so none of that data from the source file reaches the
    // entry.
    for (const FREE_IMAGE_MDMODEL model : {FIMD_COMMENTS, FIMD_EXIF_MAIN, FIMD_EXIF_EXIF, FIMD_EXIF_GPS,
                                           FIMD_EXIF_MAKERNOTE, FIMD_EXIF_INTEROP, FIMD_IPTC, FIMD_XMP,
                                           FIMD_GEOTIFF, FIMD_ANIMATION, FIMD_EXIF_RAW})
        FreeImage_SetMetadata(model, dib, nullptr, nullptr);
    FreeImage_DestroyICCProfile(dib);
    Memory memory(FreeImage_OpenMemory(), &FreeImage_CloseMemory);
    // PNG_Z_BEST_SPEED favours encoding time over file size.
    if (!memory || !FreeImage_SaveToMemory(FIF_PNG, dib, memory.get(), PNG_Z_BEST_SPEED))
        return {};
    BYTE* data = nullptr;
    DWORD size = 0;
    // data points into the memory stream, so it is copied into the string before memory closes at
    // return.
    if (!FreeImage_AcquireMemory(memory.get(), &data, &size))
        return {};
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace

bool ThumbnailCache::store(const Source& source, int side, const fipImage& thumbnail, int width, int height) const
{
    const int folder = folderSide(side);
    // The thumbnail must fit its folder: with side 300 the folder is 512, so 400 x 300 is stored
    // and 600 x 450 is refused.
    if (!thumbnail.isValid() || int(std::max(thumbnail.getWidth(), thumbnail.getHeight())) > folder)
        return false;
    std::vector<std::pair<std::string, std::string>> keys{
        {kUriKey, source.uri},
        {kMTimeKey, std::to_string(source.modified)},
        {kSizeKey, std::to_string(source.size)},
    };
    // The picture's size keys are written only when both sides are known.
    if (width > 0 && height > 0) {
        keys.emplace_back(kWidthKey, std::to_string(width));
        keys.emplace_back(kHeightKey, std::to_string(height));
    }
    keys.emplace_back("Software", "Tavol");
    return writeEntry(entryPath(source.uri, folder),
                      PngText::withText(encodePng(bitmapOf(thumbnail)), keys));
}

bool ThumbnailCache::storeFailure(const Source& source) const
{
    // Failure entries are read without pixels, so the 1 x 1 bitmap only gives the keys a PNG to be
    // carried in.
    fipImage dot(FIT_BITMAP, 1, 1, 24);
    const std::vector<std::pair<std::string, std::string>> keys{
        {kUriKey, source.uri},
        {kMTimeKey, std::to_string(source.modified)},
        {kSizeKey, std::to_string(source.size)},
        {"Software", "Tavol"},
    };
    return writeEntry(failurePath(source.uri), PngText::withText(encodePng(dot), keys));
}

} // namespace tavol
