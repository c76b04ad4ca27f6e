#pragma once

#include "platform/Rect.h"

#include <FreeImagePlus.h>
#include <QImage>
#include <QWidget>

namespace tavol {

// The picture window of the crop dialog: a sunken edge, a grey area, the picture fitted into it
// and, while or once the user drags over the picture, the selection outlined in red. The
// selection gives the crop rectangle in picture pixels.
//
// States: idle (no outline), selecting (dragging; the outline follows the pointer), done (the
// outline stays). A press inside the picture starts selecting; the release ends it done, or idle
// when the crop rectangle has no width or no height; a press outside the picture leaves a done
// selection for idle; a press while selecting (its release was lost) abandons it.
//
// Owns its copy of the picture and, for painting, the picture scaled once to the size it is
// drawn at, made again only when that size changes: a drag repaints at every move and never
// touches the full picture. Without a picture the window shows its edge and grey area and
// ignores the mouse. User-interface thread only.
class CCropWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr COLORREF kAreaColour = RGB(200, 200, 200);
    static constexpr COLORREF kOutlineColour = RGB(255, 0, 0);

    explicit CCropWnd(QWidget* parent = nullptr);

    // Takes a copy of the picture (the caller's is not shared) and clears the selection. The
    // picture may be a reduced copy of one of trueWidth x trueHeight pixels: the crop rectangle is
    // in those (the picture's own size when they are 0).
    void setPicture(const fipImage& picture, int trueWidth = 0, int trueHeight = 0);
    bool hasPicture() const { return m_image.isValid(); }

    bool dragging() const { return m_dragging; }
    bool done() const { return m_done; }
    // In picture pixels; meaningful once done.
    const IntRect& cropRect() const { return m_crop_rect; }
    // Where the picture was drawn last, in window pixels.
    const IntRect& pictureRect() const { return m_picture_rect; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The picture area inside the edge and the grey margin.
    IntRect pictureArea() const;
    // The picture rectangle for the current size, and the scaled copy made for it.
    void fit();
    void updateCropRect();

    fipImage m_image;
    int m_true_width = 0, m_true_height = 0;
    IntRect m_picture_rect;
    IntPoint m_start;
    IntPoint m_current;
    bool m_dragging = false;
    bool m_done = false;
    IntRect m_crop_rect;
    QImage m_shown; // the picture as drawn at m_picture_rect's size, at the screen's pixel density
};

} // namespace tavol
