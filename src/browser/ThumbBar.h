#pragma once

#include <QDockWidget>

namespace tavol {

class CThumbWnd;

// The dockable pane "Thumbnail": holds the thumbnail strip, 5 pixels in from its edges on every
// side, and docks only at the top or the bottom of the main window. It may float and be closed;
// showDocked brings it back. Owned by the main frame. User-interface thread only.
class CThumbBar : public QDockWidget {
    Q_OBJECT
public:
    explicit CThumbBar(QWidget* parent = nullptr);

    CThumbWnd* strip() const { return m_strip; }
    // Shows the pane, docked again if it floats.
    void showDocked();

private:
    CThumbWnd* m_strip = nullptr;
};

} // namespace tavol
