#pragma once

// Running another program from a benchmark, as a script runs it: its messages dropped.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace tavol::bench {

// Runs a program (looked for on PATH when args[0] has no slash), its stderr to /dev/null, and
// waits for it; its exit status, or -1 when it could not be started or did not exit. peakBytes
// receives the child's peak resident memory.
inline int runProgram(const std::vector<std::string>& args, long& peakBytes)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    peakBytes = usage.ru_maxrss * 1024L;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tavol-cli a benchmark runs: the one TAVOL_BENCH_CLI names (another build, to compare), else
// the one built with it.
inline std::string benchCli(const char* built)
{
    const char* other = std::getenv("TAVOL_BENCH_CLI");
    return other && *other ? other : built;
}

// Writes out, a composition of the photos laid out by `tavol-cli new --layout grid`; says so on
// stderr when it could not be made.
inline void writeGridComposition(const std::string& cli, const std::string& out, const std::vector<std::string>& photos)
{
    std::vector<std::string> args{cli, "new", "-o", out, "--layout", "grid"};
    args.insert(args.end(), photos.begin(), photos.end());
    long peak = 0;
    if (runProgram(args, peak) != 0)
        std::fprintf(stderr, "the composition of %zu photos could not be made\n", photos.size());
}

} // namespace tavol::bench
