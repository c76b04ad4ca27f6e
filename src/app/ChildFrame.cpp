#include "app/ChildFrame.h"

#include "view/TavolView.h"

#include <QCloseEvent>
#include <QMdiArea>

namespace tavol {

CChildFrame::CChildFrame(CTavolDoc* document, CTavolView* view, CloseRequest closeRequest)
    : m_document(document), m_view(view), m_close_request(std::move(closeRequest))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view);
    // A tab in the background is covered by the active one: its page cache would only hold
    // memory until the tab comes back, when it is painted anew anyway.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        if (now & Qt::WindowActive)
            return;
        if (QMdiArea* area = mdiArea(); area && area->viewMode() == QMdiArea::TabbedView)
            if (auto* shown = qobject_cast<CTavolView*>(widget()))
                shown->releaseCache();
    });
}

CChildFrame::~CChildFrame()
{
    // The view goes before the frame reports itself destroyed, so whoever deletes the document
    // then leaves no view pointing at it.
    delete widget();
    emit destroying(this);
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
