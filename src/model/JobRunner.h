#pragma once

// The one way picture work runs on threads in the core: a queue of jobs by priority, threads of
// the runner's own that take them, a cancel flag every job can read, and a call posted to the
// thread that made the runner when a job ends. Owns its threads and the jobs not started yet;
// never owns or touches what a job works on, and never blocks in a job's place.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tavol {

// Adding, forgetting, cancelling and waiting are for the thread that made the runner; the jobs
// run on its threads (started as jobs come, up to the number given) and end before the runner is
// destroyed. A job of higher priority starts first; jobs of one priority start in the order they
// were added.
class JobRunner {
public:
    // cancelled: set once the runner gives its work up (cancel() or destruction).
    using Job = std::function<void(const std::atomic<bool>& cancelled)>;

    // threads: 0 for one per core.
    explicit JobRunner(int threads = 0);
    // Drops the jobs not started, sets the cancel flag and joins the threads.
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Called on the runner's thread, from its event loop, after jobs ended; none arrives once the
    // runner is destroyed.
    void setDoneHandler(std::function<void()> handler) { m_notifier.handler = std::move(handler); }

    // Queues job under key (what it is for, to forget it by). False, and nothing queued, when no
    // thread runs and none could be started: the caller then does the work or gives it up.
    bool add(Job job, int priority = 0, uint64_t key = 0);
    // Drops the jobs of key not started yet; how many.
    size_t forget(uint64_t key);
    // Drops every job not started, tells those running to give up (the cancel flag) and waits
    // until they have ended. The runner takes jobs again afterwards.
    void cancel();
    // Waits until every job added has ended.
    void waitAll();
    // Jobs queued or running.
    size_t pending() const;

private:
    void work();

    unsigned m_threads;
    std::vector<std::thread> m_workers;
    std::atomic<bool> m_cancelled{false};
    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_wake, m_ended;
    struct Queued {
        uint64_t key = 0;
        Job job;
    };
    // By priority (highest first), then by the order added.
    std::multimap<std::pair<int, uint64_t>, Queued> m_queue;
    uint64_t m_added = 0;
    size_t m_running = 0;
    unsigned m_idle = 0;
    bool m_closing = false;

    // Where the done calls are posted, as plain events it never reads: deleted with the runner,
    // which drops events still queued.
    class Notifier : public QObject {
    public:
        std::function<void()> handler;
        bool event(QEvent*) override;
    };
    Notifier m_notifier;
};

} // namespace tavol
