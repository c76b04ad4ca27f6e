#include "output/ImageGeneration.h"

#include "model/TavolDoc.h"
#include "output/Bleed.h"
#include "output/CutMarks.h"
#include "output/LargeBuffer.h"
#include "model/NumberText.h"
#include "output/PictureWriter.h"
#include "output/RenderOnlyDocument.h"
#include "platform/ColourConversion.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"
#include "platform/RegularFile.h"
#include "platform/Surface.h"

#include <FreeImagePlus.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tavol {

namespace {

// Sets every object's full-resolution flag for its lifetime and puts each back as it was: an
// editing document drawn as it is (output itself draws a copy opened for the page).
class FullResolution {
public:
    explicit FullResolution(CTavolDoc& doc) : m_doc(doc)
    {
        for (int i = 0; i < doc.page().getObjectCount(); ++i) {
            m_before.push_back(doc.page().objectAt(i)->m_full_resolution);
            doc.page().objectAt(i)->m_full_resolution = true;
        }
    }
    ~FullResolution()
    {
        for (int i = 0; i < m_doc.page().getObjectCount() && size_t(i) < m_before.size(); ++i)
            m_doc.page().objectAt(i)->m_full_resolution = m_before[size_t(i)];
    }
    FullResolution(const FullResolution&) = delete;
    FullResolution& operator=(const FullResolution&) = delete;

private:
    CTavolDoc& m_doc;
    std::vector<bool> m_before;
};

// Why a picture file cannot be written at path, before anything is rendered; empty when it can be
// tried. The folder is checked byte for byte as the file system names it.
std::string outputPathProblem(const std::string& path)
{
    const std::string name = FilePath::fileNameOf(path);
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return "The file name has no extension to name the picture format.";
    if (!PictureWriter::canWrite24Bits(path)) {
        return PictureWriter::formatFor(path) < 0
                   ? "The extension ." + name.substr(dot + 1) + " names no picture format."
                   : "The format ." + name.substr(dot + 1) + " cannot hold a picture of 24 bits per pixel.";
    }
    return outputFolderProblem(path);
}

} // namespace

std::string outputFolderProblem(const std::string& path)
{
    const std::string folder = FilePath::folderOf(path);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return "The folder " + folder + " does not exist.";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "The folder " + folder + " cannot be written.";
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        return path + " is a folder.";
    return {};
}

std::string outputSizeProblem(double w, double h)
{
    if (outputSizeAllowed(w, h))
        return {};
    return "A picture of " + shortestDouble(w) + " x " + shortestDouble(h) +
           " pixels cannot be made: each side must be a whole number from 1 to " + std::to_string(kMaxOutputSide) +
           " and the whole at most " + std::to_string(kMaxOutputPixels) + " pixels.";
}

QImage renderPage(CTavolDoc& doc, const OutputSize& size, std::string* failure, PageFrame frame, bool wordsApart,
                  const OutputOptions& options)
{
    // With a bleed the picture reaches past the page on every side, the page in its middle.
    const double bleed = options.bleed ? OutputOptions::kBleedMm / 10 : 0;
    const int bx = Bleed::pixels(size.width, doc.getPaperWidth(), bleed);
    const int by = Bleed::pixels(size.height, doc.getPaperHeight(), bleed);
    const int width = size.width + 2 * bx, height = size.height + 2 * by;
    std::string reason = outputSizeProblem(size.width, size.height);
    if (reason.empty())
        reason = outputSizeProblem(width, height);
    QImage page;
    if (reason.empty()) {
        try {
            page = LargeBuffer::surfaceImage(width, height);
            if (page.isNull()) {
                reason = "There is not enough memory for a picture of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels.";
            } else {
                std::optional<FullResolution> full;
                if (!doc.pictureSupply())
                    full.emplace(doc);
                Surface surface(page);
                surface.setFilteredPictures(true);
                RenderSteps steps;
                // The paper is painted while the first pictures are decoded.
                steps.beforePictures = [&] {
                    surface.FillSolidRect({0, 0, width, height}, doc.getBackgroundColor());
                };
                // Nothing selected: output shows the composition, not the page view's marks.
                RenderOverlay overlay;
                // A frame on the paper's edge is what a bleed is there to avoid.
                overlay.printFrame = frame == PageFrame::Drawn && bleed == 0;
                overlay.wordsApart = wordsApart;
                overlay.bleed = bleed;
                renderComposition(doc, surface, {bx, by, bx + size.width - 1, by + size.height - 1}, overlay, steps);
                if (options.cutMarks && !surface.failed())
                    CutMarks::draw(surface.painter(), CutMarks::of(doc), QRectF(bx, by, size.width, size.height),
                                   doc.getPaperWidth(), doc.getPaperHeight());
                if (surface.failed())
                    reason = surface.failure();
            }
        } catch (const std::bad_alloc&) {
            reason = kNotEnoughMemory;
        }
    }
    if (reason.empty())
        return page;
    if (failure)
        *failure = reason;
    return {};
}

bool pageTo24BitsInPlace(QImage& page, fipImage& bitmap)
{
    if (page.isNull() || page.format() != QImage::Format_RGB32 || page.bytesPerLine() != qsizetype(page.width()) * 4)
        return false;
    const int w = page.width(), h = page.height();
    const size_t pitch = (size_t(w) * 3 + 3) & ~size_t(3); // FreeImage rows end on 4 bytes
    uchar* bits = page.bits(); // the page is not shared, so this is its own memory
    // Row y moves down to y x pitch, never past where it was read from (pitch <= 4w), and within a
    // row every byte is written behind the one read: one forward pass converts in place.
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(bits + size_t(y) * size_t(w) * 4);
        BYTE* out = bits + size_t(y) * pitch;
        for (int x = 0; x < w; ++x, out += 3) {
            const QRgb p = in[x];
            out[FI_RGBA_BLUE] = BYTE(qBlue(p));
            out[FI_RGBA_GREEN] = BYTE(qGreen(p));
            out[FI_RGBA_RED] = BYTE(qRed(p));
        }
    }
    FIBITMAP* dib = FreeImage_ConvertFromRawBitsEx(FALSE, bits, FIT_BITMAP, w, h, int(pitch), 24, FI_RGBA_RED_MASK,
                                                   FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    if (!dib)
        return false;
    // FreeImage keeps the bottom row first.
    if (!FreeImage_FlipVertical(dib)) {
        FreeImage_Unload(dib);
        return false;
    }
    bitmap = dib;
    return true;
}

std::shared_ptr<const ColourConversion> outputColours(const OutputOptions& options, std::string& problem)
{
    problem.clear();
    const std::string& path = options.printerProfile;
    if (path.empty())
        return ColourConversion::srgb();
    // Profiles of printers run to a few megabytes; nothing that calls itself one is larger.
    constexpr long long kMaxProfileBytes = 64LL << 20;
    std::string bytes;
    switch (RegularFile::read(path, kMaxProfileBytes, bytes)) {
    case RegularFile::Status::Ok: break;
    case RegularFile::Status::TooLarge:
        problem = formatMessage("The colour profile %s is too large to be one.", path);
        return nullptr;
    default: problem = formatMessage("The colour profile %s cannot be read.", path); return nullptr;
    }
    std::string why;
    auto conversion = ColourConversion::fromSrgb(bytes.data(), bytes.size(), why,
                                                 options.intent == RenderingIntent::Perceptual
                                                     ? ColourConversion::Intent::Perceptual
                                                     : ColourConversion::Intent::RelativeColorimetric,
                                                 options.blackPointCompensation);
    if (!conversion)
        problem = formatMessage("The colour profile %s cannot be used: ", path) + why + ".";
    return conversion;
}

namespace {

// One page's file; told is whether success is reported (a failure always is).
bool generateOne(CTavolDoc& doc, int w, int h, const std::string& path, MessageService& messages,
                 const WaitNotice& wait, const OutputOptions& options, int pageIndex, bool told)
{
    if (path.empty())
        return false;
    const std::string failed = formatMessage("Generation of file %s failed", path);
    // Refused before any memory is taken or anything is drawn.
    std::string reason = outputSizeProblem(w, h);
    if (reason.empty())
        reason = outputPathProblem(path);
    std::shared_ptr<const ColourConversion> colours;
    if (reason.empty())
        colours = outputColours(options, reason);
    if (reason.empty() && !PictureWriter::canEmbed(path, colours->targetProfile().size()))
        reason = formatMessage("The colour profile %s is too large for a JPEG file", options.printerProfile) +
                 ": it holds at most " + std::to_string(PictureWriter::kMaxJpegProfileBytes) + " bytes of one.";
    if (!reason.empty()) {
        messages.showMessage(failed + "\n" + reason);
        return false;
    }
    try {
        QImage page;
        double paperWidth = doc.getPaperWidth(), paperHeight = doc.getPaperHeight();
        {
            const WaitScope waiting(wait);
            // An editing document is drawn from a copy opened for this page, as the command line
            // opens the saved composition; the copy and its pictures are gone before the page is
            // converted and written.
            std::unique_ptr<CTavolDoc> copy;
            CTavolDoc* drawn = &doc;
            if (!doc.pictureSupply())
                drawn = (copy = RenderOnlyDocument::open(doc, RenderOnlyDocument::fixedPage({w, h}), true, reason,
                                                         pageIndex, options))
                            .get();
            if (drawn) {
                paperWidth = drawn->getPaperWidth();
                paperHeight = drawn->getPaperHeight();
                page = renderPage(*drawn, {w, h}, &reason, PageFrame::None, false, options);
            }
        }
        fipImage bitmap; // reads the page's memory: destroyed before the page
        if (page.isNull() || !pageTo24BitsInPlace(page, bitmap)) {
            messages.showMessage(failed + "\n" + (reason.empty() ? std::string(kNotEnoughMemory) : reason));
            return false;
        }
        FreeImage_SetDotsPerMeterX(bitmap, dotsPerMetre(w, paperWidth));
        FreeImage_SetDotsPerMeterY(bitmap, dotsPerMetre(h, paperHeight));
        colours->apply(bitmap);
        if (!PictureWriter::save(bitmap, path, &reason, colours->targetProfile())) {
            messages.showMessage(failed + "\n" + reason);
            return false;
        }
    } catch (const std::bad_alloc&) {
        messages.showMessage(failed + "\n" + kNotEnoughMemory);
        return false;
    }
    if (told)
        messages.showMessage(formatMessage("Image has been generated in file %s", path));
    return true;
}

} // namespace

bool GenerateImage(CTavolDoc& doc, int w, int h, const std::string& path, MessageService& messages,
                   const WaitNotice& wait, const OutputOptions& options)
{
    return generateOne(doc, w, h, path, messages, wait, options, -1, true);
}

bool GenerateImages(CTavolDoc& doc, int w, int h, const std::vector<PageFile>& pages, MessageService& messages,
                    const WaitNotice& wait, const OutputOptions& options)
{
    if (pages.size() == 1)
        return generateOne(doc, w, h, pages[0].path, messages, wait, options, pages[0].page, true);
    for (const PageFile& page : pages)
        if (!generateOne(doc, w, h, page.path, messages, wait, options, page.page, false))
            return false;
    if (!pages.empty())
        messages.showMessage(formatMessage("%s images have been generated, in files ", std::to_string(pages.size())) +
                             formatMessage("%s to ", pages.front().path) + pages.back().path);
    return true;
}

} // namespace tavol
