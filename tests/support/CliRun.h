#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/resource.h>

// tavol-cli run the way a script runs it, for the command-line tests.
namespace tavol::testing {

struct CliRun {
    int exitCode = -1; // -1: not finished in time (it was killed), -2: ended by a signal
    QByteArray out;
    QByteArray err;
};

// Runs program with args from workingDir (empty: this process's folder) and waits at most
// timeoutMs. With addressSpace above 0 the child runs inside that address-space limit. The child
// is started as runProgramWithin starts it (posix_spawn).
CliRun runCli(const QString& program, const QStringList& args, const QString& workingDir = {}, int timeoutMs = 300000,
              rlim_t addressSpace = 0);

} // namespace tavol::testing
