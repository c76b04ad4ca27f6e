#pragma once

#include "platform/Rect.h"

#include <cstddef>
#include <memory>
#include <string>

struct FIBITMAP;
class QImage;

namespace tavol {

// A conversion of 8-bit pictures between two colour profiles, over Little CMS: into sRGB from the
// profile a picture is in (its embedded ICC profile, Adobe RGB for the cameras that only say so in
// EXIF, the primaries and transfer a HEIF file names), relative colorimetric with black-point
// compensation; or from sRGB into an output profile (a printer's and its paper's, a lab's) for the
// pages the program writes and prints, with the intent and black-point compensation asked for.
// Output conversions compute in 16 bits inside (a finer table than pictures need), since a page
// is converted once, from 8-bit sRGB, and its gradients must not band.
//
// Conversions are made once per profile and kept, found again by a digest of the profile's bytes:
// every picture in the same profile shares one. What is kept is bounded in bytes (kCacheBytes),
// the longest unused dropped first, and a picture's profile larger than any real one
// (kMaxPictureProfileBytes) is refused unread.
// A profile that takes sRGB colours to themselves (within one step of 8 bits) gives the identity,
// which converts nothing, so an sRGB picture costs nothing.
// Immutable once made; any thread, the decoding threads share them.
class ColourConversion {
public:
    // How colours a profile cannot reach are brought into it.
    enum class Intent {
        Perceptual,           // the whole gamut compressed into the profile's, as its maker chose
        RelativeColorimetric, // colours it can reach kept exactly, the others clipped to its edge
    };

    ~ColourConversion();
    ColourConversion(const ColourConversion&) = delete;
    ColourConversion& operator=(const ColourConversion&) = delete;

    // Into sRGB from an ICC profile (the bytes of a picture's profile). Null, with problem set to
    // why, when the bytes are no profile, or one of neither RGB nor grey colours, or one pictures
    // cannot be converted from, or more than kMaxPictureProfileBytes.
    static std::shared_ptr<const ColourConversion> toSrgb(const void* icc, size_t size, std::string& problem);
    // Into sRGB from Adobe RGB (1998), a profile built here from its primaries.
    static std::shared_ptr<const ColourConversion> adobeRgbToSrgb();
    // Into sRGB from RGB colours coded as ITU-T H.273 says (a HEIF file's colour description):
    // colour primaries and transfer characteristics by their numbers. Null, with problem set, for
    // primaries or a transfer not handled (high dynamic range transfers among them).
    static std::shared_ptr<const ColourConversion> toSrgbFromCoded(int primaries, int transfer, std::string& problem);
    // From sRGB into an output profile (the bytes of an .icc file) with intent, black-point
    // compensation when asked. Null, with problem set, when the bytes are no profile, or not one
    // of RGB colours, or one pictures cannot be converted into with that intent.
    static std::shared_ptr<const ColourConversion> fromSrgb(const void* icc, size_t size, std::string& problem,
                                                            Intent intent = Intent::RelativeColorimetric,
                                                            bool blackPointCompensation = true);
    // Into sRGB from sRGB: converts nothing, and embeds the sRGB profile.
    static std::shared_ptr<const ColourConversion> srgb();

    // The sRGB profile files are tagged with: ICC version 2, which every reader of profiles knows.
    static const std::string& srgbProfile();

    // Whether it converts nothing.
    bool identity() const { return m_identity; }
    // The bytes of the profile converted pictures are in, to embed in a file written of them.
    const std::string& targetProfile() const { return m_target_profile; }

    // The one way every picture is converted, wherever it is shown (as loaded, as a thumbnail, as
    // the crop of a one-render picture): a standard FreeImage bitmap in place, of 24 or 32 bits
    // (its alpha kept), or the palette of one of 8 bits or fewer. Pictures of 16 bits a channel
    // and floats come here once made 8 bits a channel. A conversion from a grey profile converts
    // grey pictures: a grey palette, or grey pixels widened to 24 or 32 bits, level by level.
    // False, with the bitmap unchanged, when it cannot be converted (another image type or depth,
    // colour pixels for a grey profile).
    bool apply(FIBITMAP* dib) const;
    // A page drawn by Qt, in place: 32-bit pixels (RGB32 or ARGB32, alpha kept), on both cores
    // when it is large. False, unchanged, for another format or a grey conversion.
    bool apply(QImage& page) const;
    // One flat colour (0x00BBGGRR: paper, words, lines) as the pixels of a page are converted.
    COLORREF applyTo(COLORREF colour) const;

    // Larger profiles than this are no picture's (cameras' and phones' take a few kilobytes,
    // scanners' a few hundred): refused as unusable, so a file cannot make the program hold
    // what it likes.
    static constexpr size_t kMaxPictureProfileBytes = size_t(4) << 20;
    // What the kept conversions may take in all.
    static constexpr size_t kCacheBytes = size_t(32) << 20;
    // What the kept conversions take now.
    static size_t cachedBytes();
    // What this conversion holds: its tables and the profile it embeds.
    size_t heldBytes() const;

private:
    struct Transforms;
    ColourConversion();
    bool applyGreyLevels(FIBITMAP* dib) const;
    // rows rows of width 32-bit pixels, pitch bytes apart, split among the cores when many.
    void applyRows(unsigned char* first, unsigned width, unsigned rows, size_t pitch) const;

    std::unique_ptr<Transforms> m_transforms;
    bool m_identity = true;
    bool m_grey = false;
    std::string m_target_profile;

    friend struct ColourConversionMaker;
};

} // namespace tavol
