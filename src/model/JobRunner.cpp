/*
 * Runs queued jobs on the runner's own threads. add puts each job in a multimap keyed by negated
 * priority and an add counter, starts a worker only when none is idle and fewer than m_threads
 * exist, then wakes one. Each worker takes the first entry under m_mutex, runs it outside the
 * lock, and counts it in m_running. When it ends, the worker signals m_ended, which waitAll,
 * cancel and forget's callers wait on, and posts an event to the notifier. m_cancelled is read by
 * running jobs, and is set by cancel and the destructor.
 */
#include "model/JobRunner.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <system_error>

namespace tavol {

bool JobRunner::Notifier::event(QEvent*)
{
    // Only our own events come here; what a job made is kept by whoever gave it.
    if (handler)
        handler();
    return true;
}

// hardware_concurrency may report 0, so at least one thread is allowed.
JobRunner::JobRunner(int threads) : m_threads(threads > 0 ? unsigned(threads) : std::max(1u, std::thread::hardware_concurrency()))
{
}

JobRunner::~JobRunner()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock, so a worker between its predicate check and its wait cannot miss it.
        m_closing = true;
        m_queue.clear();
    }
    // Jobs already running see the flag and can stop early; join then waits for them.
    m_cancelled = true;
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

bool JobRunner::add(Job job, int priority, uint64_t key)
{
    bool startOne = false;
    {
        const std::lock_guard lock(m_mutex);
        // The key sorts higher priorities first and, within one, the earlier added first.
        m_queue.emplace(std::make_pair(-priority, m_added++), Queued{key, std::move(job)});
        // Example: priority 2 added fifth gets key (-2, 4), which sorts before every priority-0
        // job such as (0, 0).
        startOne = m_idle == 0 && m_workers.size() < m_threads;
    }
    if (startOne) {
        try {
            m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads: those running take the job; with none, nothing would.
            if (m_workers.empty()) {
                const std::lock_guard lock(m_mutex);
                m_queue.clear();
                return false;
            }
        }
    }
    m_wake.notify_one();
    return true;
}

size_t JobRunner::forget(uint64_t key)
{
    const std::lock_guard lock(m_mutex);
    size_t dropped = 0;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->second.key == key) {
            it = m_queue.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    if (dropped)
        m_ended.notify_all();
    return dropped;
}

void JobRunner::cancel()
{
    std::unique_lock lock(m_mutex);
    m_queue.clear();
    m_cancelled = true;
    m_ended.wait(lock, [this] { return m_running == 0; });
    m_cancelled = false;
}

void JobRunner::waitAll()
{
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_running == 0 && m_queue.empty(); });
}

size_t JobRunner::pending() const
{
    const std::lock_guard lock(m_mutex);
    return m_queue.size() + m_running;
}

void JobRunner::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            // m_idle counts waiting workers, so add starts a thread only when none could take the
            // job.
            m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            --m_idle;
            if (m_closing)
                return;
            job = std::move(m_queue.begin()->second.job);
            m_queue.erase(m_queue.begin());
            ++m_running;
        }
        // Run without the lock, so add, forget and pending do not wait for the job.
        job(m_cancelled);
        {
            const std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_ended.notify_all();
        // Skipped while cancelled, so a cancelled job posts no done call.
        if (m_notifier.handler && !m_cancelled)
            QCoreApplication::postEvent(&m_notifier, new QEvent(QEvent::User));
    }
}

} // namespace tavol
