#pragma once

#include <QDialog>

class QListWidget;
class QMdiArea;

namespace tavol {

// The modal window-management dialog: lists the open composition windows, activates one and
// closes the chosen ones (each close goes through its document's confirmation).
// User-interface thread only.
class CWindowsDialog : public QDialog {
    Q_OBJECT
public:
    CWindowsDialog(QMdiArea* area, QWidget* parent);

    QListWidget* windowList() const { return m_list; }
    void activateSelected();
    void closeSelected();

private:
    void reload();

    QMdiArea* m_area;
    QListWidget* m_list;
};

} // namespace tavol
