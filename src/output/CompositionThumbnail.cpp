/*
 * Sizes and draws composition thumbnails: sizeFor fits the paper's proportions into a maxSide
 * square. pageSize wraps that in the callback a composition reader uses when opening the document.
 * write renders the page at the same size, converts it to 24 bits in place and saves it as PNG.
 */
#include "output/CompositionThumbnail.h"

#include "model/TavolDoc.h"
#include "output/ImageGeneration.h"
#include "output/PictureWriter.h"

#include <FreeImagePlus.h>
#include <algorithm>
#include <cmath>

namespace tavol {

OutputSize CompositionThumbnail::sizeFor(double paperWidth, double paperHeight, int maxSide)
{
    const double longer = std::max(paperWidth, paperHeight);
    const double shorter = std::min(paperWidth, paperHeight);
    // Example: a 30 x 20 paper with maxSide 256 gives round(256 * 20 / 30) = 171 for the shorter
    // side; a paper with no positive side keeps maxSide for both.
    const int other = longer > 0 ? std::max(1, int(std::lround(maxSide * shorter / longer))) : maxSide;
    return paperWidth >= paperHeight ? OutputSize{maxSide, other} : OutputSize{other, maxSide};
}

CompositionReader::PageSizeFor CompositionThumbnail::pageSize(int maxSide)
{
    return [maxSide](double W, double H, int& w, int& h) {
        const OutputSize size = sizeFor(W, H, maxSide);
        w = size.width;
        h = size.height;
        return true;
    };
}

CompositionThumbnail::Result CompositionThumbnail::write(CTavolDoc& doc, int maxSide, const std::string& path,
                                                         std::string& failure)
{
    const OutputSize size = sizeFor(doc.getPaperWidth(), doc.getPaperHeight(), maxSide);
    QImage page = renderPage(doc, size, &failure);
    fipImage bitmap; // reads the page's memory: destroyed before the page
    if (page.isNull() || !pageTo24BitsInPlace(page, bitmap)) {
        if (failure.empty())
            failure = "The page could not be drawn.";
        return Result::Failed;
    }
    // Drawn in sRGB, as every output is; a thumbnail carries no profile, and viewers take sRGB.
    return PictureWriter::saveAs(bitmap, FIF_PNG, path, &failure) ? Result::Written : Result::Failed;
}

} // namespace tavol
