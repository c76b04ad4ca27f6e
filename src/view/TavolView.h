#pragma once

#include "platform/CommandTarget.h"
#include "platform/Rect.h"
#include "model/Geometry.h"
#include "view/PageLayout.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace tavol {

class CDrawableObject;
class CTavolDoc;
class Surface;
class ViewHost;

// The page view of one composition: the sheet of paper fitted into the window with a margin and
// enlarged or shrunk by the zoom, the pictures in stacking order with the selected one drawn
// last and marked by its handles, and everything the user does on it with pointer and keys.
//
// Owns its page cache (what the window shows of the scroll area, painted with every picture
// except the selected one; freed while nobody sees the window),
// its selection (an index into the document's objects, -1 for none) and its drag state. It does
// not own the document, and it never notifies other views of the same document: each change
// marks its own cache dirty where needed and repaints its own viewport.
//
// Logical coordinates are scroll-area pixels: painting is offset by the scroll position and
// pointer positions have the scroll position added.
//
// User-interface thread only.
class CTavolView : public QAbstractScrollArea, public CommandTarget {
    Q_OBJECT
public:
    explicit CTavolView(CTavolDoc* document, QWidget* parent = nullptr); // does not own the doc
    ~CTavolView() override;

    CTavolDoc* GetDocument() const { return m_document; }
    // The window holding the view; set once, before the view is shown. Setting it shows the
    // thumbnail pane, as making a page view does.
    void setHost(ViewHost* host);
    ViewHost* host() const { return m_host; }
    // Called once the document is new or opened: zoom 1, fitted layout, cache to be painted.
    void OnInitialUpdate();

    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(int id, CmdUI& ui) override;

    // Paints the view onto a surface whose coordinates are scroll-area pixels.
    void OnDraw(Surface& dc);

    // Fits the page into the client area at the current zoom and sets the scroll sizes.
    void Layout();

    // What the rest of the view (commands, drop, output) reads and sets.
    int selectedObject() const { return m_selected_object; }
    void setSelectedObject(int index);
    // Every selected picture: the one with handles first (selectedObject), then those selected
    // with it (Ctrl+click, a rubber band), each once and each still in the composition.
    std::vector<int> selection() const;
    // Selects these pictures, the first with handles; empty selects none.
    void setSelection(const std::vector<int>& indices);
    // Whether dragging and resizing snap to the paper's lines and the other pictures, in every
    // view (the user's setting, which the main frame keeps across starts; Alt held turns it off
    // for one drag). On unless set.
    static bool snapping();
    static void setSnapping(bool on);
    // The lines a drag snapped to, in centimetres on the paper, while it is under way.
    const std::optional<double>& guideX() const { return m_guide_x; }
    const std::optional<double>& guideY() const { return m_guide_y; }
    // The snapping distance: 6 pixels of the screen, in centimetres of the paper at this zoom.
    double snapTolerance() const;
    // The variant of the collage this view makes next (Shuffle moves on to another).
    uint32_t collageSeed() const { return m_collage_seed; }
    void setCollageSeed(uint32_t seed) { m_collage_seed = seed; }
    double zoom() const { return m_zoom; }
    bool rotateMode() const { return m_rotate_mode; }
    void setRotateMode(bool on);
    bool cacheDirty() const { return m_cache_dirty; }
    // Marks the cache to be painted again and repaints.
    void invalidateCache();
    // Pictures of the composition were decoded in the background: repaint, and tell the host how
    // far the loading of the composition has come.
    void picturesArrived();
    // Frees the cache (a window nobody sees); the next paint makes it again.
    void releaseCache();
    // In logical pixels (the cache itself holds the screen's device pixels); empty while there is
    // none.
    QSize cacheSize() const;
    const IntRect& clientRect() const { return m_client_rect; }
    const IntRect& scrollRect() const { return m_scroll_rect; }
    const IntRect& pageRect() const { return m_page_rect; }
    const PageRect& pageRegion() const { return m_page_region; }
    const std::vector<IntRect>& handleRects() const { return m_handle_rects; }
    // The scroll position: what is added to a client position to get a logical one.
    IntPoint scrollPosition() const;

    // Adds picture files to the composition as one step of its history named step, in their
    // order, each on top of the one before, as a drop adds one (the document's addImage): with a
    // point of the viewport, the first is centred there; without, it takes its initial place;
    // each next one lies kCascade centimetres right of and below the one before (kept on the
    // paper). The files that cannot be read are told together in one message. The selection is
    // cleared and the view repainted; the composition counts as changed even when no file could
    // be read. Returns how many were added.
    int addPictures(const std::vector<std::string>& paths, std::optional<QPoint> at = std::nullopt,
                    const QString& step = {});
    static constexpr double kCascade = 0.5;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab selects the next picture here instead of moving the focus.
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Pictures dragged from the thumbnail strip ("FileNameImage") are taken at their initial
    // place; files dragged from any program ("text/uri-list" of local files) are taken at the
    // drop point, several at once. Nothing else is taken, and a file is only ever copied: the
    // drop tells its source that nothing was moved.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnSize();
    void paintCache();
    // Paints the part of the cache that shows area (scroll-area pixels).
    void paintCacheArea(const IntRect& area);
    // Moves the cache to show the scroll area from origin, painting only what it did not show.
    void scrollCache(const IntPoint& origin);
    // Shadow, border, paper and every picture but the selected one, over the surroundings the
    // caller painted.
    void paintPageWithoutSelection(Surface& surface);
    void OnLButtonDown(const IntPoint& p);
    void OnMouseMove(const IntPoint& p);
    void OnLButtonUp(const IntPoint& p);
    // Opens the context menu at the pointer, through the host.
    void OnRButtonDown(const QPoint& globalPosition);
    // Zooms by a notch of the wheel (120) per 12 %, about the client point at.
    void OnMouseWheel(int delta, const QPointF& at);
    void OnTab();
    // An arrow key moves the selected picture by a millimetre, with Shift by a centimetre.
    void nudge(int key, bool far);
    // The merge id of the nudges' steps.
    static constexpr int kNudgeStep = 1;
    // Moves the picture's index to the top of the stacking order, the ones above it down by one.
    // False when it stood there already.
    bool bringToFront(int index);
    // The selected object ready to move, resize or draw, or null when the selection is stale.
    CDrawableObject* selectedForEditing();
    IntPoint logicalPoint(const QPointF& clientPosition) const;
    // Whether the cache shows the window as it is now: its logical size and pixel density.
    bool cacheFitsWindow() const;
    // What the window shows of the scroll area now, in scroll-area pixels.
    IntRect shownArea() const;
    // The client area the layout fits the page into.
    IntRect clientArea() const;
    void invalidate();
    // A paper changed under the view (a step undone or redone, here or in another window of the
    // composition): the page is laid out anew for it, at the zoom it had.
    void followPaperSize();
    // Asks the document for sharper copies of the pictures this view shows larger than their
    // copies hold; not while a drag is under way (its end asks).
    void requestSharperCopies();

    // addPictures without its message: how many were added, and what to tell of the others.
    struct Added {
        int count = 0;
        std::string failures;
    };
    Added addPictureFiles(const std::vector<std::string>& paths, std::optional<QPoint> at, const QString& step);

    // The commands are the view's own, kept in their table.
    friend class ViewCommands;

    CTavolDoc* m_document = nullptr;
    ViewHost* m_host = nullptr;

    int m_selected_object = -1;
    double m_zoom = 1.0;
    IntRect m_client_rect;
    IntRect m_scroll_rect;
    IntRect m_page_rect;
    PageRect m_page_region;
    // The paper m_page_rect was laid out for.
    double m_laid_out_width = 0;
    double m_laid_out_height = 0;
    // What the window shows of the scroll area without the selected picture, from m_cache_origin,
    // at the window's device pixel ratio.
    QImage m_page_cache;
    IntPoint m_cache_origin;
    bool m_cache_dirty = true;
    std::vector<IntRect> m_handle_rects;
    bool m_rotate_mode = false;
    bool m_print_frame = false;

    int m_grabbed_handle = -1;
    bool m_moving = false;
    bool m_resizing = false;
    bool m_rotating = false;
    IntPoint m_move_point;
    // The turned picture's angle and rotated flag when the rotate drag began.
    double m_rotate_start_angle = 0;
    bool m_rotate_start_rotated = false;
    // A press on the selected picture lets it go at release unless the pointer moved it.
    bool m_let_go_on_release = false;
    // Pictures selected besides m_selected_object.
    std::vector<int> m_also_selected;
    // The press of a drag: where, with which keys, and where every selected picture stood.
    IntPoint m_press_point;
    Qt::KeyboardModifiers m_press_modifiers;
    Qt::KeyboardModifiers m_move_modifiers;
    std::vector<std::pair<int, PageRect>> m_drag_start;
    // A rubber band from a press on the paper: selects the pictures it touches at release.
    bool m_banding = false;
    IntPoint m_band_end;
    std::optional<double> m_guide_x, m_guide_y;
    uint32_t m_collage_seed = 0;
    // Every other picture's rectangle, what a drag snaps to.
    std::vector<PageRect> snapTargets() const;
    // The rubber band from m_press_point to m_band_end, and the pictures it touches.
    IntRect bandRect() const;
    std::vector<int> touchedByBand() const;
    void drawSelectionMarks(Surface& surface);
    // The press's drag changed the picture (or else it only raised it).
    bool m_drag_moved = false;
};

} // namespace tavol
