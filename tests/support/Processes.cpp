/*
 * Spawns a program with its standard output and error on two pipes and its input on /dev/null,
 * collects both streams until they close or a deadline passes, then reaps the child. Output and
 * error are read together through poll, so a child that fills one pipe is drained while the other
 * stays quiet. A child still running at the deadline is killed and reported with exit code -1, and
 * one ended by a signal gets -2.
 */
#include "support/Processes.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavol::testing {

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
                      int timeoutSeconds)
{
    return runProgramWithin(program, args, workingDir, std::chrono::seconds(timeoutSeconds));
}

ProgramRun runProgramWithin(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workingDir, std::chrono::milliseconds timeout, rlim_t addressSpace)
{
    ProgramRun run;
    int out[2], err[2];
    // The pipes are close-on-exec, so only the ends duplicated onto descriptors 1 and 2 reach the
    // child. Any failure before spawning returns the default run, whose exit code is -1.
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its input finds it empty instead of waiting on the test's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    // The limit is set by sh's ulimit (in KiB), which then execs the program in its own place.
    std::vector<std::string> words;
    if (addressSpace > 0)
        words = {"/bin/sh", "-c", "ulimit -v " + std::to_string(addressSpace / 1024) + " && exec \"$@\"", "sh"};
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends are closed so that each read sees end of file once the child has
    // closed its copies.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    bool late = false;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        const int ready = poll(fds, 2, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, size_t(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    if (late)
        kill(pid, SIGKILL);
    int status = 0;
    // Reaps the child in every case, retrying whenever a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (late)
        run.exitCode = -1;
    else
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    return run;
}

} // namespace tavol::testing
