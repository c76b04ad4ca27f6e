/*
 * Makes a one-page copy of an editing document for a single render. open() first checks the page
 * size and every picture path, since a refusal there would otherwise surface only after the text
 * is written. It then writes that page as composition text, reads it back through
 * CompositionReader with a page-size callback that cannot fail, and moves the result into a new
 * CTavolDoc. fixedPage() supplies a callback that gives one pixel size for any paper. Every
 * failure returns null with failure set.
 */
#include "output/RenderOnlyDocument.h"

#include "model/CompositionWriter.h"
#include "model/DrawableImage.h"
#include "model/PictureSupply.h"
#include "model/TavolDoc.h"
#include "output/OutputSharpening.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"

#include <new>

namespace tavol {

CompositionReader::PageSizeFor RenderOnlyDocument::fixedPage(const OutputSize& size)
{
    // Captures size by value, so the callback stays valid after the caller's OutputSize is gone.
    return [size](double, double, int& w, int& h) {
        w = size.width;
        h = size.height;
        return true;
    };
}

std::unique_ptr<CTavolDoc> RenderOnlyDocument::open(const CTavolDoc& doc, const CompositionReader::PageSizeFor& pageSize,
                                                    bool enlarge, std::string& failure, int pageIndex,
                                                    const OutputOptions& options)
{
    // With the default of -1, or any index past the last page, the current page is rendered.
    if (pageIndex < 0 || pageIndex >= doc.pageCount())
        pageIndex = doc.currentPage();
    const Page& source = doc.pageAt(pageIndex);
    // Without a page the reader would decode every picture whole, as for editing: refused first.
    OutputSize page;
    // The callback is asked once with the document's own paper; a null callback or a width or
    // height of 0 or less ends here.
    if (!pageSize || !pageSize(doc.getPaperWidth(), doc.getPaperHeight(), page.width, page.height) || page.width <= 0 ||
        page.height <= 0) {
        failure = "There is no page of that size to draw.";
        return {};
    }
    // Only image objects carry paths, and each is made absolute here exactly as the written text
    // will name it.
    for (int i = 0; i < source.getObjectCount(); ++i) {
        const CDrawableObject& object = *source.objectAt(i);
        if (object.GetType() != "image")
            continue;
        const auto& image = static_cast<const CDrawableImage&>(object);
        const std::string name = FilePath::absolute(CDrawableImage::locate(image.m_file_name, image.relativeTo()));
        if (!CompositionWriter::storablePath(name)) {
            failure = formatMessage(
                "The picture path %s cannot be stored in a composition file: it contains \"|\" or a line break.", name);
            return {};
        }
    }
    try {
        const std::string text = CompositionWriter::text(doc, {}, true, pageIndex);
        // The paper as written back may differ in its last digits; the page stays one that exists.
        const CompositionReader::PageSizeFor sized = [&pageSize, page](double W, double H, int& w, int& h) {
            if (!pageSize(W, H, w, h) || w <= 0 || h <= 0) {
                w = page.width;
                h = page.height;
            }
            return true;
        };
        CompositionReader::Result read =
            CompositionReader::readText(text, "/", doc.GetPathName(), doc.getPaperWidth(), doc.getPaperHeight(), 0,
                                        sized, enlarge, false, false, 0, unsharpMaskFor(options));
        // Reports a vanished or changed picture by name, with any reason given; otherwise the
        // reader's message, or the memory message when that is empty.
        if (read.status != CompositionReader::Status::Ok) {
            // A picture that vanished or changed since it was placed: told as when it is decoded.
            if (!read.missingPicture.empty())
                failure = formatMessage("Unable to load image file %s", read.missingPicture) +
                          (read.missingReason.empty() ? std::string() : ": " + read.missingReason);
            else
                failure = read.message.empty() ? std::string(kNotEnoughMemory) : read.message;
            return {};
        }
        auto copy = std::make_unique<CTavolDoc>(doc.messages());
        copy->adopt(read.paperWidth, read.paperHeight, std::move(read.pages), std::move(read.pictures));
        copy->setBackgroundColor(read.background);
        copy->setHeader(read.header);
        copy->setFooter(read.footer);
        // The copy holds the one page; its words count the pages of the whole.
        copy->setPageNumbering(pageIndex, doc.pageCount());
        return copy;
    } catch (const std::bad_alloc&) {
        failure = kNotEnoughMemory;
        return {};
    }
}

} // namespace tavol
