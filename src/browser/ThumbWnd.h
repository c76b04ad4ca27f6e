#pragma once

#include "browser/ImageLoadingThread.h"
#include "browser/ReadyBits.h"
#include "browser/ThumbnailOwner.h"
#include "platform/Rect.h"

#include <FreeImagePlus.h>
#include <QBasicTimer>
#include <QPoint>
#include <QWidget>
#include <string>
#include <vector>

namespace tavol {

class Surface;

// The thumbnail strip: the pictures of one folder as a single row of square cells, thumbnails
// filled in by a background worker as they are read, scrolled by the bands at both ends, one
// picture selected with a click and dragged onto a page under "FileNameImage".
//
// Owns the folder's list of full paths, one picture slot and one ready bit per path, and the
// worker that fills the slots. Threads: everything here runs on the user-interface thread except
// MarkReady, pictureCount, fullPath and pictureSlot, which the worker calls while it runs. No
// lock: the lists change only in ShowFolder and the destructor, after the worker has stopped;
// slot i belongs to the worker until ready bit i is set and to this thread afterwards.
class CThumbWnd : public QWidget, public ThumbnailOwner {
    Q_OBJECT
public:
    explicit CThumbWnd(QWidget* parent = nullptr);
    ~CThumbWnd() override;

    // Shows the pictures of a folder: stops the worker (waiting for the picture in progress),
    // lists the folder, shows every cell as a placeholder, starts the worker and the scroll
    // timer. An empty path changes nothing.
    void ShowFolder(const std::string& folder);

    // ThumbnailOwner, for the worker.
    int pictureCount() const override { return int(m_full_paths.size()); }
    const std::string& fullPath(int index) const override { return m_full_paths[size_t(index)]; }
    fipImage& pictureSlot(int index) override { return m_pictures[size_t(index)]; }
    // Sets ready bit index and asks for a repaint through the event loop; never blocks.
    void MarkReady(int index) override;

    const std::string& currentFolder() const { return m_folder; }
    int scrollOffset() const { return m_scroll; }
    int selectedIndex() const { return m_selected; }
    bool isReady(int index) const { return m_ready.test(size_t(index)); }
    // The thumbnail of a picture whose ready bit is set; user-interface thread only.
    const fipImage& thumbnail(int index) const { return m_pictures[size_t(index)]; }
    // As laid out and drawn by the last paint; the hit rectangle of a cell not drawn is empty.
    IntRect cellRect(int index) const { return m_cells[size_t(index)]; }
    IntRect hitRect(int index) const { return m_hits[size_t(index)]; }
    bool isLoading() const { return m_worker.isRunning(); }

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
    std::string m_folder;
    CImageLoadingThread m_worker;
    int m_scroll = 0;
    std::vector<IntRect> m_cells;
    std::vector<IntRect> m_hits;
    IntRect m_client_rect;
    bool m_over_left_band = false;
    bool m_over_right_band = false;
    QBasicTimer m_scroll_timer;
    bool m_layout_done = false;
    int m_selected = -1;
    ReadyBits m_ready;
    bool m_drag_armed = false;
    QPoint m_press_point;
    std::vector<fipImage> m_pictures;
    std::vector<std::string> m_full_paths;
};

} // namespace tavol
