#include "view/PageList.h"

#include "model/TavolDoc.h"
#include "view/TavolView.h"
#include "view/ViewHost.h"

#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUndoStack>

namespace tavol {

namespace {

// Room around a thumbnail for its number and the mark of the page shown.
constexpr int kRowMargin = 8;

} // namespace

PageList::PageList(CTavolView& view, QWidget* parent)
    : QListWidget(parent), m_view(view), m_document(*view.GetDocument()),
      m_thumbnails(*view.GetDocument(), QSize(kThumbnailBox, kThumbnailBox))
{
    setObjectName(QStringLiteral("pageList"));
    setViewMode(QListView::ListMode);
    setIconSize(QSize(kThumbnailBox, kThumbnailBox));
    setSpacing(2);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumWidth(kThumbnailBox + 2 * kRowMargin + fontMetrics().horizontalAdvance(QStringLiteral("000")) +
                    verticalScrollBar()->sizeHint().width());
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_following && row >= 0)
            m_document.setCurrentPage(row);
    });
    connect(&m_thumbnails, &PageThumbnails::changed, this, &PageList::showThumbnails);
    // Every step (a picture moved, added, deleted) may change a page's look.
    connect(&m_document.history(), &QUndoStack::indexChanged, this, [this] { m_thumbnails.refresh(); });
    pagesChanged();
}

QSize PageList::sizeHint() const
{
    return {minimumWidth(), QListWidget::sizeHint().height()};
}

void PageList::pagesChanged()
{
    m_following = true;
    const int pages = m_document.pageCount();
    while (count() > pages)
        delete takeItem(count() - 1);
    while (count() < pages)
        addItem(new QListWidgetItem);
    for (int i = 0; i < pages; ++i)
        item(i)->setText(QString::number(i + 1));
    setCurrentRow(m_document.currentPage());
    scrollToItem(currentItem());
    m_following = false;
    showThumbnails();
    m_thumbnails.refresh();
}

void PageList::picturesChanged()
{
    m_thumbnails.refresh();
}

void PageList::showThumbnails()
{
    const QSize size = m_thumbnails.thumbnailSize();
    for (int i = 0; i < count(); ++i) {
        QImage image = m_thumbnails.thumbnail(i);
        // Every row is as tall as the box, the thumbnail centred in it; a page not drawn yet
        // shows as a grey sheet.
        QPixmap box(kThumbnailBox, kThumbnailBox);
        box.fill(Qt::transparent);
        QPainter painter(&box);
        const QRect at((kThumbnailBox - size.width()) / 2, (kThumbnailBox - size.height()) / 2, size.width(),
                       size.height());
        if (image.isNull())
            painter.fillRect(at, QColor(224, 224, 224));
        else
            painter.drawImage(at, image);
        painter.setPen(QColor(64, 64, 64));
        painter.drawRect(at.adjusted(0, 0, -1, -1));
        painter.end();
        item(i)->setIcon(QIcon(box));
    }
}

int PageList::pageAt(const QPoint& globalPosition) const
{
    if (!isVisible())
        return -1;
    const QPoint local = viewport()->mapFromGlobal(globalPosition);
    if (!viewport()->rect().contains(local))
        return -1;
    const QModelIndex index = indexAt(local);
    return index.isValid() ? index.row() : -1;
}

void PageList::dropPage(int from, int to)
{
    if (to < 0)
        to = m_document.pageCount() - 1;
    if (from < 0 || from >= m_document.pageCount() || from == to)
        return;
    m_document.movePage(from, to);
}

void PageList::mousePressEvent(QMouseEvent* event)
{
    m_dragged = false;
    if (event->button() == Qt::RightButton) {
        event->accept();
        // The menu acts on the page shown: the page clicked becomes it first.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            m_document.setCurrentPage(index.row());
        if (ViewHost* host = m_view.host())
            host->showContextMenu(kPageListMenuName, event->globalPosition().toPoint(), &m_view);
        return;
    }
    QListWidget::mousePressEvent(event);
}

void PageList::startDrag(Qt::DropActions actions)
{
    const int from = m_document.currentPage();
    m_dropped_at.reset();
    m_dragged = true;
    // The rows the pointer passes on its way are not pages chosen.
    m_following = true;
    QListWidget::startDrag(actions);
    m_following = false;
    // The list's rows stay as they were (no move of its own, which the drag would then take
    // back); they follow the document, whose page moves now that the drag has ended.
    if (m_dropped_at)
        dropPage(from, *m_dropped_at);
    m_dropped_at.reset();
    pagesChanged();
}

void PageList::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragged) {
        m_dragged = false;
        event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void PageList::dropEvent(QDropEvent* event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    const QModelIndex target = indexAt(event->position().toPoint());
    m_dropped_at = target.isValid() ? target.row() : -1;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace tavol
