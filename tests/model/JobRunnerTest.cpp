// The one runner of picture work: jobs start by priority, then in the order added; queued jobs are
// forgotten by key or cancelled with the running ones told to give up; each end is told on the
// thread that made the runner, never after the runner is gone.
#include "model/JobRunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tavol {
namespace {

// Holds the runner's one thread in a first job until opened, so that what is added meanwhile
// waits in the queue.
class Gate {
public:
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void waitEntered()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false, m_entered = false;
};

struct Order {
    std::vector<int> priorities; // of the jobs, in the order they are added
    std::vector<int> started;    // the jobs (their places in the list above) in the order they start
    friend void PrintTo(const Order& o, std::ostream* out)
    {
        for (const int p : o.priorities)
            *out << p << ' ';
    }
};

class JobOrder : public ::testing::TestWithParam<Order> {};

TEST_P(JobOrder, HigherPriorityFirstThenAsAdded)
{
    JobRunner runner(1);
    Gate gate;
    ASSERT_TRUE(runner.add([&](const std::atomic<bool>&) { gate.pass(); }));
    gate.waitEntered();
    std::mutex mutex;
    std::vector<int> started;
    const std::vector<int>& priorities = GetParam().priorities;
    for (size_t k = 0; k < priorities.size(); ++k)
        ASSERT_TRUE(runner.add(
            [&, k](const std::atomic<bool>&) {
                const std::lock_guard lock(mutex);
                started.push_back(int(k));
            },
            priorities[k]));
    EXPECT_EQ(runner.pending(), priorities.size() + 1);
    gate.open();
    runner.waitAll();
    EXPECT_EQ(started, GetParam().started);
    EXPECT_EQ(runner.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Queue, JobOrder,
                         ::testing::ValuesIn(std::vector<Order>{
                             {{0, 0, 0}, {0, 1, 2}},
                             {{0, 1, 0}, {1, 0, 2}},
                             {{1, 1, 0, 2}, {3, 0, 1, 2}},
                             {{-1, 0, 5, 0, -1}, {2, 1, 3, 0, 4}},
                         }));

TEST(JobRunner, ForgetsQueuedJobsByKeyAndCancelTellsTheRunningOne)
{
    JobRunner runner(1);
    Gate gate;
    std::atomic<bool> sawCancel{false};
    ASSERT_TRUE(runner.add(
        [&](const std::atomic<bool>& cancelled) {
            gate.pass();
            sawCancel = cancelled.load();
        },
        0, 7));
    gate.waitEntered();
    std::atomic<int> ran{0};
    for (const uint64_t key : {7, 8, 7, 9})
        ASSERT_TRUE(runner.add([&](const std::atomic<bool>&) { ++ran; }, 0, key));
    // The running job of key 7 is not queued any more: only the two queued ones go.
    EXPECT_EQ(runner.forget(7), 2u);
    EXPECT_EQ(runner.forget(7), 0u);
    EXPECT_EQ(runner.pending(), 3u);

    std::thread opener([&] {
        // Opened only once cancel() has dropped the queue, which it does before it waits.
        const QDeadlineTimer deadline(60000); // a bound for a stuck runner, not a measure
        while (runner.pending() != 1 && !deadline.hasExpired())
            std::this_thread::yield();
        gate.open();
    });
    runner.cancel();
    opener.join();
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(runner.pending(), 0u);

    // Taken again afterwards, without the flag.
    std::atomic<bool> cancelledAfter{true};
    ASSERT_TRUE(runner.add([&](const std::atomic<bool>& cancelled) { cancelledAfter = cancelled.load(); }));
    runner.waitAll();
    EXPECT_FALSE(cancelledAfter);
}

TEST(JobRunner, EachEndIsToldOnTheMakersThreadAndNoneAfterItIsGone)
{
    const std::thread::id maker = std::this_thread::get_id();
    std::vector<std::thread::id> told;
    {
        JobRunner runner(3);
        runner.setDoneHandler([&] { told.push_back(std::this_thread::get_id()); });
        std::atomic<int> ran{0};
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE(runner.add([&](const std::atomic<bool>&) { ++ran; }));
        runner.waitAll();
        EXPECT_EQ(ran, 5);
        EXPECT_TRUE(told.empty()); // not before the event loop runs
        const QDeadlineTimer deadline(60000); // a bound for a lost event, not a measure
        while (told.size() < 5 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_EQ(told, std::vector<std::thread::id>(5, maker));

        // Ended, but not told yet when the runner goes.
        ASSERT_TRUE(runner.add([](const std::atomic<bool>&) {}));
        runner.waitAll();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 5u);
}

} // namespace
} // namespace tavol
