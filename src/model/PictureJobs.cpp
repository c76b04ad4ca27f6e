/*
 * Decodes pictures in the background: add counts a job, then hands the JobRunner a task that
 * decodes it into a Done and appends that under the mutex. Take swaps out everything finished and
 * lowers the outstanding count by as many, and forget lowers it by the queued jobs the runner
 * drops.
 */
#include "model/PictureJobs.h"

#include "model/PictureDecoding.h"
#include "platform/MessageService.h"

#include <algorithm>
#include <new>

namespace tavol {

PictureJobs::PictureJobs(int threads) : m_runner(threads) {}

PictureJobs::~PictureJobs() = default;

void PictureJobs::add(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_outstanding;
    }
    const uint64_t object = job.object;
    const int priority = job.sharper ? 1 : 0;
    // The job is moved into the task below, so this copy is what the failure path reports.
    Job failed = job; // for the failure: the runner drops what it cannot run
    auto run = [this, job = std::move(job)](const std::atomic<bool>& cancelled) mutable {
        Done done;
        try {
            done.copy = std::make_unique<fipImage>();
            done.display = std::make_unique<fipImage>();
            done.decoded = decodeCopy(job.location, job.coverWidth, job.coverHeight, job.quarterTurns, *done.copy,
                                      *done.display, done.storedWidth, done.storedHeight, done.reason, &cancelled,
                                      !job.sharper);
        } catch (const std::bad_alloc&) {
            done.copy.reset();
            done.display.reset();
            done.decoded = false;
            done.reason = kNotEnoughMemory;
        }
        done.job = std::move(job);
        // A cancelled decode's result is discarded, never handed back.
        if (cancelled)
            return;
        const std::lock_guard lock(m_mutex);
        m_done.push_back(std::move(done));
    };
    if (!m_runner.add(std::move(run), priority, object)) {
        // No thread could be started to read it: told as the job's own failure.
        const std::lock_guard lock(m_mutex);
        m_done.push_back({std::move(failed), false, nullptr, nullptr, 0, 0, "No thread could be started to read it."});
    }
}

std::vector<PictureJobs::Done> PictureJobs::take()
{
    const std::lock_guard lock(m_mutex);
    std::vector<Done> done;
    done.swap(m_done);
    // Clamped so that the count cannot wrap below zero.
    m_outstanding -= std::min(m_outstanding, done.size());
    return done;
}

size_t PictureJobs::outstanding() const
{
    const std::lock_guard lock(m_mutex);
    return m_outstanding;
}

void PictureJobs::forget(uint64_t object)
{
    const size_t dropped = m_runner.forget(object);
    const std::lock_guard lock(m_mutex);
    m_outstanding -= std::min(m_outstanding, dropped);
}

} // namespace tavol
