#include "browser/ImageLoadingThread.h"

#include "browser/MyThread.h"
#include "browser/ThumbnailCache.h"
#include "browser/ThumbnailReader.h"
#include "browser/ThumbnailRun.h"
#include "platform/PictureView.h"

#include <algorithm>
#include <exception>

namespace tavol {

bool CImageLoadingThread::Start(std::shared_ptr<ThumbnailRun> run)
{
    if (!run)
        return false;
    if (!run->claimWorker())
        return true; // one is present, or the run is cancelled
    ThumbnailRun& started = *run;
    if (CMyThread::Start([run = std::move(run)] { Run(run); }))
        return true;
    started.m_state.fetch_and(~ThumbnailRun::kWorkerPresent, std::memory_order_acq_rel);
    return false;
}

void CImageLoadingThread::Run(const std::shared_ptr<ThumbnailRun>& run)
{
    ThumbnailRun& r = *run;
    const int count = r.pictureCount();
    while (!r.cancelled()) {
        uint64_t seen = r.m_state.load(std::memory_order_acquire);
        const ThumbnailOrder::Window view = r.view();
        const int side = r.drawnSide();
        const ThumbnailOrder::Window keep = ThumbnailOrder::keepWindow(view, count, side);
        const bool cache = r.m_cache != nullptr;
        const int next = ThumbnailOrder::next(count, view, [&](int i) {
            const uint8_t marks = r.m_marks[size_t(i)];
            if (marks & ThumbnailRun::kFailed)
                return false;
            if (keep.contains(i))
                return !r.isReady(i);
            return cache && !(marks & ThumbnailRun::kCached);
        });
        if (next < 0) {
            // Nothing left for the view seen: leave, unless the window changed it meanwhile.
            if (r.m_state.compare_exchange_strong(seen, seen & ~ThumbnailRun::kWorkerPresent,
                                                  std::memory_order_acq_rel))
                return;
            continue;
        }
        r.m_working.store(next);
        r.m_stop_picture.store(false);
        if (r.cancelled())
            break;
        try {
            readCell(run, next, keep.contains(next), side);
        } catch (const std::exception&) {
            // A picture or a cache entry that asks for more memory than there is: that cell goes
            // without a thumbnail, the others are read, and nothing leaves the worker.
            r.m_marks[size_t(next)] |= ThumbnailRun::kFailed;
        }
        r.m_working.store(-1);
    }
    r.m_working.store(-1);
    r.m_state.fetch_and(~ThumbnailRun::kWorkerPresent, std::memory_order_acq_rel);
}

bool CImageLoadingThread::readCell(const std::shared_ptr<ThumbnailRun>& run, int index, bool keep, int side)
{
    ThumbnailRun& r = *run;
    const std::string& path = r.m_paths[size_t(index)];
    uint8_t& marks = r.m_marks[size_t(index)];
    const int wanted = side > 0 ? side : ThumbnailReader::kMaxSide;
    fipImage thumbnail;
    int width = 0, height = 0;
    ThumbnailCache::Source source;
    const ThumbnailCache* cache = r.m_cache && r.m_cache->describe(path, source) ? r.m_cache.get() : nullptr;
    if (r.m_cache && !cache)
        marks |= ThumbnailRun::kCached; // nothing the cache can hold: inside it, gone, not a file
    // A picture the user scrolled away from, or a run cancelled, is dropped: not a failure.
    const auto givenUp = [&r] { return r.m_stop_picture.load(); };

    bool store = false;
    if (cache) {
        switch (cache->find(source, wanted, keep ? &thumbnail : nullptr, width, height)) {
        case ThumbnailCache::Found::Fresh:
            marks |= ThumbnailRun::kCached;
            break;
        case ThumbnailCache::Found::Failed:
            marks |= ThumbnailRun::kFailed;
            return false;
        case ThumbnailCache::Found::Missing:
            if (!r.m_reader(thumbnail, path, ThumbnailCache::folderSide(wanted), width, height, &r.m_stop_picture)) {
                if (givenUp())
                    return false;
                marks |= ThumbnailRun::kFailed;
                cache->storeFailure(source);
                return false;
            }
            store = true;
            break;
        }
    } else {
        if (!keep)
            return false;
        if (!r.m_reader(thumbnail, path, wanted, width, height, &r.m_stop_picture)) {
            if (!givenUp())
                marks |= ThumbnailRun::kFailed;
            return false;
        }
    }
    if (givenUp())
        return false;
    // Shown first, then written to the cache: the cell waits for no file.
    const bool shown = keep && show(r, index, thumbnail, width, height, side, store);
    if (keep && !shown && !r.cancelled())
        marks |= ThumbnailRun::kFailed; // read but not to be shown (no memory): not tried again
    // An entry that cannot be written (a cache on a full or read-only disk) is not tried again
    // for this listing either: the next visit tries.
    if (store)
        cache->store(source, wanted, thumbnail, width, height);
    if (cache)
        marks |= ThumbnailRun::kCached;
    if (shown && r.m_on_ready && !r.cancelled())
        r.m_on_ready(run, index);
    return shown;
}

bool CImageLoadingThread::show(ThumbnailRun& r, int index, fipImage& thumbnail, int width, int height, int side,
                               bool keepThumbnail)
{
    if (!thumbnail.isValid())
        return false;
    // At the size the window draws it, 32 bits a pixel so no paint converts it.
    fipImage shown;
    const int longer = int(std::max(thumbnail.getWidth(), thumbnail.getHeight()));
    if (side > 0 && longer > side) {
        int tw = 0, th = 0;
        ThumbnailReader::thumbnailSize(int(thumbnail.getWidth()), int(thumbnail.getHeight()), tw, th, side);
        shown = FreeImage_Rescale(thumbnail, tw, th, FILTER_BILINEAR);
    } else if (keepThumbnail) {
        shown = thumbnail; // a copy: the thumbnail is still to be written
    } else {
        moveBitmap(shown, thumbnail);
    }
    if (!shown.isValid() || shown.getImageType() != FIT_BITMAP ||
        (shown.getBitsPerPixel() != 32 && !shown.convertTo32Bits()))
        return false;
    ThumbnailRun::Slot& slot = r.m_slots[size_t(index)];
    moveBitmap(slot.thumbnail, shown);
    slot.width = width;
    slot.height = height;
    slot.side = side;
    if (r.cancelled()) {
        slot.thumbnail.clear();
        return false;
    }
    r.m_ready.set(size_t(index));
    return true;
}

} // namespace tavol
