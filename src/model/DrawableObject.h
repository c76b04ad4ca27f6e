#pragma once

#include "model/Geometry.h"
#include "platform/Rect.h"

#include <string>
#include <vector>

namespace tavol {

class MessageService;
class Surface;

// An object laid on the page: where it lies in centimetres, how that maps to the surface it was
// last prepared for, its eight resize handles, its hit region and its rotation.
//
// Objects do not know their document. Whoever draws, moves or resizes an object first writes
// m_page_rect and m_page_region (the fields are public for that), then calls the operation.
// User-interface thread only (the composition reader builds objects on worker threads before
// they are shared).
class CDrawableObject {
public:
    CDrawableObject() = default;
    CDrawableObject(const CDrawableObject& other);
    CDrawableObject& operator=(const CDrawableObject&) = delete;
    virtual ~CDrawableObject();

    virtual std::string GetType() const = 0;
    // Draws and refreshes m_screen_rect, m_region and m_handles.
    virtual void Draw(Surface& surface) = 0;
    virtual void InitPosition() = 0;
    // handle 0..7 (corners, then edge midpoints); deltas in surface pixels.
    virtual void ResizeWithScreenCoordinate(int handle, double dx, double dy) = 0;

    // Moves by a surface-pixel delta, then shifts (never shrinks) the object back inside the paper.
    void MoveWithScreenCoordinate(int dx, int dy);
    // The same by a distance on the paper, in centimetres (the keyboard's nudges).
    void MoveBy(double dx, double dy);

    // m_screen_rect from m_position under the current page mapping.
    void UpdateScreenRect();

    // Where the object reports an internal inconsistency; none set means it stays silent.
    void setMessageService(MessageService* messages) { m_messages = messages; }

    double m_paper_width = 0;
    double m_paper_height = 0;
    Region m_region;
    PageRect m_position;
    IntRect m_page_rect;
    IntRect m_screen_rect;
    PageRect m_page_region;
    std::vector<IntPoint> m_handles;
    bool m_rotated = false;
    double m_angle = 0;
    bool m_full_resolution = false;

protected:
    // Page-unit size of one surface pixel under the current mapping.
    double pixelWidth() const;
    double pixelHeight() const;
    // After a Draw: region and handles from m_screen_rect.
    void UpdateRegionAndHandles();

    MessageService* m_messages = nullptr;
};

} // namespace tavol
