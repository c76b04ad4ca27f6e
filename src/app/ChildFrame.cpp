#include "app/ChildFrame.h"

#include "view/PageList.h"
#include "view/TavolView.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QSplitter>

namespace tavol {

CChildFrame::CChildFrame(CTavolDoc* document, CTavolView* view, CloseRequest closeRequest)
    : m_document(document), m_view(view), m_pages(new PageList(*view)), m_close_request(std::move(closeRequest))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(m_pages);
    split->addWidget(view);
    // The page takes what the window gains; the list keeps its width.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({m_pages->minimumWidth(), QWIDGETSIZE_MAX});
    // A window shown or activated gives the keys to its page, where the user works.
    split->setFocusProxy(view);
    setWidget(split);
    view->setPageTargets([this](const QPoint& at) { return m_pages->pageAt(at); });
    // A tab in the background is covered by the active one: its page cache would only hold
    // memory until the tab comes back, when it is painted anew anyway.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        if (now & Qt::WindowActive)
            return;
        if (QMdiArea* area = mdiArea(); area && area->viewMode() == QMdiArea::TabbedView)
            m_view->releaseCache();
    });
}

CChildFrame::~CChildFrame()
{
    // The view (with the list beside it) goes before the frame reports itself destroyed, so whoever deletes the document
    // then leaves no view pointing at it.
    delete widget();
    emit destroying(this);
}

void CChildFrame::pagesChanged()
{
    m_view->pagesChanged();
    m_pages->pagesChanged();
}

void CChildFrame::picturesArrived()
{
    m_view->picturesArrived();
    m_pages->picturesChanged();
}

bool CChildFrame::OnCmdMsg(int id)
{
    (void)id;
    return false;
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (m_close_request && !m_close_request(this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

} // namespace tavol
