#include "view/PageDrag.h"

#include "layout/Layouts.h"
#include "model/DrawableImage.h"
#include "model/DrawableObject.h"
#include "model/TavolDoc.h"
#include "output/OutputRendering.h"

#include <QString>
#include <algorithm>

namespace tavol {

namespace {

// The margin whose lines a drag snaps to, as the arrangements' default margin.
constexpr double kSnapMargin = 1.0;

PageRect shifted(const PageRect& r, double dx, double dy)
{
    return {r.top + dy, r.bottom + dy, r.left + dx, r.right + dx};
}

} // namespace

PageDrag::PageDrag(CTavolDoc& document) : m_document(document) {}

void PageDrag::setPage(const IntRect& pageRect, const PageRect& pageRegion)
{
    m_page_rect = pageRect;
    m_page_region = pageRegion;
}

std::vector<int> PageDrag::selection() const
{
    std::vector<int> out;
    const int count = m_document.page().getObjectCount();
    auto add = [&](int index) {
        if (index >= 0 && index < count && std::find(out.begin(), out.end(), index) == out.end())
            out.push_back(index);
    };
    if (m_selected < 0 || m_selected >= count)
        return out; // the others go with the one that has handles
    add(m_selected);
    for (int index : m_also_selected)
        add(index);
    return out;
}

void PageDrag::setSelection(const std::vector<int>& indices)
{
    m_selected = indices.empty() ? -1 : indices.front();
    m_also_selected.assign(indices.empty() ? indices.end() : indices.begin() + 1, indices.end());
}

CDrawableObject* PageDrag::selectedForEditing()
{
    if (m_selected < 0 || m_selected >= m_document.page().getObjectCount())
        return nullptr;
    CDrawableObject* object = m_document.page().objectAt(m_selected);
    preparePageMapping(m_document, *object, m_page_rect);
    // Its rectangle as this view shows it, whoever drew it last (a rotate drag turns about it).
    object->UpdateScreenRect();
    return object;
}

double PageDrag::snapTolerance() const
{
    const double w = std::max(1, m_page_rect.width());
    return 6.0 * (m_page_region.right - m_page_region.left) / w;
}

std::vector<PageRect> PageDrag::snapTargets() const
{
    std::vector<PageRect> out;
    const std::vector<int> selected = selection();
    for (int i = 0; i < m_document.page().getObjectCount(); ++i)
        if (std::find(selected.begin(), selected.end(), i) == selected.end())
            out.push_back(m_document.page().objectAt(i)->m_position);
    return out;
}

IntRect PageDrag::bandRect() const
{
    return {std::min(m_press_point.x, m_band_end.x), std::min(m_press_point.y, m_band_end.y),
            std::max(m_press_point.x, m_band_end.x), std::max(m_press_point.y, m_band_end.y)};
}

std::vector<int> PageDrag::touchedByBand() const
{
    const IntRect band = bandRect();
    std::vector<int> out;
    // Top of the stack first, as clicks find them.
    for (int index : m_document.page().getZOrder()) {
        IntRect r = PageToScreen(m_page_rect, m_page_region, m_document.page().objectAt(index)->m_position);
        r = {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
        if (r.left <= band.right && band.left <= r.right && r.top <= band.bottom && band.top <= r.bottom)
            out.push_back(index);
    }
    return out;
}

int PageDrag::objectAt(const IntPoint& p) const
{
    // Each picture's region as this view draws it. The regions the pictures keep are those of
    // whichever view or output drew them last; with a second window on the same composition
    // they would hit where that other window shows the picture.
    std::vector<int> hit;
    for (int i = 0; i < m_document.page().getObjectCount(); ++i) {
        const IntRect shown = PageToScreen(m_page_rect, m_page_region, m_document.page().objectAt(i)->m_position);
        if (Region::CreateRectRgn(shown).PtInRegion(p.x, p.y))
            hit.push_back(i);
    }
    for (int index : m_document.page().getZOrder())
        if (std::find(hit.begin(), hit.end(), index) != hit.end())
            return index;
    return -1;
}

bool PageDrag::bringToFront(int index)
{
    std::vector<int> order = m_document.page().getZOrder();
    const auto at = std::find(order.begin(), order.end(), index);
    if (order.size() <= 1 || at == order.end() || at == order.begin())
        return false;
    std::rotate(order.begin(), at, at + 1);
    m_document.page().setZOrder(order);
    return true;
}

void PageDrag::moveTogether(const std::vector<std::pair<int, PageRect>>& from, double dx, double dy)
{
    std::vector<PageRect> rects;
    for (const auto& entry : from)
        rects.push_back(entry.second);
    const std::vector<PageRect> moved =
        movedTogether(rects, dx, dy, m_document.getPaperWidth(), m_document.getPaperHeight());
    for (size_t k = 0; k < from.size(); ++k)
        if (from[k].first < m_document.page().getObjectCount())
            m_document.page().objectAt(from[k].first)->m_position = moved[k];
}

bool PageDrag::press(const IntPoint& p, Keys keys)
{
    // Whatever the press and its drag do is one step of the history, pushed on release.
    m_document.beginChange();
    m_drag_moved = false;
    m_press_point = p;
    m_press_keys = keys;
    m_move_keys = keys;
    m_band_end = p;
    m_guide_x.reset();
    m_guide_y.reset();
    if (m_selected != -1 && !keys.control) {
        m_grabbed_handle = -1;
        for (size_t i = 0; i < m_handles.size(); ++i)
            if (m_handles[i].contains(p.x, p.y))
                m_grabbed_handle = int(i);
        if (m_grabbed_handle != -1) {
            const CDrawableObject* object = selectedForEditing();
            if (m_rotate_mode) {
                m_rotating = true;
                if (object) {
                    m_rotate_start_angle = object->m_angle;
                    m_rotate_start_rotated = object->m_rotated;
                }
            } else {
                m_resizing = true;
                m_drag_start.clear();
                if (object)
                    m_drag_start.emplace_back(m_selected, object->m_position);
            }
            return true;
        }
    }

    const int topmost = objectAt(p);
    std::vector<int> selected = selection();
    if (topmost == -1) {
        // A press beside the pictures starts a rubber band; without Ctrl it lets the selection go.
        if (!keys.control)
            setSelection({});
        m_banding = true;
        return true;
    }
    if (keys.control) {
        // Ctrl+click adds the picture to the selection or takes it out; nothing moves.
        const auto at = std::find(selected.begin(), selected.end(), topmost);
        if (at != selected.end())
            selected.erase(at);
        else
            selected.insert(selected.begin(), topmost);
        setSelection(selected);
        return true;
    }
    if (std::find(selected.begin(), selected.end(), topmost) != selected.end()) {
        // A press on a selected picture keeps the selection; the one pressed takes the handles
        // and a drag moves them all.
        selected.erase(std::find(selected.begin(), selected.end(), topmost));
        selected.insert(selected.begin(), topmost);
        setSelection(selected);
    } else {
        setSelection({topmost});
        // The stacking order is part of the composition: a click that raises a picture changes it.
        bringToFront(topmost);
    }
    m_moving = true;
    m_move_point = p;
    m_drag_start.clear();
    for (int index : selection())
        m_drag_start.emplace_back(index, m_document.page().objectAt(index)->m_position);
    return true;
}

void PageDrag::resizeTo(CDrawableObject& object, const IntPoint& p, bool snap)
{
    object.m_position = m_drag_start.front().second;
    object.ResizeWithScreenCoordinate(m_grabbed_handle, double(p.x - m_press_point.x), double(p.y - m_press_point.y));
    if (snap && (object.GetType() == "image" || object.GetType() == "text")) {
        // A picture's corner keeps its proportions; a text box has none to keep.
        double w = 0, h = 0;
        if (object.GetType() == "image")
            static_cast<const CDrawableImage&>(object).shownTrueSize(w, h);
        const bool corner = m_grabbed_handle < 4; // 0 to 3 the corners, 4 to 7 the edges
        const layout::Snap snapped =
            layout::snapResize(object.m_position, m_grabbed_handle, corner && h > 0 ? w / h : 0, snapTargets(),
                               m_document.getPaperWidth(), m_document.getPaperHeight(), kSnapMargin, snapTolerance());
        object.m_position = snapped.rect;
        m_guide_x = snapped.guideX;
        m_guide_y = snapped.guideY;
    }
    object.UpdateScreenRect();
}

bool PageDrag::move(const IntPoint& p, Keys keys)
{
    m_move_keys = keys;
    if (m_banding) {
        m_band_end = p;
        return false;
    }
    if (m_selected == -1)
        return false;
    CDrawableObject* object = dragging() ? selectedForEditing() : nullptr;
    if (!object)
        return false;
    const PageRect position = object->m_position;
    const double angle = object->m_angle;
    const bool rotated = object->m_rotated;
    // Snapping while the setting is on and Alt is not held.
    const bool snap = m_snapping && !(keys.alt || m_press_keys.alt);
    bool cacheStale = false;
    if (m_moving && p != m_move_point && !m_drag_start.empty()) {
        // As the pictures measure a pixel of the page (its width and height in pixels, both edges).
        const double perPixelX = (m_page_region.right - m_page_region.left) / std::max(1, m_page_rect.width() + 1);
        const double perPixelY = (m_page_region.bottom - m_page_region.top) / std::max(1, m_page_rect.height() + 1);
        // From where the pictures stood at the press, so that snapping never drifts from the pointer.
        double dx = (p.x - m_press_point.x) * perPixelX, dy = (p.y - m_press_point.y) * perPixelY;
        m_guide_x.reset();
        m_guide_y.reset();
        if (snap) {
            const PageRect proposed = shifted(m_drag_start.front().second, dx, dy);
            const layout::Snap snapped = layout::snapMove(proposed, snapTargets(), m_document.getPaperWidth(),
                                                          m_document.getPaperHeight(), kSnapMargin, snapTolerance());
            dx += snapped.rect.left - proposed.left;
            dy += snapped.rect.top - proposed.top;
            m_guide_x = snapped.guideX;
            m_guide_y = snapped.guideY;
        }
        moveTogether(m_drag_start, dx, dy);
        object->UpdateScreenRect();
        m_move_point = p;
        cacheStale = m_drag_start.size() > 1; // the others are in the cache
    }
    if (m_resizing && !m_drag_start.empty()) {
        m_guide_x.reset();
        m_guide_y.reset();
        resizeTo(*object, p, snap);
    }
    if (m_rotating) {
        const IntRect& r = object->m_screen_rect;
        object->m_angle =
            RotateDragAngle(m_rotate_start_angle, m_press_point, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, p);
        // Brought back to where it started, the picture is as it was.
        object->m_rotated = m_rotate_start_rotated || object->m_angle != m_rotate_start_angle;
    }
    // A drag that changed the picture is work to keep; a click that moved nothing is not.
    if (!(object->m_position == position) || object->m_angle != angle || object->m_rotated != rotated)
        m_drag_moved = true;
    return cacheStale;
}

bool PageDrag::release(const IntPoint& p)
{
    if (m_banding) {
        m_band_end = p;
        m_banding = false;
        std::vector<int> chosen = m_press_keys.control ? selection() : std::vector<int>{};
        for (int index : touchedByBand())
            if (std::find(chosen.begin(), chosen.end(), index) == chosen.end())
                chosen.push_back(index);
        setSelection(chosen);
        m_document.commitChange(QString()); // a band changes nothing
        return true;
    }
    move(p, m_move_keys);
    const bool several = m_moving && m_drag_start.size() > 1;
    const bool text = m_selected >= 0 && m_selected < m_document.page().getObjectCount() &&
                      m_document.page().objectAt(m_selected)->GetType() == "text";
    const QString step = !m_drag_moved ? (text ? QStringLiteral("Raise text box") : QStringLiteral("Raise picture"))
                         : m_resizing  ? (text ? QStringLiteral("Resize text box") : QStringLiteral("Resize picture"))
                         : m_rotating  ? (text ? QStringLiteral("Turn text box") : QStringLiteral("Turn picture"))
                         : several     ? QStringLiteral("Move pictures")
                         : text        ? QStringLiteral("Move text box")
                                       : QStringLiteral("Move picture");
    m_moving = m_resizing = m_rotating = false;
    m_grabbed_handle = -1;
    m_drag_start.clear();
    m_guide_x.reset();
    m_guide_y.reset();
    m_document.commitChange(step); // nothing when the press changed nothing
    return several && m_drag_moved;
}

bool PageDrag::releaseOntoPage(int target)
{
    if (!m_moving || m_drag_start.empty() || target < 0 || target >= m_document.pageCount() ||
        target == m_document.currentPage())
        return false;
    // Where they stood on the paper is where they land: the drag across the window moved them
    // only on the way.
    std::vector<const CDrawableObject*> moving;
    for (const auto& [index, position] : m_drag_start)
        if (index < m_document.page().getObjectCount())
            m_document.page().objectAt(index)->m_position = position;
    // Bottom first, so that each goes on top of the one before and they keep their stacking.
    const std::vector<int>& order = m_document.page().getZOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        for (const auto& entry : m_drag_start)
            if (entry.first == *it)
                moving.push_back(m_document.page().objectAt(*it));
    m_moving = false;
    m_grabbed_handle = -1;
    m_drag_start.clear();
    m_guide_x.reset();
    m_guide_y.reset();
    setSelection({});
    for (const CDrawableObject* object : moving) {
        const int index = m_document.page().indexOf(object);
        if (index >= 0)
            m_document.moveObjectToPage(index, target);
    }
    m_document.commitChange(QStringLiteral("Move to page"));
    return true;
}

bool PageDrag::nudge(int stepsX, int stepsY, bool far)
{
    if (!selectedForEditing())
        return false;
    const double step = far ? 1.0 : 0.1; // a centimetre, or a millimetre
    std::vector<std::pair<int, PageRect>> from;
    for (int index : selection())
        from.emplace_back(index, m_document.page().objectAt(index)->m_position);
    m_document.beginChange();
    moveTogether(from, stepsX * step, stepsY * step);
    // A run of presses on one picture is one step: they merge while they name the same picture.
    m_document.commitChange(QStringLiteral("Move picture"), kNudgeStep);
    return true;
}

} // namespace tavol
