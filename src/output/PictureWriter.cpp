/*
 * Writes a picture to a file through FreeImage, choosing the format from the file name. saveAs
 * refuses a format that cannot hold the picture's pixel type or bit depth, and a JPEG whose
 * profile is larger than kMaxJpegProfileBytes. It then attaches the profile to the bitmap only
 * while encoding, encodes the file into memory and passes the bytes to AtomicFile::write.
 * canWrite, canWrite24Bits and canEmbed apply the same rules, so callers can check before they
 * save. Each failure returns false and puts its reason in *error when error is given.
 */
#include "output/PictureWriter.h"

#include "platform/AtomicFile.h"
#include "platform/FreeImageMessages.h"
#include "platform/MessageService.h"
#include "platform/PictureView.h"

#include <FreeImagePlus.h>
#include <memory>

namespace tavol {

int PictureWriter::formatFor(const std::string& path)
{
    return FreeImage_GetFIFFromFilename(path.c_str());
}

namespace {

bool canWriteFormat(const fipImage& picture, FREE_IMAGE_FORMAT fif)
{
    FIBITMAP* dib = bitmapOf(picture);
    if (!dib || fif == FIF_UNKNOWN)
        return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    // Ordinary bitmaps are judged by their bit depth, so a format can accept a 24-bit picture and
    // refuse a 32-bit one. Other pixel types are judged by whether the format can export that
    // type.
    if (type == FIT_BITMAP)
        return FreeImage_FIFSupportsWriting(fif) && FreeImage_FIFSupportsExportBPP(fif, int(FreeImage_GetBPP(dib)));
    return FreeImage_FIFSupportsExportType(fif, type);
}

} // namespace

bool PictureWriter::canWrite(const fipImage& picture, const std::string& path)
{
    return canWriteFormat(picture, FREE_IMAGE_FORMAT(formatFor(path)));
}

bool PictureWriter::canWrite24Bits(const std::string& path)
{
    const auto fif = FREE_IMAGE_FORMAT(formatFor(path));
    return fif != FIF_UNKNOWN && FreeImage_FIFSupportsWriting(fif) && FreeImage_FIFSupportsExportBPP(fif, 24);
}

bool PictureWriter::canEmbed(const std::string& path, size_t profileBytes)
{
    // Only JPEG limits the size of the profile; every other format passes whatever the size.
    return formatFor(path) != FIF_JPEG || profileBytes <= kMaxJpegProfileBytes;
}

namespace {

// The picture carries the profile while it is encoded, and is given back as it was.
class EmbeddedProfile {
public:
    // With an empty profile m_dib stays null, so neither the constructor nor the destructor
    // changes the bitmap, and the picture keeps its own profile.
    EmbeddedProfile(FIBITMAP* dib, const std::string& profile) : m_dib(profile.empty() ? nullptr : dib)
    {
        if (!m_dib)
            return;
        // The picture's existing profile is copied first, because creating the new profile
        // replaces it on the bitmap.
        if (const FIICCPROFILE* held = FreeImage_GetICCProfile(m_dib); held && held->data && held->size > 0)
            m_held.assign(static_cast<const char*>(held->data), size_t(held->size));
        FreeImage_CreateICCProfile(m_dib, const_cast<char*>(profile.data()), long(profile.size()));
    }
    ~EmbeddedProfile()
    {
        if (!m_dib)
            return;
        // The bitmap is left as it was: with its earlier profile, or with none if it had none.
        FreeImage_DestroyICCProfile(m_dib);
        if (!m_held.empty())
            FreeImage_CreateICCProfile(m_dib, m_held.data(), long(m_held.size()));
    }
    EmbeddedProfile(const EmbeddedProfile&) = delete;
    EmbeddedProfile& operator=(const EmbeddedProfile&) = delete;

private:
    FIBITMAP* m_dib;
    std::string m_held;
};

} // namespace

bool PictureWriter::save(const fipImage& picture, const std::string& path, std::string* error,
                         const std::string& profile)
{
    // An empty path is given FIF_UNKNOWN, so saveAs refuses it with its format message.
    return saveAs(picture, path.empty() ? FIF_UNKNOWN : formatFor(path), path, error, profile);
}

bool PictureWriter::saveAs(const fipImage& picture, int format, const std::string& path, std::string* error,
                           const std::string& profile)
{
    std::string reason;
    auto failed = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    const auto fif = FREE_IMAGE_FORMAT(format);
    if (path.empty() || !canWriteFormat(picture, fif))
        return failed("The format of the file name cannot hold this picture.");
    if (fif == FIF_JPEG && profile.size() > kMaxJpegProfileBytes)
        return failed("The format of the file name cannot hold a colour profile this large.");
    // Encoded in memory first, so that the file is written with every result checked and only
    // then renamed over the target.
    FreeImageMessages messages;
    // This is declared before memory, so memory is closed first and the profile is restored on
    // every return, including each failure below.
    const EmbeddedProfile embedded(bitmapOf(picture), profile);
    const std::unique_ptr<FIMEMORY, decltype(&FreeImage_CloseMemory)> memory(FreeImage_OpenMemory(),
                                                                            &FreeImage_CloseMemory);
    if (!memory || !FreeImage_SaveToMemory(fif, bitmapOf(picture), memory.get(), 0))
        return failed(messages.reason("The picture could not be encoded."));
    BYTE* bytes = nullptr;
    DWORD size = 0;
    // bytes points into the memory stream's own buffer and is valid only until memory closes, so
    // the file must be written before this function returns.
    if (!FreeImage_AcquireMemory(memory.get(), &bytes, &size))
        return failed(kNotEnoughMemory);
    if (!AtomicFile::write(path, bytes, size, reason))
        return failed("The file could not be written: " + reason + ".");
    return true;
}

} // namespace tavol
