#pragma once

#include "browser/FolderListing.h"
#include "browser/ThumbnailRun.h"
#include "platform/Rect.h"

#include <FreeImagePlus.h>
#include <QBasicTimer>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace tavol {

class Surface;
class ThumbnailCache;

// The thumbnail strip: the pictures of one folder as a single row of square cells, each with its
// file name under it, thumbnails filled in by a background worker as they are read, the cells in
// view first. Scrolled by the bands at both ends, the wheel and the touchpad, never past the first
// or the last picture. A click selects a picture (the current cell); the arrow keys, Home, End,
// Page Up and Page Down move it and scroll to it; Enter or a double click hands it on
// (pictureActivated) to be added to the page, and a drag carries it onto a page under
// "FileNameImage", and to other programs as its file URI. The folder is watched: files added,
// removed or renamed show after a short pause (F5 reads it at once). A tooltip tells a picture's
// name, pixel size and date.
//
// Holds the current folder's listing and its run (ThumbnailRun: the full paths, one picture slot
// and one ready bit per path), shared with the worker that fills it. Only the cells near the view
// keep their thumbnails, at the size they are drawn; the others are freed as the view moves away
// and read again (from the shared thumbnail cache, when one is set) as it comes back, and all of a
// folder's are freed when it is left.
//
// User-interface thread only; the worker reaches the strip only through a repaint request queued
// on the application object, which looks on this thread whether the run is still wanted (not
// cancelled) before it touches the strip. A folder change or the strip's end cancels the run and
// lets go of it without waiting: the worker drops what it was reading and frees the run itself.
class CThumbWnd : public QWidget {
    Q_OBJECT
public:
    explicit CThumbWnd(QWidget* parent = nullptr);
    ~CThumbWnd() override;

    // Shows the pictures of a folder: cancels the current run without waiting for it, lists the
    // folder, shows every cell as a placeholder, starts a new run and the scroll timer, and
    // watches the folder. An empty path changes nothing.
    void ShowFolder(const std::string& folder);
    // Reads the folder shown again: a listing that changed gets a new run that keeps the
    // thumbnails of the files still there and unchanged, the current picture and the scroll.
    void refresh();

    // How the runs of the folders shown next read a picture; empty for ThumbnailReader. Tests
    // hold a decode with it.
    void setReader(ThumbnailRun::Reader reader) { m_reader = std::move(reader); }
    // The shared thumbnail cache the runs of the folders shown next look in and write to; none
    // by default.
    void setCache(std::shared_ptr<const ThumbnailCache> cache) { m_cache = std::move(cache); }

    int pictureCount() const { return m_run ? m_run->pictureCount() : 0; }
    const std::string& fullPath(int index) const { return m_run->fullPath(index); }
    const std::string& currentFolder() const { return m_folder; }
    int scrollOffset() const { return m_scroll; }
    // Scrolls the row to an offset, kept within the first and the last picture.
    void setScrollOffset(int scroll);
    // The current cell (the selected picture), -1 for none.
    int selectedIndex() const { return m_selected; }
    // Makes a cell current and scrolls it into view; -1 clears the selection.
    void setSelectedIndex(int index);
    bool isReady(int index) const { return m_run && m_run->isReady(index); }
    // The thumbnail of a picture whose ready bit is set.
    const fipImage& thumbnail(int index) const { return m_run->thumbnail(index); }
    // As laid out and drawn by the last paint; the hit rectangle of a cell not drawn is empty.
    IntRect cellRect(int index) const { return m_cells[size_t(index)]; }
    IntRect hitRect(int index) const { return m_hits[size_t(index)]; }
    // The file name line of a cell as the last paint laid it out.
    IntRect labelRect(int index) const;
    // Whether the worker still reads the folder shown.
    bool isLoading() const { return m_run && !m_run->finished(); }
    // The run of the folder shown; null before the first folder.
    std::shared_ptr<const ThumbnailRun> currentRun() const { return m_run; }
    // The tooltip of a cell: its name, pixel size (once known) and date.
    QString toolTipText(int index) const;
    // The height of the file name line under each cell.
    int labelHeight() const;

    QSize sizeHint() const override;

signals:
    // Enter or a double click on a picture: it is to be added to the page as a drop adds it.
    void pictureActivated(const std::string& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A double click on a picture hands it on; anywhere else it is its clicks alone.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool event(QEvent* event) override;

private:
    void OnPaint(Surface& dc);
    void drawCell(Surface& dc, int index);
    void drawBand(Surface& dc, const IntRect& band);
    void startDrag();
    void dropRun();
    // Starts a run over the listing; thumbnails taken from the previous run first (refresh).
    void startRun(std::vector<FolderListing::Entry> entries, const std::shared_ptr<ThumbnailRun>& previous,
                  const std::vector<FolderListing::Entry>& previousEntries);
    // Tells the run which cells show and at which size, frees the thumbnails far from them and
    // wakes the worker when that changed.
    void publishView();
    // The cell under a point of the strip (its picture or its name), -1 for none.
    int cellAt(const QPoint& p) const;
    void activate(int index);
    int drawnSide() const;

    const COLORREF m_border_colour;
    const COLORREF m_background_colour;

    std::string m_folder;
    std::vector<FolderListing::Entry> m_entries;
    std::vector<QString> m_names;
    std::shared_ptr<ThumbnailRun> m_run;
    ThumbnailRun::Reader m_reader;
    std::shared_ptr<const ThumbnailCache> m_cache;
    int m_scroll = 0;
    double m_wheel_rest = 0;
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
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_refresh_timer = nullptr;
};

} // namespace tavol
