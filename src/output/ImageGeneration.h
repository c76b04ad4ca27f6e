#pragma once

#include "output/OutputGeometry.h"
#include "output/OutputOptions.h"
#include "output/OutputRendering.h"

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class fipImage;

namespace tavol {

class ColourConversion;
class CTavolDoc;
class MessageService;

// Whether a rendered page gets the 1-pixel black frame on its outermost pixels (print at a
// resolution) or not (output pictures).
enum class PageFrame { None, Drawn };

// Renders the whole page of the document at exactly size.width x size.height pixels, the page
// mapped onto (0, 0, w - 1, h - 1) so that the last row and column show the page: the paper colour
// everywhere, then output rendering, pictures resampled with the output filter (a composition
// opened for one render has resampled and sharpened them already as they were decoded), then the
// frame when asked. Nothing that only the page view shows (handles, band, guides) is drawn. A composition opened for one render decodes its pictures on the way; an editing
// document is drawn as it is, every picture from its full-resolution picture (its
// full-resolution flag is set for the drawing and put back to what it was afterwards). A null image when the size is not allowed or
// the memory cannot be had, or a picture cannot be drawn; failure, when given, then receives the
// reason. User-interface thread (it draws the document's objects).
// wordsApart: the words on top are left out, for a printer to draw as text (drawWordsApart).
// options.cutMarks draws the cut marks as pixels; options.bleed makes the picture larger than size
// by the bleed (Bleed::pixels) on every side, the page in its middle, pictures that touch the
// paper's edge drawn past it into that band, and no frame.
QImage renderPage(CTavolDoc& doc, const OutputSize& size, std::string* failure = nullptr,
                  PageFrame frame = PageFrame::None, bool wordsApart = false, const OutputOptions& options = {});

// Why a picture of w x h pixels cannot be rendered (outputSizeAllowed), as a sentence; empty when
// it can.
std::string outputSizeProblem(double w, double h);

// Why no file can be written at path (its folder is missing or cannot be written, or path names a
// folder), as a sentence; empty when it can be tried.
std::string outputFolderProblem(const std::string& path);

// Turns a rendered 32-bit page, in its own memory, into the 24-bit FreeImage bitmap that
// FreeImage_ConvertTo24Bits makes of the page read back (bottom-up rows of B, G, R bytes): no
// second page-sized buffer is taken. The bitmap reads page's memory, so page must outlive it and
// must not be used as a picture any more. False when page is not a 32-bit page of its own.
bool pageTo24BitsInPlace(QImage& page, fipImage& bitmap);

// What the caller shows while the page is being rendered (the wait window); called with true
// before the rendering and false after it. May be empty.
using WaitNotice = std::function<void(bool waiting)>;

// Tells a wait notice true when made and false when it goes, however the rendering it spans ends.
class WaitScope {
public:
    explicit WaitScope(const WaitNotice& wait) : m_wait(wait)
    {
        if (m_wait)
            m_wait(true);
    }
    ~WaitScope()
    {
        if (m_wait)
            m_wait(false);
    }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    const WaitNotice& m_wait;
};

// Image generation: renders the page at w x h (renderPage; an editing document through a copy
// opened for that page, RenderOnlyDocument, so the file is byte for byte the one the command line
// makes of the saved composition), converts it to 24 bits per pixel,
// writes into the file the resolution that makes it print at the paper's size, and saves it in
// the format of path's extension, replacing the file only once the new one is complete.
// The page is drawn in sRGB, and the file says so: formats that carry a colour profile (JPEG,
// PNG, TIFF, WebP) embed sRGB's. With options.printerProfile, the path of an ICC profile of RGB
// colours (a lab's, a printer's), the page is converted into that profile with options.intent and
// options.blackPointCompensation, once, at its size, and the file embeds the profile instead.
// Reports "Generation of file %s failed" with the reason on the next line (a size that is not
// allowed, a missing or unknown extension, a format that cannot take 24 bits, a folder that is
// missing or cannot be written, an output profile that cannot be read or used, memory that cannot
// be had, a picture that cannot be drawn or read any more, a failing write) or "Image has been
// generated in file %s"; everything but the drawing and the write is refused before anything is
// drawn. An empty path renders nothing and reports nothing.
// The composition is not changed. True when the file was written.
bool GenerateImage(CTavolDoc& doc, int w, int h, const std::string& path, MessageService& messages,
                   const WaitNotice& wait = {}, const OutputOptions& options = {});

// One page of an editing document (its index) and the file it goes to.
struct PageFile {
    int page = 0;
    std::string path;
};
// Image generation of several pages, one file each, in order: each page opened alone, rendered,
// written and let go before the next (GenerateImage, for that page). Stops at the first failure,
// reported as above; the files written before it stay. Success of several is told once, naming
// the first and last files; of one page, exactly as GenerateImage tells it.
bool GenerateImages(CTavolDoc& doc, int w, int h, const std::vector<PageFile>& pages, MessageService& messages,
                    const WaitNotice& wait = {}, const OutputOptions& options = {});

// The conversion from sRGB into the ICC profile in the file options.printerProfile names, with
// its intent and black-point compensation, for output; null with problem set to the reason, a
// sentence, when the file cannot be read or holds no profile output can be converted into that
// way. No profile gives sRGB itself. Every way of output asks it before anything is drawn.
std::shared_ptr<const ColourConversion> outputColours(const OutputOptions& options, std::string& problem);

} // namespace tavol
