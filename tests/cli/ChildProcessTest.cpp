// How the tests start tavol-cli and other programs (posix_spawn, not QProcess): the child's
// address-space limit, its input, its arguments as bytes, and a child that runs too long.
#include "support/CliRun.h"
#include "support/Processes.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

namespace tavol {
namespace {

using namespace testing;

// Given in bytes. The child sees it through `ulimit -v`, which reports KiB.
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
        // For example, 512 MiB is 536870912 bytes, and `ulimit -v` prints 524288.
        expected = std::to_string(c.addressSpace / 1024);
    } else {
        rlimit own{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &own), 0);
        // The shell prints "unlimited" when there is no limit.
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
    // "sh" becomes `$0`, so `printf` prints each remaining argument followed by a bar. `cat` ends
    // at once on the empty input. "||" proves the empty argument survived, and the last field
    // shows é reaching the child as its two UTF-8 bytes.
    const CliRun run = runCli(QStringLiteral("sh"), {"-c", "cat; printf '%s|' \"$@\"", "sh", "a b", "", "é"},
                              QDir::tempPath(), 60000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray("a b||\xc3\xa9|"));
}

TEST(ChildProcess, AProgramThatRunsTooLongIsStopped)
{
    // The 200 ms limit ends the child long before `sleep` would. A stopped child reports an exit
    // code of -1.
    const ProgramRun run = runProgramWithin("sleep", {"30"}, {}, std::chrono::milliseconds(200));
    EXPECT_EQ(run.exitCode, -1);
}

} // namespace
} // namespace tavol
