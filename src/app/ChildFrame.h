#pragma once

#include "platform/CommandTarget.h"

#include <QMdiSubWindow>
#include <functional>

namespace tavol {

class CTavolDoc;
class CTavolView;

// The frame of one page view in the tabbed document area. Owns its view (as its widget); the
// document belongs to the document template. Asks the template before it closes, so that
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

    bool OnCmdMsg(int id) override;

signals:
    // Sent from the destructor, while the frame is still whole and its view already gone.
    void destroying(tavol::CChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CTavolDoc* m_document;
    CTavolView* m_view;
    CloseRequest m_close_request;
};

} // namespace tavol
