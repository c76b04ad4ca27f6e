#pragma once

#include "platform/CommandTarget.h"
#include "platform/Rect.h"
#include "model/Geometry.h"
#include "view/PageDrag.h"
#include "view/PageLayout.h"
#include "view/ProofSettings.h"

#include <QAbstractScrollArea>

class QPainter;
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavol {

class CDrawableObject;
class CTavolDoc;
class ProofConversion;
class Surface;
class TextEditor;
class ViewHost;

// The page view of one composition: the sheet of paper fitted into the window with a margin and
// enlarged or shrunk by the zoom, the pictures in stacking order with the selected one drawn
// last and marked by its handles, and everything the user does on it with pointer and keys.
//
// Owns its page cache (what the window shows of the scroll area, painted with every picture
// except the selected one; freed while nobody sees the window),
// its soft proof (the paper of the page cache as the printer's profile will print it, made from the cache once
// each time the cache is painted or scrolled, never from the pictures),
// and its drag state with the selection (PageDrag: what pointer and arrow keys do to the pictures);
// the view routes events to it, paints what it tells and keeps the scroll area. It does not own
// the document, and it never notifies other views of the same document: each change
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
    // The owner of the dialogs the view's commands show: the host's window, else the view.
    QWidget* dialogParent();
    // Called once the document is new or opened: zoom 1, fitted layout, cache to be painted.
    void OnInitialUpdate();

    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(int id, CmdUI& ui) override;

    // Paints the view onto a surface whose coordinates are scroll-area pixels.
    void OnDraw(Surface& dc);

    // Fits the page into the client area at the current zoom and sets the scroll sizes.
    void Layout();

    // What the rest of the view (commands, drop, output) reads and sets.
    int selectedObject() const { return m_drag.selectedObject(); }
    void setSelectedObject(int index);
    // Every selected picture: the one with handles first (selectedObject), then those selected
    // with it (Ctrl+click, a rubber band), each once and each still in the composition.
    std::vector<int> selection() const { return m_drag.selection(); }
    // Selects these pictures, the first with handles; empty selects none.
    void setSelection(const std::vector<int>& indices);
    // Whether dragging and resizing snap to the paper's lines and the other pictures (Alt held
    // turns it off for one drag): the host's setting, which it keeps for every view and across
    // starts; a view without a host keeps its own, on unless set.
    bool snapping() const;
    void setSnapping(bool on);
    // The lines a drag snapped to, in centimetres on the paper, while it is under way.
    const std::optional<double>& guideX() const { return m_drag.guideX(); }
    const std::optional<double>& guideY() const { return m_drag.guideY(); }
    // The snapping distance: 6 pixels of the screen, in centimetres of the paper at this zoom.
    double snapTolerance() const { return m_drag.snapTolerance(); }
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
    // The pages of the composition or the page shown changed: a selection of another page goes,
    // and the page is painted anew; the host is told, for its status bar.
    void pagesChanged();
    // Where a picture dragged out of the view may be let go onto another page: the page under a
    // point of the screen, -1 for none (the page list beside the view answers it).
    void setPageTargets(std::function<int(const QPoint& globalPosition)> pageAt) { m_page_at = std::move(pageAt); }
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
    // paper), and one taking its initial place goes on along that cascade while another picture
    // already lies there. The files that cannot be read are told together in one message. The selection is
    // cleared and the view repainted; the composition counts as changed even when no file could
    // be read. Returns how many were added.
    int addPictures(const std::vector<std::string>& paths, std::optional<QPoint> at = std::nullopt,
                    const QString& step = {});
    static constexpr double kCascade = 0.5;

    // Opens the editor of the words of text box index of the page shown over it (a double click
    // on it does); false when index names no text box.
    bool editText(int index);

    // The soft proof (View > "Proof colours"): the page shown as the printer's profile will print
    // it, through the proof settings. On, it reads them and makes the proof; a printer without a
    // profile or a profile that cannot be used is told in a message and the proof stays off.
    // Neither way is a picture decoded or the page drawn again: the proof is made from the page
    // cache, and off shows the cache as it was drawn. Returns whether the proof is on.
    bool setProofColours(bool on);
    bool proofColours() const { return m_proof != nullptr; }
    // Colours the printer cannot reach shown in one colour (ProofConversion::kGamutWarning) while
    // proofing. Kept while the proof is off and used when it is on again; made anew while it is
    // on, as setProofColours makes it. Returns whether the warning is set.
    bool setGamutWarning(bool on);
    bool gamutWarning() const { return m_gamut_warning; }
    // The host's proof settings; a view without a host keeps its own, no profile unless set.
    ProofSettings proofSettings() const;
    void setProofSettings(const ProofSettings& settings) { m_proof_settings = settings; }
    // The proof shows no page while the cache is dirty: whether it is to be made again from it.
    bool proofDirty() const { return m_proof_dirty; }
    // Ends editing in place, the words typed taken as one step; true when a step was made. Every
    // command, a press on the page, a zoom, a scroll and a page change end it first.
    bool finishTextEditing();
    const TextEditor& textEditor() const { return *m_text_editor; }

    // Pictures printing below this many pixels per inch are marked on the page and named before
    // output: the host's setting, the default without a host; 0 when the user turned it off.
    int lowResolutionPpi() const;
    // What the tooltip says at a point of the viewport: the topmost picture's name, size and
    // resolution on paper; empty over anything else.
    QString toolTipAt(const QPoint& clientPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // On a text box: its words are edited in place.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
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
    // The tooltip of the picture under the pointer.
    bool viewportEvent(QEvent* event) override;

private:
    void OnSize();
    void paintCache();
    // Paints the part of the cache that shows area (scroll-area pixels), and proofs it while
    // the proof of the rest is made.
    void paintCacheArea(const IntRect& area);
    // The device pixels of the cache that show area (scroll-area pixels), rounded outwards.
    QRect cachePixels(const IntRect& area) const;
    // The device pixels of the cache that show the paper: what the proof converts.
    QRect paperPixels() const;
    // What the window shows of the page without the selection: the cache, or its proof while
    // proofing (made first when the cache was painted anew).
    const QImage& shownCache();
    // The proof made anew: of the part of the cache that shows area, or of the whole cache.
    void proofCacheArea(const IntRect& area);
    // Makes the proof for the settings as they are now, with or without the gamut warning.
    bool makeProof(bool gamutWarning);
    // The selected object, drawn at each paint, drawn over the pixels of the cache under it and
    // proofed there, then put on the surface.
    void drawProofed(Surface& dc, CDrawableObject& object);
    // Moves the cache to show the scroll area from origin, painting only what it did not show.
    void scrollCache(const IntPoint& origin);
    // Shadow, border, paper and every picture but the selected one, over the surroundings the
    // caller painted.
    void paintPageWithoutSelection(Surface& surface);
    // The drag is handed the page as this view lays it out and paints it before each event.
    void syncDrag();
    // Opens the context menu at the pointer, through the host.
    void OnRButtonDown(const QPoint& globalPosition);
    // Zooms by a notch of the wheel (120) per 12 %, about the client point at.
    void OnMouseWheel(int delta, const QPointF& at);
    void OnTab();
    // An arrow key moves the selection by a millimetre, with Shift by a centimetre.
    void nudge(int key, bool far);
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
    // Moves a picture just added on along the cascade while another lies at its place.
    void stepAsideFromOthers(CDrawableObject& object);
    // A drop places each picture from the page alone; the commands (stepAside) go on along the
    // cascade past the pictures already there.
    Added addPictureFiles(const std::vector<std::string>& paths, std::optional<QPoint> at, const QString& step,
                          bool stepAside);

    // The commands are the view's own, kept in their table.
    friend class ViewCommands;

    CTavolDoc* m_document = nullptr;
    ViewHost* m_host = nullptr;
    std::function<int(const QPoint&)> m_page_at;
    // The page this view last showed, to tell when another is shown.
    const void* m_shown_page = nullptr;

    PageDrag m_drag;
    // The snapping setting of a view without a host.
    bool m_snapping = true;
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
    // The proof while proofing, and the cache as proofed: the same pixels as m_page_cache once
    // m_proof_dirty is false, made from it and never drawn on.
    std::shared_ptr<const ProofConversion> m_proof;
    QImage m_proofed_cache;
    bool m_proof_dirty = true;
    bool m_gamut_warning = false;
    ProofSettings m_proof_settings;
    std::vector<IntRect> m_handle_rects;
    bool m_rotate_mode = false;
    bool m_print_frame = false;

    uint32_t m_collage_seed = 0;
    // Owned by the viewport (a child QObject), as is its editor widget.
    TextEditor* m_text_editor = nullptr;
    void drawSelectionMarks(Surface& surface);
    // A dashed frame where each text box without words lies, but the selected one (its handles
    // show it): on the screen only, never in output.
    void drawEmptyTextFrames(QPainter& painter);
};

} // namespace tavol
