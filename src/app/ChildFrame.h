#pragma once

#include "platform/CommandTarget.h"

#include <QMdiSubWindow>
#include <functional>

namespace tavol {

class CTavolDoc;
class CTavolView;
class PageList;

// The frame of one page view in the tabbed document area. Owns its view and the page list beside
// it (in a splitter, its widget); the document belongs to the document template. Asks the template before it closes, so that
// closing a composition's last frame goes through the document's close confirmation.
// Handles no command of its own. User-interface thread only.
class CChildFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT
public:
    // Answers whether the frame may close; the template's side of a close request.
    using CloseRequest = std::function<bool(CChildFrame*)>;

    CChildFrame(CTavolDoc* document, CTavolView* view, CloseRequest closeRequest);
    ~CChildFrame() override;

    CTavolDoc* GetDocument() const { return m_document; }
    CTavolView* GetActiveView() const { return m_view; }
    PageList* pageList() const { return m_pages; }
    // The pages or the page shown changed; the view and the page list follow.
    void pagesChanged();
    // Pictures arrived or a step was undone or redone.
    void picturesArrived();

    bool OnCmdMsg(int id) override;

signals:
    // Sent from the destructor, while the frame is still whole and its view already gone.
    void destroying(tavol::CChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CTavolDoc* m_document;
    CTavolView* m_view;
    PageList* m_pages;
    CloseRequest m_close_request;
};

} // namespace tavol
