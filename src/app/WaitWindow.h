#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace tavol {

class CMsgDlg;

// The wait window of a page rendered on this thread, and the wait cursor while it shows. Shown
// with a text and painted on the screen before show returns, because nothing else is painted
// until the rendering ends; hidden (the window deleted, the cursor put back) by hide or when
// this goes. The window is a child of the parent given. User-interface thread only.
class WaitWindow {
public:
    explicit WaitWindow(QWidget& parent);
    ~WaitWindow();
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;

    void show(const QString& text);
    void hide();
    // The window while one is shown, else null.
    CMsgDlg* dialog() const { return m_dialog.get(); }

private:
    QWidget& m_parent;
    std::unique_ptr<CMsgDlg> m_dialog;
};

} // namespace tavol
