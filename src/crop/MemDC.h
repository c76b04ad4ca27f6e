#pragma once

#include "platform/Rect.h"
#include "platform/Surface.h"

#include <QImage>
#include <QPainter>
#include <memory>

namespace contrib {

namespace detail {
// The off-screen bitmap and its painter, made before the drawing surface that paints with them.
struct MemDCBuffer {
    MemDCBuffer(QPainter& target, const tavol::IntRect& rect);
    QPainter& drawingPainter(QPainter& target) { return m_buffer_painter ? *m_buffer_painter : target; }

    bool m_off_screen = false;
    QImage m_bitmap;
    std::unique_ptr<QPainter> m_buffer_painter;
};
} // namespace detail

// A drawing context that stands in for a target painter during one paint. On screen it collects
// all drawing in an off-screen bitmap that covers only the given rectangle (by default the area
// being repainted) and copies it to the target in one straight copy when it is destroyed, so a
// window never shows a half-drawn state. On a printer it draws straight to the target.
//
// Coordinates are the target's logical ones: the bitmap is offset so that what is drawn at a
// logical point lands there on the target. The bitmap has the target's device pixel ratio (a
// HiDPI screen gets its full density, not a blown-up half-resolution copy) while everything drawn
// keeps logical coordinates. Created on the stack of a paint, on the thread that
// paints; the target painter must outlive it.
class CMemDC : private detail::MemDCBuffer, public tavol::Surface {
public:
    // Covers the target's clip box: the painter's own clip, else the area the paint system
    // repaints, else the whole device.
    explicit CMemDC(QPainter& target);
    CMemDC(QPainter& target, const tavol::IntRect& rect);
    ~CMemDC();

    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    bool isOffScreen() const { return m_off_screen; }
    // The rectangle covered, in the target's logical coordinates.
    const tavol::IntRect& rect() const { return m_rect; }

    // The target's clip box in its logical coordinates.
    static tavol::IntRect clipBox(const QPainter& target);

private:
    QPainter& m_target;
    tavol::IntRect m_rect;
};

} // namespace contrib
