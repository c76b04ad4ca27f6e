#include "model/PictureJobs.h"

#include "model/DrawableImage.h"
#include "platform/MessageService.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <new>
#include <system_error>

namespace tavol {

bool PictureJobs::Notifier::event(QEvent*)
{
    // Only our own events come here; what is done is in the list, under its lock.
    if (handler)
        handler();
    return true;
}

PictureJobs::PictureJobs(int threads) : m_threads(threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency())))
{
}

PictureJobs::~PictureJobs()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

void PictureJobs::add(Job job)
{
    bool startOne = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
        ++m_outstanding;
        startOne = m_idle == 0 && int(m_workers.size()) < m_threads;
    }
    if (startOne) {
        try {
            m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads: those running take the job; with none, nothing would, so the
            // failure is told as the job's own.
            if (m_workers.empty()) {
                const std::lock_guard lock(m_mutex);
                for (Job& queued : m_queue)
                    m_done.push_back({std::move(queued), false, nullptr, nullptr, 0, 0, "No thread could be started to read it."});
                m_queue.clear();
            }
        }
    }
    m_wake.notify_one();
}

std::vector<PictureJobs::Done> PictureJobs::take()
{
    const std::lock_guard lock(m_mutex);
    std::vector<Done> done;
    done.swap(m_done);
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
    const std::lock_guard lock(m_mutex);
    const auto before = m_queue.size();
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [object](const Job& j) { return j.object == object; }),
                  m_queue.end());
    m_outstanding -= before - m_queue.size();
}

void PictureJobs::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            --m_idle;
            if (m_stopping)
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        Done done;
        try {
            done.copy = std::make_unique<fipImage>();
            done.display = std::make_unique<fipImage>();
            done.decoded = CDrawableImage::decodeCopy(job.location, job.coverWidth, job.coverHeight, job.quarterTurns,
                                                      *done.copy, *done.display, done.storedWidth, done.storedHeight,
                                                      done.reason, &m_stopping, !job.sharper);
        } catch (const std::bad_alloc&) {
            done.copy.reset();
            done.display.reset();
            done.decoded = false;
            done.reason = kNotEnoughMemory;
        }
        done.job = std::move(job);
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            m_done.push_back(std::move(done));
        }
        QCoreApplication::postEvent(&m_notifier, new QEvent(QEvent::User));
    }
}

} // namespace tavol
