#pragma once

#include <string>
#include <vector>

// Running a program the way a script does, with arguments and outputs as bytes: a file name that
// is not valid UTF-8 reaches it unchanged, which QProcess (QString arguments) cannot promise.
namespace tavol::testing {

struct ProgramRun {
    int exitCode = -1; // -1: not finished in time (it was killed), -2: ended by a signal
    std::string out;
    std::string err;
};

// Runs program with args in workingDir (empty: this process's folder); waits at most
// timeoutSeconds.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingDir = {}, int timeoutSeconds = 300);

} // namespace tavol::testing
