// How the tests start tavol-cli and other programs: the child's limits, its input, and the
// calling process's threads after a child has run (ThreadSanitizer must still see their locks).
#include "support/CliRun.h"
#include "support/Processes.h"

#include <QDir>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace tavol {
namespace {

using namespace testing;

struct LimitCase {
    rlim_t addressSpace; // 0: the child inherits this process's limit
    const char* name;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class ChildLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ChildLimit, TheChildRunsInsideTheAskedAddressSpace)
{
    const LimitCase c = GetParam();
    const ProgramRun run = runProgramWithin("sh", {"-c", "ulimit -v"}, {}, std::chrono::seconds(60), c.addressSpace);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string expected;
    if (c.addressSpace > 0) {
        expected = std::to_string(c.addressSpace / 1024);
    } else {
        rlimit own{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &own), 0);
        expected = own.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(own.rlim_cur / 1024);
    }
    EXPECT_EQ(run.out, expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(Limits, ChildLimit,
                         ::testing::Values(LimitCase{0, "inherited"}, LimitCase{rlim_t(512) << 20, "512 MiB"},
                                           LimitCase{rlim_t(3) << 30, "3 GiB"}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(ChildProcess, ReadsAnEmptyInputAndKeepsArgumentsWhole)
{
    const CliRun run = runCli(QStringLiteral("sh"), {"-c", "cat; printf '%s|' \"$@\"", "sh", "a b", "", "é"},
                              QDir::tempPath(), 60000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray("a b||\xc3\xa9|"));
}

TEST(ChildProcess, AProgramThatRunsTooLongIsStopped)
{
    const ProgramRun run = runProgramWithin("sleep", {"30"}, {}, std::chrono::milliseconds(200));
    EXPECT_EQ(run.exitCode, -1);
}

// After a child has run, two threads of this process share a counter under a lock. Under
// ThreadSanitizer a child started with a shared address space (vfork) left the calling thread's
// lock operations unseen, and this counter was reported as a race.
TEST(ChildProcess, LocksOfTheCallerStayVisibleAfterAChildRan)
{
    const CliRun run = runCli(QStringLiteral("true"), {}, {}, 60000);
    ASSERT_EQ(run.exitCode, 0);
    std::mutex lock;
    long counter = 0;
    constexpr int kThreads = 4, kRounds = 10000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard<std::mutex> held(lock);
                ++counter;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, long(kThreads) * kRounds);
}

} // namespace
} // namespace tavol
