#pragma once

#include "model/HeaderFooter.h"
#include "model/UnsharpMask.h"
#include "platform/Rect.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavol {

class CDrawableImage;
class CDrawableObject;
class PictureSupply;

// Reads a .tavol file: paper size, one "|"-separated record per picture, the stacking order, and
// after it, optionally, a "background" line and the paper colour as R;G;B (each 0 to 255), then
// optionally a "picture sizes" line and index;width;height lines: the size a picture's file had
// when the composition was saved, which a missing picture keeps (see CDrawableImage::
// setFormerSize). That is the first page. Each further page follows as a "page" line, its
// picture count on a line of its own, its records, a "z order" line, its stacking order one
// entry per line, and optionally its own "picture sizes" lines; the paper and its colour are the
// first page's. A reader that knows one page stops before the first "page" line, so it opens the
// first page of any composition. After the pages, a "words" line opens the text boxes, captions,
// header and footer (see WordsSection); anything else after the pages is ignored.
// Trusts nothing in the file: every malformed case is refused, nothing is allocated for a count
// the file does not back with records, and no picture of a refused file stays in memory.
//
// The pictures are decoded on several threads at once. The outcome is exactly that of reading
// the records one after the other: the same objects in the same order, and on failure the
// message of the first record that fails in file order.
class CompositionReader {
public:
    enum class Status { Ok, Malformed, PictureMissing, OutOfMemory };

    // One page as read: its objects in index order and their stacking order.
    struct ReadPage {
        std::vector<std::unique_ptr<CDrawableObject>> objects;
        std::vector<int> zorder;
        ReadPage();
        ReadPage(ReadPage&&) noexcept;
        ReadPage& operator=(ReadPage&&) noexcept;
        ~ReadPage();
    };

    struct Result {
        Status status = Status::Ok;
        std::string message; // the text to show when status is not Ok
        double paperWidth = 0;
        double paperHeight = 0;
        // At least one page once read.
        std::vector<ReadPage> pages;
        // The paper colour: white unless a "background" line after the stacking order names one.
        COLORREF background = RGB(255, 255, 255);
        // The words section's header and footer (see WordsSection), and what the user is told of
        // words that had to be left out or changed (the composition opens all the same).
        HeaderFooter header, footer;
        std::vector<std::string> notes;
        // The file did not start with a number: not a composition, taken as an empty one.
        bool notAComposition = false;
        // Opened for one render: where the objects' pictures come from while the page is drawn.
        std::unique_ptr<PictureSupply> pictures;
        // Opened for one render and refused because a picture's header could not be read: that
        // picture's path as the file names it, and what the picture library said (may be empty).
        std::string missingPicture;
        std::string missingReason;

        Result();
        Result(Result&&) noexcept;
        Result& operator=(Result&&) noexcept;
        ~Result();
    };

    // Largest file taken as a composition; a composition of thousands of pictures is far smaller.
    static constexpr long long kMaxFileBytes = 64LL << 20;
    // Most pages taken: a thick photo book has a few hundred; more is a file made to exhaust memory.
    static constexpr int kMaxPages = 10000;

    // Given the paper size in centimetres, the size in pixels of the one page a render will make
    // of the composition; false when there is no such size.
    using PageSizeFor = std::function<bool(double paperWidth, double paperHeight, int& width, int& height)>;

    // threads: decoding threads, 0 for one per core. Paper size defaults apply to values the
    // file does not give.
    // renderOnly, when given and giving a size: the pictures are only checked from their headers,
    // and result.pictures decodes them while the page is drawn, batch by batch in stacking order:
    // JPEG pictures only as large as that page shows them (libjpeg's reduced scales), crops scaled
    // with them, and what each object shows resampled to the size it takes on that page, all on
    // the decoding threads. The objects then serve that render and nothing else.
    // deferPictures (for editing, without renderOnly): the pictures are only checked from their
    // headers; the objects know their true sizes and hold no pixels, for the caller to have them
    // decoded (the desktop shows the page at once and the pictures as they come).
    // keepMissing: a record whose picture cannot be read (no such file, unreadable, too large)
    // gives a missing object (CDrawableImage::isMissing) that keeps the record, instead of
    // refusing the composition; a render draws it as a placeholder.
    // renderPage, for a render-only read: the page rendered; every other page is checked as text
    // only and read as empty, so one page of a book costs what that page holds.
    // sharpening, for a render-only read: how each picture is sharpened for paper once resampled.
    static Result read(const std::string& path, double defaultWidth, double defaultHeight, int threads = 0,
                       const PageSizeFor& renderOnly = {}, bool deferPictures = false, bool keepMissing = false,
                       int renderPage = 0, const UnsharpMask& sharpening = {});

    // The same from the file's bytes, already in memory: relative picture paths are looked for in
    // folder (an absolute path), and messages name the composition path.
    // enlarge, for a render-only read: false leaves a picture that is smaller than its rectangle
    // on the page at its own size, for a device that scales it as it draws (a PDF, a printer),
    // instead of resampling it up to the rectangle's pixels.
    static Result readText(std::string_view bytes, const std::string& folder, const std::string& path,
                           double defaultWidth, double defaultHeight, int threads = 0,
                           const PageSizeFor& renderOnly = {}, bool enlarge = true, bool deferPictures = false,
                           bool keepMissing = false, int renderPage = 0, const UnsharpMask& sharpening = {});
};

} // namespace tavol
