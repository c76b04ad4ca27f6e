/*
 * Computes pixels per inch of paper from pixel counts and a page rectangle, then applies this to
 * picture objects and pages. For one image it picks the pixel size (the true size, or the record's
 * size for a missing picture) and a crop that lies on the picture. softPictures gathers the images
 * below a threshold, and softPictureLine words one of them.
 */
#include "model/PrintResolution.h"

#include "model/DrawableImage.h"
#include "model/Page.h"
#include "platform/FilePath.h"

#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

constexpr double kCmPerInch = 2.54;

bool positive(double v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

std::optional<PrintResolution> printResolution(double pixelsAcross, double pixelsDown, const PageRect& rect)
{
    // abs lets a rectangle whose edges are given in either order have positive sides.
    const double width = std::abs(rect.right - rect.left), height = std::abs(rect.bottom - rect.top);
    if (!positive(pixelsAcross) || !positive(pixelsDown) || !positive(width) || !positive(height))
        return std::nullopt;
    PrintResolution r;
    // For example, 3000 pixels across 25.4 cm is 10 inches, which gives 300 pixels per inch.
    r.across = pixelsAcross / (width / kCmPerInch);
    r.down = pixelsDown / (height / kCmPerInch);
    const double lower = std::min(r.across, r.down);
    // The lower of the two directions is what the user is told. It is capped before the int
    // conversion, so a nearly zero side cannot overflow int.
    r.ppi = lower >= kMostPpi ? kMostPpi : int(roundHalfUp(lower));
    return r;
}

std::optional<PrintResolution> printResolution(const CDrawableImage& image)
{
    int width = image.trueWidth(), height = image.trueHeight();
    if (image.isMissing()) {
        // The record's size is the picture as its file stored it, before the object's turns.
        const bool turned = image.quarterTurns() % 2 != 0;
        // An odd number of quarter turns swaps the stored sides: 4000 x 3000 stored, turned once,
        // counts as 3000 x 4000.
        width = turned ? image.formerHeight() : image.formerWidth();
        height = turned ? image.formerWidth() : image.formerHeight();
    }
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // As drawing takes it: a crop that does not lie on the picture shows the whole picture.
    IntRect crop;
    if (image.m_cropped && HeldPicture::cropOnPicture(image.m_crop_rect, width, height, crop))
        return printResolution(crop.width(), crop.height(), image.m_position);
    return printResolution(width, height, image.m_position);
}

int lowResolutionThreshold(long long setting)
{
    // For example, 5 becomes 10, 5000 becomes 1200, and -3 becomes 0.
    return setting <= 0 ? 0 : int(std::clamp<long long>(setting, kLeastLowResolutionPpi, kMostLowResolutionPpi));
}

std::vector<SoftPicture> softPictures(const Page& page, int threshold)
{
    std::vector<SoftPicture> soft;
    for (int i = 0; i < page.getObjectCount(); ++i) {
        const auto* image = dynamic_cast<const CDrawableImage*>(page.objectAt(i));
        if (!image)
            continue;
        const std::optional<PrintResolution> r = printResolution(*image);
        // ppi is never negative, so a threshold of 0 collects nothing. Objects whose resolution is
        // unknown are skipped.
        if (r && r->ppi < threshold)
            soft.push_back({i, FilePath::fileNameOf(image->m_file_name), r->ppi});
    }
    return soft;
}

std::string softPictureLine(const SoftPicture& picture)
{
    return picture.name + " prints at " + std::to_string(picture.ppi) + " ppi and may look soft.";
}

} // namespace tavol
