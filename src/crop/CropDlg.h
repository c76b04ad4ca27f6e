#pragma once

#include "platform/ResizeCtrl.h"

#include <QDialog>

class QPushButton;

namespace tavol {

class CCropWnd;

// "Croping image": the picture window over most of the dialog, OK (the default) and Cancel at
// the bottom right. The dialog can be enlarged, the picture window taking the whole change and
// the buttons keeping their distance to the bottom-right corner, but not made smaller than it
// opened. It changes nothing outside itself: the caller reads the crop window's selection after
// OK. Lives on the stack of the command that runs it; user-interface thread only.
class CCropDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCropDlg(QWidget* parent = nullptr);
    ~CCropDlg() override;

    CCropWnd* cropWindow() const { return m_crop_wnd; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    CResizeCtrl& resizer() { return m_resize; }

private:
    CResizeCtrl m_resize;
    CCropWnd* m_crop_wnd;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace tavol
