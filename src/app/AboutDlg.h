#pragma once

#include <QDialog>

namespace tavol {

// The modal About dialog: the application icon, "Tavol, Version 1.0" and OK.
// User-interface thread only.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace tavol
