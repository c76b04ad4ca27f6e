#pragma once

#include "browser/ReadyBits.h"

#include <FreeImagePlus.h>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavol {

// One listing's thumbnails in the making: the full paths, one picture slot and one ready bit per
// path, and the cancel flag. The window that shows the listing and the worker that reads it each
// hold the run through a shared_ptr, so either may let go first: a window that shows another
// folder, or closes, cancels its run and drops it without waiting, and the worker ends the run
// on its own and frees it.
//
// Threads: the paths, the reader and the ready sink are fixed at construction. Slot i belongs to
// the worker until ready bit i is set (release) and to the readers of isReady/thumbnail after
// that (acquire); the worker sets no bit once the run is cancelled. The flags are atomics.
class ThumbnailRun {
public:
    // Reads one picture as a thumbnail into the slot; the cancel flag lets a long decode end
    // early. False, with nothing to show, when the picture cannot be read.
    using Reader = std::function<bool(fipImage& thumbnail, const std::string& path, const std::atomic<bool>* cancel)>;
    // Told on the worker's thread, in list order, that a picture's ready bit has been set; it
    // must not block (the window queues a repaint).
    using ReadySink = std::function<void(const std::shared_ptr<ThumbnailRun>& run, int index)>;

    // A run over paths; an empty reader reads with ThumbnailReader.
    explicit ThumbnailRun(std::vector<std::string> paths, Reader reader = {}, ReadySink onReady = {});

    ThumbnailRun(const ThumbnailRun&) = delete;
    ThumbnailRun& operator=(const ThumbnailRun&) = delete;

    int pictureCount() const { return int(m_paths.size()); }
    const std::string& fullPath(int index) const { return m_paths[size_t(index)]; }
    bool isReady(int index) const { return m_ready.test(size_t(index)); }
    // The thumbnail of a picture whose ready bit is set.
    const fipImage& thumbnail(int index) const { return m_slots[size_t(index)]; }

    // Asks the worker to end the run: the picture in progress is dropped (and its decode ended
    // early where the reader can), nothing more is marked ready or reported. Any thread.
    void cancel() { m_cancel.store(true, std::memory_order_release); }
    bool cancelled() const { return m_cancel.load(std::memory_order_acquire); }
    // True once the worker has left the run, at its end or cancelled.
    bool finished() const { return m_finished.load(std::memory_order_acquire); }

private:
    friend class CImageLoadingThread;

    const std::vector<std::string> m_paths;
    std::vector<fipImage> m_slots;
    ReadyBits m_ready;
    const Reader m_reader;
    const ReadySink m_on_ready;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
};

} // namespace tavol
