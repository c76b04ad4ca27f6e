#include "output/OutputRendering.h"

#include "model/PictureSupply.h"
#include "model/TavolDoc.h"
#include "platform/Surface.h"

namespace tavol {

void preparePageMapping(const CTavolDoc& doc, CDrawableObject& object, const IntRect& pageRect)
{
    object.m_page_rect = pageRect;
    object.m_page_region = {0, doc.getPaperHeight(), 0, doc.getPaperWidth()};
}

std::vector<IntRect> paintHandles(Surface& surface, const CDrawableObject& object, bool rotateMode)
{
    std::vector<IntRect> rects(object.m_handles.size());
    if (rotateMode) {
        surface.CreatePen(2, RGB(0, 0, 0));
        for (size_t i = 0; i < rects.size() && i < 4; ++i) {
            const IntPoint& h = object.m_handles[i];
            rects[i] = {h.x - 8, h.y - 8, h.x + 8, h.y + 8};
            surface.Ellipse(rects[i]);
        }
    } else {
        for (size_t i = 0; i < rects.size(); ++i) {
            const IntPoint& h = object.m_handles[i];
            rects[i] = {h.x - 6, h.y - 6, h.x + 6, h.y + 6};
            surface.FillSolidRect(rects[i], RGB(0, 0, 0));
        }
    }
    return rects;
}

std::vector<IntRect> renderComposition(CTavolDoc& doc, Surface& surface, const IntRect& pageRect,
                                       const RenderOverlay& overlay)
{
    std::vector<IntRect> handles;
    std::vector<int> bottomFirst;
    const std::vector<int>& order = doc.getZOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (*it != overlay.skipped && *it >= 0 && *it < doc.getObjectCount())
            bottomFirst.push_back(*it);
    // A composition opened for one render has its pictures decoded batch by batch as it is drawn.
    PictureSupply* supply = doc.pictureSupply();
    const std::vector<std::vector<int>> batches =
        supply ? supply->batches(bottomFirst) : std::vector<std::vector<int>>{bottomFirst};
    for (const std::vector<int>& batch : batches) {
        std::string failure;
        if (supply && !supply->load(doc, batch, failure)) {
            supply->release(doc, batch);
            surface.fail(failure);
            return handles;
        }
        for (const int index : batch) {
            CDrawableObject& object = *doc.objectAt(index);
            preparePageMapping(doc, object, pageRect);
            object.Draw(surface);
            if (index == overlay.selected)
                handles = paintHandles(surface, object, overlay.rotateMode);
        }
        if (supply)
            supply->release(doc, batch);
    }
    if (overlay.printFrame) {
        surface.CreatePen(1, RGB(0, 0, 0));
        surface.MoveTo(pageRect.left, pageRect.top);
        surface.LineTo(pageRect.right, pageRect.top);
        surface.LineTo(pageRect.right, pageRect.bottom);
        surface.LineTo(pageRect.left, pageRect.bottom);
        surface.LineTo(pageRect.left, pageRect.top);
    }
    return handles;
}

} // namespace tavol
