#include "browser/ImageLoadingThread.h"

#include "browser/MyThread.h"
#include "browser/ThumbnailRun.h"

namespace tavol {

bool CImageLoadingThread::Start(std::shared_ptr<ThumbnailRun> run)
{
    if (!run)
        return false;
    ThumbnailRun& started = *run;
    if (CMyThread::Start([run = std::move(run)] { Run(run); }))
        return true;
    started.m_finished.store(true, std::memory_order_release);
    return false;
}

void CImageLoadingThread::Run(const std::shared_ptr<ThumbnailRun>& run)
{
    ThumbnailRun& r = *run;
    const int count = r.pictureCount();
    for (int i = 0; i < count && !r.cancelled(); ++i) {
        fipImage& slot = r.m_slots[size_t(i)];
        // A picture that cannot be read or reduced leaves its slot empty: its cell stays a
        // placeholder. One read after a cancel is dropped: the window no longer wants it.
        if (!r.m_reader(slot, r.m_paths[size_t(i)], &r.m_cancel) || r.cancelled())
            continue;
        r.m_ready.set(size_t(i));
        if (r.m_on_ready)
            r.m_on_ready(run, i);
    }
    r.m_finished.store(true, std::memory_order_release);
}

} // namespace tavol
