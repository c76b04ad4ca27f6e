#pragma once

#include "browser/ThumbnailRun.h"
#include "platform/Rect.h"

#include <FreeImagePlus.h>
#include <QBasicTimer>
#include <QPoint>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace tavol {

class Surface;

// The thumbnail strip: the pictures of one folder as a single row of square cells, thumbnails
// filled in by a background worker as they are read, scrolled by the bands at both ends, one
// picture selected with a click and dragged onto a page under "FileNameImage".
//
// Holds the current folder's run (ThumbnailRun: the full paths, one picture slot and one ready
// bit per path) and shares it with the worker that fills it. User-interface thread only; the
// worker reaches the strip only through a repaint request queued on the application object,
// which looks on this thread whether the run is still wanted (not cancelled) before it touches
// the strip. A folder change or the strip's end cancels the run and lets go of it without
// waiting: the worker drops what it was reading and frees the run itself.
class CThumbWnd : public QWidget {
    Q_OBJECT
public:
    explicit CThumbWnd(QWidget* parent = nullptr);
    ~CThumbWnd() override;

    // Shows the pictures of a folder: cancels the current run without waiting for it, lists the
    // folder, shows every cell as a placeholder, starts a new run and the scroll timer. An empty
    // path changes nothing.
    void ShowFolder(const std::string& folder);

    // How the runs of the folders shown next read a picture; empty for ThumbnailReader. Tests
    // hold a decode with it.
    void setReader(ThumbnailRun::Reader reader) { m_reader = std::move(reader); }

    int pictureCount() const { return m_run ? m_run->pictureCount() : 0; }
    const std::string& fullPath(int index) const { return m_run->fullPath(index); }
    const std::string& currentFolder() const { return m_folder; }
    int scrollOffset() const { return m_scroll; }
    int selectedIndex() const { return m_selected; }
    bool isReady(int index) const { return m_run && m_run->isReady(index); }
    // The thumbnail of a picture whose ready bit is set.
    const fipImage& thumbnail(int index) const { return m_run->thumbnail(index); }
    // As laid out and drawn by the last paint; the hit rectangle of a cell not drawn is empty.
    IntRect cellRect(int index) const { return m_cells[size_t(index)]; }
    IntRect hitRect(int index) const { return m_hits[size_t(index)]; }
    // Whether the worker still reads the folder shown.
    bool isLoading() const { return m_run && !m_run->finished(); }
    // The run of the folder shown; null before the first folder.
    std::shared_ptr<const ThumbnailRun> currentRun() const { return m_run; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A double click is its clicks alone: the strip does nothing more for it.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnPaint(Surface& dc);
    void drawCell(Surface& dc, int index);
    void drawBand(Surface& dc, const IntRect& band);
    void startDrag();

    const COLORREF m_border_colour;
    const COLORREF m_background_colour;
    void dropRun();

    std::string m_folder;
    std::shared_ptr<ThumbnailRun> m_run;
    ThumbnailRun::Reader m_reader;
    int m_scroll = 0;
    std::vector<IntRect> m_cells;
    std::vector<IntRect> m_hits;
    IntRect m_client_rect;
    bool m_over_left_band = false;
    bool m_over_right_band = false;
    QBasicTimer m_scroll_timer;
    bool m_layout_done = false;
    int m_selected = -1;
    bool m_drag_armed = false;
    QPoint m_press_point;
};

} // namespace tavol
