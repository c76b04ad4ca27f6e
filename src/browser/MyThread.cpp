#include "browser/MyThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace tavol {

namespace {

std::atomic<int> g_running{0};
// Held only by a worker as it counts itself out and by WaitForAll: the user-interface thread
// never waits on a worker in the course of its work.
std::mutex g_end_mutex;
std::condition_variable g_ended;

void countOut()
{
    {
        const std::lock_guard lock(g_end_mutex);
        g_running.fetch_sub(1, std::memory_order_acq_rel);
    }
    g_ended.notify_all();
}

} // namespace

bool CMyThread::Start(std::function<void()> body)
{
    g_running.fetch_add(1, std::memory_order_acq_rel);
    try {
        std::thread([body = std::move(body)]() mutable {
            body();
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
    std::unique_lock lock(g_end_mutex);
    return g_ended.wait_for(lock, limit, [] { return g_running.load(std::memory_order_acquire) == 0; });
}

} // namespace tavol
