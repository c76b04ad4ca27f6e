#include "cli/CliApp.h"
#include "model/PictureLoader.h"
#include "platform/FreeImageMessages.h"
#include "platform/StderrMessageService.h"

#include <FreeImage.h>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

// Qt's own warnings (a runtime folder not set, a font configuration note) are not the command
// line's to print: what it says is its own messages, on standard error.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    // A command decodes a few large pictures one after another and lets each go once drawn: kept
    // in the heap, the memory of one serves the next, where memory handed back to the system
    // and asked for again costs a page fault for every 4 KiB of every picture.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Taken before Qt sees the arguments, since it removes the ones it knows.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Words on the page are laid out with Qt's fonts, which need a GUI application; the offscreen
    // platform gives one without a display, the same wherever the command line runs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietQt);
    QGuiApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    tavol::FreeImageMessages::install(); // the library's own messages never reach the terminal
    tavol::PictureLoader::setColourNote(&tavol::CliApp::noteColour);
    tavol::StderrMessageService messages;
    const int code = tavol::CliApp(messages).run(args);
    FreeImage_DeInitialise();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Everything the command writes is written and closed by now. Taking the application down
    // would start the font configuration only to free it (Qt's font database asks for it on its
    // way out), a cost every run pays for nothing; the sanitizers' builds go the whole way, for
    // their checks at exit.
    std::fflush(nullptr);
    std::_Exit(code);
#else
    return code;
#endif
}
