#pragma once

#include "browser/ReadyBits.h"
#include "browser/ThumbnailOrder.h"

#include <FreeImagePlus.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavol {

class ThumbnailCache;

// One listing's thumbnails: the full paths, one picture slot and one ready bit per path, the view
// the window shows (which cells are in view, how large a thumbnail is drawn) and the cancel flag.
// The window that shows the listing and the worker that reads it each hold the run through a
// shared_ptr, so either may let go first: a window that shows another folder, or closes, cancels
// its run and drops it without waiting, and the worker ends on its own and frees it.
//
// The worker (CImageLoadingThread) reads the cells in view first, then outwards, and keeps
// thumbnails, at the size the window draws them, only for the cells near the view (the keep
// window, ThumbnailOrder); with a disk cache it also makes sure the cache holds every other
// picture, so that scrolling brings it back at once. It leaves once nothing is left to do, and
// the window starts one again when a new view needs more (a view change never waits for one).
//
// Threads, without locks:
// - the paths, reader, sink and cache are fixed at construction;
// - slot i belongs to the worker while ready bit i is clear and to the window's thread while it
//   is set: the worker sets the bit (release) once the slot is written, the window reads the slot
//   after seeing the bit (acquire) and, to free a thumbnail, empties the slot first and clears
//   the bit last (release), handing the slot back;
// - the view, the drawn size, the state word (generation and worker-present bit), the picture
//   in progress and the flags are atomics; the worker's own marks (failed, cached) pass from one
//   worker to the next through the state word, as only one worker at a time is present.
class ThumbnailRun {
public:
    // Reads one picture as a thumbnail of at most maxSide pixels on its longer side; width and
    // height receive the whole picture's size. The cancel flag lets a long decode end early.
    // False, with nothing to show, when the picture cannot be read.
    using Reader = std::function<bool(fipImage& thumbnail, const std::string& path, int maxSide, int& width,
                                      int& height, const std::atomic<bool>* cancel)>;
    // Told on the worker's thread that a picture's ready bit has been set; it must not block
    // (the window queues a repaint).
    using ReadySink = std::function<void(const std::shared_ptr<ThumbnailRun>& run, int index)>;

    // A run over paths; an empty reader reads with ThumbnailReader. With a cache, thumbnails are
    // looked for there first and written there once read.
    explicit ThumbnailRun(std::vector<std::string> paths, Reader reader = {}, ReadySink onReady = {},
                          std::shared_ptr<const ThumbnailCache> cache = {});

    ThumbnailRun(const ThumbnailRun&) = delete;
    ThumbnailRun& operator=(const ThumbnailRun&) = delete;

    int pictureCount() const { return int(m_paths.size()); }
    const std::string& fullPath(int index) const { return m_paths[size_t(index)]; }
    bool isReady(int index) const { return m_ready.test(size_t(index)); }
    // The thumbnail of a picture whose ready bit is set, and the whole picture's size (0 x 0
    // when unknown).
    const fipImage& thumbnail(int index) const { return m_slots[size_t(index)].thumbnail; }
    int pictureWidth(int index) const { return m_slots[size_t(index)].width; }
    int pictureHeight(int index) const { return m_slots[size_t(index)].height; }

    // The window's thread. The cells in view (until set: every cell, in list order, all kept);
    // true when it changed, and the worker must then be told or started again
    // (CImageLoadingThread::Start). A picture in progress that is no longer near the view is
    // given up while cells in view wait.
    bool setView(ThumbnailOrder::Window view);
    ThumbnailOrder::Window view() const;
    // The longer side, in device pixels, that thumbnails are made at for the window (0: the
    // reader's own 400). Thumbnails of another size are freed; true when it changed (start the
    // worker again, as for a view).
    bool setDrawnSide(int side);
    int drawnSide() const { return m_drawn_side.load(std::memory_order_acquire); }
    // The cells kept in memory for the present view.
    ThumbnailOrder::Window keepWindow() const;
    // Frees the thumbnails of cells outside the keep window, and those made for another drawn
    // side (a worker may finish one at the old side just after a change); returns how many.
    int releaseUnneeded();
    // Frees the thumbnail of a ready cell, handing its slot back to the worker.
    void release(int index);
    // The same, handing the thumbnail (and the picture's size, and the side it was made for) to
    // the caller instead of freeing it; false when the cell is not ready.
    bool take(int index, fipImage& thumbnail, int& width, int& height, int& side);
    // While no worker is present: takes a thumbnail already made for cell index (a listing read
    // again keeps what it showed), leaving thumbnail empty, and marks it ready.
    void adopt(int index, fipImage& thumbnail, int width, int height, int side);

    // Asks the worker to end the run: the picture in progress is dropped (and its decode ended
    // early where the reader can), nothing more is marked ready or reported. Any thread.
    void cancel();
    bool cancelled() const { return m_cancel.load(); }
    // True while no worker is on the run: before the first, and once it has left, at its end or
    // cancelled.
    bool finished() const { return (m_state.load(std::memory_order_acquire) & kWorkerPresent) == 0; }

private:
    friend class CImageLoadingThread;

    struct Slot {
        fipImage thumbnail;
        int width = 0, height = 0;
        int side = 0; // the drawn side it was made for
    };
    // The worker's own marks per cell: its picture cannot be read (or shown); the cache was
    // looked in and written for it as far as it can be.
    enum Mark : uint8_t { kFailed = 1, kCached = 2 };
    static constexpr uint64_t kWorkerPresent = 1;
    static constexpr uint64_t kGeneration = 2;

    // Counts a change the present worker must see before it leaves; true when none was present
    // and the bit is now set for the worker the caller must start (never for a cancelled run).
    bool claimWorker();

    const std::vector<std::string> m_paths;
    std::vector<Slot> m_slots;
    ReadyBits m_ready;
    std::vector<uint8_t> m_marks; // the present worker's
    const Reader m_reader;
    const ReadySink m_on_ready;
    const std::shared_ptr<const ThumbnailCache> m_cache;
    // The view, first and last cell packed in one word so the worker never reads half of a change.
    std::atomic<uint64_t> m_view;
    std::atomic<int> m_drawn_side{0};
    std::atomic<uint64_t> m_state{0}; // generation * kGeneration | kWorkerPresent
    std::atomic<int> m_working{-1};   // the cell being read
    std::atomic<bool> m_cancel{false};
    // Raised to end the picture in progress: by cancel, or when the view moved away from it.
    std::atomic<bool> m_stop_picture{false};
};

} // namespace tavol
