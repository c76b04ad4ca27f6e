#pragma once

#include <chrono>
#include <string>
#include <sys/resource.h>
#include <vector>

// Running a program the way a script does, with arguments and outputs as bytes: a file name that
// is not valid UTF-8 reaches it unchanged, which QProcess (QString arguments) cannot promise.
// Children are started with posix_spawn, never through QProcess: QProcess starts them with
// clone(CLONE_VM | CLONE_VFORK), after which ThreadSanitizer no longer sees the calling thread's
// locks and reports races that are not there (or misses ones that are).
namespace tavol::testing {

struct ProgramRun {
    int exitCode = -1; // -1: not finished in time (it was killed), -2: ended by a signal
    std::string out;
    std::string err;
};

// Runs program (a path, or a name looked up in PATH) with args in workingDir (empty: this
// process's folder); waits at most timeoutSeconds.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingDir = {}, int timeoutSeconds = 300);

// As runProgram, waiting at most timeout; with addressSpace above 0 the child runs inside that
// address-space limit (set by a shell in between, as posix_spawn cannot set limits).
ProgramRun runProgramWithin(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workingDir, std::chrono::milliseconds timeout,
                            rlim_t addressSpace = 0);

} // namespace tavol::testing
