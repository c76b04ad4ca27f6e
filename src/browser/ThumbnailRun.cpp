/*
 * Holds one listing's slots and ready bits, shared without locks between the window's thread and
 * one worker. The window sets the view and drawn side, frees, takes or adopts ready slots, and
 * calls claimWorker to learn whether it must start a worker. A ready bit passes a slot between
 * them: it is set once the slot is written and cleared here only after the slot is emptied.
 */
#include "browser/ThumbnailRun.h"

#include "browser/ThumbnailReader.h"
#include "platform/PictureView.h"

namespace tavol {

namespace {

bool readThumbnail(fipImage& thumbnail, const std::string& path, int maxSide, int& width, int& height,
                   const std::atomic<bool>* cancel)
{
    return ThumbnailReader::read(thumbnail, path, maxSide, width, height, cancel);
}

uint64_t packed(ThumbnailOrder::Window view)
{
    // Each side goes through uint32_t so a negative cell survives: {0, -1} packs to
    // 0x00000000FFFFFFFF and unpacks back to {0, -1}.
    return uint64_t(uint32_t(view.first)) << 32 | uint32_t(view.last);
}

ThumbnailOrder::Window unpacked(uint64_t word)
{
    return {int32_t(uint32_t(word >> 32)), int32_t(uint32_t(word))};
}

} // namespace

// The first view covers every cell, or {0, -1} when there are no paths; an empty reader falls back
// to ThumbnailReader.
ThumbnailRun::ThumbnailRun(std::vector<std::string> paths, Reader reader, ReadySink onReady,
                           std::shared_ptr<const ThumbnailCache> cache)
    : m_paths(std::move(paths)), m_slots(m_paths.size()), m_marks(m_paths.size(), 0),
      m_reader(reader ? std::move(reader) : Reader(&readThumbnail)), m_on_ready(std::move(onReady)),
      m_cache(std::move(cache)), m_view(packed({0, int(m_paths.size()) - 1}))
{
    // One ready bit per path, all clear at the start.
    m_ready.reset(m_paths.size());
}

ThumbnailOrder::Window ThumbnailRun::view() const
{
    return unpacked(m_view.load(std::memory_order_acquire));
}

ThumbnailOrder::Window ThumbnailRun::keepWindow() const
{
    return ThumbnailOrder::keepWindow(view(), pictureCount(), drawnSide());
}

bool ThumbnailRun::claimWorker()
{
    if (cancelled())
        return false;
    uint64_t state = m_state.load(std::memory_order_acquire);
    // Each call adds one generation, so a present worker can tell that something changed; the
    // present bit ends up set whether or not it already was.
    while (!m_state.compare_exchange_weak(state, (state + kGeneration) | kWorkerPresent, std::memory_order_acq_rel))
        ;
    // A worker started for a run cancelled meanwhile sees the cancel and leaves at once.
    return (state & kWorkerPresent) == 0;
}

bool ThumbnailRun::setView(ThumbnailOrder::Window view)
{
    // An unchanged view returns false, so the caller need not start the worker again.
    if (view == this->view())
        return false;
    m_view.store(packed(view), std::memory_order_release);
    // The picture in progress gives way when it is no longer near the view and a cell in view
    // still waits for its thumbnail.
    const ThumbnailOrder::Window keep = keepWindow();
    const int working = m_working.load();
    // Looks only for the first cell in view that is not ready; one is enough to stop the picture
    // in progress.
    if (working >= 0 && !keep.contains(working))
        for (int i = std::max(0, view.first); i <= view.last && i < pictureCount(); ++i)
            if (!isReady(i)) {
                m_stop_picture.store(true);
                break;
            }
    return true;
}

bool ThumbnailRun::setDrawnSide(int side)
{
    if (side == drawnSide())
        return false;
    m_drawn_side.store(side, std::memory_order_release);
    // Every ready thumbnail made at another side is freed at once.
    for (int i = 0; i < pictureCount(); ++i)
        if (isReady(i) && m_slots[size_t(i)].side != side)
            release(i);
    return true;
}

void ThumbnailRun::release(int index)
{
    if (!isReady(index))
        return;
    Slot& slot = m_slots[size_t(index)];
    // The slot is emptied before its bit is cleared, because clearing the bit hands the slot back
    // to the worker.
    slot.thumbnail.clear();
    slot.width = slot.height = slot.side = 0;
    m_ready.clear(size_t(index));
}

bool ThumbnailRun::take(int index, fipImage& thumbnail, int& width, int& height, int& side)
{
    if (!isReady(index))
        return false;
    Slot& slot = m_slots[size_t(index)];
    // Hands the thumbnail to the caller instead of freeing it, then gives the slot back as release
    // does.
    moveBitmap(thumbnail, slot.thumbnail);
    width = slot.width;
    height = slot.height;
    side = slot.side;
    slot.width = slot.height = slot.side = 0;
    m_ready.clear(size_t(index));
    return true;
}

int ThumbnailRun::releaseUnneeded()
{
    const ThumbnailOrder::Window keep = keepWindow();
    const int side = drawnSide();
    int released = 0;
    for (int i = 0; i < pictureCount(); ++i)
        if (isReady(i) && (!keep.contains(i) || m_slots[size_t(i)].side != side)) {
            release(i);
            ++released;
        }
    return released;
}

void ThumbnailRun::adopt(int index, fipImage& thumbnail, int width, int height, int side)
{
    // Only while no worker is present, since a worker owns every slot whose bit is clear; ready
    // cells and invalid thumbnails are left alone.
    if (index < 0 || index >= pictureCount() || !finished() || isReady(index) || !thumbnail.isValid())
        return;
    Slot& slot = m_slots[size_t(index)];
    moveBitmap(slot.thumbnail, thumbnail);
    slot.width = width;
    slot.height = height;
    slot.side = side;
    m_ready.set(size_t(index));
}

void ThumbnailRun::cancel()
{
    // m_cancel ends the run, and m_stop_picture also interrupts the picture being read now.
    m_cancel.store(true);
    m_stop_picture.store(true);
}

} // namespace tavol
