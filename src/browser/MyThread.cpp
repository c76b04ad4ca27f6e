#include "browser/MyThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace tavol {

namespace {

std::atomic<int> g_running{0};

// Taken only by a worker as it counts itself out and by WaitForAll: the user-interface thread
// never waits on a worker in the course of its work. Never destroyed: the last worker may still
// be leaving the lock while the program that waited for it ends.
struct EndSignal {
    std::mutex mutex;
    std::condition_variable ended;
};

EndSignal& endSignal()
{
    static EndSignal* const signal = new EndSignal;
    return *signal;
}

void countOut()
{
    EndSignal& signal = endSignal();
    const std::lock_guard lock(signal.mutex);
    g_running.fetch_sub(1, std::memory_order_acq_rel);
    // Under the lock, so that no waiter returns while the signal is still being given.
    signal.ended.notify_all();
}

} // namespace

bool CMyThread::Start(std::function<void()> body)
{
    g_running.fetch_add(1, std::memory_order_acq_rel);
    try {
        std::thread([body = std::move(body)]() mutable {
            // An exception leaving a thread ends the program, and every unsaved composition with
            // it: whatever a body did not handle ends only the body.
            try {
                body();
            } catch (...) {
            }
            // What the body holds (a run, its pictures) goes before the worker counts out, so
            // whoever waits for the count may release the picture library afterwards.
            body = nullptr;
            countOut();
        }).detach();
    } catch (const std::system_error&) {
        countOut();
        return false;
    }
    return true;
}

int CMyThread::running()
{
    return g_running.load(std::memory_order_acquire);
}

bool CMyThread::WaitForAll(std::chrono::milliseconds limit)
{
    EndSignal& signal = endSignal();
    std::unique_lock lock(signal.mutex);
    return signal.ended.wait_for(lock, limit, [] { return g_running.load(std::memory_order_acquire) == 0; });
}

} // namespace tavol
