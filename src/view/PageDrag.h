#pragma once

// What the pointer and the arrow keys do to the pictures of one page view: the selection (one
// picture with handles and those selected with it), a press that grabs a handle, a picture or the
// paper, the move, resize, turn or rubber band that follows, snapping and its guides, and the
// nudges. It works on the document and on the page's mapping as the view last laid it out, in the
// view's logical pixels; it never touches a widget, a cursor or a painter, so that it can be driven
// by plain calls. It must never paint or repaint: the view asks it what to draw and when.

#include "model/Geometry.h"
#include "platform/Rect.h"

#include <optional>
#include <utility>
#include <vector>

namespace tavol {

class CDrawableObject;
class CTavolDoc;

// The press/move/release state machine of a page view and the selection it works on. Owns the
// selection and the drag under way; does not own the document. A selection index that has left
// the composition is never handed out (selection() filters it).
// User-interface thread only.
class PageDrag {
public:
    explicit PageDrag(CTavolDoc& document); // does not own the document

    // Keys held at a press or a move; only these play a part.
    struct Keys {
        bool control = false; // adds to or takes from the selection
        bool alt = false;     // no snapping for this drag
    };

    // Where the page lies in the view's logical pixels and the region of the paper it shows.
    void setPage(const IntRect& pageRect, const PageRect& pageRegion);
    // The handle squares as last painted for the selected picture (empty for none).
    void setHandles(std::vector<IntRect> handles) { m_handles = std::move(handles); }
    void setRotateMode(bool on) { m_rotate_mode = on; }
    // Whether drags snap (the user's setting; Alt turns it off for one drag).
    void setSnapping(bool on) { m_snapping = on; }
    bool snapping() const { return m_snapping; }

    int selectedObject() const { return m_selected; }
    // Every selected picture: the one with handles first, then the others, each once and each
    // still in the composition.
    std::vector<int> selection() const;
    // Selects these pictures, the first with handles; empty selects none.
    void setSelection(const std::vector<int>& indices);
    // The selected picture prepared for this page's mapping, or null when there is none.
    CDrawableObject* selectedForEditing();

    // Each returns whether the page cache (every picture but the selected one) must be painted
    // again. A press opens one step of the document's history, its release pushes it.
    bool press(const IntPoint& p, Keys keys);
    bool move(const IntPoint& p, Keys keys);
    bool release(const IntPoint& p);
    // Ends a move of the selected pictures let go over another page (its thumbnail in the page
    // list): they go back to where they stood at the press and onto page target, in that place
    // and in their stacking, as the press's one step "Move to page"; the selection goes. False,
    // with nothing done, when no move is under way or target is no other page (release ends it).
    bool releaseOntoPage(int target);
    // An arrow key (-1, 0 or 1 each way): the selection moves as one by a millimetre, or by a
    // centimetre when far, and stops as one at the paper's edges. Runs of nudges merge into one step.
    bool nudge(int stepsX, int stepsY, bool far);

    // A press grabbed a handle and its drag resizes or turns the picture.
    bool handleDragged() const { return m_resizing || m_rotating; }
    bool dragging() const { return m_moving || m_resizing || m_rotating; }
    bool banding() const { return m_banding; }
    // The rubber band in logical pixels, from the press to the pointer.
    IntRect bandRect() const;
    // The lines a drag snapped to, in centimetres on the paper, while it is under way.
    const std::optional<double>& guideX() const { return m_guide_x; }
    const std::optional<double>& guideY() const { return m_guide_y; }
    // The snapping distance: 6 pixels of the screen, in centimetres of the paper.
    double snapTolerance() const;

    // Moves the picture's index to the top of the stacking order, the ones above it down by one.
    // False when it stood there already.
    bool bringToFront(int index);

    // The merge id of the nudges' steps.
    static constexpr int kNudgeStep = 1;

    // The object under p (logical pixels) on top of the stacking order; -1 for none.
    int objectAt(const IntPoint& p) const;

private:
    std::vector<int> touchedByBand() const;
    // Every picture not selected: what a drag snaps to.
    std::vector<PageRect> snapTargets() const;
    // Moves each picture from where it stood by (dx, dy), first shortened so that the box around
    // them all stays on the paper: they keep their places to one another.
    void moveTogether(const std::vector<std::pair<int, PageRect>>& from, double dx, double dy);
    void resizeTo(CDrawableObject& object, const IntPoint& p, bool snap);

    CTavolDoc& m_document;
    IntRect m_page_rect;
    PageRect m_page_region;
    std::vector<IntRect> m_handles;
    bool m_rotate_mode = false;
    bool m_snapping = true;

    int m_selected = -1;
    // Pictures selected besides m_selected.
    std::vector<int> m_also_selected;

    int m_grabbed_handle = -1;
    bool m_moving = false;
    bool m_resizing = false;
    bool m_rotating = false;
    bool m_banding = false;
    // The press: where, with which keys, and where every selected picture stood.
    IntPoint m_press_point;
    Keys m_press_keys;
    // The keys of the last move, which the release's own last move goes by.
    Keys m_move_keys;
    IntPoint m_move_point;
    IntPoint m_band_end;
    std::vector<std::pair<int, PageRect>> m_drag_start;
    // The turned picture's angle and rotated flag when the rotate drag began.
    double m_rotate_start_angle = 0;
    bool m_rotate_start_rotated = false;
    // The press's drag changed the picture (or else it only raised it).
    bool m_drag_moved = false;
    std::optional<double> m_guide_x, m_guide_y;
};

} // namespace tavol
