#include "layout/Layouts.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"

#include <algorithm>
#include <utility>

namespace tavol {

namespace {

CDrawableImage* imageOf(CDrawableObject* object)
{
    return dynamic_cast<CDrawableImage*>(object);
}

const CDrawableImage* imageOf(const CDrawableObject* object)
{
    return dynamic_cast<const CDrawableImage*>(object);
}

// The pages after the current one that the result flows onto, made first, then the pictures moved
// there in their index order: each move takes an index out, so those after it come one lower.
void moveToPages(CTavolDoc& doc, const std::vector<int>& indices, const layout::Result& result)
{
    const int origin = doc.currentPage();
    for (int added = 1; added < result.pages; ++added)
        doc.newPage(); // after the one added last, which it follows as the current page
    doc.setCurrentPage(origin);
    std::vector<std::pair<int, int>> moves; // index on the page, page placed on
    for (size_t k = 0; k < indices.size(); ++k)
        if (result.placements[k].placed && result.placements[k].page > 0)
            moves.emplace_back(indices[k], origin + result.placements[k].page);
    std::sort(moves.begin(), moves.end());
    int moved = 0;
    for (const auto& [index, target] : moves)
        if (doc.moveObjectToPage(index - moved, target))
            ++moved;
}

} // namespace

std::vector<layout::Item> layoutItems(const CTavolDoc& doc, const std::vector<int>& indices)
{
    std::vector<layout::Item> items;
    items.reserve(indices.size());
    for (const int index : indices) {
        layout::Item item;
        const CDrawableObject* object =
            index >= 0 && index < doc.page().getObjectCount() ? doc.page().objectAt(index) : nullptr;
        if (const CDrawableImage* image = imageOf(object)) {
            // A missing picture has no true size: it is neither cropped nor turned by an
            // arrangement, and its rectangle stands for its proportions.
            if (!image->isMissing()) {
                item.trueWidth = image->trueWidth();
                item.trueHeight = image->trueHeight();
            }
            item.cropped = image->m_cropped;
            item.crop = image->m_crop_rect;
            double w = 0, h = 0;
            image->shownTrueSize(w, h);
            if (w > 0 && h > 0)
                item.aspect = w / h;
            (image->m_caption.place == CaptionPlace::Above ? item.captionAbove : item.captionBelow) =
                image->m_caption.reserve();
        } else if (object) {
            const PageRect& p = object->m_position;
            const double w = p.right - p.left, h = p.bottom - p.top;
            if (w > 0 && h > 0)
                item.aspect = w / h;
        }
        items.push_back(item);
    }
    return items;
}

layout::Reserve pageReserve(const CTavolDoc& doc)
{
    return {doc.header().reserve(), doc.footer().reserve()};
}

bool applyArrangement(CTavolDoc& doc, const std::vector<int>& indices, const layout::Result& result)
{
    if (!result.ok || result.placements.size() != indices.size())
        return false;
    for (const int index : indices)
        if (index < 0 || index >= doc.page().getObjectCount())
            return false;
    for (size_t k = 0; k < indices.size(); ++k) {
        const layout::Placement& placement = result.placements[k];
        if (!placement.placed)
            continue;
        CDrawableObject* object = doc.page().objectAt(indices[k]);
        CDrawableImage* image = imageOf(object);
        if (image && !image->isMissing()) {
            // Turned first: the crop is in the pixels of the turned picture, and the rectangle set
            // afterwards replaces the one the turn left.
            if (placement.turned)
                image->Rotate90();
            if (placement.crop)
                image->SetCrop(placement.crop->left, placement.crop->top, placement.crop->right,
                               placement.crop->bottom);
        }
        object->m_position = placement.rect;
        object->UpdateScreenRect();
    }
    if (result.pages > 1)
        moveToPages(doc, indices, result);
    return true;
}

} // namespace tavol
