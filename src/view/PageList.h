#pragma once

// The list of a composition's pages beside its page view: a thumbnail of each page (drawn by
// PageThumbnails), the page shown marked, a click to show another, a context menu of page
// commands and a drag to put a page elsewhere. It changes pages only through the document's page
// operations and holds nothing of a page but its thumbnail.

#include "view/PageThumbnails.h"

#include <QListWidget>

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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showThumbnails();

    CTavolView& m_view;
    CTavolDoc& m_document;
    PageThumbnails m_thumbnails;
    // Rows are being set from the document: the list's own signals are not the user's.
    bool m_following = false;
};

} // namespace tavol
