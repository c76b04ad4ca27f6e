#pragma once

#include "model/Geometry.h"
#include "model/ObjectState.h"
#include "platform/Rect.h"

#include <memory>
#include <string>
#include <vector>

namespace tavol {

class MessageService;
class Surface;
namespace TextPainter {
struct Fit;
}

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
    // A copy of the object as it stands, of its own kind (duplicating, the clipboard).
    virtual std::unique_ptr<CDrawableObject> clone() const = 0;
    // What the user set on the object, and putting it back (the undo history).
    virtual ObjectState state() const;
    virtual void restore(const ObjectState& state);
    // The part of the page drawing the object can touch, unturned: its rectangle, and what it
    // draws beside it (a picture's caption).
    virtual PageRect drawnExtent() const { return m_position; }
    // Draws and refreshes m_screen_rect, m_region and m_handles.
    virtual void Draw(Surface& surface) = 0;
    virtual void InitPosition() = 0;
    // handle 0..7 (corners, then edge midpoints); deltas in surface pixels.
    virtual void ResizeWithScreenCoordinate(int handle, double dx, double dy) = 0;
    // A quarter turn counter-clockwise of what the object shows; its rectangle keeps its top-left
    // corner and swaps width and height.
    virtual void Rotate90() = 0;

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
    // The paper's colour, for what is drawn with the paper behind it; set with the page mapping.
    COLORREF m_paper_colour = RGB(255, 255, 255);

protected:
    // Page-unit size of one surface pixel under the current mapping.
    double pixelWidth() const;
    double pixelHeight() const;
    // After a Draw: region and handles from m_screen_rect.
    void UpdateRegionAndHandles();
    // Draws text in box (cm on the page, unturned) under the current page mapping, turned by
    // quarterTurns within the box and, when the object is rotated, with the object about the
    // centre of its rectangle on the surface (where a picture turns about). With the style's
    // paper behind it, the box is filled with m_paper_colour first. wrap: a text box's paragraphs
    // wrap; else each line stays one line, shrunk down to leastSize and then cut.
    void paintText(Surface& surface, const PageRect& box, const std::string& text, const TextStyle& style,
                   int quarterTurns, bool wrap, double leastSize) const;

    MessageService* m_messages = nullptr;

private:
    struct FitKey {
        std::string text;
        TextStyle style;
        double width = 0, height = 0;
        bool wrap = false;
        double least = 0;
        friend bool operator==(const FitKey&, const FitKey&) = default;
    };
    // The text last laid out by paintText, kept while its words, style and box stay.
    const TextPainter::Fit& fitted(const std::string& text, const TextStyle& style, double width, double height,
                                   bool wrap, double leastSize) const;
    mutable std::shared_ptr<std::pair<FitKey, TextPainter::Fit>> m_fit;
};

} // namespace tavol
