#pragma once

#include <atomic>
#include <thread>

namespace tavol {

// A worker thread with a start/stop protocol on two atomic flags: the running flag, up from
// just before the body starts until just after it returns, and the stop request, which the body
// polls between pieces of work.
//
// Start and Stop belong to one controlling thread; Run runs on the worker. Start raises the
// running flag before the thread exists, so a Stop right after it waits for the new worker
// instead of missing it. The destructor stops the worker; a derived class whose Run uses its
// own members must stop it in its own destructor, before those members go.
class CMyThread {
public:
    CMyThread() = default;
    virtual ~CMyThread();

    CMyThread(const CMyThread&) = delete;
    CMyThread& operator=(const CMyThread&) = delete;

    // Sets the request to stop and waits until the body has returned (it finishes the piece of
    // work in progress first). Returns at once when no worker runs.
    void Stop();

    bool isRunning() const { return m_running.load(); }
    bool stopRequested() const { return m_stop.load(); }

protected:
    // Starts the body on a new thread. False, with no worker running, when no thread can be
    // made. A previous worker is stopped first.
    bool Start();

    // The thread body; returns its exit code.
    virtual int Run() = 0;

private:
    static void threadEntry(CMyThread* self);

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace tavol
