#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavol {

struct PaperText;

class MessageService;

// tavol-cli: the composition tools for scripts and batch work, on the same code as the desktop
// program. Exit codes: 0 done, 1 the work failed, 2 bad arguments or a file that is not a valid
// composition. The program's messages go to the message service (stderr), results to stdout.
class CliApp {
public:
    enum Exit { Done = 0, Failed = 1, BadInput = 2 };

    explicit CliApp(MessageService& messages);
    int run(const std::vector<std::string>& args);

    static std::string usage();
    // --help: the usage, what each command does and the exit codes.
    static std::string help();

    // The note on stderr for a picture whose colour profile cannot be used and is ignored (the
    // picture loader's colour note: the desktop draws such pictures as sRGB without a word).
    static void noteColour(const std::string& path, const std::string& problem);

private:
    int runCommand(const std::vector<std::string>& args);
    int info(const std::vector<std::string>& args);
    int create(const std::vector<std::string>& args);
    int save(const std::vector<std::string>& args);
    int relink(const std::vector<std::string>& args);
    int render(const std::vector<std::string>& args);
    int print(const std::vector<std::string>& args);
    // The calibration page alone, to a PDF on page (A4 upright by default).
    int printCalibration(const std::string& out, const std::optional<PaperText>& page);
    int thumbnail(const std::vector<std::string>& args);

    MessageService& m_messages;
};

} // namespace tavol
