#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>
#include <vector>

class QSizeGrip;
class QWidget;

namespace tavol {

// How much of each size change of the dialog one edge or extent of a control follows, in parts
// of the part total (100): a left part of 100 moves the control fully with a width change, a
// width part of 100 stretches it fully, 50 half.
struct ResizeParts {
    int left = 0, top = 0, width = 0, height = 0;
};

// The fractions of a pixel each edge or extent still owes, carried from one change to the next;
// a negative width or height remainder is the deficit of a control held at size 0.
struct ResizeRemainders {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const ResizeRemainders&, const ResizeRemainders&) = default;
};

// One control's rectangle (in its dialog's client coordinates) after the dialog's client area
// changed by dx across and dy down. For the left edge: v = left part x dx + left remainder; when
// the part is above 0 and v is not 0, left moves by v / total (integer division toward zero) and
// the remainder becomes v % total (the sign of v). The width likewise, and a width that would go
// below 0 is held at 0 with its deficit (times total) added to the remainder, to be repaid
// before it grows again. Top and height the same with dy. So after any series of changes a
// control with part p has moved or grown by exactly p x (total change) / total.
QRect resizeLayout(const QRect& rect, int dx, int dy, const ResizeParts& parts, ResizeRemainders& remainders);

// Makes a dialog resizable and moves and stretches its controls when its size changes, so the
// dialog class needs no resize code of its own: it hooks the resizer on itself, adds each control
// with the parts it follows, sets a minimum size and shows a size grip. The hook is the toolkit's
// event filter on the dialog; a dialog made with a fixed size is given a sizing border while
// hooked and gets its fixed size back when unhooked.
//
// Owns its entries and the size grip's position; the dialog and its controls are not owned
// (controls gone meanwhile are skipped). User-interface thread only.
class CResizeCtrl : public QObject {
    Q_OBJECT
public:
    CResizeCtrl();
    ~CResizeCtrl() override;

    // False, changing nothing, when already hooked.
    bool Hook(QWidget* dialog);
    void Unhook();
    // False when the state is already the one asked for.
    bool SetActive(bool active);
    bool isActive() const { return m_active; }

    // The caller adds only child windows of the dialog, with parts from 0 to the part total.
    void AddEntry(QWidget* control, int leftPart, int topPart, int widthPart, int heightPart);
    // Limits for the dialog's size; -1 keeps the toolkit's own.
    void SetMinTrack(int width, int height);
    void SetMaxTrack(int width, int height);
    void ShowSizeGrip();
    // The grip, when shown, at the bottom-right corner of the client area.
    QSizeGrip* sizeGrip() const { return m_grip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        ResizeParts parts;
        ResizeRemainders remainders;
    };

    void Layout(int width, int height);
    void applyTrackSizes();
    void placeGrip();
    void setSizingBorder(bool on);

    bool m_own_border = false;
    bool m_active = false;
    QPointer<QWidget> m_window;
    int m_last_width = 0, m_last_height = 0;
    std::unique_ptr<std::vector<Entry>> m_entries;
    int m_max_track_width = -1, m_max_track_height = -1;
    int m_min_track_width = -1, m_min_track_height = -1;
    bool m_laying_out = false;
    bool m_grip_shown = false;
    QSizeGrip* m_grip = nullptr;
};

} // namespace tavol
