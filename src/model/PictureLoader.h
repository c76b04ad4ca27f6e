#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class fipImage;
struct FIBITMAP;

namespace tavol {

class ColourConversion;

// Reads picture files for the whole program: the format is found from the file's content, then
// from its name; only regular files are read; every image type comes out with 8 bits per
// channel; pictures too large to hold are refused from their header, before any pixel is decoded.
// Each read opens the file once, without blocking, and hands FreeImage that open file. Every
// picture's size is known before its pixels are decoded (FreeImage's header read, or the format's
// own header: PictureHeader); a format whose size cannot be known so is refused. A decode can be
// given up (a cancel flag) and is given up when it takes more processor time than its size
// allows (decodeSeconds), so no file makes a reader run for ever.
// HEIF files (phones' HEIC photos), which FreeImage does not read, are read by libheif behind the
// same calls (HeifFile): always as shown, their own turns applied, never an orientation tag on top.
// Camera RAW files, which FreeImage reads only dark or as their small first directory, are read by
// LibRaw (RawFile) as a JPEG is: as stored, their camera's turn told as an orientation tag, turned
// when asked upright; the camera's embedded preview serves a size it covers, the sensor's own
// pixels (sRGB, the camera's white balance) any larger one.
//
// Pictures come out in sRGB: right after decoding, a picture is converted from the colour profile
// it is in (ColourConversion): the ICC profile it embeds (JPEG, TIFF, PNG, WebP, HEIF), else
// Adobe RGB when its EXIF interoperability index is "R03" (the cameras that mark Adobe RGB so and
// embed no profile), else the colours a HEIF file names; anything else is taken as sRGB and costs
// nothing. A profile that cannot be used is ignored, the picture taken as sRGB, and told to the
// colour note when one is set.
// Thread-safe: the composition reader decodes several files at once with it.
class PictureLoader {
public:
    // Largest picture accepted, in pixels (width x height): 2^28, about 268 megapixels, which
    // take 1 GiB at 32 bits per pixel. Pictures of more than 32 bits a pixel (16 bits a channel,
    // floats) and JPEG 2000 pictures, whose decoder keeps 32 bits a sample, are held to the same
    // 1 GiB: fewer pixels.
    static constexpr long long kMaxPixels = 1LL << 28;

    enum class Orientation { Upright, AsStored };

    // Reads path into picture upright (a JPEG turned by its orientation tag). With minWidth or
    // minHeight above 0, a JPEG may be decoded at libjpeg's 1/2, 1/4 or 1/8 scale: the smallest
    // one whose picture, upright, still covers minWidth x minHeight.
    // False, with the picture left empty, when the file is not a regular file, cannot be read, is
    // too large or cannot be converted.
    static bool load(fipImage& picture, const std::string& path, int minWidth = 0, int minHeight = 0)
    {
        return load(picture, path, Orientation::Upright, minWidth, minHeight);
    }
    // The same in the orientation asked for; the size to cover is in that orientation too.
    // A standard bitmap stays as the file holds it; the other image types are converted
    // (toEightBitsPerChannel). tagQuarterTurns, when given, receives the quarter turns
    // counter-clockwise that the file's orientation tag asks for (quarterTurnsForTag), 0 for a
    // picture without one; reason, when the load fails, why: the picture is too large, there is
    // not enough memory, the file is not a regular file, the read was cancelled or took too long,
    // or else what FreeImage said, if anything. cancel, when given, gives the read up once true.
    static bool load(fipImage& picture, const std::string& path, Orientation orientation, int minWidth = 0,
                     int minHeight = 0, int* tagQuarterTurns = nullptr, std::string* reason = nullptr,
                     const std::atomic<bool>* cancel = nullptr);

    // Reads path upright as load does, with the size to cover chosen once the header has told the
    // picture's upright size: choose gets that size and sets minWidth and minHeight. One open of
    // the file serves the header and the pixels. width and height receive the upright size.
    using CoverChoice = std::function<void(int width, int height, int& minWidth, int& minHeight)>;
    // colourLater, when given, receives the conversion into sRGB the picture needs (null for
    // none) instead of it being made here: for a caller that makes a smaller picture of it first
    // and converts only that, which must then call ColourConversion::apply on it.
    using ColourLater = std::shared_ptr<const ColourConversion>;
    static bool loadChoosingCover(fipImage& picture, const std::string& path, const CoverChoice& choose, int& width,
                                  int& height, const std::atomic<bool>* cancel = nullptr,
                                  ColourLater* colourLater = nullptr);
    // The same in the orientation asked for, with what load gives besides: width and height are
    // the size in that orientation, and the file's messages are kept for reason.
    static bool loadChoosingCover(fipImage& picture, const std::string& path, Orientation orientation,
                                  const CoverChoice& choose, int& width, int& height, int* tagQuarterTurns,
                                  std::string* reason, const std::atomic<bool>* cancel = nullptr,
                                  ColourLater* colourLater = nullptr);

    // Where a picture whose colour profile cannot be used is told (the command line's stderr);
    // path is the picture's, problem why its profile was ignored. Called on the decoding thread;
    // none by default.
    using ColourNote = void (*)(const std::string& path, const std::string& problem);
    static void setColourNote(ColourNote note);

    // A new standard bitmap of 8 bits per channel made of a bitmap of any image type, by the rule
    // thumbnails follow: the standard-type conversion (linear scaling) for grey, integer, float
    // and complex pictures, 24 or 32 bits for 16-bit colour, float colour within 0 to 1 as its
    // values say (clamped), tone mapping (Drago) only for float colour above 1 (high dynamic
    // range). A standard bitmap is cloned. Null when it cannot be converted.
    static FIBITMAP* toEightBitsPerChannel(FIBITMAP* dib);

    // When the photo was taken, as its EXIF says (readPhotoMetadata: DateTimeOriginal, else
    // DateTimeDigitized, else DateTime), in EXIF's own form "YYYY:MM:DD HH:MM:SS", which sorts as
    // text; empty when the file tells no such date. Reads the metadata only, never the pixels.
    static std::string dateTaken(const std::string& path);

    // The picture's size from its header, in the orientation asked for.
    // False when the file is not a readable picture or one too large (reason, when given, says
    // why, as load does). tagQuarterTurns, when given, receives the quarter turns the file's
    // orientation tag asks for, as load gives them.
    static bool readSize(const std::string& path, int& width, int& height,
                         Orientation orientation = Orientation::Upright, std::string* reason = nullptr,
                         const std::atomic<bool>* cancel = nullptr, int* tagQuarterTurns = nullptr);

    // The processor time a decode of a picture of this many pixels may take, in seconds: a floor
    // for small pictures, and a few seconds for every 100 megapixels.
    static double decodeSeconds(long long pixels);
    static constexpr double kDecodeFloorSeconds = 5;
    static constexpr double kDecodeSecondsPer100Megapixels = 4;

    // The reasons load and readSize give (the second line of a message).
    static constexpr const char* kTooLarge = "The picture is too large: more than 268435456 pixels of 32 bits.";
    static constexpr const char* kNotRegular = "It is not a regular file.";
    static constexpr const char* kCancelled = "Reading the picture was cancelled.";
    static constexpr const char* kTookTooLong = "Reading the picture took too long.";
    static constexpr const char* kSizeUnknowable =
        "The size of a picture in this format cannot be read before it is decoded.";
    static constexpr const char* kBadHeader = "The picture's header cannot be read.";
    static constexpr const char* kTooManyTiles = "The picture is made of too many tiles: more than 1024.";
    // Most tiles a HEIF picture may be made of: a phone's 200-megapixel photo takes 768 of 512 x
    // 512 pixels. Each costs its decoder a start of its own.
    static constexpr long long kMaxTiles = 1024;
    static constexpr const char* kCutShort = "The picture's file is cut short.";

    // The quarter turns counter-clockwise that show a picture stored with this EXIF orientation
    // upright: 6 -> 3, 8 -> 1, 3 -> 2. A mirrored orientation gives its turn only (2 -> 0,
    // 4 -> 2, 5 -> 1, 7 -> 3); anything else 0.
    static int quarterTurnsForTag(int orientation);

    // The format of the file: content first, then name; -1 (FIF_UNKNOWN) when FreeImage cannot
    // read it. A HEIF file, found by its content, is kHeifFormat; a camera's RAW file kRawFormat.
    static int formatOf(const std::string& path);
    // The format numbers of HEIF and RAW files, beyond FreeImage's own.
    static constexpr int kHeifFormat = 1000;
    static constexpr int kRawFormat = 1001;

    // The file name extensions of every format load reads, in lower case without the dot, sorted
    // ("bmp", "jpeg", "jpg", "png", "tif", "webp", ...): each format the picture library reads
    // whose size can be known before its pixels are decoded, "heic" and "heif" (read through
    // libheif) and the RAW formats' (read through LibRaw); the file's content decides all the same. What lists or offers picture files
    // (the thumbnail strip, the file dialogs) takes them from here, so it shows what load reads.
    static const std::vector<std::string>& readableExtensions();
    // Whether a file name ends with one of them, matched without regard to case ("IMG_1.Jpg").
    static bool hasReadableExtension(const std::string& fileName);

private:
    // The size to cover: fixed, or chosen from the upright size, which is handed back.
    struct Cover {
        int minWidth = 0, minHeight = 0;
        const CoverChoice* choose = nullptr;
        int uprightWidth = 0, uprightHeight = 0;
    };
    static bool loadAsRead(fipImage& picture, const std::string& path, Orientation orientation, Cover& cover,
                           int* tagQuarterTurns, std::string& reason, const std::atomic<bool>* cancel,
                           ColourLater* colourLater);
};

} // namespace tavol
