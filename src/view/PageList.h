#pragma once

// The list of a composition's pages beside its page view: a thumbnail of each page (drawn by
// PageThumbnails), the page shown marked, a click to show another, a context menu of page
// commands and a drag to put a page elsewhere. It changes pages only through the document's page
// operations and holds nothing of a page but its thumbnail.

#include "view/PageThumbnails.h"

#include <QListWidget>
#include <optional>

namespace tavol {

class CTavolDoc;
class CTavolView;

// One page list, made for one page view and living beside it; does not own the view or the
// document, owns the thumbnails. The view's frame tells it when the pages or the pictures change.
// User-interface thread only.
class PageList : public QListWidget {
    Q_OBJECT
public:
    // The box every thumbnail is fitted into, in pixels.
    static constexpr int kThumbnailBox = 112;

    explicit PageList(CTavolView& view, QWidget* parent = nullptr);

    // The pages or the page shown changed: one row per page, the page shown marked, thumbnails
    // drawn again where their pages changed.
    void pagesChanged();
    // Pictures arrived or a step was taken: the thumbnails follow.
    void picturesChanged();
    // The page whose thumbnail lies under a point of the screen; -1 for none.
    int pageAt(const QPoint& globalPosition) const;
    // The page dragged from row from dropped at row to (the end for -1): the document moves it.
    void dropPage(int from, int to);

    PageThumbnails& thumbnails() { return m_thumbnails; }
    // As wide as a thumbnail with its number: the page view takes the rest of the window.
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The page dragged is the one shown (the press showed it); once the drag has ended, the
    // document moves it to where it was dropped.
    void startDrag(Qt::DropActions actions) override;
    // The release that ends a drag chooses no page: the page dragged stays the one shown.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showThumbnails();

    CTavolView& m_view;
    CTavolDoc& m_document;
    PageThumbnails m_thumbnails;
    // Rows are being set from the document: the list's own signals are not the user's.
    bool m_following = false;
    // Where the page being dragged was dropped (-1: below the rows), while a drag runs.
    std::optional<int> m_dropped_at;
    bool m_dragged = false; // since the last press
};

} // namespace tavol
