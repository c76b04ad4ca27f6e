/*
 * Runs a program through runProgramWithin, turning the Qt program path, arguments and folder into
 * local 8-bit bytes with QFile::encodeName, and turning the child's captured output back into
 * QByteArrays.
 */
#include "support/CliRun.h"

#include "support/Processes.h"

#include <QFile>

namespace tavol::testing {

CliRun runCli(const QString& program, const QStringList& args, const QString& workingDir, int timeoutMs,
              rlim_t addressSpace)
{
    std::vector<std::string> words;
    for (const QString& a : args)
        words.push_back(QFile::encodeName(a).toStdString());
    const ProgramRun ran = runProgramWithin(QFile::encodeName(program).toStdString(), words,
                                            QFile::encodeName(workingDir).toStdString(),
                                            std::chrono::milliseconds(timeoutMs), addressSpace);
    // The exit code is passed on exactly as runProgramWithin gives it, and out and err hold the
    // child's bytes as they came.
    CliRun run;
    run.exitCode = ran.exitCode;
    run.out = QByteArray::fromStdString(ran.out);
    run.err = QByteArray::fromStdString(ran.err);
    return run;
}

} // namespace tavol::testing
