#include "cli/CliApp.h"
#include "platform/StderrMessageService.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// render and print decode pictures and fill pages: hundreds of megabytes of fresh memory, which
// the kernel hands out 4 KB at a time unless malloc asks for huge pages. glibc reads that wish
// (a tunable) only when a program starts, so these commands start themselves once more with it.
// When that cannot be done they simply run as they are.
void preferHugePages(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "render") != 0 && std::strcmp(argv[1], "print") != 0))
        return;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb"))
        return;
    const std::string wanted = tunables && *tunables ? std::string(tunables) + ":glibc.malloc.hugetlb=1"
                                                     : std::string("glibc.malloc.hugetlb=1");
    if (setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
}

} // namespace

int main(int argc, char** argv)
{
    preferHugePages(argc, argv);
    // Taken before Qt sees the arguments, since it removes the ones it knows.
    const std::vector<std::string> args(argv + 1, argv + argc);
    QCoreApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    tavol::StderrMessageService messages;
    const int code = tavol::CliApp(messages).run(args);
    FreeImage_DeInitialise();
    return code;
}
